/*
 * Reads, writes, dates and lists files by paths that may contain backslashes, which NativePath
 * turns into slashes before the file system sees them. A path that cannot be opened or queried
 * shows up as false, zero, an empty text or a stored error code rather than as a file system
 * exception. DirectoryListing splits its pattern into a folder and a name part, filters the
 * folder's entries through MatchFileNamePattern, and keeps files and directories in two sorted
 * arrays that it owns.
 */
#include "util/file.h"

#include "platform/system/debug.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Only A to Z change, whatever the locale; bytes above 127 pass through as they are.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char ca = static_cast<unsigned char>(FoldAscii(*a));
        const unsigned char cb = static_cast<unsigned char>(FoldAscii(*b));
        // Stops at the first difference or the shared end, so a prefix sorts first: "map" against
        // "map2" gives 0 - 50.
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
}

bool GlobNoCase(const char* pattern, const char* name)
{
    // Iterative '*' matching with one back-track point.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            // The star first stands for nothing; this place is remembered so that it can take more
            // later.
            starPattern = ++pattern;
            starName = name;
        }
        else if (*pattern == '?' || (*pattern && FoldAscii(*pattern) == FoldAscii(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (starPattern)
        {
            // Let the last star take one more character and retry behind it. For "*.txt" on
            // "a.b.txt" the first dot matches, "t" fails against "b", and the star grows until it
            // covers "a.b".
            pattern = starPattern;
            name = ++starName;
        }
        else
        {
            return false;
        }
    }
    // The name is used up: leftover stars match nothing, but any other leftover character means no
    // match.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// The caller releases the copy with delete[].
char* Duplicate(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

FILE* OpenNative(const char* path, const char* mode)
{
    if (!path)
        return nullptr;
    return std::fopen(NativePath(path).c_str(), mode);
}
} // namespace

std::string NativePath(const char* path)
{
    std::string native = path ? path : "";
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool MakeDirectory(const char* name)
{
    if (!name)
        return false;
    std::error_code error;
    // Also false when the directory already exists; missing parent directories are not created.
    return fs::create_directory(NativePath(name), error);
}

unsigned GetFileSize(const char* name)
{
    std::error_code error;
    const uintmax_t size = name ? fs::file_size(NativePath(name), error) : 0;
    if (!name || error)
    {
        OutputDebugText("GetFileSize : Error\n");
        return 0;
    }
    return static_cast<unsigned>(size);
}

bool AppendTextToFile(const char* path, const char* text)
{
    // Creates a missing file and keeps the contents of an existing one.
    FILE* file = OpenNative(path, "a+");
    if (!file)
        return false;
    if (text)
        std::fputs(text, file);
    std::fclose(file);
    return true;
}

bool WriteTextFile(const char* path, const char* text)
{
    FILE* file = OpenNative(path, "w+");
    if (!file)
        return false;
    // A null text still leaves an empty file, as opening has already truncated it.
    if (text)
        std::fputs(text, file);
    std::fclose(file);
    return true;
}

bool WriteBinaryFile(const char* path, const void* bytes, int length)
{
    FILE* file = OpenNative(path, "w+b");
    if (!file)
        return false;
    if (bytes && length > 0)
        std::fwrite(bytes, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    return true;
}

// Never returns null: a missing or unreadable file gives an empty text, just as an empty file
// does. The caller releases the result with delete[].
char* ReadTextFile(const char* path)
{
    std::error_code error;
    const uintmax_t size = path ? fs::file_size(NativePath(path), error) : 0;
    const size_t length = (path && !error) ? static_cast<size_t>(static_cast<unsigned>(size)) : 0;
    char* text = new char[length + 1]();
    if (length)
    {
        if (FILE* file = OpenNative(path, "r"))
        {
            const size_t got = std::fread(text, 1, length, file);
            // fread may deliver fewer characters than the file size, so the text ends after what
            // was really read.
            text[got] = 0;
            std::fclose(file);
        }
    }
    return text;
}

unsigned GetFileModificationTime(const char* name)
{
    if (!name)
        return 0;
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(NativePath(name), error);
    if (error)
        return 0;
    // The epoch of file_clock depends on the library; converting to system time gives seconds
    // since 1970.
    const auto system = std::chrono::file_clock::to_sys(time);
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
    return static_cast<unsigned>(seconds);
}

bool IsFileOutdated(const char* target, const char* source, const char* secondSource)
{
    // A missing target has time 0 and so is older than a source with any later time. Equal times
    // do not count as outdated.
    const unsigned targetTime = GetFileModificationTime(target);
    std::error_code error;
    if (source && fs::exists(NativePath(source), error) && targetTime < GetFileModificationTime(source))
        return true;
    if (secondSource && targetTime < GetFileModificationTime(secondSource))
        return true;
    return false;
}

void SortNamesNoCase(char** names, unsigned count)
{
    if (!names || count < 2)
        return;
    // Names that differ only in case compare equal and keep their incoming order.
    std::stable_sort(names, names + count, [](const char* a, const char* b) { return CompareNoCase(a, b) < 0; });
}

bool MatchFileNamePattern(const char* pattern, const char* name)
{
    if (!pattern || !name)
        return false;
    std::string wanted = pattern;
    // Matches names without a dot too, which the glob below would reject.
    if (wanted == "*.*")
        return true;
    // A trailing dot asks for names without an extension: "*." accepts "README" but not "a.txt".
    // The dot is dropped before the glob, since such names do not contain it.
    if (!wanted.empty() && wanted.back() == '.')
    {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            return wanted[0] == '*';
        if (std::strchr(name, '.'))
            return false;
        wanted.pop_back();
    }
    return GlobNoCase(wanted.c_str(), name);
}

DirectoryListing::DirectoryListing(const char* pattern)
{
    const std::string native = NativePath(pattern);
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    const std::string namePattern = slash == std::string::npos ? native : native.substr(slash + 1);

    std::vector<std::string> files;
    std::vector<std::string> directories;
    // directory_iterator skips these two entries, so they are matched by hand.
    for (const char* dots : {".", ".."})
    {
        if (MatchFileNamePattern(namePattern.c_str(), dots))
            directories.push_back(dots);
    }

    std::error_code error;
    fs::directory_iterator it(folder.empty() ? "." : folder, error);
    if (error)
    {
        // Never stores 0, so a failed listing can be told from an empty one.
        mError = error.value() ? error.value() : 1;
        return;
    }
    for (; it != fs::directory_iterator(); it.increment(error))
    {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        if (!MatchFileNamePattern(namePattern.c_str(), name.c_str()))
            continue;
        // A separate error object keeps a failed type query from ending the loop; that entry is
        // listed as a file.
        std::error_code typeError;
        if (it->is_directory(typeError))
            directories.push_back(name);
        else
            files.push_back(name);
    }

    mNumFiles = static_cast<unsigned>(files.size());
    mNumDirectories = static_cast<unsigned>(directories.size());
    mFiles = new char*[mNumFiles ? mNumFiles : 1];
    mDirectories = new char*[mNumDirectories ? mNumDirectories : 1];
    // The vectors die with the constructor, so each name gets its own copy, released in the
    // destructor.
    for (unsigned i = 0; i < mNumFiles; ++i)
        mFiles[i] = Duplicate(files[i]);
    for (unsigned i = 0; i < mNumDirectories; ++i)
        mDirectories[i] = Duplicate(directories[i]);
    SortNamesNoCase(mFiles, mNumFiles);
    SortNamesNoCase(mDirectories, mNumDirectories);
}

DirectoryListing::~DirectoryListing()
{
    for (unsigned i = 0; i < mNumFiles; ++i)
        delete[] mFiles[i];
    for (unsigned i = 0; i < mNumDirectories; ++i)
        delete[] mDirectories[i];
    delete[] mFiles;
    delete[] mDirectories;
}

const char* DirectoryListing::GetFile(unsigned n) const
{
    assert(n < mNumFiles && "n < mNumFiles");
    // Where asserts are compiled out, an index past the end gives the empty text.
    return n < mNumFiles ? mFiles[n] : "";
}

const char* DirectoryListing::GetDirectory(unsigned n) const
{
    assert(n < mNumDirectories && "n < mNumDirectories");
    return n < mNumDirectories ? mDirectories[n] : "";
}
