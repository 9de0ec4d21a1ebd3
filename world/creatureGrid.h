#pragma once

#include "util/array.h"
#include "util/math/vector3.h"

#include <cstdint>
#include <vector>

class Creature;

// The world's creatures filed by where they stand on the ground plane, so that
// a question about the creatures near a point looks at a few cells instead of
// every creature. It answers with candidates only: a superset of the
// creatures that can lie within reach, in the order of the world's creature
// list, and the caller applies its own exact test to them. That way a query
// through the grid finds exactly what a scan of the whole list finds.
//
// The grid is only trusted while it is active: the world fills it at the start
// of a tick and drops it at the end, and in between every move goes through
// Creature::SetPosition and every radius change through
// Creature::RecalculateAttributes, both of which refile the creature.
// Outside a tick positions may be written directly, so queries scan the list.
class CreatureGrid
{
public:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    // A cell's side in world units: a little over the reach of two creatures
    // pushing each other, so a push looks at a handful of cells.
    static constexpr float kCellSize = 4.0f;

    CreatureGrid() = default;
    ~CreatureGrid();
    CreatureGrid(const CreatureGrid&) = delete;
    CreatureGrid& operator=(const CreatureGrid&) = delete;

    // Files every creature of the list, in its order, and makes the grid
    // active.
    void Rebuild(const Array<Creature*>& creatures);
    // Forgets every creature; queries go back to scanning.
    void Deactivate();
    bool IsActive() const { return mActive; }

    // A creature appended to the world's list, removed from it, or one whose
    // position or radius changed. Ignored while the grid is inactive.
    void Add(Creature* creature);
    void Remove(Creature* creature);
    void Refile(Creature* creature);

    // Appends to out, in list order, every creature that may stand within
    // reach + its own radius of one of the points on x and z (a superset).
    // False, with out untouched, when the grid cannot answer (inactive), or
    // when the reach is so wide against the number of creatures that a scan
    // is as cheap; the caller then scans the list.
    bool CollectCandidates(const Vector3* points, unsigned pointCount, float reach, Array<Creature*>& out);

    // The creatures a scan for those standing within reach of the point on
    // x and z must look at: the candidates, filled into scratch, when the
    // grid can answer, else the whole list. A test by flat or by full
    // distance to the point, applied in the order given, finds in it exactly
    // what it finds in the whole list.
    const Array<Creature*>& Near(const Vector3& point, float reach, const Array<Creature*>& all,
                                 Array<Creature*>& scratch);

    unsigned GetCount() const { return unsigned(mEntries.size()) - mHoles; }

private:
    // The entries are in the order of the world's list: a rebuild files the
    // list in its order and an addition appends, and the list itself only
    // appends and removes, so its relative order never changes. A removal
    // leaves a hole until the next rebuild. Each entry is linked into the
    // list of its bucket, or of the wide creatures, so that a bucket costs
    // one word: a query touches mostly empty buckets, and a table of list
    // heads stays in the cache where a table of vectors would not.
    struct Entry
    {
        Creature* mCreature = nullptr;
        uint32_t mBucket = kNoSlot; // kNoSlot: on the wide list
        uint32_t mNext = kNoSlot;
        uint32_t mPrev = kNoSlot; // kNoSlot: the first of its list
        // Where the creature stood when last filed: every move refiles it.
        float mX = 0.0f;
        float mZ = 0.0f;
    };

    void File(uint32_t entryIndex);
    void Unfile(uint32_t entryIndex);
    void Rehash(uint32_t sideShift);
    uint32_t BucketOf(int32_t cellX, int32_t cellZ) const;
    uint32_t& HeadOf(uint32_t bucket) { return bucket == kNoSlot ? mWideHead : mHeads[bucket]; }
    // Takes the entries of a list within reach (squared) of the point on x
    // and z, or all of them without a point.
    void TakeList(uint32_t first, const Vector3* point, float wideSquared);
    // Appends the creatures found, in list order, to out (unless null) and
    // clears the marks.
    void TakeFound(Array<Creature*>* out);

    bool mActive = false;
    // The largest radius of a creature filed in a bucket since the last
    // rebuild; creatures of a wider or unknown radius, or standing where
    // cells lose precision, are on the wide list and always candidates.
    float mMaxRadius = 0.0f;
    std::vector<Entry> mEntries;
    uint32_t mHoles = 0;
    // The buckets form a square of 2^mSideShift on a side.
    std::vector<uint32_t> mHeads;
    uint32_t mSideShift = 3;
    uint32_t mWideHead = kNoSlot;
    // A bit per entry found by the query running, so that the candidates
    // come out in list order by reading the words in turn, and the words
    // the query touched.
    std::vector<uint64_t> mFound;
    uint32_t mFirstFoundWord = 0;
    uint32_t mLastFoundWord = 0;
};
