/*
 * Reads and writes the binary skeleton and animation files, and keeps loaded ones in two
 * process-wide caches. A load looks in the cache, reads the whole file through the storage, checks
 * and decodes it with a Reader, and only then inserts the result. The data is handed out as shared
 * pointers to const, so many models can use one copy. The Write functions put out the same fields
 * in the same order as the Read functions expect, so the two sides must change together.
 */
#include "platform/rigging/riggingFile.h"

#include "platform/storage/storage.h"
#include "util/log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
constexpr unsigned kVersion = 1;

// Reads little-endian values from a byte range; every read past the end
// fails instead of reading outside it.
class Reader
{
public:
    Reader(const unsigned char* bytes, size_t size) : mBytes(bytes), mSize(size) {}

    bool Bytes(void* out, size_t count)
    {
        // mPosition never exceeds mSize, so the subtraction cannot wrap, while mPosition + count
        // could overflow for a huge count.
        if (count > mSize - mPosition)
            return false;
        std::memcpy(out, mBytes + mPosition, count);
        mPosition += count;
        return true;
    }
    bool U8(unsigned* out)
    {
        unsigned char value;
        if (!Bytes(&value, 1))
            return false;
        *out = value;
        return true;
    }
    bool U32(unsigned* out)
    {
        // Built byte by byte, so the result does not depend on the machine's byte order: 01 02 00
        // 00 gives 1 + 2 * 256 = 513.
        unsigned char b[4];
        if (!Bytes(b, 4))
            return false;
        *out = b[0] | (b[1] << 8) | (b[2] << 16) | (unsigned(b[3]) << 24);
        return true;
    }
    bool I32(int* out)
    {
        unsigned value;
        if (!U32(&value))
            return false;
        // Copies the bits unchanged, so FF FF FF FF becomes -1, the parent of a root bone.
        std::memcpy(out, &value, 4);
        return true;
    }
    bool F32(float* out)
    {
        unsigned value;
        if (!U32(&value))
            return false;
        std::memcpy(out, &value, 4);
        // Infinities and NaN count as a failed read, so the range checks on times and durations
        // only ever compare finite numbers.
        return std::isfinite(*out);
    }
    bool Name(std::string* out)
    {
        unsigned length;
        // One length byte comes before the characters, without a terminator after them. Empty
        // names are refused.
        if (!U8(&length) || length == 0 || length > mSize - mPosition)
            return false;
        out->assign(reinterpret_cast<const char*>(mBytes + mPosition), length);
        mPosition += length;
        // A zero inside the name would cut it short wherever it is used as a C string.
        return out->find('\0') == std::string::npos;
    }
    bool Vector(Vector3* out) { return F32(&out->x) && F32(&out->y) && F32(&out->z); }
    // A rotation, normalised; a zero quaternion is no rotation and is refused.
    bool Rotation(Quaternion* out)
    {
        if (!F32(&out->x) || !F32(&out->y) || !F32(&out->z) || !F32(&out->w))
            return false;
        // Finite components can still overflow when squared, so the length is checked as well. A
        // stored (0, 0, 0, 2) comes out as (0, 0, 0, 1).
        const float length = QuaternionLength(out);
        if (!(length > 1e-6f) || !std::isfinite(length))
            return false;
        *out = *out / length;
        return true;
    }
    size_t Left() const { return mSize - mPosition; }

private:
    const unsigned char* mBytes;
    size_t mSize;
    size_t mPosition = 0;
};

class Writer
{
public:
    void U8(unsigned value) { mBytes.push_back(static_cast<unsigned char>(value)); }
    void U32(unsigned value)
    {
        // Lowest byte first, the order Reader::U32 puts together again.
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    void I32(int value)
    {
        unsigned bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void F32(float value)
    {
        unsigned bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Name(const std::string& name)
    {
        // The name is cut before its length is written, so that the length counts the characters
        // that follow and not the full name.
        const size_t length = std::min<size_t>(name.size(), kRiggingMaxNameLength);
        U8(static_cast<unsigned>(length));
        mBytes.insert(mBytes.end(), name.begin(), name.begin() + static_cast<long>(length));
    }
    void Vector(const Vector3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Rotation(const Quaternion& q)
    {
        F32(q.x);
        F32(q.y);
        F32(q.z);
        F32(q.w);
    }
    void Magic(const char* magic) { mBytes.insert(mBytes.end(), magic, magic + 4); }
    std::vector<unsigned char> mBytes;
};

// Returns false so that a reader can report and leave in one statement. The error text is
// optional.
bool Fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

// Consumes the four magic bytes and the version, leaving the reader at the first field of the
// particular format.
bool ReadHeader(Reader& reader, const char* magic, std::string* error)
{
    char found[4];
    unsigned version;
    if (!reader.Bytes(found, 4) || std::memcmp(found, magic, 4) != 0)
        return Fail(error, "not a file of this kind");
    if (!reader.U32(&version) || version != kVersion)
        return Fail(error, "unsupported version");
    return true;
}

// One cache per kind of file, keyed by the path as Storage compares paths.
template <class Data> class Cache
{
public:
    std::shared_ptr<const Data> Find(const char* path, unsigned hash)
    {
        std::lock_guard<std::mutex> hold(mLock);
        // The hash rules out most entries cheaply; the path comparison still decides, because
        // different paths can share a hash.
        for (const Entry& entry : mEntries)
            if (entry.mHash == hash && FileNameCompare(entry.mPath.c_str(), path))
                return entry.mData;
        return nullptr;
    }
    // The kept copy wins over a second thread's copy of the same file,
    // unless the caller asked for a reload.
    std::shared_ptr<const Data> Insert(const char* path, unsigned hash, std::shared_ptr<const Data> data, bool replace)
    {
        std::lock_guard<std::mutex> hold(mLock);
        for (Entry& entry : mEntries)
        {
            if (entry.mHash == hash && FileNameCompare(entry.mPath.c_str(), path))
            {
                // Only the cache's pointer changes. Models that hold the earlier data keep it
                // alive and go on using it.
                if (replace)
                    entry.mData = data;
                return entry.mData;
            }
        }
        mEntries.push_back(Entry{path, hash, data});
        return data;
    }
    void Clear()
    {
        // Drops the cache's own references only; data still held by a model lives until that model
        // lets go.
        std::lock_guard<std::mutex> hold(mLock);
        mEntries.clear();
    }
    unsigned Count()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return static_cast<unsigned>(mEntries.size());
    }

private:
    struct Entry
    {
        std::string mPath;
        unsigned mHash;
        std::shared_ptr<const Data> mData;
    };
    std::mutex mLock;
    std::vector<Entry> mEntries;
};

Cache<RiggingSkeletonData> gSkeletons;
Cache<RiggingAnimationData> gAnimations;

bool ReadGameFile(const char* path, std::vector<unsigned char>* bytes)
{
    File* file = GetStorage()->OpenFile(path, "rb");
    if (!file)
        return false;
    const unsigned size = file->Size();
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    bool ok = size <= kRiggingMaxFileBytes;
    if (ok)
    {
        bytes->resize(size);
        // An empty file skips the read and succeeds here; ReadHeader then refuses it for lack of
        // magic bytes.
        ok = size == 0 || file->Read(bytes->data(), size) == size;
    }
    delete file;
    return ok;
}

// The common path of both kinds of file; read is the matching parser. A failed load inserts
// nothing, so the next call tries again, and a failed reload leaves the earlier entry in place.
template <class Data>
std::shared_ptr<const Data> Load(Cache<Data>& cache, const char* path, bool reload, const char* kind,
                                 bool (*read)(const unsigned char*, size_t, Data*, std::string*))
{
    if (!path)
        return nullptr;
    const unsigned hash = FileNameTo32BitHash(path);
    if (!reload)
        if (std::shared_ptr<const Data> found = cache.Find(path, hash))
            return found;

    // Read outside the lock, so that threads loading different files do not
    // wait for each other.
    std::vector<unsigned char> bytes;
    if (!ReadGameFile(path, &bytes))
    {
        LogError("Failed to read %s file \"%s\"", kind, path);
        return nullptr;
    }
    auto data = std::make_shared<Data>();
    std::string error;
    if (!read(bytes.data(), bytes.size(), data.get(), &error))
    {
        LogError("Refused %s file \"%s\": %s", kind, path, error.c_str());
        return nullptr;
    }
    // Returns what the cache holds, which may be another thread's copy: two threads that both
    // missed in Find still end up sharing one object.
    return cache.Insert(path, hash, std::move(data), reload);
}
} // namespace

// On failure out may be partly filled, so callers must not use it then; Load throws it away.
bool ReadRiggingSkeleton(const unsigned char* bytes, size_t size, RiggingSkeletonData* out, std::string* error)
{
    Reader reader(bytes, size);
    if (!ReadHeader(reader, "MLSK", error))
        return false;
    unsigned count;
    // Checked before the reserve, so a damaged count cannot ask for a huge allocation.
    if (!reader.U32(&count) || count == 0 || count > kRiggingMaxBones)
        return Fail(error, "bone count out of range");
    out->mBones.clear();
    out->mBones.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        // Bone 0 can only have parent -1, meaning none; bone 2 may have -1, 0 or 1.
        RiggingBoneData bone;
        if (!reader.Name(&bone.mName) || !reader.I32(&bone.mParent) || !reader.Vector(&bone.mTranslation) ||
            !reader.Rotation(&bone.mRotation))
            return Fail(error, "bone record damaged");
        // Parents come first, so that poses are built in one pass.
        if (bone.mParent < -1 || bone.mParent >= static_cast<int>(i))
            return Fail(error, "bone parent out of range");
        // Animation tracks find their bone by name, so a second bone of the same name could never
        // be driven.
        for (const RiggingBoneData& other : out->mBones)
            if (other.mName == bone.mName)
                return Fail(error, "bone name used twice");
        out->mBones.push_back(std::move(bone));
    }
    // Leftover bytes mean that the count and the contents disagree, so the whole file is refused.
    if (reader.Left() != 0)
        return Fail(error, "bytes after the last bone");
    return true;
}

bool ReadRiggingAnimation(const unsigned char* bytes, size_t size, RiggingAnimationData* out, std::string* error)
{
    Reader reader(bytes, size);
    if (!ReadHeader(reader, "MLAN", error))
        return false;
    unsigned count;
    // Read before the tracks because every key time is checked against it.
    if (!reader.F32(&out->mDuration) || !(out->mDuration > 0.0f) || out->mDuration > kRiggingMaxDuration)
        return Fail(error, "duration out of range");
    // Unlike a skeleton without bones, an animation without tracks is accepted.
    if (!reader.U32(&count) || count > kRiggingMaxBones)
        return Fail(error, "track count out of range");
    out->mTracks.clear();
    out->mTracks.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        RiggingTrackData track;
        unsigned keys;
        if (!reader.Name(&track.mBoneName) || !reader.U32(&keys))
            return Fail(error, "track record damaged");
        // Each key takes 32 bytes: a count the file cannot hold is refused
        // before anything is allocated for it.
        if (keys == 0 || keys > kRiggingMaxKeys || keys > reader.Left() / 32)
            return Fail(error, "key count out of range");
        // With one track for each bone name, no two tracks compete for the same bone.
        for (const RiggingTrackData& other : out->mTracks)
            if (other.mBoneName == track.mBoneName)
                return Fail(error, "two tracks for one bone");
        track.mKeys.resize(keys);
        float previous = 0.0f;
        for (RiggingKey& key : track.mKeys)
        {
            // Four bytes of time, twelve of translation and sixteen of rotation make up the 32
            // counted above.
            if (!reader.F32(&key.mTime) || !reader.Vector(&key.mTranslation) || !reader.Rotation(&key.mRotation))
                return Fail(error, "key record damaged");
            // Starting from 0 also refuses negative times. Equal times pass: with a duration of 2,
            // the times 0, 0.5, 0.5, 2 are accepted, while 0.5 followed by 0.4 is not.
            // RiggingBaseAnimation::Sample needs this order for its binary search.
            if (key.mTime < previous || key.mTime > out->mDuration)
                return Fail(error, "key times out of order");
            previous = key.mTime;
        }
        out->mTracks.push_back(std::move(track));
    }
    if (reader.Left() != 0)
        return Fail(error, "bytes after the last track");
    return true;
}

// Writes the values as given, without the checks ReadRiggingSkeleton makes, so parents must
// already come before their children.
std::vector<unsigned char> WriteRiggingSkeleton(const RiggingSkeletonData& skeleton)
{
    Writer writer;
    writer.Magic("MLSK");
    writer.U32(kVersion);
    writer.U32(static_cast<unsigned>(skeleton.mBones.size()));
    for (const RiggingBoneData& bone : skeleton.mBones)
    {
        writer.Name(bone.mName);
        writer.I32(bone.mParent);
        writer.Vector(bone.mTranslation);
        writer.Rotation(bone.mRotation);
    }
    // A member of a local object is not moved implicitly; without std::move the buffer would be
    // copied.
    return std::move(writer.mBytes);
}

// The duration goes before the track count, and each track's key count before its keys, as
// ReadRiggingAnimation takes them.
std::vector<unsigned char> WriteRiggingAnimation(const RiggingAnimationData& animation)
{
    Writer writer;
    writer.Magic("MLAN");
    writer.U32(kVersion);
    writer.F32(animation.mDuration);
    writer.U32(static_cast<unsigned>(animation.mTracks.size()));
    for (const RiggingTrackData& track : animation.mTracks)
    {
        writer.Name(track.mBoneName);
        writer.U32(static_cast<unsigned>(track.mKeys.size()));
        for (const RiggingKey& key : track.mKeys)
        {
            writer.F32(key.mTime);
            writer.Vector(key.mTranslation);
            writer.Rotation(key.mRotation);
        }
    }
    return std::move(writer.mBytes);
}

// Opens the path directly with the C library and not through the storage, and replaces an existing
// file.
bool SaveRiggingFile(const char* fileSystemPath, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(fileSystemPath, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the condition so that it happens even after a short write. It also
    // flushes buffered bytes, so its failure counts as a failed save.
    return std::fclose(file) == 0 && written;
}

std::shared_ptr<const RiggingSkeletonData> LoadRiggingSkeleton(const char* path, bool reload)
{
    return Load(gSkeletons, path, reload, "skeleton", ReadRiggingSkeleton);
}

std::shared_ptr<const RiggingAnimationData> LoadRiggingAnimation(const char* path, bool reload)
{
    return Load(gAnimations, path, reload, "animation", ReadRiggingAnimation);
}

// Each cache is locked in turn, so a load on another thread can add an entry between the two
// calls.
void ClearRiggingCache()
{
    gSkeletons.Clear();
    gAnimations.Clear();
}

// The sum of two separately locked counts, exact only while no other thread is loading or
// clearing.
unsigned GetRiggingCacheCount()
{
    return gSkeletons.Count() + gAnimations.Count();
}
