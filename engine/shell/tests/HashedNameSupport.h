#pragma once
// The hashed name of a literal, as the shell's tests write one.

#include "engine/foundation/HashedString.h"

namespace qvtest {

inline NHashedString Name(const char* text) { return NHashedString(text); }

}  // namespace qvtest
