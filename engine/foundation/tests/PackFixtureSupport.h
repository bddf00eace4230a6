#pragma once
// The pack files among the foundation tests' fixtures.

#include <string>

namespace qvtest {

inline std::string PackFixture(const char* name) { return std::string(QV_TEST_FIXTURES) + "/packs/" + name; }

}  // namespace qvtest
