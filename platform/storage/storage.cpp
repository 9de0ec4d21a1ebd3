/*
 * Opens files and lists folders below one root folder, taking paths with either kind of slash and
 * in any letter case. SplitGamePath cuts a path into parts and refuses one whose text climbs above
 * the root; ResolvePath then walks the parts down from the root and finds each one's real spelling
 * through FindEntry and the cached folder listings. OpenFile and OpenDirectory go through that
 * walk, while hashing and comparing look at the text alone. The root and the cache each have their
 * own lock.
 */
#include "platform/storage/storage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unordered_map>

namespace
{
// A File over a C stream. It owns the stream and closes it when deleted, so it must be given one
// that opened successfully.
class PlainFile final : public File
{
public:
    explicit PlainFile(FILE* file) : mFile(file) {}
    ~PlainFile() override { fclose(mFile); }

    unsigned Read(void* buffer, unsigned count) override
    {
        if (buffer == nullptr || count == 0)
            return 0;
        size_t got = fread(buffer, 1, count, mFile);
        // The unread rest is zeroed, so callers that ignore the count see zeros, not old memory.
        // With 1 byte left, a request for 4 returns 1 and clears the other 3.
        if (got < count)
            memset(static_cast<char*>(buffer) + got, 0, count - got);
        return unsigned(got);
    }

    unsigned Write(const void* buffer, unsigned count) override
    {
        if (buffer == nullptr || count == 0)
            return 0;
        return unsigned(fwrite(buffer, 1, count, mFile));
    }

    bool Seek(long offset, int origin) override
    {
        int whence;
        switch (origin)
        {
        case 0:
            whence = SEEK_SET;
            break;
        case 1:
            whence = SEEK_CUR;
            break;
        // Origins 2 and 3 both measure from the end, with the offset added: -4 lands four bytes
        // before it.
        case 2:
        case 3:
            whence = SEEK_END;
            break;
        default:
            return false;
        }
        return fseek(mFile, offset, whence) == 0;
    }

    unsigned Position() override
    {
        long position = ftell(mFile);
        return position < 0 ? 0 : unsigned(position);
    }

    unsigned Size() override
    {
        // fstat sees only what has reached the system, so bytes still in the stream's buffer are
        // pushed out first to be counted.
        fflush(mFile);
        struct stat info
        {
        };
        if (fstat(fileno(mFile), &info) != 0)
            return 0;
        return unsigned(info.st_size);
    }

private:
    FILE* mFile;
};

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Splits on either slash and drops empty and "." parts: "Data\Art/../Sound//x.wav" gives Data,
// Sound, x.wav. An empty path succeeds with no parts and means the root itself. After a failure
// parts may hold the pieces found so far.
bool SplitGamePath(const char* path, std::vector<std::string>& parts)
{
    parts.clear();
    if (path == nullptr)
        return false;
    if (IsSeparator(path[0]))
        return false; // absolute
    // A drive letter ("C:") names a place outside the game folder too.
    if (strchr(path, ':') != nullptr)
        return false;
    const char* start = path;
    // The loop also handles the terminating zero as a separator, so that the last part is taken
    // before it ends.
    for (const char* c = path;; ++c)
    {
        if (*c == 0 || IsSeparator(*c))
        {
            std::string part(start, size_t(c - start));
            if (part == "..")
            {
                // Nothing is left to step back over, so the path would leave the root: "a/../../b"
                // fails at its second "..".
                if (parts.empty())
                    return false;
                parts.pop_back();
            }
            else if (!part.empty() && part != ".")
                parts.push_back(std::move(part));
            if (*c == 0)
                break;
            start = c + 1;
        }
    }
    return true;
}

std::string Lowered(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered)
        c = char(tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// Folder listings by lower-cased name, so that a name of another case does
// not scan its folder on every open. An entry is only a candidate: it is
// checked on the file system, and a miss or a stale entry reads the folder again.
class FolderNameCache
{
public:
    bool Find(const std::string& folder, const std::string& part, std::string& found)
    {
        std::string key = Lowered(part);
        {
            // Held for the lookup but not for the folder scan below, so a slow scan does not block
            // other threads. Two threads may then scan the same folder, and the later listing
            // replaces the earlier.
            std::lock_guard<std::mutex> guard(mLock);
            auto listing = mFolders.find(folder);
            if (listing != mFolders.end())
            {
                auto name = listing->second.find(key);
                if (name != listing->second.end() && Exists(folder, name->second))
                {
                    found = name->second;
                    return true;
                }
            }
        }
        std::unordered_map<std::string, std::string> names;
        if (!Read(folder, names))
            return false;
        auto name = names.find(key);
        bool ok = name != names.end();
        // The name is copied out before the listing is moved into the cache.
        if (ok)
            found = name->second;
        std::lock_guard<std::mutex> guard(mLock);
        // The whole listing is replaced, even when the name was not in it, so entries of files
        // that are gone disappear with it.
        mFolders[folder] = std::move(names);
        return ok;
    }

private:
    static bool Exists(const std::string& folder, const std::string& name)
    {
        std::string path = folder.empty() ? name : folder + "/" + name;
        struct stat info
        {
        };
        // lstat looks at the entry itself, so a link counts as present even if its target is
        // missing.
        return lstat(path.c_str(), &info) == 0;
    }

    static bool Read(const std::string& folder, std::unordered_map<std::string, std::string>& names)
    {
        DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
        if (directory == nullptr)
            return false;
        while (dirent* entry = readdir(directory))
        {
            // Of two names that differ only in case the first listed wins.
            names.emplace(Lowered(entry->d_name), entry->d_name);
        }
        closedir(directory);
        return true;
    }

    std::mutex mLock;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> mFolders;
};

FolderNameCache gFolderNames;

// The entry of folder whose name equals part without regard to case: the exact
// name first, then the folder's listing.
bool FindEntry(const std::string& folder, const std::string& part, std::string& found)
{
    std::string exact = folder.empty() ? part : folder + "/" + part;
    struct stat info
    {
    };
    // Trying the exact spelling first skips the cache for names written correctly, and picks the
    // right file where two names differ only in case.
    if (lstat(exact.c_str(), &info) == 0)
    {
        found = part;
        return true;
    }
    return gFolderNames.Find(folder, part, found);
}

// The text form shared by FileNameTo32BitHash and FileNameCompare: "Data\.\Art" becomes
// "data/art". Null gives an empty string.
std::string NormalizeForCompare(const char* path)
{
    std::string normalized;
    if (path == nullptr)
        return normalized;
    std::vector<std::string> parts;
    if (!SplitGamePath(path, parts))
    {
        // Refused paths still get a stable value: lower-cased, one separator kind.
        for (const char* c = path; *c; ++c)
            normalized += IsSeparator(*c) ? '/' : char(tolower(static_cast<unsigned char>(*c)));
        return normalized;
    }
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            normalized += '/';
        for (char c : parts[i])
            normalized += char(tolower(static_cast<unsigned char>(c)));
    }
    return normalized;
}
} // namespace

File::~File() = default;

unsigned char File::ReadByte()
{
    // At the end of the file the result is 0, the same as for a real zero byte.
    unsigned char value = 0;
    Read(&value, 1);
    return value;
}

unsigned File::ReadUInt()
{
    unsigned char bytes[4] = {};
    Read(bytes, 4);
    // The lowest byte comes first whatever the machine's own order: 01 02 00 00 reads as 1 + 2 x
    // 256 = 513.
    return unsigned(bytes[0]) | unsigned(bytes[1]) << 8 | unsigned(bytes[2]) << 16 | unsigned(bytes[3]) << 24;
}

const char* FileNameCollection::GetName(unsigned index) const
{
    // An index past the end gives an empty name. Otherwise the text belongs to the collection and
    // must not be used after it is deleted.
    return index < mEntries.size() ? mEntries[index].mName.c_str() : "";
}

bool FileNameCollection::IsDirectory(unsigned index) const
{
    return index < mEntries.size() && mEntries[index].mIsDirectory;
}

// Unlike the form used for comparing, this keeps the letter case. On failure normalized is left as
// it was.
bool NormalizeGamePath(const char* path, std::string& normalized)
{
    std::vector<std::string> parts;
    if (!SplitGamePath(path, parts))
        return false;
    normalized.clear();
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            normalized += '/';
        normalized += parts[i];
    }
    return true;
}

void Storage::SetRoot(const char* root)
{
    std::lock_guard<std::mutex> guard(mRootLock);
    mRoot = root ? root : "";
    // Trailing slashes go because ResolvePath adds its own, but a lone "/" stays, as an empty root
    // would mean the current folder.
    while (mRoot.size() > 1 && mRoot.back() == '/')
        mRoot.pop_back();
}

std::string Storage::GetRoot()
{
    std::lock_guard<std::mutex> guard(mRootLock);
    return mRoot;
}

bool Storage::ResolvePath(const char* path, std::string& resolved)
{
    std::vector<std::string> parts;
    if (!SplitGamePath(path, parts))
        return false;
    // Works on a copy of the root, so a SetRoot on another thread cannot change it halfway through
    // the walk.
    std::string current = GetRoot();
    bool matching = true;
    for (const std::string& part : parts)
    {
        std::string name = part;
        if (matching)
        {
            std::string found;
            if (FindEntry(current, part, found))
                name = found;
            else
                matching = false; // the rest does not exist; keep it as written
        }
        if (!current.empty())
            current += '/';
        current += name;
    }
    resolved = current.empty() ? "." : current;
    return true;
}

File* Storage::OpenFile(const char* path, const char* mode)
{
    // Only the first letter of the mode is checked; the remainder goes to fopen as it is.
    if (path == nullptr || mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return nullptr;
    std::string resolved;
    if (!ResolvePath(path, resolved))
        return nullptr;
    struct stat info
    {
    };
    // On Linux fopen can open a folder for reading, and only the reads would fail, so folders are
    // refused beforehand. A path that does not exist passes, as writing may create it.
    if (stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return nullptr;
    FILE* file = fopen(resolved.c_str(), mode);
    if (file == nullptr)
        return nullptr;
    // The caller owns the File, and deleting it closes the stream.
    return new PlainFile(file);
}

bool Storage::Exists(const char* path)
{
    // Tests whether the file can be opened for reading, so a folder or an unreadable file gives
    // false.
    File* file = OpenFile(path, "rb");
    delete file;
    return file != nullptr;
}

FileNameCollection* Storage::OpenDirectory(const char* path)
{
    std::string resolved;
    // A null or empty path lists the root. The caller owns the returned collection.
    if (!ResolvePath(path ? path : "", resolved))
        return nullptr;
    DIR* directory = opendir(resolved.c_str());
    if (directory == nullptr)
        return nullptr;
    auto* collection = new FileNameCollection;
    while (dirent* entry = readdir(directory))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        FileNameCollection::Entry item;
        item.mName = entry->d_name;
        struct stat info
        {
        };
        std::string full = resolved + "/" + item.mName;
        // stat follows links, so a link to a folder is listed as a folder. An entry that cannot be
        // examined is listed as a file.
        item.mIsDirectory = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        collection->mEntries.push_back(std::move(item));
    }
    closedir(directory);
    // readdir gives no fixed order. Names equal but for case are ordered by their exact bytes,
    // "A.txt" before "a.txt", so the same folder always lists the same way.
    std::sort(collection->mEntries.begin(), collection->mEntries.end(),
              [](const FileNameCollection::Entry& a, const FileNameCollection::Entry& b)
              {
                  int order = strcasecmp(a.mName.c_str(), b.mName.c_str());
                  return order != 0 ? order < 0 : a.mName < b.mName;
              });
    return collection;
}

Storage* GetStorage()
{
    // Made on the first call, which C++ guarantees happens once even with several threads. Callers
    // must not delete it.
    static Storage storage;
    return &storage;
}

unsigned FileNameTo32BitHash(const char* path)
{
    // FNV-1a over the normalised form.
    unsigned hash = 2166136261u;
    // Paths that FileNameCompare finds equal hash equally, since both use the same form; different
    // paths may still share a hash.
    for (char c : NormalizeForCompare(path))
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Returns true for equal names, the opposite sense of strcmp. Null equals only null, not an empty
// path.
bool FileNameCompare(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return NormalizeForCompare(a) == NormalizeForCompare(b);
}
