#pragma once

// Skeleton and animation files (the format is described in README.md beside
// this file), their reading and writing, and the shared caches of what was
// read. The caches are safe to use from every thread: servers load creatures
// on their own threads while the client loads its own.

#include "util/math/quaternion.h"
#include "util/math/vector3.h"

#include <memory>
#include <string>
#include <vector>

struct RiggingBoneData
{
    std::string mName;
    int mParent = -1;     // an earlier bone, or -1 for a root
    Vector3 mTranslation; // rest pose, relative to the parent
    Quaternion mRotation = Quaternion(0, 0, 0, 1);
};

struct RiggingSkeletonData
{
    std::vector<RiggingBoneData> mBones;
};

struct RiggingKey
{
    float mTime = 0.0f;
    Vector3 mTranslation;
    Quaternion mRotation = Quaternion(0, 0, 0, 1);
};

struct RiggingTrackData
{
    std::string mBoneName;
    std::vector<RiggingKey> mKeys; // by time, never empty
};

struct RiggingAnimationData
{
    float mDuration = 0.0f; // seconds, above zero
    std::vector<RiggingTrackData> mTracks;
};

// Bounds on what a file may declare; anything beyond is refused.
constexpr unsigned kRiggingMaxBones = 256;
constexpr unsigned kRiggingMaxNameLength = 255;
constexpr unsigned kRiggingMaxKeys = 100000;
constexpr float kRiggingMaxDuration = 3600.0f;
constexpr unsigned kRiggingMaxFileBytes = 64u << 20;

// Parse file contents; on failure the text says what is wrong.
bool ReadRiggingSkeleton(const unsigned char* bytes, size_t size, RiggingSkeletonData* out, std::string* error);
bool ReadRiggingAnimation(const unsigned char* bytes, size_t size, RiggingAnimationData* out, std::string* error);
// The file contents of well-formed data (the content tools write these).
std::vector<unsigned char> WriteRiggingSkeleton(const RiggingSkeletonData& skeleton);
std::vector<unsigned char> WriteRiggingAnimation(const RiggingAnimationData& animation);
// Writes to a path of the file system (tools and tests).
bool SaveRiggingFile(const char* fileSystemPath, const std::vector<unsigned char>& bytes);

// A game file read through Storage and kept for later loads of the same path
// (reload reads it anew and replaces the kept copy). Null, with an error log
// line, when it is missing or malformed.
std::shared_ptr<const RiggingSkeletonData> LoadRiggingSkeleton(const char* path, bool reload);
std::shared_ptr<const RiggingAnimationData> LoadRiggingAnimation(const char* path, bool reload);
// Forgets every kept file (models that hold one keep it).
void ClearRiggingCache();
unsigned GetRiggingCacheCount();
