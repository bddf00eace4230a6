#pragma once
// A fixture for tests that build entities from ".ydd" definitions: a
// temporary data folder (root) for the definitions a test writes, the
// engine's component creator and then one for the test word "Note"
// (TestNoteComponent), and every action recorded in `received` through test
// slot 0. The save store and the definition cache go at the end.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/SerialResource.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/renderer/tests/DataFolderTestSupport.h"
#include "engine/shell/EngineComponents.h"

inline NDefinedComponent* CreateTestNoteComponent(NEntity* entity, const NHashedString& word)
{
    return word == NHashedString("Note") ? CreateComponentOfClass<TestNoteComponent>(entity) : nullptr;
}

class EntityDefinitionTest : public DataFolderTest {
protected:
    EntityDefinitionTest() : DataFolderTest("/tmp/qv-definitions-XXXXXX", QV_TEST_FIXTURES) {}

    void SetUp() override
    {
        DataFolderTest::SetUp();
        PrepareTokenizer();
        RegisterComponentCreator(CreateEngineComponentByName);
        RegisterComponentCreator(CreateTestNoteComponent);
        RegisterTestActionSlots();
        RecordActionsInSlot0(received);
    }

    void TearDown() override
    {
        ClearTestActionSlots();
        ClearComponentCreators();
        NSerialResource::DestroyInstance();
        NDefMgr::DestroyInstance();
        DataFolderTest::TearDown();
    }

    void WriteDefinition(const char* name, const NDefFileNode& definition)
    {
        ASSERT_TRUE(SaveBinaryDefFile(definition, (root + name).c_str()));
    }

    std::vector<std::string> received;
};
