#include "world/creatureGrid.h"

#include "creatures/creature.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
// Beyond this a cell's edges lose float precision; such creatures are always
// candidates instead.
constexpr float kFiledExtent = 1.0e6f;
// A creature wider than this would widen every query; it is a candidate of
// every query instead.
constexpr float kFiledRadius = 16.0f;
// A query spanning more cells than this on a side scans the list instead.
constexpr int32_t kMaxQueryCells = 64;

int32_t CellOf(float v)
{
    return int32_t(std::floor(v / CreatureGrid::kCellSize));
}

bool IsFiled(const Creature* creature)
{
    const float radius = creature->GetRadius();
    return std::isfinite(radius) && radius <= kFiledRadius && std::fabs(creature->mPosition.x) < kFiledExtent &&
           std::fabs(creature->mPosition.z) < kFiledExtent;
}
} // namespace

CreatureGrid::~CreatureGrid()
{
    Deactivate();
}

void CreatureGrid::Deactivate()
{
    for (const Entry& entry : mEntries)
    {
        if (entry.mCreature != nullptr)
            entry.mCreature->mCreatureGridSlot = kNoSlot;
    }
    mEntries.clear();
    mHoles = 0;
    for (std::vector<uint32_t>& bucket : mBuckets)
        bucket.clear();
    mWide.clear();
    mMaxRadius = 0.0f;
    mActive = false;
}

void CreatureGrid::Rebuild(const Array<Creature*>& creatures)
{
    Deactivate();
    // About two buckets per creature keeps the buckets short without making
    // the rebuild clear many empty ones.
    size_t bucketCount = 64;
    while (bucketCount < 2 * size_t(creatures.Size()))
        bucketCount *= 2;
    if (mBuckets.size() != bucketCount)
        mBuckets.assign(bucketCount, {});
    mActive = true;
    for (Creature* creature : creatures)
        Add(creature);
}

uint32_t CreatureGrid::BucketOf(int32_t cellX, int32_t cellZ) const
{
    const uint32_t hash = uint32_t(cellX) * 73856093u ^ uint32_t(cellZ) * 19349663u;
    return hash & uint32_t(mBuckets.size() - 1);
}

void CreatureGrid::Add(Creature* creature)
{
    if (!mActive || creature == nullptr)
        return;
    assert(creature->mCreatureGridSlot == kNoSlot && "a creature is filed once");
    // Appended, never in a hole, so that the entries keep the list's order.
    const uint32_t index = uint32_t(mEntries.size());
    mEntries.emplace_back();
    Entry& entry = mEntries[index];
    entry.mCreature = creature;
    if (mFound.size() * 64 < mEntries.size())
        mFound.resize(mEntries.size() / 64 + 1, 0);
    creature->mCreatureGridSlot = index;
    File(index);
    if (GetCount() > 2 * mBuckets.size())
        Rehash(mBuckets.size() * 4);
}

void CreatureGrid::Remove(Creature* creature)
{
    if (!mActive || creature == nullptr || creature->mCreatureGridSlot == kNoSlot)
        return;
    const uint32_t index = creature->mCreatureGridSlot;
    Unfile(index);
    mEntries[index] = Entry();
    ++mHoles;
    creature->mCreatureGridSlot = kNoSlot;
}

void CreatureGrid::Refile(Creature* creature)
{
    if (!mActive || creature == nullptr || creature->mCreatureGridSlot == kNoSlot)
        return;
    const uint32_t index = creature->mCreatureGridSlot;
    const Entry& entry = mEntries[index];
    if (entry.mBucket != kNoSlot && IsFiled(creature))
    {
        const uint32_t bucket = BucketOf(CellOf(creature->mPosition.x), CellOf(creature->mPosition.z));
        mMaxRadius = std::max(mMaxRadius, creature->GetRadius());
        if (bucket == entry.mBucket)
            return; // the common move, within its cell
    }
    Unfile(index);
    File(index);
}

void CreatureGrid::File(uint32_t index)
{
    Entry& entry = mEntries[index];
    const Creature* creature = entry.mCreature;
    std::vector<uint32_t>* list = &mWide;
    entry.mBucket = kNoSlot;
    if (IsFiled(creature))
    {
        entry.mBucket = BucketOf(CellOf(creature->mPosition.x), CellOf(creature->mPosition.z));
        list = &mBuckets[entry.mBucket];
        mMaxRadius = std::max(mMaxRadius, creature->GetRadius());
    }
    entry.mBucketSlot = uint32_t(list->size());
    list->push_back(index);
}

void CreatureGrid::Unfile(uint32_t index)
{
    Entry& entry = mEntries[index];
    std::vector<uint32_t>& list = entry.mBucket == kNoSlot ? mWide : mBuckets[entry.mBucket];
    assert(entry.mBucketSlot < list.size() && list[entry.mBucketSlot] == index && "entry filed where it says");
    const uint32_t last = list.back();
    list[entry.mBucketSlot] = last;
    mEntries[last].mBucketSlot = entry.mBucketSlot;
    list.pop_back();
}

void CreatureGrid::Rehash(size_t bucketCount)
{
    for (std::vector<uint32_t>& bucket : mBuckets)
        bucket.clear();
    mWide.clear();
    mBuckets.resize(bucketCount);
    for (uint32_t i = 0; i < mEntries.size(); ++i)
    {
        if (mEntries[i].mCreature != nullptr)
            File(i);
    }
}

void CreatureGrid::Take(uint32_t index)
{
    // Set twice for two cells sharing a bucket, or two points sharing a cell.
    const uint32_t word = index / 64;
    mFound[word] |= uint64_t(1) << (index % 64);
    mFirstFoundWord = std::min(mFirstFoundWord, word);
    mLastFoundWord = std::max(mLastFoundWord, word);
}

bool CreatureGrid::CollectCandidates(const Vector3* points, unsigned pointCount, float reach, Array<Creature*>& out)
{
    if (!mActive)
        return false;
    const float wide = reach + mMaxRadius;
    if (!(wide < kCellSize * float(kMaxQueryCells) * 0.5f))
        return false; // a huge or unknown reach: a scan is as cheap and certainly right
    // A query that would visit more buckets than there are creatures costs
    // more than the scan it stands in for.
    const float side = 2.0f * wide / kCellSize + 3.0f;
    if (side * side * float(pointCount) > float(GetCount()))
        return false;
    mFirstFoundWord = uint32_t(mFound.size());
    mLastFoundWord = 0;
    for (uint32_t index : mWide)
        Take(index);
    for (unsigned p = 0; p < pointCount; ++p)
    {
        const Vector3& point = points[p];
        if (!(std::fabs(point.x) < kFiledExtent && std::fabs(point.z) < kFiledExtent))
        {
            // Nothing filed can be within reach of a point that far out or
            // not a number, but a scan settles it without any doubt.
            if (std::isfinite(point.x) && std::isfinite(point.z))
            {
                TakeFound(nullptr);
                return false;
            }
            continue;
        }
        // One cell more on every side absorbs the rounding of the distance
        // tests the caller makes.
        const int32_t x0 = CellOf(point.x - wide) - 1, x1 = CellOf(point.x + wide) + 1;
        const int32_t z0 = CellOf(point.z - wide) - 1, z1 = CellOf(point.z + wide) + 1;
        for (int32_t z = z0; z <= z1; ++z)
        {
            for (int32_t x = x0; x <= x1; ++x)
            {
                for (uint32_t index : mBuckets[BucketOf(x, z)])
                    Take(index);
            }
        }
    }
    TakeFound(&out);
    return true;
}

void CreatureGrid::TakeFound(Array<Creature*>* out)
{
    for (uint32_t word = mFirstFoundWord; word <= mLastFoundWord && word < mFound.size(); ++word)
    {
        if (out != nullptr)
        {
            for (uint64_t bits = mFound[word]; bits != 0; bits &= bits - 1)
                out->Add(mEntries[word * 64 + uint32_t(__builtin_ctzll(bits))].mCreature);
        }
        mFound[word] = 0;
    }
}

const Array<Creature*>& CreatureGrid::Near(const Vector3& point, float reach, const Array<Creature*>& all,
                                           Array<Creature*>& scratch)
{
    scratch.Clear();
    return CollectCandidates(&point, 1, reach, scratch) ? scratch : all;
}
