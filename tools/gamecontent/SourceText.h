#pragma once
// What the converters of tools/gamecontent share: the "FILE:LINE: message"
// form of a refusal, number parsing that refuses trailing junk, and writing
// an output through a temporary file so that a failed run leaves nothing
// half written.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/UtilVector.h"

namespace gamecontent {

// A refusal: the source file, its line (0 when the whole file is meant) and
// what is wrong.
struct SourceProblem {
    std::string file;
    int line = 0;
    std::string message;

    std::string Text() const;
    bool Set(const std::string& newFile, int newLine, const std::string& newMessage);  // answers false
};

// Whole-text number parsing: false for empty text, junk or overflow.
bool ParseInt(const std::string& text, int& out);
bool ParseHex32(const std::string& text, uint32_t& out);  // optional "0x"
bool ParseFloat(const std::string& text, float& out);
// "x,y" with optional blanks.
bool ParseIntPair(const std::string& text, int& first, int& second);
// "true" or "false" in any letter case.
bool ParseBool(const std::string& text, bool& out);

// The file's lines without line ends; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines);
// Splits at blanks and tabs.
std::vector<std::string> SplitWords(const std::string& line);
// The text without leading and trailing blanks and line ends.
std::string Trim(const std::string& text);

// Writes path through "<path>.tmp"; false (with a line on standard error)
// when the file cannot be written.
bool WriteOutput(const std::string& path, const NUtilVector<uint8_t>& bytes);

// The folder part of a path ("" for a bare name) and the bare name without
// its last extension.
std::string FolderOf(const std::string& path);
std::string StemOf(const std::string& path);

}  // namespace gamecontent
