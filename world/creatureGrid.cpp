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
    std::fill(mHeads.begin(), mHeads.end(), kNoSlot);
    mWideHead = kNoSlot;
    mMaxRadius = 0.0f;
    mActive = false;
}

void CreatureGrid::Rebuild(const Array<Creature*>& creatures)
{
    Deactivate();
    // About two buckets per creature keeps the buckets short without making
    // the rebuild clear many empty ones.
    uint32_t sideShift = 3;
    while ((size_t(1) << (2 * sideShift)) < 2 * size_t(creatures.Size()))
        ++sideShift;
    if (mSideShift != sideShift || mHeads.empty())
    {
        mSideShift = sideShift;
        mHeads.assign(size_t(1) << (2 * sideShift), kNoSlot);
    }
    mActive = true;
    for (Creature* creature : creatures)
        Add(creature);
}

uint32_t CreatureGrid::BucketOf(int32_t cellX, int32_t cellZ) const
{
    // The cells wrap round a square of buckets, so that cells side by side
    // on x are side by side in memory and a query reads a few cache lines
    // of list heads rather than one per cell; cells a whole square apart
    // share a bucket, which only adds candidates.
    const uint32_t mask = (uint32_t(1) << mSideShift) - 1;
    return (uint32_t(cellX) & mask) | ((uint32_t(cellZ) & mask) << mSideShift);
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
    if (GetCount() > 2 * mHeads.size())
        Rehash(mSideShift + 1);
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
    Entry& entry = mEntries[index];
    if (entry.mBucket != kNoSlot && IsFiled(creature))
    {
        const uint32_t bucket = BucketOf(CellOf(creature->mPosition.x), CellOf(creature->mPosition.z));
        mMaxRadius = std::max(mMaxRadius, creature->GetRadius());
        entry.mX = creature->mPosition.x;
        entry.mZ = creature->mPosition.z;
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
    entry.mBucket = kNoSlot;
    entry.mX = creature->mPosition.x;
    entry.mZ = creature->mPosition.z;
    if (IsFiled(creature))
    {
        entry.mBucket = BucketOf(CellOf(creature->mPosition.x), CellOf(creature->mPosition.z));
        mMaxRadius = std::max(mMaxRadius, creature->GetRadius());
    }
    uint32_t& head = HeadOf(entry.mBucket);
    entry.mPrev = kNoSlot;
    entry.mNext = head;
    if (head != kNoSlot)
        mEntries[head].mPrev = index;
    head = index;
}

void CreatureGrid::Unfile(uint32_t index)
{
    Entry& entry = mEntries[index];
    assert((entry.mPrev != kNoSlot ? mEntries[entry.mPrev].mNext : HeadOf(entry.mBucket)) == index &&
           "entry linked where it says");
    if (entry.mPrev != kNoSlot)
        mEntries[entry.mPrev].mNext = entry.mNext;
    else
        HeadOf(entry.mBucket) = entry.mNext;
    if (entry.mNext != kNoSlot)
        mEntries[entry.mNext].mPrev = entry.mPrev;
    entry.mNext = entry.mPrev = kNoSlot;
}

void CreatureGrid::Rehash(uint32_t sideShift)
{
    mSideShift = sideShift;
    mHeads.assign(size_t(1) << (2 * sideShift), kNoSlot);
    mWideHead = kNoSlot;
    for (uint32_t i = 0; i < mEntries.size(); ++i)
    {
        if (mEntries[i].mCreature != nullptr)
            File(i);
    }
}

void CreatureGrid::TakeList(uint32_t index, const Vector3* point, float wideSquared)
{
    for (; index != kNoSlot; index = mEntries[index].mNext)
    {
        // The place kept in the entry spares reading the creature itself,
        // which for most entries of the cells round a point is far out of
        // reach.
        if (point != nullptr)
        {
            const float dx = mEntries[index].mX - point->x, dz = mEntries[index].mZ - point->z;
            if (dx * dx + dz * dz > wideSquared)
                continue;
        }
        // Met twice for two cells sharing a bucket, or two points sharing a
        // cell.
        uint64_t& word = mFound[index / 64];
        const uint64_t bit = uint64_t(1) << (index % 64);
        word |= bit;
        mFirstFoundWord = std::min(mFirstFoundWord, index / 64);
        mLastFoundWord = std::max(mLastFoundWord, index / 64);
    }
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
    TakeList(mWideHead, nullptr, 0.0f);
    // A little over the reach, so that the callers' own rounding of the
    // same distance never loses a creature on the edge.
    const float margin = wide * 1.0e-4f + 1.0e-3f;
    const float wideSquared = (wide + margin) * (wide + margin);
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
        const float span = wide + margin;
        const int32_t x0 = CellOf(point.x - span), x1 = CellOf(point.x + span);
        const int32_t z0 = CellOf(point.z - span), z1 = CellOf(point.z + span);
        for (int32_t z = z0; z <= z1; ++z)
        {
            for (int32_t x = x0; x <= x1; ++x)
            {
                TakeList(mHeads[BucketOf(x, z)], &point, wideSquared);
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
