#pragma once
// The way an area's name is shown beside the seed and in the randomizer's
// log: area names may be written in capitals, and each word keeps only its
// first one.

#include "engine/foundation/String.h"

// At most the first 255 bytes of name, with every capital A-Z after the
// first byte lowered unless the byte before it is a space, tab, line feed,
// vertical tab, form feed or carriage return ("DEEP WELL" -> "Deep Well",
// "A-B" -> "A-b").
NString FormatAreaName(const NString& name);
