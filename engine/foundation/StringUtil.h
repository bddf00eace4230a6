#pragma once
// Free functions on zero-terminated text, and NStringMgr, the keeper of the
// per-frame temporary strings made by FormatTempString.
//
// Buffers returned by DuplicateString, ConcatStrings(N) and NormalizeIdentifier
// are allocated with new[]; the caller releases them with delete[].
// Buffers returned by FormatTempString belong to NStringMgr: use them within
// the frame and never release them. The run loop calls
// NStringMgr::GetInstance()->FreeTempStrings() once per frame, at the start of
// the frame's time step.
//
// Hashes take every byte as a signed 8-bit value: a byte of 0x80 or above
// adds its value minus 256.

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/foundation/UtilVector.h"

class NString;

class NStringMgr {
public:
    // Created on first use; not synchronised (first use is on the main thread).
    static NStringMgr* GetInstance();
    static void DestroyInstance();

    // Releases every temporary and empties the list.
    void FreeTempStrings();
    // Number of temporaries waiting for the next FreeTempStrings.
    int GetTempStringCount();

private:
    friend char* FormatTempString(const char* format, ...);

    NStringMgr();
    ~NStringMgr();
    NStringMgr(const NStringMgr&) = delete;
    NStringMgr& operator=(const NStringMgr&) = delete;

    NUtilVector<char*> temporaries;
    std::mutex mutex;
};

// printf-style text in a buffer owned by NStringMgr until the next frame.
char* FormatTempString(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Appends printf-style text of any length to out; false (out unchanged) when
// the format cannot be measured.
bool AppendFormatV(std::string& out, const char* format, va_list arguments);

char* DuplicateString(const char* text, int maxLength = -1);
char* ConcatStrings(const char* first, const char* second);
char* ConcatStringsN(const char* first, int firstLength, const char* second, int secondLength);
// Keeps 0-9, A-Z, a-z and underscore, lowering A-Z.
char* NormalizeIdentifier(const char* text);
int NormalizeIdentifierInPlace(char* text);

bool ParseBool(const char* text);
uint32_t ParseHexString(const char* text);
int HexDigitValue(unsigned char byte);

// 1..3999; the empty string for any other value.
NString ToRomanNumeral(int value);
int RomanNumeralLength(int value);
int RomanDigitLength(int digit);

uint32_t HashStringDJB2(const char* text);
uint32_t HashStringDJB2Lower(const char* text);
uint32_t HashStringPJW(const char* text);
