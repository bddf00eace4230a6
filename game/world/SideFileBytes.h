#pragma once
// Small helpers the map and side-file writers share: the format's strings
// (an int32 byte length and the bytes) and writing a whole file through a
// temporary file that is renamed over the old one only once complete.

#include <cstdint>

#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

// False when the text is too long for the format's length field.
bool AppendSideFileString(NUtilVector<uint8_t>& out, const NString& text);
bool WriteSideFileBytes(const char* path, const NUtilVector<uint8_t>& bytes);
