#pragma once
// A fixture for the file readers that go through the data sources: a fresh
// stream manager with two folders mounted, a temporary one (root, ending in
// '/') for the files a test writes, and the reader's folder of fixtures.
// Both go at the end of each test.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace qvtest {

// The bytes of a fixture file of a folder (ending in '/'); a missing or empty
// file fails the test.
inline std::vector<uint8_t> FixtureBytes(const std::string& folder, const char* name) {
    std::vector<uint8_t> bytes = ReadBytes<std::vector<uint8_t>>(folder + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// Writes a little-endian 32-bit word over the four bytes at at.
inline void PutLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace qvtest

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
