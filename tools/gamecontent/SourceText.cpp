// Shared helpers of the game's content converters.

#include "tools/gamecontent/SourceText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/contentgen/Picture.h"
#include "tools/gamecontent/XmlSource.h"

namespace gamecontent {

// Shared text and file helpers of the content converters. SourceProblem holds one refusal and
// renders it as "file:line: message", or as "file: message" when line is 0. Set returns false, so
// callers can write "return problem.Set(...)" and pass the failure up. The number parsers trim the
// text first and accept a value only when nothing is left after it. ReadLines and SplitWords feed
// the line-based recipe readers, and WriteOutput, FolderOf and StemOf shape the output paths.
std::string SourceProblem::Text() const {
    if (line > 0)
        return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

bool SourceProblem::Set(const std::string& newFile, int newLine, const std::string& newMessage) {
    file = newFile;
    line = newLine;
    message = newMessage;
    return false;
}

std::string Trim(const std::string& text) {
    // Blanks, tabs, CR and LF count as space; text that is all space gives an empty string.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool ParseInt(const std::string& text, int& out) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    // strtol sets errno only on failure, such as ERANGE when the number overflows long, so errno
    // must be cleared first.
    errno = 0;
    char* end = nullptr;
    const long value = strtol(trimmed.c_str(), &end, 10);
    // The *end test rejects trailing junk such as "12a". The range test matters where long is 64
    // bits: "3000000000" fits long there but is refused here.
    if (errno != 0 || *end != '\0' || value < -2147483647L - 1 || value > 2147483647L)
        return false;
    out = int(value);
    return true;
}

bool ParseHex32(const std::string& text, uint32_t& out) {
    std::string trimmed = Trim(text);
    // The prefix is dropped only when something follows it, so a bare "0x" fails on its 'x'.
    if (trimmed.size() > 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X'))
        trimmed = trimmed.substr(2);
    // At most eight digits, so the shifts below never push bits out of 32.
    if (trimmed.empty() || trimmed.size() > 8)
        return false;
    uint32_t value = 0;
    for (char c : trimmed) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // For "1A": first 1, then 1 << 4 | 10 = 26.
        value = value << 4 | uint32_t(digit);
    }
    out = value;
    return true;
}

bool ParseFloat(const std::string& text, float& out) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    const float value = strtof(trimmed.c_str(), &end);
    // value != value holds only for NaN, so "nan" is refused.
    if (*end != '\0' || value != value)
        return false;
    out = value;
    return true;
}

bool ParseIntPair(const std::string& text, int& first, int& second) {
    // Splits at the first comma, so "1,2,3" fails because "2,3" is not an int. Trim inside
    // ParseInt lets blanks surround each number.
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseInt(text.substr(0, comma), first) &&
           ParseInt(text.substr(comma + 1), second);
}

bool ParseBool(const std::string& text, bool& out) {
    std::string lower = Trim(text);
    for (char& c : lower)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true" || lower == "false") {
        out = lower == "true";
        return true;
    }
    return false;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::string text;
    if (!ReadTextFile(path, text))
        return false;
    lines.clear();
    size_t start = 0;
    // Using <= keeps the piece after the last newline. A file ending in a newline therefore gets a
    // final empty line, and an empty file gets one empty line. Each index + 1 is that line's
    // number in the file.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops the CR of a CRLF line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return true;
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t position = 0;
    while (position < line.size()) {
        while (position < line.size() && (line[position] == ' ' || line[position] == '\t'))
            ++position;
        const size_t start = position;
        while (position < line.size() && line[position] != ' ' && line[position] != '\t')
            ++position;
        // Nothing is added when only blanks remained, so trailing blanks give no empty word.
        if (position > start)
            words.push_back(line.substr(start, position - start));
    }
    return words;
}

bool WriteOutput(const std::string& path, const NUtilVector<uint8_t>& bytes) {
    // Copies the bytes into a std::vector for contentgen's atomic writer.
    return contentgen::WriteFileAtomically(path, std::vector<uint8_t>(bytes.items, bytes.items + bytes.count));
}

std::string FolderOf(const std::string& path) {
    // Only '/' separates folders: "a/b/c.png" gives "a/b".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string StemOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is looked for in the bare name only. "archive.tar.gz" gives "archive.tar", and
    // "dir.v2/file" gives "file".
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace gamecontent
