// The layer check: every module of engine/ and game/ includes only modules of
// the layers below its own. It reads the includes of every source of the
// modules (their tests/ folders left out) and names each include that reaches
// its own layer or one above, by file and line.
//
// The layers file has one layer a line, bottom first: a side ("engine",
// "game") and the modules of that layer, the engine's layers before the
// game's. The exceptions file lists reaches not yet cut, one a line: the
// source (relative to the source root) and the header it includes; "#" starts
// a comment. An exception that no longer matches an include is reported too,
// so that the list only shrinks.
//
// Standard library only: the check builds and runs before the engine.

#pragma once

#include <cstdio>
#include <filesystem>

// Returns the number of faults found (reaches up, stale exceptions, unreadable
// files), each written as one line to `report`.
int CheckLayers(const std::filesystem::path& sourceRoot, const std::filesystem::path& layersFile,
                const std::filesystem::path& exceptionsFile, FILE* report);
