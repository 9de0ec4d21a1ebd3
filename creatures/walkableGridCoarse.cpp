#include "creatures/walkableGrid.h"

#include <algorithm>
#include <cassert>
#include <functional>

// The coarse level of a large grid: blocks of cells, the crossings of their
// borders, the cheapest ways inside each block between its crossings, and
// the search over them that stands in for a long search over every cell.

namespace
{
constexpr int32_t kStraight = 10;
constexpr int32_t kDiagonal = 14;
// A run of crossings this long gets one at each end, where ways round the
// walls beside it pass; a shorter run a single crossing in its middle. A run
// over dearer ground gets more between its ends, one every so many cells, as
// every cell a way must go aside there to reach a crossing costs several
// cells of free ground.
constexpr uint32_t kRunForEnds = 6;
constexpr uint32_t kDearRunSpacing = 6;

int32_t Octile(int32_t dx, int32_t dz)
{
    dx = dx < 0 ? -dx : dx;
    dz = dz < 0 ? -dz : dz;
    const int32_t diagonal = std::min(dx, dz);
    return kDiagonal * diagonal + kStraight * (std::max(dx, dz) - diagonal);
}
} // namespace

void WalkableGrid::MarkBlocksChanged(uint32_t column, uint32_t row)
{
    if (mBlocks.empty())
        return;
    // A block prepared ahead in part starts again, over the ground as it is.
    mAheadBlock = WalkableCell::kNoCell;
    // The cell's own block weighs ways over it, and the blocks across a
    // border beside it hold crossings that pair with it.
    const int64_t x = column, z = row;
    const int64_t around[5][2] = {{x, z}, {x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
    for (const auto& cell : around)
        if (cell[0] >= 0 && cell[1] >= 0 && cell[0] < mWidth && cell[1] < mHeight)
        {
            Block& block = mBlocks[BlockOf(uint32_t(cell[0]) + uint32_t(cell[1]) * mWidth)];
            mUnpreparedBlocks += block.mPrepared ? 1 : 0;
            block.mPrepared = false;
        }
}

void WalkableGrid::MarkAllBlocksChanged()
{
    for (Block& block : mBlocks)
        block.mPrepared = false;
    mUnpreparedBlocks = uint32_t(mBlocks.size());
    mAheadBlock = WalkableCell::kNoCell;
}

void WalkableGrid::PrepareAhead()
{
    if (!UsesCoarseSearch() || mSearching)
        return;
    // A crossing at a time, so that the tick's budget is kept to within one
    // block search.
    while (mWorkLeft > 0 && mPreparedAhead < mWorkPerTick / 4 && mUnpreparedBlocks > 0)
    {
        uint32_t work;
        if (mAheadBlock == WalkableCell::kNoCell || mBlocks[mAheadBlock].mPrepared)
        {
            while (mBlocks[mPrepareCursor].mPrepared)
                mPrepareCursor = (mPrepareCursor + 1) % uint32_t(mBlocks.size());
            mAheadBlock = mPrepareCursor;
            mAheadNext = 0;
            work = BeginBlock(mAheadBlock);
        }
        else
            work = WeighCrossing(mAheadBlock, mAheadNext++);
        mWorkLeft = mWorkLeft > work ? mWorkLeft - work : 0;
        mWorkDone += work;
        mPreparedAhead += work;
    }
}

void WalkableGrid::PrepareCoarseLevel()
{
    DropSearch();
    for (uint32_t block = 0; block < mBlocks.size(); ++block)
        PrepareBlock(block);
}

size_t WalkableGrid::GetCoarseLevelBytes() const
{
    size_t bytes = mBlocks.capacity() * sizeof(Block);
    for (const Block& block : mBlocks)
        bytes += block.mNodes.capacity() * sizeof(CoarseNode) + block.mCosts.capacity() * sizeof(int32_t);
    bytes += mLocalG.capacity() * sizeof(int32_t) + mLocalParent.capacity() * sizeof(uint16_t) +
             mLocalNode.capacity() * sizeof(int16_t) + mLocalMarks.capacity() * sizeof(uint32_t) +
             mLocalOpen.capacity() * sizeof(HeapEntry) + mCoarseOpen.capacity() * sizeof(HeapEntry) +
             mGoalCosts.capacity() * sizeof(int32_t) + mRoute.capacity() * sizeof(uint32_t);
    return bytes;
}

void WalkableGrid::AddCrossings(Block& block, bool alongColumn, uint32_t own, uint32_t other, uint32_t first,
                                uint32_t count)
{
    // Along one border: `own` and `other` are the column (or row) on each
    // side of it. Both blocks beside a border find the same runs, so their
    // crossings pair up without either knowing the other's.
    auto cellAt = [&](uint32_t line, uint32_t along)
    { return alongColumn ? line + along * mWidth : along + line * mWidth; };
    auto open = [&](uint32_t along)
    { return mCells[cellAt(own, along)].mWalkability != 0 && mCells[cellAt(other, along)].mWalkability != 0; };
    auto add = [&](uint32_t along)
    {
        const uint32_t cell = cellAt(own, along);
        const uint32_t across = cellAt(other, along);
        for (CoarseNode& node : block.mNodes)
        {
            if (node.mCell == cell)
            {
                // A corner cell crosses two borders.
                if (node.mAcrossCount < 2 && node.mAcross[0] != across)
                    node.mAcross[node.mAcrossCount++] = across;
                return;
            }
        }
        block.mNodes.push_back(CoarseNode{cell, {across, 0}, 1, 0, 0, 0});
    };
    for (uint32_t along = first; along < first + count;)
    {
        if (!open(along))
        {
            ++along;
            continue;
        }
        // A run ends where either side's cost changes too, so that a way over
        // cheap ground is not made to cross where the border is mud.
        auto sameGround = [&](uint32_t a, uint32_t b)
        {
            return mCells[cellAt(own, a)].mWalkability == mCells[cellAt(own, b)].mWalkability &&
                   mCells[cellAt(other, a)].mWalkability == mCells[cellAt(other, b)].mWalkability;
        };
        uint32_t end = along;
        while (end + 1 < first + count && open(end + 1) && sameGround(end, end + 1))
            ++end;
        const uint32_t length = end - along + 1;
        if (length < kRunForEnds)
            add(along + length / 2);
        else
        {
            add(along);
            const bool free =
                mCells[cellAt(own, along)].mWalkability == 255 && mCells[cellAt(other, along)].mWalkability == 255;
            const uint32_t between = free ? 1 : (length - 1) / kDearRunSpacing;
            for (uint32_t k = 1; k < between; ++k)
                add(along + k * (length - 1) / between);
            add(end);
        }
        along = end + 1;
    }
}

int32_t WalkableGrid::LocalCost(const Block& block, uint32_t cell) const
{
    const uint32_t local = (cell % mWidth - block.mX0) + (cell / mWidth - block.mZ0) * kBlockSide;
    return mLocalMarks[local] == 2 * mLocalStamp ? mLocalG[local] : -1;
}

uint32_t WalkableGrid::SearchBlock(const Block& block, uint32_t fromCell, bool backwards, uint32_t target,
                                   int32_t firstNode)
{
    if (mLocalStamp >= 0x7FFFFFF0u)
    {
        std::fill(mLocalMarks.begin(), mLocalMarks.end(), 0u);
        mLocalStamp = 0;
    }
    ++mLocalStamp;
    const uint32_t reached = 2 * mLocalStamp - 1, settled = 2 * mLocalStamp;
    const int32_t targetX = target != WalkableCell::kNoCell ? int32_t(target % mWidth - block.mX0) : 0;
    const int32_t targetZ = target != WalkableCell::kNoCell ? int32_t(target / mWidth - block.mZ0) : 0;
    const uint32_t targetLocal =
        target != WalkableCell::kNoCell ? uint32_t(targetX) + uint32_t(targetZ) * kBlockSide : WalkableCell::kNoCell;
    // Towards a target the estimate of the whole grid's search, which never
    // overestimates inside a block either.
    auto estimate = [&](int32_t x, int32_t z)
    {
        if (targetLocal == WalkableCell::kNoCell)
            return 0;
        const int32_t dx = x - targetX, dz = z - targetZ;
        return Octile(dx, dz) + std::max(dx < 0 ? -dx : dx, dz < 0 ? -dz : dz) * mLeastPenalty;
    };
    auto walkability = [&](int32_t x, int32_t z)
    { return mCells[block.mX0 + uint32_t(x) + (block.mZ0 + uint32_t(z)) * mWidth].mWalkability; };
    const int32_t width = int32_t(block.mWidth), height = int32_t(block.mHeight);
    const int32_t fromX = int32_t(fromCell % mWidth - block.mX0), fromZ = int32_t(fromCell / mWidth - block.mZ0);
    const uint32_t fromLocal = uint32_t(fromX) + uint32_t(fromZ) * kBlockSide;
    mLocalOpen.clear();
    mLocalG[fromLocal] = 0;
    mLocalParent[fromLocal] = uint16_t(fromLocal);
    mLocalMarks[fromLocal] = reached;
    mLocalOpen.push_back(HeapEntry{estimate(fromX, fromZ), 0, fromLocal});
    uint32_t taken = 0;
    uint32_t nodesLeft = firstNode >= 0 ? uint32_t(block.mNodes.size()) - uint32_t(firstNode) : 0;
    while (!mLocalOpen.empty())
    {
        std::pop_heap(mLocalOpen.begin(), mLocalOpen.end(), std::greater<HeapEntry>());
        const HeapEntry entry = mLocalOpen.back();
        mLocalOpen.pop_back();
        if (mLocalMarks[entry.mItem] == settled || entry.mG != mLocalG[entry.mItem])
            continue;
        mLocalMarks[entry.mItem] = settled;
        ++taken;
        if (entry.mItem == targetLocal || (nodesLeft != 0 && mLocalNode[entry.mItem] >= firstNode && --nodesLeft == 0))
            break;
        const int32_t x = int32_t(entry.mItem % kBlockSide), z = int32_t(entry.mItem / kBlockSide);
        // Entering a cell costs its penalty: forwards the neighbour's,
        // backwards (the neighbour steps onto this cell) this cell's.
        const int32_t ownPenalty = 255 - int32_t(walkability(x, z));
        for (int32_t dz = -1; dz <= 1; ++dz)
            for (int32_t dx = -1; dx <= 1; ++dx)
            {
                const int32_t nx = x + dx, nz = z + dz;
                if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= width || nz >= height)
                    continue;
                const uint32_t value = walkability(nx, nz);
                if (value == 0)
                    continue;
                // No corner of a blocked cell is cut.
                if (dx != 0 && dz != 0 && (walkability(nx, z) == 0 || walkability(x, nz) == 0))
                    continue;
                const uint32_t next = uint32_t(nx) + uint32_t(nz) * kBlockSide;
                if (mLocalMarks[next] == settled)
                    continue;
                const int32_t g = entry.mG + (dx != 0 && dz != 0 ? kDiagonal : kStraight) +
                                  (backwards ? ownPenalty : 255 - int32_t(value));
                if (mLocalMarks[next] == reached && g >= mLocalG[next])
                    continue;
                mLocalMarks[next] = reached;
                mLocalG[next] = g;
                mLocalParent[next] = uint16_t(entry.mItem);
                mLocalOpen.push_back(HeapEntry{g + estimate(nx, nz), g, next});
                std::push_heap(mLocalOpen.begin(), mLocalOpen.end(), std::greater<HeapEntry>());
            }
    }
    return taken;
}

uint32_t WalkableGrid::PrepareBlock(uint32_t index)
{
    if (mBlocks[index].mPrepared)
        return 0;
    uint32_t work = BeginBlock(index);
    for (size_t i = 0; !mBlocks[index].mPrepared; ++i)
        work += WeighCrossing(index, i);
    return work;
}

uint32_t WalkableGrid::BeginBlock(uint32_t index)
{
    Block& block = mBlocks[index];
    block.mNodes.clear();
    const uint32_t x1 = block.mX0 + block.mWidth, z1 = block.mZ0 + block.mHeight;
    if (block.mX0 > 0)
        AddCrossings(block, true, block.mX0, block.mX0 - 1, block.mZ0, block.mHeight);
    if (x1 < mWidth)
        AddCrossings(block, true, x1 - 1, x1, block.mZ0, block.mHeight);
    if (block.mZ0 > 0)
        AddCrossings(block, false, block.mZ0, block.mZ0 - 1, block.mX0, block.mWidth);
    if (z1 < mHeight)
        AddCrossings(block, false, z1 - 1, z1, block.mX0, block.mWidth);
    assert(block.mNodes.size() <= 256 && "a block's crossings fit a node reference");
    const size_t count = block.mNodes.size();
    block.mCosts.assign(count * count, -1);
    // A block of one walkable value throughout, as open ground and the inside
    // of wide mud mostly are, needs no search: the cheapest way between two
    // of its cells is the straight and diagonal steps their distance says.
    const uint32_t value = mCells[block.mX0 + block.mZ0 * mWidth].mWalkability;
    bool even = true;
    for (uint32_t z = block.mZ0; z < z1 && even; ++z)
        for (uint32_t x = block.mX0; x < x1 && even; ++x)
            even = mCells[x + z * mWidth].mWalkability == value;
    const uint32_t work = block.mWidth * block.mHeight / 8 + 1;
    if (even)
    {
        const int32_t penalty = 255 - int32_t(value);
        for (size_t i = 0; i < count; ++i)
            for (size_t j = 0; j < count; ++j)
            {
                const int32_t dx = int32_t(block.mNodes[j].mCell % mWidth) - int32_t(block.mNodes[i].mCell % mWidth);
                const int32_t dz = int32_t(block.mNodes[j].mCell / mWidth) - int32_t(block.mNodes[i].mCell / mWidth);
                const int32_t steps = std::max(dx < 0 ? -dx : dx, dz < 0 ? -dz : dz);
                block.mCosts[i * count + j] = Octile(dx, dz) + steps * penalty;
            }
    }
    if (even || count < 2)
    {
        block.mPrepared = true;
        --mUnpreparedBlocks;
    }
    return work;
}

uint32_t WalkableGrid::WeighCrossing(uint32_t index, size_t i)
{
    // The way back over the same cells enters the same cells but the two
    // ends, so it costs the same but for their penalties; the cheapest ways
    // both ways are weighed by one search, from the node of the lower index,
    // which ends once the nodes after it are settled.
    Block& block = mBlocks[index];
    const size_t count = block.mNodes.size();
    auto local = [&](uint32_t cell) { return (cell % mWidth - block.mX0) + (cell / mWidth - block.mZ0) * kBlockSide; };
    for (size_t j = i + 1; j < count; ++j)
        mLocalNode[local(block.mNodes[j].mCell)] = int16_t(j);
    const uint32_t from = block.mNodes[i].mCell;
    const uint32_t work = SearchBlock(block, from, false, WalkableCell::kNoCell, int32_t(i + 1));
    for (size_t j = i + 1; j < count; ++j)
        mLocalNode[local(block.mNodes[j].mCell)] = -1;
    const int32_t fromPenalty = 255 - int32_t(mCells[from].mWalkability);
    block.mCosts[i * count + i] = 0;
    for (size_t j = i + 1; j < count; ++j)
    {
        const uint32_t to = block.mNodes[j].mCell;
        const int32_t cost = LocalCost(block, to);
        block.mCosts[i * count + j] = cost;
        block.mCosts[j * count + i] = cost < 0 ? -1 : cost - (255 - int32_t(mCells[to].mWalkability)) + fromPenalty;
    }
    if (i + 2 >= count)
    {
        block.mPrepared = true;
        --mUnpreparedBlocks;
    }
    return work;
}

void WalkableGrid::ReachNode(uint32_t node, int32_t g, uint32_t parent)
{
    const uint32_t open = mCoarseStamp - 1;
    uint32_t* mark;
    int32_t* nodeG;
    uint32_t* nodeParent;
    if (node == kGoalNode)
    {
        mark = &mCoarseGoalMark;
        nodeG = &mCoarseGoalG;
        nodeParent = &mCoarseGoalParent;
    }
    else
    {
        CoarseNode& coarse = NodeAt(node);
        mark = &coarse.mMark;
        nodeG = &coarse.mG;
        nodeParent = &coarse.mParent;
    }
    if (*mark == mCoarseStamp || (*mark == open && g >= *nodeG))
        return;
    *mark = open;
    *nodeG = g;
    *nodeParent = parent;
    const uint32_t cell = NodeCell(node);
    mCoarseOpen.push_back(HeapEntry{g + Estimate(cell % mWidth, cell / mWidth), g, node});
    std::push_heap(mCoarseOpen.begin(), mCoarseOpen.end(), std::greater<HeapEntry>());
}

void WalkableGrid::StartCoarse()
{
    mCoarsePhase = kEnds;
    mCoarseStart = mStartCell;
    mCoarseStepFirst = false;
    if (mCells[mStartCell].mWalkability == 0)
    {
        // From a blocked cell the first step is into a walkable straight
        // neighbour of the goal's region, as the regions reckon it.
        const uint32_t x = mStartCell % mWidth, z = mStartCell / mWidth;
        const uint32_t goalRegion = FindRegion(mRegions[mGoalCell]);
        const int64_t steps[4][2] = {
            {int64_t(x) - 1, z}, {int64_t(x) + 1, z}, {x, int64_t(z) - 1}, {x, int64_t(z) + 1}};
        for (const auto& step : steps)
        {
            if (step[0] < 0 || step[1] < 0 || step[0] >= mWidth || step[1] >= mHeight)
                continue;
            const uint32_t cell = uint32_t(step[0]) + uint32_t(step[1]) * mWidth;
            if (mCells[cell].mWalkability != 0 && FindRegion(mRegions[cell]) == goalRegion)
            {
                mCoarseStart = cell;
                mCoarseStepFirst = true;
                break;
            }
        }
    }
    if (mCoarseStamp >= 0xFFFFFFF0u)
    {
        for (Block& block : mBlocks)
            for (CoarseNode& node : block.mNodes)
                node.mMark = 0;
        mCoarseStamp = 0;
    }
    mCoarseStamp += 2;
    mCoarseGoalMark = 0;
    mCoarseOpen.clear();
    mRoute.clear();
    mCoarseCells.Clear();
    mWalked = 0;
}

WalkableGrid::Progress WalkableGrid::ContinueCoarse(PathResult& result, uint32_t& work)
{
    auto spend = [&](uint32_t units)
    {
        work = work > units ? work - units : 0;
        mWorkDone += units;
    };
    auto finish = [&](bool found)
    {
        mSearching = false;
        mGoalFlag = -1;
        mCoarsePhase = kNoCoarse;
        mCoarseOpen.clear();
        result.mCells.Clear();
        if (found)
            for (const PathCell& cell : mCoarseCells)
                result.mCells.Add(cell);
        result.mFound = found;
        return found ? kFound : kNotFound;
    };
    const uint32_t startBlock = BlockOf(mCoarseStart), goalBlock = BlockOf(mGoalCell);
    if (mCoarsePhase == kEnds)
    {
        if (work == 0)
            return kRunning;
        if (mCoarseStart == mGoalCell)
        {
            // A blocked start beside the goal.
            mCoarseCells.Add(PathCell{mGoalCell % mWidth, mGoalCell / mWidth});
            return finish(true);
        }
        // A block prepared is a step of its own, so a tick overruns its
        // budget by one block's preparation at the most.
        for (const uint32_t block : {startBlock, goalBlock})
        {
            if (mBlocks[block].mPrepared)
                continue;
            spend(PrepareBlock(block));
            if (work == 0)
                return kRunning;
        }
        // The ways from the start to the crossings of its block, and to the
        // goal when it is in the same block.
        const Block& from = mBlocks[startBlock];
        spend(SearchBlock(from, mCoarseStart, false, WalkableCell::kNoCell));
        for (uint32_t i = 0; i < from.mNodes.size(); ++i)
        {
            const int32_t cost = LocalCost(from, from.mNodes[i].mCell);
            if (cost >= 0)
                ReachNode(startBlock << 8 | i, cost, kStartNode);
        }
        if (startBlock == goalBlock && LocalCost(from, mGoalCell) >= 0)
            ReachNode(kGoalNode, LocalCost(from, mGoalCell), kStartNode);
        // The ways from the crossings of the goal's block to the goal.
        const Block& to = mBlocks[goalBlock];
        spend(SearchBlock(to, mGoalCell, true, WalkableCell::kNoCell));
        mGoalCosts.resize(to.mNodes.size());
        for (uint32_t i = 0; i < to.mNodes.size(); ++i)
            mGoalCosts[i] = LocalCost(to, to.mNodes[i].mCell);
        mCoarsePhase = kOverBlocks;
    }
    while (mCoarsePhase == kOverBlocks)
    {
        if (work == 0)
            return kRunning;
        spend(1);
        if (mCoarseOpen.empty())
            return finish(false); // a cut not settled yet kept the regions joined
        std::pop_heap(mCoarseOpen.begin(), mCoarseOpen.end(), std::greater<HeapEntry>());
        const HeapEntry entry = mCoarseOpen.back();
        mCoarseOpen.pop_back();
        if (entry.mItem == kGoalNode)
        {
            if (mCoarseGoalMark == mCoarseStamp || entry.mG != mCoarseGoalG)
                continue;
            mCoarseGoalMark = mCoarseStamp;
            for (uint32_t node = kGoalNode; node != kStartNode;
                 node = node == kGoalNode ? mCoarseGoalParent : NodeAt(node).mParent)
                mRoute.push_back(NodeCell(node));
            mRoute.push_back(mCoarseStart);
            std::reverse(mRoute.begin(), mRoute.end());
            if (mCoarseStepFirst)
                mCoarseCells.Add(PathCell{mCoarseStart % mWidth, mCoarseStart / mWidth});
            mCoarsePhase = kWalking;
            break;
        }
        const uint32_t blockIndex = entry.mItem >> 8, index = entry.mItem & 0xFF;
        {
            CoarseNode& node = NodeAt(entry.mItem);
            if (node.mMark == mCoarseStamp || entry.mG != node.mG)
                continue;
            node.mMark = mCoarseStamp;
        }
        const uint32_t count = uint32_t(mBlocks[blockIndex].mNodes.size());
        for (uint32_t j = 0; j < count; ++j)
        {
            const int32_t cost = mBlocks[blockIndex].mCosts[index * count + j];
            if (cost > 0)
                ReachNode(blockIndex << 8 | j, entry.mG + cost, entry.mItem);
        }
        if (blockIndex == goalBlock && mGoalCosts[index] >= 0)
            ReachNode(kGoalNode, entry.mG + mGoalCosts[index], entry.mItem);
        const CoarseNode node = NodeAt(entry.mItem);
        for (uint32_t a = 0; a < node.mAcrossCount; ++a)
        {
            // The block across is prepared when first reached; both find
            // the same crossings, so the cell across is one of its nodes.
            const uint32_t across = node.mAcross[a];
            const uint32_t otherIndex = BlockOf(across);
            spend(PrepareBlock(otherIndex));
            const Block& other = mBlocks[otherIndex];
            for (uint32_t j = 0; j < other.mNodes.size(); ++j)
            {
                if (other.mNodes[j].mCell != across)
                    continue;
                ReachNode(otherIndex << 8 | j, entry.mG + kStraight + 255 - int32_t(mCells[across].mWalkability),
                          entry.mItem);
                break;
            }
        }
    }
    // Cell by cell along the route: a step across a border, or the cheapest
    // way inside the block between two of its cells.
    while (mWalked + 1 < mRoute.size())
    {
        if (work == 0)
            return kRunning;
        const uint32_t from = mRoute[mWalked], to = mRoute[mWalked + 1];
        ++mWalked;
        const uint32_t block = BlockOf(from);
        if (block != BlockOf(to))
        {
            spend(1);
            mCoarseCells.Add(PathCell{to % mWidth, to / mWidth});
            continue;
        }
        if (from == to)
            continue;
        const Block& inside = mBlocks[block];
        spend(SearchBlock(inside, from, false, to));
        const unsigned first = mCoarseCells.Size();
        const uint32_t fromLocal = (from % mWidth - inside.mX0) + (from / mWidth - inside.mZ0) * kBlockSide;
        for (uint32_t local = (to % mWidth - inside.mX0) + (to / mWidth - inside.mZ0) * kBlockSide; local != fromLocal;
             local = mLocalParent[local])
            mCoarseCells.Add(PathCell{inside.mX0 + local % kBlockSide, inside.mZ0 + local / kBlockSide});
        std::reverse(mCoarseCells.begin() + first, mCoarseCells.end());
    }
    return finish(true);
}
