#pragma once
// Free functions that touch the file system directly: existence, size and
// whole-file reads, a checksum, UTF-8 decoding, file and folder listings, and
// the per-user data folder and the resources folder.
//
// Everything the program writes goes below the per-user data folder:
//   <user data root>/<publisher>/<application folder>/<sub-folder>/
// (the root comes from Platform.h). Paths use '/' and folder paths end with '/'.
//
// Path buffers: a path that does not fit the caller's buffer is never cut; the
// call fails and the buffer holds the empty text, so an over-long path reads as
// a folder that is not there.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class NString;
template <typename T> class NUtilVector;

// A buffer size for per-user and resources paths that leaves room for long
// home and install folders.
constexpr size_t kMaxPathBufferSize = 1024;

// The character at text as a 16-bit code; outLength (may be null) gets its
// byte length, 0 for a null pointer, a stray continuation byte, a lead byte
// of 0xF8 or above, or a sequence cut short by the end of the text.
uint16_t DecodeUTF8Char(const char* text, int* outLength);

// Opens path for reading ("rb") when it names a regular file; null for
// anything else: a FIFO would hold the open (and every read) until a writer
// came, a device or a folder has no length to read.
FILE* OpenRegularFile(const char* path);
// Length of the open stream in bytes, held at 0xFFFFFFFF for a stream of
// 4 GiB or more (cut to 32 bits it would pass for a small file, and every
// size cap refuses the held value); the stream is left at its start.
uint32_t GetFileSize(FILE* file);
// Reads the rest of the stream from its start into a new[] buffer of length + 1
// bytes with a zero byte after the data (release it with delete[]). Answers the
// number of bytes read; null buffer and 0 for a null stream or one of 2 GiB
// or more.
uint32_t ReadWholeFile(FILE* file, char** outBuffer);
// The same for a plain file named by path; null buffer and 0 when it does not
// open, is empty or holds 2 GiB or more (too long for an int length).
uint32_t ReadWholePlainFile(const char* path, char** outBuffer);

// Reads a plain file of lines (settings, history) into outText, at most
// maxBytes of it: a longer file gives its lines up to the last line end
// within them, and outCut (may be null) is set. False, with outText empty,
// when the file does not open.
bool ReadPlainFileLines(const char* path, uint32_t maxBytes, std::string& outText, bool* outCut);

// True when path is non-null, non-empty and opens for reading.
bool FileExists(const char* path);

// Replacing a user's file: the new bytes go to "<path>.tmp", which is renamed
// over the old file only once complete, so a failed or interrupted write never
// costs the old file. BeginReplaceFile first removes a "<path>.tmp" that a
// killed save left behind. CommitReplaceFile checks the writes, flushes the
// file to disk, closes it and renames it; on any failure it removes the
// temporary file and answers false. Either failure is logged with the path
// and the reason and written to standard error: the user's change is lost.
FILE* BeginReplaceFile(const char* path, NString& tempPath);
bool CommitReplaceFile(FILE* file, const NString& tempPath, const char* path);
// Moves a user's file that could not be read aside as "<path>.bad", or, when
// earlier copies hold that name, as "<path>.bad.2", "<path>.bad.3" and so on,
// so that neither the next save nor a later damaged file destroys a copy. The
// name it was given; empty when it could not be moved.
NString KeepDamagedFile(const char* path);
// XOR of the file's little-endian 32-bit words, a final partial word padded
// with zero bytes. False (checksum 0) when the file does not exist.
bool GetFileChecksum(const char* path, uint32_t* outChecksum);

// Writes the per-user folder of the application folder, followed by subFolder
// when it is non-null and non-empty, into outPath. With create set, the last
// folder of subFolder is made when missing (its parent must exist). False, with
// the empty text in outPath, when there is no per-user folder or the path does
// not fit outSize bytes.
bool GetUserFolderPath(char* outPath, size_t outSize, const char* appFolderName, const char* subFolder,
                       bool create);

// "<user data root>/<publisher>/<application folder>/" in a new[] text (release
// it with delete[]), every folder on it created with mode 0700; null when the
// process has no home folder.
char* GetApplicationSupportPath(const char* publisherName, const char* appFolderName);

// The resources folder into outPath; false (and the empty text) when it is
// unknown or does not fit outSize bytes.
bool GetBundleResourcesPath(char* outPath, size_t outSize);

// Appends to outNames the files (or folders) matching pattern in folder +
// subFolder, relative to folder, in name order. folder ends with '/' or is
// empty; subFolder is null or ends with '/'. With recursive set, folders whose
// own names match pattern are entered, depth first. Wildcards in folder and
// subFolder are taken literally; only pattern is expanded.
void ListFilesRecursive(const char* folder, const char* pattern, NUtilVector<NString>& outNames, bool recursive,
                        const char* subFolder);
void ListFoldersRecursive(const char* folder, const char* pattern, NUtilVector<NString>& outNames,
                          bool recursive, const char* subFolder);
