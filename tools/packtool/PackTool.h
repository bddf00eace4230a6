#pragma once
// packtool: makes and inspects pack files (".ypk", ".qpk") from the command line.
//
//   packtool create  PACK [-C DIR] PATH...   a new pack holding the files (replaces PACK)
//   packtool add     PACK [-C DIR] PATH...   adds files; an entry of the same name is replaced
//   packtool remove  PACK ENTRY...           drops entries
//   packtool list    PACK                    size and name of each entry, in directory order
//   packtool extract PACK DIR [ENTRY...]     writes the entries (all when none is named) below DIR
//
// PATH is a file or a folder (every file below it, names starting with '.'
// skipped) relative to DIR (default: the working folder); the entry name is
// that relative path with '/' separators. Entry names must be plain relative
// data paths of at most 248 bytes. A pack is changed only when the whole
// command succeeds.

#include <cstdio>

// Runs one command; answers the process exit code (0 ok, 1 failed, 2 usage).
int RunPackTool(int argc, const char* const* argv, FILE* out, FILE* err);
