#pragma once
// The dialogue on a real window and GL context with the engine's content
// pack (effects, the frame texture, the font): the test conversations of
// tests/fixtures in the definition cache, their strings, the engine's
// component words and script commands, and entities the test owns.

#include <memory>
#include <vector>

#include "engine/dialogue/DialogBackdrop.h"
#include "engine/dialogue/tests/DialogTestSupport.h"
#include "engine/shell/tests/WindowTestSupport.h"

class DialogWindowTest : public EngineContentWindowTest {
protected:
    void SetUp() override
    {
        EngineContentWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddFolder(kFixtures);
        LoadDialogTestStrings();
        PrepareTokenizer();
        RegisterEngineComponentWords();
        RegisterDialogTestHandlers();
        CacheDialogDefinitions("Box.xml");
    }

    void TearDown() override
    {
        ClearDialogTestRegistries();
        entities.clear();
        NDefMgr::DestroyInstance();
        NLocMgr::DestroyInstance();
        NStreamMgr::GetInstance()->RemoveFolder(kFixtures);
        EngineContentWindowTest::TearDown();
    }

    // A new entity built from a cached definition, owned by the test.
    NEntity* Build(const char* definitionName)
    {
        entities.push_back(std::make_unique<NEntity>());
        BuildComponentsFromDef(entities.back().get(), NHashedString(definitionName));
        return entities.back().get();
    }

    static constexpr const char* kFixtures = QV_TEST_FIXTURES "/";

    std::vector<std::unique_ptr<NEntity>> entities;
};
