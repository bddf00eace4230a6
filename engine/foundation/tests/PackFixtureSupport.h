#pragma once
// The pack files among the foundation tests' fixtures.

#include <string>

namespace qvtest {

// The folder joined from literals: GCC 12's Release build with precompiled
// headers reads a string moved into an append as written past its end.
inline std::string PackFixture(const char* name) { return std::string(QV_TEST_FIXTURES "/packs/") + name; }

}  // namespace qvtest
