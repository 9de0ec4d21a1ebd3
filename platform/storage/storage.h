#pragma once

#include <mutex>
#include <string>
#include <vector>

// An open file of the game folder. The caller owns it and deletes it when done.
class File
{
public:
    virtual ~File();
    // Fills count bytes from the current position and moves past them. At the
    // end of the file the bytes that are not there read as 0; the value is the
    // number of bytes that came from the file.
    virtual unsigned Read(void* buffer, unsigned count) = 0;
    // Writes count bytes at the current position; the number written.
    virtual unsigned Write(const void* buffer, unsigned count) = 0;
    // Origin 0 from the start, 1 from the current position, 3 (or 2) from the
    // end. False when the origin is unknown or the position would be negative.
    virtual bool Seek(long offset, int origin) = 0;
    virtual unsigned Position() = 0;
    // The length of the whole file in bytes.
    virtual unsigned Size() = 0;

    // Sequential reads at the current position (0 past the end).
    unsigned char ReadByte();
    // Four bytes, little-endian.
    unsigned ReadUInt();
};

// The names in one folder of the game folder, folders and files alike, sorted
// without regard to case. The caller owns it.
class FileNameCollection
{
public:
    struct Entry
    {
        std::string mName;
        bool mIsDirectory = false;
    };

    unsigned GetCount() const { return unsigned(mEntries.size()); }
    const char* GetName(unsigned index) const;
    bool IsDirectory(unsigned index) const;

    std::vector<Entry> mEntries;
};

// The files of the game: a plain folder tree under the game folder (the
// current directory unless SetRoot moved it). Paths are relative to it, '/'
// and '\\' both separate, and names match without regard to case. Absolute
// paths and paths that climb out of the game folder with ".." are refused.
// Safe to use from every thread.
class Storage
{
public:
    // Modes "rb" (read) and "wb" (create or replace); "r", "w", "a", "ab",
    // "r+b" work the same as for fopen. Null when the file cannot be opened.
    File* OpenFile(const char* path, const char* mode);
    // True when a file of that path can be opened for reading.
    bool Exists(const char* path);
    // The names in a folder; null when it does not exist. "" is the game folder.
    FileNameCollection* OpenDirectory(const char* path);

    // The game folder (tests point it at a fixture); "" means the current directory.
    void SetRoot(const char* root);
    std::string GetRoot();

    // The file-system path of a game path, matching existing names without
    // regard to case; for a name that does not exist (yet) the rest is kept as
    // written. False for refused paths.
    bool ResolvePath(const char* path, std::string& resolved);

private:
    std::mutex mRootLock;
    std::string mRoot;
};

// The one storage object of the process.
Storage* GetStorage();

// A 32-bit value of a path; paths that FileNameCompare calls the same have the
// same value (case and separators do not count).
unsigned FileNameTo32BitHash(const char* path);
// True when the two paths name the same file of the game folder.
bool FileNameCompare(const char* a, const char* b);

// The path with '/' separators, without empty and "." parts and with ".."
// applied; false when it is absolute or climbs out.
bool NormalizeGamePath(const char* path, std::string& normalized);
