#include "creatures/walkableGrid.h"

#include "util/log.h"

#include <cassert>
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
    mOpenHeap = new WalkableCell*[count + 2];
    mRegions = new uint32_t[count];
    for (uint32_t z = 0; z < height; ++z)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            WalkableCell& cell = mCells[x + static_cast<size_t>(z) * width];
            cell.mX = x;
            cell.mZ = z;
            cell.mF = 0;
            cell.mG = 0;
            cell.mH = 0;
            cell.mWalkability = 255;
            cell.mListMark = kUntouched;
            cell.mHeapSlot = 0;
            cell.mParent = nullptr;
            mRegions[x + static_cast<size_t>(z) * width] = 1; // all walkable: one region
        }
    }
    mRegionsValid = true;
}

WalkableGrid::~WalkableGrid()
{
    delete[] mCells;
    delete[] mOpenHeap;
    delete[] mRegions;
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
    // Only a change between blocked and walkable moves region borders.
    if ((cell.mWalkability == 0) != (walkability == 0))
        mRegionsValid = false;
    cell.mWalkability = walkability;
}

void WalkableGrid::FillAll(uint8_t walkability)
{
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
        mCells[i].mWalkability = walkability;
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
    LabelRegions();
}

void WalkableGrid::LabelRegions()
{
    // A flood fill per region; the open heap, idle between searches, holds
    // the cells still to spread from.
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
        mRegions[i] = 0;
    uint32_t region = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (mRegions[i] != 0 || mCells[i].mWalkability == 0)
            continue;
        ++region;
        mRegions[i] = region;
        size_t pending = 0;
        mOpenHeap[pending++] = &mCells[i];
        while (pending > 0)
        {
            const WalkableCell* cell = mOpenHeap[--pending];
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
                mOpenHeap[pending++] = &mCells[index];
            }
        }
    }
    mRegionsValid = true;
}

bool WalkableGrid::CanReach(const WalkableCell* start, const WalkableCell* goal)
{
    if (!mRegionsValid)
        LabelRegions();
    // A diagonal step is only taken when both cells beside it are walkable,
    // so every step stays within a 4-connected region. A blocked start is
    // left once, into the regions of its walkable straight neighbours (a
    // diagonal neighbour it may enter shares the region of the cells beside
    // it).
    uint32_t goalRegion = mRegions[goal - mCells];
    if (start->mWalkability != 0)
        return mRegions[start - mCells] == goalRegion;
    const int64_t x = start->mX;
    const int64_t z = start->mZ;
    const int64_t steps[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
    for (const auto& step : steps)
    {
        if (step[0] < 0 || step[1] < 0 || step[0] >= mWidth || step[1] >= mHeight)
            continue;
        if (mRegions[static_cast<size_t>(step[0]) + static_cast<size_t>(step[1]) * mWidth] == goalRegion)
            return true;
    }
    return false;
}

void WalkableGrid::Swap(uint32_t a, uint32_t b)
{
    WalkableCell* cell = mOpenHeap[a];
    mOpenHeap[a] = mOpenHeap[b];
    mOpenHeap[b] = cell;
    mOpenHeap[a]->mHeapSlot = a;
    mOpenHeap[b]->mHeapSlot = b;
}

void WalkableGrid::SiftUp(uint32_t slot, bool strictly)
{
    // A new entry rises above parents of equal cost, an improved one only
    // above dearer parents; the order of ties decides between equal paths.
    while (slot > 1)
    {
        int32_t f = mOpenHeap[slot]->mF;
        int32_t parentF = mOpenHeap[slot / 2]->mF;
        if (strictly ? !(f < parentF) : !(f <= parentF))
            break;
        Swap(slot, slot / 2);
        slot /= 2;
    }
}

void WalkableGrid::SiftDown(uint32_t slot, uint32_t count)
{
    for (;;)
    {
        uint32_t chosen = slot;
        uint32_t child = 2 * slot;
        if (child + 1 <= count)
        {
            if (mOpenHeap[child]->mF <= mOpenHeap[slot]->mF)
                chosen = child;
            if (mOpenHeap[child + 1]->mF <= mOpenHeap[chosen]->mF)
                chosen = child + 1;
        }
        else if (child <= count)
        {
            if (mOpenHeap[child]->mF <= mOpenHeap[slot]->mF)
                chosen = child;
        }
        if (chosen == slot)
            return;
        Swap(slot, chosen);
        slot = chosen;
    }
}

bool WalkableGrid::FindPath(PathResult& result, uint32_t startColumn, uint32_t startRow, uint32_t goalColumn,
                            uint32_t goalRow)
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
        return false;
    }
    WalkableCell* start = CellAt(startColumn, startRow);
    WalkableCell* goal = CellAt(goalColumn, goalRow);
    if (start == goal)
    {
        result.mFound = true;
        return true;
    }
    if (goal->mWalkability == 0)
        return false;
    // An unreachable goal would otherwise flood everything the start can
    // reach before the search gives up.
    if (!CanReach(start, goal))
        return false;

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
    const uint32_t open = mSearchStamp - 1;
    const uint32_t closed = mSearchStamp;

    start->mG = 0;
    start->mH = 0;
    start->mF = 0;
    start->mParent = nullptr;
    start->mListMark = open;
    start->mHeapSlot = 1;
    mOpenHeap[1] = start;
    uint32_t count = 1;

    const int64_t width = mWidth;
    const int64_t height = mHeight;
    bool found = false;
    while (!found && count > 0)
    {
        WalkableCell* current = mOpenHeap[1];
        current->mListMark = closed;
        mOpenHeap[1] = mOpenHeap[count];
        mOpenHeap[1]->mHeapSlot = 1;
        --count;
        SiftDown(1, count);

        const int64_t x = current->mX;
        const int64_t z = current->mZ;
        for (int64_t nz = z - 1; nz <= z + 1; ++nz)
        {
            if (nz < 0 || nz >= height)
                continue;
            for (int64_t nx = x - 1; nx <= x + 1; ++nx)
            {
                if (nx < 0 || nx >= width)
                    continue;
                WalkableCell* neighbour = CellAt(static_cast<uint32_t>(nx), static_cast<uint32_t>(nz));
                if (neighbour->mListMark == closed || neighbour->mWalkability == 0)
                    continue;
                bool diagonal = nx != x && nz != z;
                if (diagonal && (CellAt(static_cast<uint32_t>(nx), static_cast<uint32_t>(z))->mWalkability == 0 ||
                                 CellAt(static_cast<uint32_t>(x), static_cast<uint32_t>(nz))->mWalkability == 0))
                    continue;
                int32_t g = current->mG + (diagonal ? kDiagonalStep : kStraightStep) + 255 -
                            static_cast<int32_t>(neighbour->mWalkability);
                if (neighbour->mListMark != open)
                {
                    neighbour->mParent = current;
                    neighbour->mG = g;
                    neighbour->mH =
                        kStraightStep * (Distance(neighbour->mX, goalColumn) + Distance(neighbour->mZ, goalRow));
                    neighbour->mF = neighbour->mG + neighbour->mH;
                    neighbour->mListMark = open;
                    ++count;
                    mOpenHeap[count] = neighbour;
                    neighbour->mHeapSlot = count;
                    SiftUp(count, false);
                }
                else if (g < neighbour->mG)
                {
                    neighbour->mParent = current;
                    neighbour->mG = g;
                    neighbour->mF = neighbour->mH + g;
                    SiftUp(neighbour->mHeapSlot, true);
                }
            }
        }
        found = goal->mListMark == open;
    }

    if (found)
    {
        for (const WalkableCell* cell = goal; cell != start; cell = cell->mParent)
            result.mCells.Add(PathCell{cell->mX, cell->mZ});
        result.mCells.Reverse();
    }
    result.mFound = found;
    return found;
}
