#include "creatures/walkableGrid.h"

#include "util/log.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>

namespace
{
constexpr uint32_t kUntouched = 0xFFFFFFFFu;
constexpr int32_t kStraightStep = 10;
constexpr int32_t kDiagonalStep = 14;

int32_t Distance(uint32_t a, uint32_t b)
{
    return a > b ? static_cast<int32_t>(a - b) : static_cast<int32_t>(b - a);
}
} // namespace

WalkableGrid::WalkableGrid(uint32_t width, uint32_t height) : mWidth(width), mHeight(height)
{
    size_t count = static_cast<size_t>(width) * height;
    mCells = new WalkableCell[count];
    mRegions = new uint32_t[count];
    mFloodMarks = new uint32_t[static_cast<size_t>(width + 2) * (height + 2)]();
    mQuickMarks = new uint32_t[static_cast<size_t>(width + 2) * (height + 2)]();
    mFlags = new uint8_t[static_cast<size_t>(width + 2) * (height + 2)];
    for (int32_t*& line : mLines)
        line = new int32_t[static_cast<size_t>(width + 2) * (height + 2)];
    for (uint32_t z = 0; z < height; ++z)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            WalkableCell& cell = mCells[x + static_cast<size_t>(z) * width];
            cell.mX = x;
            cell.mZ = z;
            cell.mG = 0;
            cell.mWalkability = 255;
            cell.mListMark = kUntouched;
            cell.mParent = WalkableCell::kNoCell;
            mRegions[x + static_cast<size_t>(z) * width] = 1; // all walkable: one region
        }
    }
    mRegionParents.Add(0);
    mRegionParents.Add(1);
    UpdateAllFlags();
    // One line costs at most a diagonal across the grid over the dearest
    // walkable ground.
    const uint64_t widestRise = 2 * (uint64_t(kDiagonalStep + 254) * std::max(width, height) + 255) + 1;
    uint64_t buckets = 64;
    while (buckets <= widestRise)
        buckets *= 2;
    mBucketMask = uint32_t(buckets - 1);
    mBucketHeads.assign(buckets, WalkableCell::kNoCell);
    mBucketsInUse.assign(buckets / 64, 0);
    if (uint64_t(width) * height > kCoarseFromCells)
    {
        mBlocksAcross = (width + kBlockSide - 1) / kBlockSide;
        const uint32_t blocksDown = (height + kBlockSide - 1) / kBlockSide;
        mBlocks.resize(size_t(mBlocksAcross) * blocksDown);
        for (uint32_t bz = 0; bz < blocksDown; ++bz)
            for (uint32_t bx = 0; bx < mBlocksAcross; ++bx)
            {
                Block& block = mBlocks[bx + size_t(bz) * mBlocksAcross];
                block.mX0 = bx * kBlockSide;
                block.mZ0 = bz * kBlockSide;
                block.mWidth = std::min(kBlockSide, width - block.mX0);
                block.mHeight = std::min(kBlockSide, height - block.mZ0);
            }
        mLocalG.resize(kBlockSide * kBlockSide);
        mLocalParent.resize(kBlockSide * kBlockSide);
        mLocalNode.assign(kBlockSide * kBlockSide, -1);
        mLocalMarks.assign(kBlockSide * kBlockSide, 0);
        mUnpreparedBlocks = uint32_t(mBlocks.size());
    }
}

WalkableGrid::~WalkableGrid()
{
    delete[] mFlags;
    for (int32_t* line : mLines)
        delete[] line;
    delete[] mCells;
    delete[] mRegions;
    delete[] mFloodMarks;
    delete[] mQuickMarks;
}

WalkableCell& WalkableGrid::GetCell(uint32_t column, uint32_t row)
{
    assert(IsOnGrid(column, row) && "cell on the grid");
    return *CellAt(column, row);
}

const WalkableCell& WalkableGrid::GetCell(uint32_t column, uint32_t row) const
{
    assert(IsOnGrid(column, row) && "cell on the grid");
    return mCells[column + row * mWidth];
}

void WalkableGrid::SetWalkability(uint32_t column, uint32_t row, uint8_t walkability)
{
    WalkableCell& cell = GetCell(column, row);
    const bool wasBlocked = cell.mWalkability == 0;
    // A search under way was weighing the old ground: it starts again.
    DropSearch();
    --mWalkabilityCounts[cell.mWalkability];
    ++mWalkabilityCounts[walkability];
    cell.mWalkability = walkability;
    UpdateFlags(column, row);
    MarkBlocksChanged(column, row);
    // Only a change between blocked and walkable moves region borders.
    if (wasBlocked && walkability != 0)
    {
        JoinRegions(column, row);
        // The cell may join pieces of an unsettled cut behind its floods:
        // they start again, over the grid as it is now, without the cell.
        if (mSplitPending)
        {
            const uint32_t index = column + row * mWidth;
            for (unsigned i = 0; i < mCutCells.Size(); ++i)
                if (mCutCells[i] == index)
                    mCutCells.RemoveAt(i--);
            StartFloods();
            ContinueSplit(kSplitSlice);
        }
    }
    else if (!wasBlocked && walkability == 0)
        SplitRegions(column, row);
    // Every split adds labels that no join takes back; long before the
    // labels outgrow the grid they are counted afresh.
    if (mRegionParents.Size() > 2 * static_cast<size_t>(mWidth) * mHeight + 16)
        LabelRegions();
}

uint32_t WalkableGrid::GetRegion(uint32_t column, uint32_t row)
{
    assert(IsOnGrid(column, row) && "cell on the grid");
    ContinueSplit(kUntouched);
    return FindRegion(mRegions[column + static_cast<size_t>(row) * mWidth]);
}

uint32_t WalkableGrid::FindRegion(uint32_t label)
{
    // Each look-up halves the way from the label to the region's name, so
    // chains of joins stay short.
    while (mRegionParents[label] != label)
    {
        mRegionParents[label] = mRegionParents[mRegionParents[label]];
        label = mRegionParents[label];
    }
    return label;
}

uint32_t WalkableGrid::NewRegion()
{
    const uint32_t label = mRegionParents.Size();
    mRegionParents.Add(label);
    return label;
}

void WalkableGrid::JoinRegions(uint32_t column, uint32_t row)
{
    // The cell joins the regions of its walkable straight neighbours into
    // one, or starts a region of its own when it has none.
    const int64_t x = column;
    const int64_t z = row;
    const int64_t steps[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
    uint32_t joined = 0;
    for (const auto& step : steps)
    {
        if (step[0] < 0 || step[1] < 0 || step[0] >= mWidth || step[1] >= mHeight)
            continue;
        const uint32_t label = mRegions[static_cast<size_t>(step[0]) + static_cast<size_t>(step[1]) * mWidth];
        if (label == 0)
            continue;
        const uint32_t region = FindRegion(label);
        if (joined == 0)
            joined = region;
        else if (region != joined)
            mRegionParents[region] = joined;
    }
    mRegions[column + static_cast<size_t>(row) * mWidth] = joined != 0 ? joined : NewRegion();
}

void WalkableGrid::SplitRegions(uint32_t column, uint32_t row)
{
    const uint32_t cellIndex = column + row * mWidth;
    mRegions[cellIndex] = 0;
    const size_t centre = FlagIndex(column, row);
    if (!mSplitPending)
    {
        // A cell with at most one walkable straight neighbour cuts nothing off.
        const size_t stride = mWidth + 2;
        unsigned walkable = 0;
        for (const size_t index : {centre - 1, centre + 1, centre - stride, centre + stride})
            walkable += (mFlags[index] & kPassable) ? 1 : 0;
        if (walkable < 2)
            return;
        mCutCells.Clear();
        mCutCells.Add(cellIndex);
        StartFloods();
        // Most cuts are settled within the first slice; a cut that halves a
        // large region goes on in later searches and blockings.
        ContinueSplit(kSplitSlice);
        return;
    }
    // While a cut is unsettled: a cell whose neighbours still join round it
    // (the common case, over open ground or along a wall) cuts nothing, and
    // the floods of the unsettled cut that have passed it still join what
    // they joined, round it instead.
    if (!TouchesCut(column, row) && NeighboursJoin(column, row, kSplitSlice))
    {
        ContinueSplit(kSplitSlice);
        return;
    }
    mCutCells.Add(cellIndex);
    if (HasFlooded(centre))
    {
        // Floods that passed a cell which may cut can have joined pieces
        // through it: the cut starts again with the cell and is settled now.
        StartFloods();
        ContinueSplit(kUntouched);
        return;
    }
    // The cell's own floods join the cut's, which meet the cell as blocked
    // when they come.
    AddFloods(column, row);
    ContinueSplit(kSplitSlice);
}

bool WalkableGrid::TouchesCut(uint32_t column, uint32_t row) const
{
    for (const uint32_t cell : mCutCells)
    {
        const uint32_t x = cell % mWidth, z = cell / mWidth;
        if ((x == column && (z + 1 == row || row + 1 == z)) || (z == row && (x + 1 == column || column + 1 == x)))
            return true;
    }
    return false;
}

bool WalkableGrid::NeighboursJoin(uint32_t column, uint32_t row, uint32_t budget)
{
    constexpr uint32_t kNeighbours = 4;
    const uint32_t stride = mWidth + 2;
    const uint32_t centre = uint32_t(FlagIndex(column, row));
    uint32_t floods = 0;
    if (mQuickStamp >= kUntouched - 2 * kNeighbours)
    {
        std::fill(mQuickMarks, mQuickMarks + static_cast<size_t>(mWidth + 2) * (mHeight + 2), 0u);
        mQuickStamp = 0;
    }
    const uint32_t base = mQuickStamp;
    mQuickStamp += kNeighbours;
    uint32_t piece[kNeighbours];
    uint32_t next[kNeighbours] = {};
    for (const uint32_t index : {centre - 1, centre + 1, centre - stride, centre + stride})
    {
        if (!(mFlags[index] & kPassable))
            continue;
        piece[floods] = floods;
        mQuickCells[floods].Clear();
        mQuickCells[floods].Add(index);
        mQuickMarks[index] = base + 1 + floods;
        ++floods;
    }
    auto pieceOf = [&](uint32_t k)
    {
        while (piece[k] != k)
            k = piece[k];
        return k;
    };
    for (;;)
    {
        bool several = false;
        uint32_t spreading = 0;
        bool seen[kNeighbours] = {};
        for (uint32_t k = 0; k < floods; ++k)
        {
            const uint32_t p = pieceOf(k);
            several = several || p != pieceOf(0);
            if (next[k] < mQuickCells[k].Size() && !seen[p])
            {
                seen[p] = true;
                ++spreading;
            }
        }
        if (!several)
            return true;
        // A piece that has stopped is enclosed; or the floods ran long.
        if (spreading < floods || budget == 0)
        {
            bool stopped = false;
            for (uint32_t k = 0; k < floods; ++k)
                stopped = stopped || (pieceOf(k) == k && !seen[k]);
            if (stopped || budget == 0)
                return false;
        }
        for (uint32_t k = 0; k < floods; ++k)
        {
            if (next[k] >= mQuickCells[k].Size())
                continue;
            budget = budget > 0 ? budget - 1 : 0;
            const uint32_t cell = mQuickCells[k][next[k]++];
            for (const uint32_t index : {cell - 1, cell + 1, cell - stride, cell + stride})
            {
                if (!(mFlags[index] & kPassable))
                    continue;
                const uint32_t mark = mQuickMarks[index];
                if (mark > base && mark <= base + kNeighbours)
                {
                    const uint32_t mine = pieceOf(k);
                    const uint32_t theirs = pieceOf(mark - base - 1);
                    if (mine != theirs)
                        piece[theirs] = mine;
                    continue;
                }
                mQuickMarks[index] = base + 1 + k;
                mQuickCells[k].Add(index);
            }
        }
    }
}

bool WalkableGrid::HasFlooded(size_t flagIndex) const
{
    const uint32_t mark = mFloodMarks[flagIndex];
    return mark > mFloodBase && mark <= mFloodBase + mFloodCount;
}

uint32_t WalkableGrid::PieceOf(uint32_t flood)
{
    while (mFloods[flood].mPiece != flood)
    {
        mFloods[flood].mPiece = mFloods[mFloods[flood].mPiece].mPiece;
        flood = mFloods[flood].mPiece;
    }
    return flood;
}

void WalkableGrid::StartFloods()
{
    // Every flood stamps afresh; before the stamps run out the marks are
    // cleared once.
    const size_t most = 4 * static_cast<size_t>(mCutCells.Size()) + 1;
    if (mFloodStamp + most >= kUntouched - 1)
    {
        std::fill(mFloodMarks, mFloodMarks + static_cast<size_t>(mWidth + 2) * (mHeight + 2), 0u);
        mFloodStamp = 0;
    }
    mFloodBase = mFloodStamp;
    mFloodCount = 0;
    mSplitPending = true;
    for (unsigned i = 0; i < mCutCells.Size(); ++i)
        AddFloods(mCutCells[i] % mWidth, mCutCells[i] / mWidth);
}

void WalkableGrid::AddFloods(uint32_t column, uint32_t row)
{
    if (mFloodBase + mFloodCount + 5 >= kUntouched)
    {
        StartFloods(); // the stamps ran out: every flood starts again
        return;
    }
    const size_t centre = FlagIndex(column, row);
    const size_t stride = mWidth + 2;
    for (const size_t index : {centre - 1, centre + 1, centre - stride, centre + stride})
    {
        // A neighbour some flood has reached is that flood's already.
        if (!(mFlags[index] & kPassable) || HasFlooded(index))
            continue;
        if (mFloodCount == mFloods.size())
            mFloods.emplace_back();
        Flood& flood = mFloods[mFloodCount];
        flood.mCells.Clear();
        flood.mCells.Add(uint32_t(index));
        flood.mNext = 0;
        flood.mPiece = mFloodCount;
        ++mFloodCount;
        mFloodMarks[index] = mFloodBase + mFloodCount;
    }
    mFloodStamp = std::max(mFloodStamp, mFloodBase + mFloodCount + 1);
}

void WalkableGrid::ContinueSplit(uint32_t budget)
{
    if (!mSplitPending)
        return;
    const uint32_t floods = mFloodCount;
    const uint32_t base = mFloodBase;
    const uint32_t stride = mWidth + 2;
    std::vector<bool> seen;
    // The pieces are counted every few rounds only: spreading on a little
    // after the answer is known changes nothing but the cells reached.
    for (uint32_t round = 0;; ++round)
    {
        if (round % 16 == 0)
        {
            bool several = false;
            uint32_t spreading = 0;
            const uint32_t first = floods != 0 ? PieceOf(0) : 0;
            seen.assign(floods, false);
            for (uint32_t k = 0; k < floods; ++k)
            {
                const uint32_t p = PieceOf(k);
                several = several || p != first;
                if (mFloods[k].mNext < mFloods[k].mCells.Size() && !seen[p])
                {
                    seen[p] = true;
                    ++spreading;
                }
            }
            if (!several)
            {
                // The neighbours still hang together.
                mSplitPending = false;
                mCutCells.Clear();
                return;
            }
            if (spreading <= 1)
                break;
        }
        if (budget == 0)
            return;
        for (uint32_t k = 0; k < floods; ++k)
        {
            Flood& flood = mFloods[k];
            if (flood.mNext >= flood.mCells.Size())
                continue;
            if (budget != kUntouched && budget > 0)
                --budget;
            const uint32_t cell = flood.mCells[flood.mNext++];
            // A cell blocked since it was reached leads nowhere; what lay
            // beyond it joins round it.
            if (!(mFlags[cell] & kPassable))
                continue;
            for (const uint32_t index : {cell - 1, cell + 1, cell - stride, cell + stride})
            {
                // The blocked border keeps the floods on the grid.
                if (!(mFlags[index] & kPassable))
                    continue;
                const uint32_t mark = mFloodMarks[index];
                if (mark > base && mark <= base + floods)
                {
                    const uint32_t mine = PieceOf(k);
                    const uint32_t theirs = PieceOf(mark - base - 1);
                    if (mine != theirs)
                        mFloods[theirs].mPiece = mine;
                    continue;
                }
                mFloodMarks[index] = base + 1 + k;
                flood.mCells.Add(uint32_t(index));
            }
        }
    }

    // The piece still spreading, or any one when all have stopped, keeps its
    // label.
    mSplitPending = false;
    mCutCells.Clear();
    uint32_t keeper = PieceOf(0);
    for (uint32_t k = 0; k < floods; ++k)
        if (mFloods[k].mNext < mFloods[k].mCells.Size())
            keeper = PieceOf(k);
    std::vector<uint32_t> regions(floods, 0);
    for (uint32_t k = 0; k < floods; ++k)
    {
        const uint32_t p = PieceOf(k);
        if (p == keeper)
            continue;
        if (regions[p] == 0)
            regions[p] = NewRegion();
        for (const uint32_t cell : mFloods[k].mCells)
            if (mFlags[cell] & kPassable)
                mRegions[(cell % stride - 1) + static_cast<size_t>(cell / stride - 1) * mWidth] = regions[p];
    }
}

void WalkableGrid::FillAll(uint8_t walkability)
{
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
        mCells[i].mWalkability = walkability;
    UpdateAllFlags();
    MarkAllBlocksChanged();
    // Labelled now, while the level loads, rather than in the first search.
    LabelRegions();
}

void WalkableGrid::FillFromImage(const uint8_t* pixels, uint32_t imageWidth, uint32_t imageHeight)
{
    if (imageWidth != mWidth || imageHeight != mHeight)
        LogWarning("The walkability image is %u x %u, the terrain %u x %u samples: it is used where they overlap",
                   imageWidth, imageHeight, mWidth, mHeight);
    if (pixels == nullptr)
        imageWidth = imageHeight = 0;
    for (uint32_t z = 0; z < mHeight; ++z)
    {
        for (uint32_t x = 0; x < mWidth; ++x)
        {
            bool covered = x < imageWidth && z < imageHeight;
            CellAt(x, z)->mWalkability = covered ? pixels[x + static_cast<size_t>(z) * imageWidth] : 255;
        }
    }
    UpdateAllFlags();
    MarkAllBlocksChanged();
    LabelRegions();
}

void WalkableGrid::LabelRegions()
{
    // A flood fill per region.
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
        mRegions[i] = 0;
    mRegionParents.Clear();
    mRegionParents.Add(0);
    mSplitPending = false;
    mCutCells.Clear();
    mFloodCount = 0;
    Array<uint32_t> pending;
    uint32_t region = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (mRegions[i] != 0 || mCells[i].mWalkability == 0)
            continue;
        ++region;
        mRegions[i] = region;
        pending.Clear();
        pending.Add(uint32_t(i));
        while (!pending.IsEmpty())
        {
            const WalkableCell* cell = &mCells[pending[pending.Size() - 1]];
            pending.RemoveAt(pending.Size() - 1);
            const int64_t x = cell->mX;
            const int64_t z = cell->mZ;
            const int64_t steps[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
            for (const auto& step : steps)
            {
                if (step[0] < 0 || step[1] < 0 || step[0] >= mWidth || step[1] >= mHeight)
                    continue;
                size_t index = static_cast<size_t>(step[0]) + static_cast<size_t>(step[1]) * mWidth;
                if (mRegions[index] != 0 || mCells[index].mWalkability == 0)
                    continue;
                mRegions[index] = region;
                pending.Add(uint32_t(index));
            }
        }
        mRegionParents.Add(region);
    }
}

bool WalkableGrid::CanReach(const WalkableCell* start, const WalkableCell* goal)
{
    // Until a cut is settled its pieces still share a region: a goal beyond
    // it is searched for and not found rather than refused at once, which
    // costs the search but never refuses a reachable goal.
    ContinueSplit(kSplitSlice);
    // A diagonal step is only taken when both cells beside it are walkable,
    // so every step stays within a 4-connected region. A blocked start is
    // left once, into the regions of its walkable straight neighbours (a
    // diagonal neighbour it may enter shares the region of the cells beside
    // it).
    const uint32_t goalRegion = FindRegion(mRegions[goal - mCells]);
    if (start->mWalkability != 0)
        return FindRegion(mRegions[start - mCells]) == goalRegion;
    const int64_t x = start->mX;
    const int64_t z = start->mZ;
    const int64_t steps[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
    for (const auto& step : steps)
    {
        if (step[0] < 0 || step[1] < 0 || step[0] >= mWidth || step[1] >= mHeight)
            continue;
        if (FindRegion(mRegions[static_cast<size_t>(step[0]) + static_cast<size_t>(step[1]) * mWidth]) == goalRegion)
            return true;
    }
    return false;
}

uint8_t WalkableGrid::ComputeFlags(uint32_t column, uint32_t row) const
{
    const uint32_t walkability = mCells[column + static_cast<size_t>(row) * mWidth].mWalkability;
    if (walkability == 0)
        return 0;
    // Within ground of one cost every step costs what its length says, as
    // on free ground, so only where the cost changes must the search weigh
    // every step.
    const uint32_t left = column > 0 ? column - 1 : 0, right = std::min(column + 1, mWidth - 1);
    const uint32_t top = row > 0 ? row - 1 : 0, bottom = std::min(row + 1, mHeight - 1);
    for (uint32_t z = top; z <= bottom; ++z)
        for (uint32_t x = left; x <= right; ++x)
        {
            const uint32_t other = mCells[x + static_cast<size_t>(z) * mWidth].mWalkability;
            if (other != 0 && other != walkability)
                return kPassable | kIrregular;
        }
    return kPassable;
}

void WalkableGrid::UpdateFlags(uint32_t column, uint32_t row)
{
    // A cell's flags depend on its own walkability and its neighbours', so a
    // change touches the block of nine around it.
    const int64_t width = mWidth;
    const int64_t height = mHeight;
    for (int64_t z = int64_t(row) - 1; z <= int64_t(row) + 1; ++z)
        for (int64_t x = int64_t(column) - 1; x <= int64_t(column) + 1; ++x)
            if (x >= 0 && z >= 0 && x < width && z < height)
                mFlags[FlagIndex(x, z)] = ComputeFlags(uint32_t(x), uint32_t(z));
    // Whether a cell is a branch depends on the cells beside it, so the lines
    // next to the changed one are measured again too.
    for (int64_t z = int64_t(row) - 1; z <= int64_t(row) + 1; ++z)
        if (z >= 0 && z < int64_t(mHeight))
            MeasureRow(uint32_t(z));
    for (int64_t x = int64_t(column) - 1; x <= int64_t(column) + 1; ++x)
        if (x >= 0 && x < int64_t(mWidth))
            MeasureColumn(uint32_t(x));
}

void WalkableGrid::MeasureLine(int64_t first, int64_t step, int64_t count, int32_t* ahead)
{
    // From the far end back, each cell's answer is its successor's plus one.
    const int64_t side = (step == 1 || step == -1) ? int64_t(mWidth) + 2 : 1;
    int64_t index = first + (count - 1) * step;
    for (int64_t i = count - 1; i >= 0; --i, index -= step)
    {
        const int64_t next = index + step;
        const uint8_t flags = mFlags[next];
        int32_t distance;
        if (!(flags & kPassable))
            distance = -1;
        else if ((flags & kIrregular) ||
                 ((mFlags[next + side] & kPassable) && !(mFlags[next + side - step] & kPassable)) ||
                 ((mFlags[next - side] & kPassable) && !(mFlags[next - side - step] & kPassable)))
            distance = 1;
        else
            distance = ahead[next] > 0 ? ahead[next] + 1 : ahead[next] - 1;
        ahead[index] = distance;
    }
}

void WalkableGrid::MeasureRow(uint32_t row)
{
    const int64_t rowStart = static_cast<int64_t>(FlagIndex(0, row));
    MeasureLine(rowStart + mWidth - 1, -1, mWidth, mLines[0]);
    MeasureLine(rowStart, 1, mWidth, mLines[1]);
}

void WalkableGrid::MeasureColumn(uint32_t column)
{
    const int64_t stride = int64_t(mWidth) + 2;
    const int64_t columnStart = static_cast<int64_t>(FlagIndex(column, 0));
    MeasureLine(columnStart + (int64_t(mHeight) - 1) * stride, -stride, mHeight, mLines[2]);
    MeasureLine(columnStart, stride, mHeight, mLines[3]);
}

void WalkableGrid::UpdateAllFlags()
{
    const size_t stride = mWidth + 2;
    // The border stays blocked, so that scans need no bounds checks.
    std::fill(mFlags, mFlags + stride * (mHeight + 2), uint8_t(0));
    std::fill(std::begin(mWalkabilityCounts), std::end(mWalkabilityCounts), 0u);
    for (uint32_t z = 0; z < mHeight; ++z)
        for (uint32_t x = 0; x < mWidth; ++x)
        {
            mFlags[FlagIndex(x, z)] = ComputeFlags(x, z);
            ++mWalkabilityCounts[CellAt(x, z)->mWalkability];
        }
    for (uint32_t z = 0; z < mHeight; ++z)
        MeasureRow(z);
    for (uint32_t x = 0; x < mWidth; ++x)
        MeasureColumn(x);
}

int64_t WalkableGrid::JumpStraight(int64_t index, int64_t step) const
{
    const int64_t stride = int64_t(mWidth) + 2;
    const int32_t* ahead = step == -1 ? mLines[0] : step == 1 ? mLines[1] : step < 0 ? mLines[2] : mLines[3];
    const int32_t distance = ahead[index];
    // The goal is a branch of this search only: it is looked for apart.
    const int64_t toGoal = mGoalFlag - index;
    const bool onLine = (step == 1 || step == -1) ? mGoalFlag / stride == index / stride : toGoal % stride == 0;
    if (onLine && toGoal / step > 0)
    {
        const int64_t goalDistance = toGoal / step;
        if (distance > 0 ? goalDistance <= distance : goalDistance < -int64_t(distance))
            return mGoalFlag;
    }
    return distance > 0 ? index + distance * step : -1;
}

int64_t WalkableGrid::JumpDiagonal(int64_t index, int64_t stepX, int64_t stepZ, uint32_t& scanned) const
{
    for (;; ++scanned)
    {
        // No corner of a blocked cell is cut.
        if (!(mFlags[index + stepX] & kPassable) || !(mFlags[index + stepZ] & kPassable))
            return -1;
        index += stepX + stepZ;
        const uint8_t flags = mFlags[index];
        if (!(flags & kPassable))
            return -1;
        if (index == mGoalFlag || (flags & kIrregular))
            return index;
        if (JumpStraight(index, stepX) >= 0 || JumpStraight(index, stepZ) >= 0)
            return index;
    }
}

void WalkableGrid::PushOpen(uint32_t cell, int32_t g, int32_t estimate)
{
    assert(uint32_t(estimate) - mLeastEstimate <= mBucketMask && "an estimate within the ring of buckets");
    const uint32_t bucket = uint32_t(estimate) & mBucketMask;
    mOpen.Add(OpenEntry{cell, g, mBucketHeads[bucket]});
    mBucketHeads[bucket] = mOpen.Size() - 1;
    mBucketsInUse[bucket / 64] |= uint64_t(1) << (bucket % 64);
    ++mOpenCount;
}

bool WalkableGrid::PopOpen(OpenEntry& entry)
{
    if (mOpenCount == 0)
        return false;
    uint32_t bucket = mLeastEstimate & mBucketMask;
    if (mBucketHeads[bucket] == WalkableCell::kNoCell)
    {
        // The next bucket in use, round the ring from this one.
        const uint32_t words = uint32_t(mBucketsInUse.size());
        uint32_t word = bucket / 64;
        uint64_t bits = mBucketsInUse[word] & (~uint64_t(0) << (bucket % 64));
        while (bits == 0)
        {
            word = (word + 1) % words;
            bits = mBucketsInUse[word];
        }
        const uint32_t next = word * 64 + uint32_t(__builtin_ctzll(bits));
        mLeastEstimate += (next - bucket) & mBucketMask;
        bucket = next;
    }
    entry = mOpen[mBucketHeads[bucket]];
    mBucketHeads[bucket] = entry.mNext;
    if (entry.mNext == WalkableCell::kNoCell)
        mBucketsInUse[bucket / 64] &= ~(uint64_t(1) << (bucket % 64));
    --mOpenCount;
    return true;
}

void WalkableGrid::ClearOpen()
{
    for (size_t word = 0; word < mBucketsInUse.size(); ++word)
    {
        for (uint64_t bits = mBucketsInUse[word]; bits != 0; bits &= bits - 1)
            mBucketHeads[word * 64 + size_t(__builtin_ctzll(bits))] = WalkableCell::kNoCell;
        mBucketsInUse[word] = 0;
    }
    mOpen.Clear();
    mOpenCount = 0;
}

void WalkableGrid::Reach(uint32_t from, int64_t to)
{
    const int64_t stride = int64_t(mWidth) + 2;
    const uint32_t column = uint32_t(to % stride - 1);
    const uint32_t row = uint32_t(to / stride - 1);
    const uint32_t index = column + row * mWidth;
    WalkableCell* cell = &mCells[index];
    if (cell->mListMark == mClosedMark)
        return;
    // The cells between lie on one straight or diagonal line of ground of one
    // cost, and the cell reached borders the last of them, so every step
    // enters a cell of the reached cell's cost.
    const WalkableCell* origin = &mCells[from];
    const int32_t dx = Distance(origin->mX, column);
    const int32_t dz = Distance(origin->mZ, row);
    const int32_t diagonal = dx < dz ? dx : dz;
    const int32_t straight = (dx < dz ? dz : dx) - diagonal;
    const int32_t g = origin->mG + kDiagonalStep * diagonal + kStraightStep * straight +
                      (diagonal + straight) * (255 - static_cast<int32_t>(cell->mWalkability));
    if (cell->mListMark == mOpenMark && g >= cell->mG)
        return;
    cell->mG = g;
    cell->mParent = from;
    cell->mListMark = mOpenMark;
    PushOpen(index, g, g + Estimate(column, row));
}

int32_t WalkableGrid::Estimate(uint32_t column, uint32_t row) const
{
    // The octile distance, and every step entering a cell at least as dear
    // as the cheapest walkable cell of the grid: it never overestimates,
    // and on ground that is all mud it is exact, where the distance alone
    // would let the search flood everything.
    const int32_t gx = Distance(column, mGoalColumn);
    const int32_t gz = Distance(row, mGoalRow);
    const int32_t diagonal = gx < gz ? gx : gz;
    const int32_t steps = gx < gz ? gz : gx;
    return kDiagonalStep * diagonal + kStraightStep * (steps - diagonal) + steps * mLeastPenalty;
}

void WalkableGrid::DropSearch()
{
    if (mSearching)
    {
        ClearOpen();
        mSearching = false;
        mGoalFlag = -1;
        mCoarsePhase = kNoCoarse;
    }
    // The request whose search it was begins again when its turn comes.
    mRunningTicket = 0;
}

WalkableGrid::Progress WalkableGrid::Screen(PathResult& result, uint32_t startColumn, uint32_t startRow,
                                            uint32_t goalColumn, uint32_t goalRow)
{
    result.mCells.Clear();
    result.mFound = false;
    if (!IsOnGrid(startColumn, startRow) || !IsOnGrid(goalColumn, goalRow))
    {
        // The goal comes from players' orders: the refusal is logged a few
        // times per level only, so orders cannot flood the log.
        if (mRefusalWarnings < kMaxRefusalWarnings)
        {
            ++mRefusalWarnings;
            // Unsigned, so a cell left of or above the grid shows as -1.
            LogWarning("Path from cell (%d, %d) to cell (%d, %d) refused: the grid has %u x %u cells",
                       static_cast<int32_t>(startColumn), static_cast<int32_t>(startRow),
                       static_cast<int32_t>(goalColumn), static_cast<int32_t>(goalRow), mWidth, mHeight);
        }
        return kNotFound;
    }
    WalkableCell* start = CellAt(startColumn, startRow);
    WalkableCell* goal = CellAt(goalColumn, goalRow);
    if (start == goal)
    {
        result.mFound = true;
        return kFound;
    }
    if (goal->mWalkability == 0)
        return kNotFound;
    // An unreachable goal would otherwise flood everything the start can
    // reach before the search gives up.
    if (!CanReach(start, goal))
        return kNotFound;
    return kRunning;
}

WalkableGrid::Progress WalkableGrid::BeginSearch(PathResult& result, uint32_t startColumn, uint32_t startRow,
                                                 uint32_t goalColumn, uint32_t goalRow)
{
    DropSearch();
    const Progress screened = Screen(result, startColumn, startRow, goalColumn, goalRow);
    if (screened != kRunning)
        return screened;
    WalkableCell* start = CellAt(startColumn, startRow);
    WalkableCell* goal = CellAt(goalColumn, goalRow);

    // The marks of older searches must never equal this one's; before the
    // stamp wraps every mark is reset once.
    if (mSearchStamp >= kUntouched - 4)
    {
        size_t count = static_cast<size_t>(mWidth) * mHeight;
        for (size_t i = 0; i < count; ++i)
            mCells[i].mListMark = kUntouched;
        mSearchStamp = 0;
    }
    mSearchStamp += 2;
    mOpenMark = mSearchStamp - 1;
    mClosedMark = mSearchStamp;
    mGoalFlag = static_cast<int64_t>(FlagIndex(goalColumn, goalRow));
    mGoalColumn = goalColumn;
    mGoalRow = goalRow;
    mStartCell = uint32_t(start - mCells);
    mGoalCell = uint32_t(goal - mCells);
    mLeastPenalty = 0;
    for (uint32_t walkability = 255; walkability > 0 && mWalkabilityCounts[walkability] == 0; --walkability)
        ++mLeastPenalty;
    mSearching = true;
    mCoarsePhase = kNoCoarse;
    mExactLeft = UsesCoarseSearch() ? kExactTry : kUntouched;

    start->mG = 0;
    start->mParent = WalkableCell::kNoCell;
    start->mListMark = mOpenMark;
    mLeastEstimate = uint32_t(Estimate(startColumn, startRow));
    PushOpen(mStartCell, 0, int32_t(mLeastEstimate));
    return kRunning;
}

WalkableGrid::Progress WalkableGrid::ContinueSearch(PathResult& result, uint32_t& work)
{
    if (!mSearching)
        return kNotFound;
    if (mCoarsePhase != kNoCoarse)
        return ContinueCoarse(result, work);
    if (mExactLeft == kUntouched)
        return ContinueExact(result, work);
    // Most searches end within the try, with the cheapest path; a longer one
    // goes on over the coarse level, whose cost grows with the blocks rather
    // than with the cells.
    uint32_t given = std::min(work, mExactLeft);
    const uint32_t before = given;
    const Progress progress = ContinueExact(result, given);
    const uint32_t spent = before - given;
    work = work > spent ? work - spent : 0;
    mExactLeft = mExactLeft > spent ? mExactLeft - spent : 0;
    if (progress != kRunning || mExactLeft > 0)
        return progress;
    ClearOpen();
    StartCoarse();
    return work > 0 ? ContinueCoarse(result, work) : kRunning;
}

WalkableGrid::Progress WalkableGrid::ContinueExact(PathResult& result, uint32_t& work)
{
    const int64_t stride = int64_t(mWidth) + 2;
    const uint32_t open = mOpenMark;
    const uint32_t closed = mClosedMark;
    WalkableCell* goal = &mCells[mGoalCell];
    bool found = false;
    OpenEntry entry;
    for (;;)
    {
        // Each cell taken from the open list is one unit of work, and so is
        // each cell a diagonal scan passes (a straight one is a look-up).
        if (work == 0)
            return kRunning;
        --work;
        ++mWorkDone;
        if (!PopOpen(entry))
            break;
        WalkableCell* current = &mCells[entry.mCell];
        // Closed already, or pushed again since at a lower cost.
        if (current->mListMark != open || entry.mG != current->mG)
            continue;
        current->mListMark = closed;
        if (current == goal)
        {
            found = true;
            break;
        }

        const int64_t index = static_cast<int64_t>(FlagIndex(current->mX, current->mZ));
        auto reach = [&](int64_t to)
        {
            if (to >= 0)
                Reach(entry.mCell, to);
        };
        auto diagonal = [&](int64_t stepX, int64_t stepZ)
        {
            uint32_t scanned = 0;
            const int64_t to = JumpDiagonal(index, stepX, stepZ, scanned);
            work = work > scanned ? work - scanned : 0;
            mWorkDone += scanned;
            reach(to);
        };
        if (current->mParent == WalkableCell::kNoCell || (mFlags[index] & kIrregular))
        {
            // Every direction: the start, and cells whose neighbours differ
            // in cost, where no line of even ground can stand in for a step.
            for (int64_t step : {int64_t(-1), int64_t(1), -stride, stride})
                reach(JumpStraight(index, step));
            for (int64_t stepZ : {-stride, stride})
                for (int64_t stepX : {int64_t(-1), int64_t(1)})
                    diagonal(stepX, stepZ);
            continue;
        }
        const WalkableCell* parent = &mCells[current->mParent];
        const int64_t stepX = current->mX > parent->mX ? 1 : current->mX < parent->mX ? -1 : 0;
        const int64_t stepZ = current->mZ > parent->mZ ? stride : current->mZ < parent->mZ ? -stride : 0;
        if (stepX != 0 && stepZ != 0)
        {
            reach(JumpStraight(index, stepX));
            reach(JumpStraight(index, stepZ));
            diagonal(stepX, stepZ);
        }
        else
        {
            // Onwards, and round the wall ends that made this cell a branch.
            const int64_t step = stepX != 0 ? stepX : stepZ;
            const int64_t side = stepX != 0 ? stride : 1;
            reach(JumpStraight(index, step));
            for (int64_t across : {side, -side})
            {
                if (!(mFlags[index + across] & kPassable))
                    continue;
                reach(JumpStraight(index, across));
                if (stepX != 0)
                    diagonal(stepX, across);
                else
                    diagonal(across, stepZ);
            }
        }
    }

    ClearOpen();
    mSearching = false;
    mGoalFlag = -1;
    result.mCells.Clear();
    if (found)
    {
        // Every cell of each line between branch points, walked back.
        const WalkableCell* start = &mCells[mStartCell];
        for (const WalkableCell* cell = goal; cell != start; cell = &mCells[cell->mParent])
        {
            const WalkableCell* parent = &mCells[cell->mParent];
            const int32_t stepX = parent->mX > cell->mX ? 1 : parent->mX < cell->mX ? -1 : 0;
            const int32_t stepZ = parent->mZ > cell->mZ ? 1 : parent->mZ < cell->mZ ? -1 : 0;
            uint32_t x = cell->mX, z = cell->mZ;
            while (x != parent->mX || z != parent->mZ)
            {
                result.mCells.Add(PathCell{x, z});
                x = uint32_t(int32_t(x) + stepX);
                z = uint32_t(int32_t(z) + stepZ);
            }
        }
        result.mCells.Reverse();
    }
    result.mFound = found;
    return found ? kFound : kNotFound;
}

bool WalkableGrid::FindPath(PathResult& result, uint32_t startColumn, uint32_t startRow, uint32_t goalColumn,
                            uint32_t goalRow)
{
    Progress progress = BeginSearch(result, startColumn, startRow, goalColumn, goalRow);
    uint32_t work = kUntouched;
    while (progress == kRunning)
    {
        progress = ContinueSearch(result, work);
        work = kUntouched;
    }
    return progress == kFound;
}

WalkableGrid::Request* WalkableGrid::FindRequest(uint32_t ticket)
{
    for (Request& request : mRequests)
        if (request.mTicket == ticket)
            return &request;
    return nullptr;
}

void WalkableGrid::ServeRequests()
{
    for (size_t i = 0; i < mRequests.size() && mWorkLeft > 0; ++i)
    {
        Request& request = mRequests[i];
        if (request.mDone)
            continue;
        if (mRunningTicket != request.mTicket)
        {
            request.mOutcome = BeginSearch(request.mResult, request.mStartColumn, request.mStartRow,
                                           request.mGoalColumn, request.mGoalRow);
            mRunningTicket = request.mOutcome == kRunning ? request.mTicket : 0;
        }
        if (request.mOutcome == kRunning)
            request.mOutcome = ContinueSearch(request.mResult, mWorkLeft);
        if (request.mOutcome == kRunning)
            return;
        request.mDone = true;
        mRunningTicket = 0;
    }
}

WalkableGrid::Progress WalkableGrid::RequestPath(PathResult& result, uint32_t& ticket, uint32_t startColumn,
                                                 uint32_t startRow, uint32_t goalColumn, uint32_t goalRow,
                                                 uint64_t tick)
{
    if (tick != mWorkTick)
    {
        mWorkTick = tick;
        mWorkLeft = mWorkPerTick;
        mTickStartWork = mWorkDone;
        mPreparedAhead = 0;
        // Requests not asked for in the tick before belong to walkers that
        // gave up or are gone.
        for (size_t i = 0; i < mRequests.size(); ++i)
        {
            if (mRequests[i].mAsked + 1 >= tick)
                continue;
            if (mRequests[i].mTicket == mRunningTicket)
                DropSearch();
            mRequests.erase(mRequests.begin() + std::ptrdiff_t(i--));
        }
    }
    Request* request = ticket != 0 ? FindRequest(ticket) : nullptr;
    const bool same = request != nullptr && request->mStartColumn == startColumn && request->mStartRow == startRow &&
                      request->mGoalColumn == goalColumn && request->mGoalRow == goalRow;
    if (!same)
    {
        // What needs no search is answered at once and costs no work.
        const Progress screened = Screen(result, startColumn, startRow, goalColumn, goalRow);
        if (screened != kRunning)
        {
            DropRequest(ticket);
            return screened;
        }
        if (request == nullptr)
        {
            mRequests.emplace_back();
            request = &mRequests.back();
            request->mTicket = mNextTicket++;
            if (mNextTicket == 0)
                mNextTicket = 1;
        }
        else if (request->mTicket == mRunningTicket)
            DropSearch();
        request->mStartColumn = startColumn;
        request->mStartRow = startRow;
        request->mGoalColumn = goalColumn;
        request->mGoalRow = goalRow;
        request->mDone = false;
        request->mOutcome = kRunning;
        ticket = request->mTicket;
    }
    request->mAsked = tick;
    ServeRequests();
    PrepareAhead();
    request = FindRequest(ticket);
    if (!request->mDone)
        return kRunning;
    const Progress outcome = request->mOutcome;
    result.mCells.Clear();
    for (const PathCell& cell : request->mResult.mCells)
        result.mCells.Add(cell);
    result.mFound = outcome == kFound;
    DropRequest(ticket);
    return outcome;
}

void WalkableGrid::DropRequest(uint32_t& ticket)
{
    if (ticket == 0)
        return;
    for (size_t i = 0; i < mRequests.size(); ++i)
    {
        if (mRequests[i].mTicket != ticket)
            continue;
        if (ticket == mRunningTicket)
            DropSearch();
        mRequests.erase(mRequests.begin() + std::ptrdiff_t(i));
        break;
    }
    ticket = 0;
}
