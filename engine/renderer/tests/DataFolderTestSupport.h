#pragma once
// A fixture for the file readers that go through the data sources: a fresh
// stream manager with two folders mounted, a temporary one (root, ending in
// '/') for the files a test writes, and the reader's folder of fixtures.
// Both go at the end of each test.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/TempFolderSupport.h"

class DataFolderTest : public ::testing::Test {
protected:
    // tempPattern is a mkdtemp pattern ("/tmp/qv-name-XXXXXX").
    DataFolderTest(const char* tempPattern, std::string fixtureFolder)
        : pattern(tempPattern), fixtures(std::move(fixtureFolder)) {}

    void SetUp() override {
        root = qvtest::MakeTempFolder(pattern);
        ASSERT_FALSE(root.empty());
        root += "/";
        NStreamMgr::DestroyInstance();
        NStreamMgr::GetInstance()->AddFolder(root.c_str());
        NStreamMgr::GetInstance()->AddFolder(fixtures.c_str());
    }

    void TearDown() override {
        NStreamMgr::DestroyInstance();
        qvtest::RemoveTree(root);
    }

    std::string root;

private:
    const char* pattern;
    std::string fixtures;
};
