#pragma once

// Helpers on the machine's real file system, for the program's own working
// files (log, settings written by the client, editor output, caches,
// recordings). Packaged content is read through the storage library instead.
// Paths may use '\\' or '/' as the separator.

#include <cstddef>
#include <string>

// The path with every '\\' turned into '/'.
std::string NativePath(const char* path);

// False also when the directory already exists.
bool MakeDirectory(const char* name);
// Size in bytes (low 32 bits); 0, with a note to the debugger output, when
// the file cannot be examined.
unsigned GetFileSize(const char* name);
bool AppendTextToFile(const char* path, const char* text);
// Creates or empties the file, then writes the text.
bool WriteTextFile(const char* path, const char* text);
bool WriteBinaryFile(const char* path, const void* bytes, int length);
// A new zero-filled buffer of GetFileSize + 1 bytes holding the file's text;
// an empty text for a missing file. The caller deletes it with delete[].
char* ReadTextFile(const char* path);
// Last-write time as a 32-bit Unix time; 0 when the file cannot be examined.
unsigned GetFileModificationTime(const char* name);
// True when the source exists and the target is older than it, or when a
// second source is given and the target is older than that. A missing target
// counts as time 0.
bool IsFileOutdated(const char* target, const char* source, const char* secondSource);

// Ascending, ignoring ASCII case; names equal that way keep their order.
void SortNamesNoCase(char** names, unsigned count);

// The files and sub-directories matching one search pattern such as
// "levels/*." (names without a dot), "data\\objects\\*.cmp" or "temp/*".
// Matching ignores case. "." and ".." are listed among the directories when
// the pattern matches them ("*", "*.*", "*."). Both lists are sorted with
// SortNamesNoCase.
class DirectoryListing
{
public:
    explicit DirectoryListing(const char* pattern);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    unsigned GetNumFiles() const { return mNumFiles; }
    unsigned GetNumDirectories() const { return mNumDirectories; }
    const char* GetFile(unsigned n) const;
    const char* GetDirectory(unsigned n) const;
    // 0 when the search could start, else the system's error code.
    int GetError() const { return mError; }

    char** mFiles = nullptr;
    char** mDirectories = nullptr;
    unsigned mNumFiles = 0;
    unsigned mNumDirectories = 0;
    int mError = 0;
};

// Case-insensitive match of a name against a search pattern with '*' and '?';
// "*.*" matches every name and a pattern ending in '.' matches names without
// a dot.
bool MatchFileNamePattern(const char* pattern, const char* name);
