#pragma once

#include "util/array.h"

#include <cstdint>
#include <vector>

// One terrain sample of the level as the path finder sees it. The search
// fields are only meaningful for cells whose list mark belongs to the search
// that is running.
struct WalkableCell
{
    uint32_t mX; // column
    uint32_t mZ; // row
    int32_t mG;  // cost from the start
    // 0 blocked, 255 freely walkable; values between defer to the object
    // meshes and the terrain's walkable layer, and cost more to cross.
    uint32_t mWalkability;
    // The stamp of the search that last put the cell on its open (odd) or
    // closed (even) list; -1 for a cell no search has touched.
    uint32_t mListMark;
    // The predecessor on the best known way as an index into the grid's
    // cells, row by row; kNoCell at the start.
    uint32_t mParent;
    static constexpr uint32_t kNoCell = 0xFFFFFFFFu;
};

// One step of a path: a cell by column and row.
struct PathCell
{
    uint32_t mColumn;
    uint32_t mRow;
};

// A found path runs from the cell after the start up to and including the
// goal; it is empty when start and goal are the same cell.
struct PathResult
{
    Array<PathCell> mCells;
    bool mFound = false;
};

// The walkability of every terrain sample of a level and the bookkeeping of
// the grid A* search over it. The cells are allocated with the grid and the
// open list keeps the room of the largest search so far, and a stamp per
// search replaces clearing the cells, so a search costs only the cells it
// visits.
class WalkableGrid
{
public:
    // Every cell starts freely walkable, as for a level without a
    // walkability image.
    WalkableGrid(uint32_t width, uint32_t height);
    ~WalkableGrid();
    WalkableGrid(const WalkableGrid&) = delete;
    WalkableGrid& operator=(const WalkableGrid&) = delete;

    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    bool IsOnGrid(uint32_t column, uint32_t row) const { return column < mWidth && row < mHeight; }

    // The cell of a column and row on the grid (asserts otherwise).
    WalkableCell& GetCell(uint32_t column, uint32_t row);
    const WalkableCell& GetCell(uint32_t column, uint32_t row) const;
    uint32_t GetWalkability(uint32_t column, uint32_t row) const { return GetCell(column, row).mWalkability; }
    void SetWalkability(uint32_t column, uint32_t row, uint8_t walkability);

    // The two fillings also label the regions of the grid, a pass over every
    // cell, so that searches need not. SetWalkability keeps the labels
    // current at the cost of the pieces a blocked cell cuts off, not of the
    // grid; a cut that halves a large region is settled in slices over the
    // following searches and blockings, and cells blocked meanwhile join it
    // rather than wait for it.
    //
    // Every cell gets the value (255 for a level without a walkability image).
    void FillAll(uint8_t walkability);
    // Pixel (column c, row r) of an image of one byte per pixel, rows top
    // first, sets cell (c, r). The image should match the grid; pixels
    // beyond the grid are ignored, and cells the image does not reach become
    // 255 as if the level had no image. A size mismatch is logged.
    void FillFromImage(const uint8_t* pixels, uint32_t imageWidth, uint32_t imageHeight);

    // The cheapest path from the start cell to the goal cell. Steps go to the
    // eight neighbours but never cut the corner of a blocked cell; a straight
    // step costs 10 and a diagonal one 14, plus 255 - walkability of the cell
    // entered. Of equally cheap paths any one may come back; a long search on
    // a large grid may come back a little dearer (see the coarse level
    // below). Fills the result with every cell of the path and returns its
    // found flag. A cell off the grid, which a remote order can produce, is
    // refused with a log line.
    //
    // Over ground of one cost the search jumps along straight and diagonal
    // lines and stops only where a wall or a change of cost opens a way that
    // the lines do not cover, so its cost grows with the corners and the
    // edges of mud rather than with the area of the level.
    bool FindPath(PathResult& result, uint32_t startColumn, uint32_t startRow, uint32_t goalColumn, uint32_t goalRow);

    // On a grid of more cells than this, a search that the jump search does
    // not settle within kExactTry units of work goes on over a coarse level
    // of the grid instead: blocks of kBlockSide cells a side, joined where
    // their borders can be crossed, with the cheapest way inside each block
    // between its crossings weighed ahead of time. The way found over the
    // blocks is then walked cell by cell inside each block it passes. Such a
    // path is the cheapest within the blocks it passes but may cost a little
    // more than the cheapest over the whole grid (it crosses a border where
    // the coarse level crosses it); it never crosses a blocked cell, and a
    // reachable goal is always found. The coarse level is prepared block by
    // block as searches first reach each block, and a change of walkability
    // makes the blocks it touches be prepared again. Levels of up to 256 × 256
    // cells, as every shipped one, are always searched exactly.
    static constexpr uint64_t kCoarseFromCells = 256 * 256;
    static constexpr uint32_t kBlockSide = 32;
    static constexpr uint32_t kExactTry = 4000;
    // For tests and benchmarks that compare with the exact search: with it
    // off every search is exact. It is on unless switched off.
    void AllowCoarseSearch(bool allowed)
    {
        DropSearch();
        mCoarseAllowed = allowed;
    }
    bool UsesCoarseSearch() const { return mCoarseAllowed && !mBlocks.empty(); }
    // Prepares every block not prepared yet, all at once (searches otherwise
    // do it as they go, the work counted in their budget).
    void PrepareCoarseLevel();
    // The memory the coarse level holds, its working space included.
    size_t GetCoarseLevelBytes() const;
    // Whether every block is prepared. Up to a quarter of a tick's budget
    // that its requests leave over prepares blocks ahead, so that the first
    // long searches on a fresh level need not prepare every block they
    // reach, while requests later in the tick still find most of the budget.
    bool IsCoarseLevelPrepared() const { return mUnpreparedBlocks == 0; }

    // How far a search has come.
    enum Progress
    {
        kFound,
        kNotFound,
        kRunning, // the work given ran out first
    };
    // The search of FindPath in parts: BeginSearch settles what needs no
    // search (a cell off the grid, the same cell, a blocked or unreachable
    // goal) and otherwise sets the search up; ContinueSearch spends up to
    // `work` units on it (one per cell taken from the open list and per cell
    // a diagonal scan passes or a block's search settles; the last step may
    // overrun: a cell's scans, or the preparation of one block of the coarse
    // level, kBlockSide² units per crossing of the block)
    // and takes them off `work`. One search runs at a time: beginning one, a
    // FindPath or a change of walkability drops the one under way, and
    // ContinueSearch then answers kNotFound with no search to go on with.
    // The path equals the one a whole FindPath finds.
    Progress BeginSearch(PathResult& result, uint32_t startColumn, uint32_t startRow, uint32_t goalColumn,
                         uint32_t goalRow);
    Progress ContinueSearch(PathResult& result, uint32_t& work);

    // The searches of the walkers of a level share a budget of work per tick
    // (the world's tick number), taken in the order they were asked for, so
    // that no tick stalls on a long search: one that does not fit goes on in
    // the next ticks. `ticket` is 0 for a new request; while the request
    // waits it holds the request's number, which the walker gives back each
    // tick until the answer comes (kFound or kNotFound, and the ticket is 0
    // again). A request not asked for again during a whole tick is dropped,
    // as its walker gave up or is gone. Asking with another start or goal
    // changes the request, which keeps its place but starts its search anew.
    Progress RequestPath(PathResult& result, uint32_t& ticket, uint32_t startColumn, uint32_t startRow,
                         uint32_t goalColumn, uint32_t goalRow, uint64_t tick);
    // Withdraws a waiting request and sets the ticket to 0.
    void DropRequest(uint32_t& ticket);
    static constexpr uint32_t kDefaultWorkPerTick = 20000;
    void SetWorkPerTick(uint32_t work)
    {
        mWorkPerTick = work;
        mWorkLeft = work < mWorkLeft ? work : mWorkLeft;
    }
    // The work all searches did in the latest tick that asked for a path,
    // overrun included.
    uint64_t GetTickWork() const { return mWorkDone - mTickStartWork; }
    size_t GetWaitingRequests() const { return mRequests.size(); }

    // The 4-connected region of walkable cells a cell belongs to, 0 for a
    // blocked cell. Two cells share a region exactly when their numbers are
    // equal; the numbers themselves carry no other meaning. Settles a cut
    // still in progress first.
    uint32_t GetRegion(uint32_t column, uint32_t row);

    // Raised by 2 by every search that explores the grid.
    uint32_t GetSearchStamp() const { return mSearchStamp; }
    // For tests of the stamp's wrap-around.
    void SetSearchStamp(uint32_t stamp) { mSearchStamp = stamp; }

private:
    WalkableCell* CellAt(uint32_t column, uint32_t row) { return &mCells[column + row * mWidth]; }
    bool CanReach(const WalkableCell* start, const WalkableCell* goal);
    // What BeginSearch settles without a search; kRunning when it needs one.
    Progress Screen(PathResult& result, uint32_t startColumn, uint32_t startRow, uint32_t goalColumn, uint32_t goalRow);
    void DropSearch();
    int32_t Estimate(uint32_t column, uint32_t row) const;
    void LabelRegions();
    uint32_t FindRegion(uint32_t label);
    uint32_t NewRegion();
    void JoinRegions(uint32_t column, uint32_t row);
    void SplitRegions(uint32_t column, uint32_t row);
    // Starts the floods afresh from the cells beside every blocked cell of
    // the unsettled cut, over the grid as it is now.
    void StartFloods();
    // Starts floods from the cells beside one more blocked cell.
    void AddFloods(uint32_t column, uint32_t row);
    bool HasFlooded(size_t flagIndex) const;
    // Whether a straight neighbour is a blocked cell of the unsettled cut.
    bool TouchesCut(uint32_t column, uint32_t row) const;
    // Whether the walkable straight neighbours of a blocked cell still hang
    // together, found by floods of their own within `budget` cells in all;
    // false as soon as one of them turns out enclosed, or when the floods
    // run out of budget.
    bool NeighboursJoin(uint32_t column, uint32_t row, uint32_t budget);
    uint32_t PieceOf(uint32_t flood);
    // Spreads the floods of an unsettled cut by up to `budget` cells in all.
    void ContinueSplit(uint32_t budget);

    // The scanning state of a cell in mFlags, on a grid with a border of one
    // blocked cell all round so that scans need no bounds checks.
    static constexpr uint8_t kPassable = 1;
    // Beside a walkable cell of another cost: costs differ around it, so a
    // scan stops there and the search weighs every step from it.
    static constexpr uint8_t kIrregular = 2;
    uint8_t ComputeFlags(uint32_t column, uint32_t row) const;
    size_t FlagIndex(int64_t column, int64_t row) const
    {
        return static_cast<size_t>(column + 1) + static_cast<size_t>(row + 1) * (mWidth + 2);
    }
    void UpdateFlags(uint32_t column, uint32_t row);
    void UpdateAllFlags();
    // The straight lines of free ground measured ahead of time, so that a
    // scan costs one look-up however long the line: for each direction
    // (-x, +x, -z, +z) and cell, the distance to the first cell along it at
    // which a search must branch, or minus the distance to the first
    // impassable cell when the line ends in a wall first.
    void MeasureRow(uint32_t row);
    void MeasureColumn(uint32_t column);
    void MeasureLine(int64_t first, int64_t step, int64_t count, int32_t* ahead);
    // The first cell after `index` along a straight or diagonal direction at
    // which the search must branch, or -1 when the line runs into a wall.
    // Cells are flag indices.
    int64_t JumpStraight(int64_t index, int64_t step) const;
    // `scanned` grows by the cells passed.
    int64_t JumpDiagonal(int64_t index, int64_t stepX, int64_t stepZ, uint32_t& scanned) const;
    void Reach(uint32_t from, int64_t to);

    static constexpr unsigned kMaxRefusalWarnings = 16;

    uint8_t* mFlags;
    int32_t* mLines[4];
    // The search under way.
    bool mSearching = false;
    int64_t mGoalFlag = -1; // its goal as a flag index
    uint32_t mGoalColumn = 0;
    uint32_t mGoalRow = 0;
    uint32_t mStartCell = 0;
    uint32_t mGoalCell = 0;
    uint32_t mOpenMark = 0;
    uint32_t mClosedMark = 0;
    // The least extra cost of entering any walkable cell, which the estimate
    // adds per step; the grid's cells counted per walkability keep it.
    int32_t mLeastPenalty = 0;
    uint32_t mWalkabilityCounts[256] = {};

    // The search until the coarse level takes over (kUntouched: no limit).
    uint32_t mExactLeft = 0;
    Progress ContinueExact(PathResult& result, uint32_t& work);

    // A crossing of the coarse level: a cell on a block's border whose
    // straight neighbour across the border is walkable too, and the search's
    // bookkeeping of it.
    struct CoarseNode
    {
        uint32_t mCell;      // index into the grid's cells
        uint32_t mAcross[2]; // the cells across the border(s), in other blocks
        uint32_t mAcrossCount;
        uint32_t mMark; // the coarse search stamp: open (odd) or closed (even)
        int32_t mG;
        uint32_t mParent; // a node reference, or kStartNode
    };
    struct Block
    {
        uint32_t mX0, mZ0, mWidth, mHeight;
        bool mPrepared = false;
        std::vector<CoarseNode> mNodes;
        // Row i, column j: the cheapest way inside the block from node i to
        // node j, -1 for none.
        std::vector<int32_t> mCosts;
    };
    // A node reference: the block's index times 256 and the node's index.
    static constexpr uint32_t kStartNode = 0xFFFFFFFEu;
    static constexpr uint32_t kGoalNode = 0xFFFFFFFDu;
    uint32_t BlockOf(uint32_t cell) const
    {
        return (cell % mWidth) / kBlockSide + (cell / mWidth) / kBlockSide * mBlocksAcross;
    }
    void MarkBlocksChanged(uint32_t column, uint32_t row);
    void MarkAllBlocksChanged();
    // Spends the tick's work left, once its requests are answered, on blocks
    // not prepared yet.
    void PrepareAhead();
    // Prepares the block when it is not; returns the work spent.
    uint32_t PrepareBlock(uint32_t block);
    // PrepareBlock in steps: its crossings (a block of one ground or of less
    // than two crossings is prepared then), then the ways from each crossing
    // but the last in turn; the block is prepared after the last step.
    uint32_t BeginBlock(uint32_t block);
    uint32_t WeighCrossing(uint32_t block, size_t crossing);
    void AddCrossings(Block& block, bool alongColumn, uint32_t own, uint32_t other, uint32_t first, uint32_t count);
    // A cheapest-way search inside one block from a walkable cell: forwards
    // (the cost of going from it) or backwards (of coming to it), to every
    // cell of the block or, given a target, until the target is settled.
    // Given `firstNode`, it ends once the block's nodes from that index on
    // are settled (mLocalNode tells them). Returns the cells it settled; the
    // costs stay in mLocalG, marked.
    uint32_t SearchBlock(const Block& block, uint32_t fromCell, bool backwards, uint32_t target,
                         int32_t firstNode = -1);
    int32_t LocalCost(const Block& block, uint32_t cell) const;
    void StartCoarse();
    Progress ContinueCoarse(PathResult& result, uint32_t& work);
    void ReachNode(uint32_t node, int32_t g, uint32_t parent);
    CoarseNode& NodeAt(uint32_t node) { return mBlocks[node >> 8].mNodes[node & 0xFF]; }
    uint32_t NodeCell(uint32_t node)
    {
        return node == kStartNode ? mCoarseStart : node == kGoalNode ? mGoalCell : NodeAt(node).mCell;
    }

    bool mCoarseAllowed = true;
    std::vector<Block> mBlocks;
    uint32_t mBlocksAcross = 0;
    uint32_t mUnpreparedBlocks = 0;
    uint32_t mPrepareCursor = 0; // where PrepareAhead looks on from
    uint32_t mPreparedAhead = 0; // the work it spent in this tick
    // The block it prepares in steps (kNoCell for none) and its next crossing.
    uint32_t mAheadBlock = WalkableCell::kNoCell;
    size_t mAheadNext = 0;
    // The working space of a block's search.
    std::vector<int32_t> mLocalG;
    std::vector<uint16_t> mLocalParent;
    std::vector<int16_t> mLocalNode;   // the node index of a cell while a block is prepared, or -1
    std::vector<uint32_t> mLocalMarks; // 2 × stamp - 1 reached, 2 × stamp settled
    uint32_t mLocalStamp = 0;
    // An entry of the open lists of a block's search (a cell of the block)
    // and of the coarse search (a node reference).
    struct HeapEntry
    {
        int32_t mF;
        int32_t mG;
        uint32_t mItem;
        bool operator>(const HeapEntry& other) const { return mF > other.mF; }
    };
    std::vector<HeapEntry> mLocalOpen;
    // The coarse search under way.
    enum CoarsePhase
    {
        kNoCoarse,
        kEnds,
        kOverBlocks,
        kWalking,
    };
    CoarsePhase mCoarsePhase = kNoCoarse;
    uint32_t mCoarseStart = 0;     // the walkable cell it starts from
    bool mCoarseStepFirst = false; // from a blocked start: its first step
    uint32_t mCoarseStamp = 0;
    int32_t mCoarseGoalG = 0;
    uint32_t mCoarseGoalMark = 0;
    uint32_t mCoarseGoalParent = 0;
    std::vector<int32_t> mGoalCosts; // per node of the goal's block
    std::vector<HeapEntry> mCoarseOpen;
    std::vector<uint32_t> mRoute; // cells, start to goal
    size_t mWalked = 0;           // the legs of the route walked so far
    Array<PathCell> mCoarseCells;

    // The waiting requests in the order asked, and the one whose search is
    // under way (0 for none).
    struct Request
    {
        uint32_t mTicket;
        uint32_t mStartColumn, mStartRow, mGoalColumn, mGoalRow;
        uint64_t mAsked; // the tick it was last asked for
        bool mDone = false;
        Progress mOutcome = kRunning;
        PathResult mResult;
    };
    Request* FindRequest(uint32_t ticket);
    // Spends the tick's work left on the requests in order.
    void ServeRequests();
    std::vector<Request> mRequests;
    uint32_t mRunningTicket = 0;
    uint32_t mNextTicket = 1;
    uint64_t mWorkTick = ~uint64_t(0);
    uint32_t mWorkPerTick = kDefaultWorkPerTick;
    uint32_t mWorkLeft = kDefaultWorkPerTick;
    uint64_t mWorkDone = 0; // by every search so far
    uint64_t mTickStartWork = 0;

    uint32_t mSearchStamp = 0;
    uint32_t mWidth;
    uint32_t mHeight;
    WalkableCell* mCells;
    // The open list as buckets of one estimate (G + H, a whole number) each,
    // of small records of their own so that ordering it reads no cell. The
    // estimate is consistent, so no entry falls below the bucket being taken
    // from, and one line of the search raises it by at most twice the
    // dearest line: a ring of buckets wider than that holds every entry in
    // order, and a bit per bucket finds the next one in use without visiting
    // the empty ones. Within a bucket the latest entry comes first, which
    // keeps the search going deep along ground of equal estimates. An
    // improved cost is pushed again rather than moved, and the outdated
    // entry is dropped when it comes up: it carries the cost it was pushed
    // with.
    struct OpenEntry
    {
        uint32_t mCell;
        int32_t mG;
        uint32_t mNext; // the entry below in its bucket, or kNoCell
    };
    void PushOpen(uint32_t cell, int32_t g, int32_t estimate);
    // The entry of the least estimate; false when the list is empty.
    bool PopOpen(OpenEntry& entry);
    // Empties the buckets a search left, so the next starts clean.
    void ClearOpen();
    Array<OpenEntry> mOpen;
    std::vector<uint32_t> mBucketHeads;  // per bucket its latest entry
    std::vector<uint64_t> mBucketsInUse; // a bit per bucket
    uint32_t mBucketMask = 0;
    uint32_t mOpenCount = 0;
    uint32_t mLeastEstimate = 0;
    // The 4-connected region of walkable cells each cell belongs to (0 for a
    // blocked cell). No step of the search leaves its region, so a goal in
    // another region is refused without flooding the start's.
    //
    // A cell holds a label, and labels that were joined by an unblocked cell
    // point to one another up to the label that names their region (a
    // union-find forest), so that joining never visits the cells.
    uint32_t* mRegions;
    Array<uint32_t> mRegionParents;
    // The floods that look for the pieces the blocked cells of a cut may have
    // cut their regions into: one flood per walkable straight neighbour of
    // each, spreading a cell at a time in turn; floods that meet are one
    // piece. Once at most one piece is still spreading, every piece that has
    // stopped is enclosed and gets a region of its own, and the one still
    // spreading keeps its label. Any two cells that share a label are joined
    // on the grid with the cut's cells walkable, so every piece that shares
    // the keeper's label holds a flood, and the labels come out as a fresh
    // labelling finds them. A cell blocked while a cut is unsettled joins it,
    // unless its neighbours still hang together round it; one that the cut's
    // floods have already passed and that may cut settles the cut at once.
    struct Flood
    {
        Array<uint32_t> mCells; // the cells reached (flag indices), its queue too
        uint32_t mNext = 0;     // the next cell to spread from
        uint32_t mPiece = 0;    // the flood naming its piece, or itself
    };
    std::vector<Flood> mFloods;
    uint32_t mFloodCount = 0;
    // The grid indices of the blocked cells of the unsettled cut.
    Array<uint32_t> mCutCells;
    bool mSplitPending = false;
    // Per flag index the stamp of the flood that reached it last; flood k of
    // the cut stamps mFloodBase + 1 + k.
    uint32_t* mFloodMarks;
    uint32_t mFloodStamp = 0;
    uint32_t mFloodBase = 0;
    // The floods of NeighboursJoin: as the cut's, on marks of their own.
    Array<uint32_t> mQuickCells[4];
    uint32_t* mQuickMarks;
    uint32_t mQuickStamp = 0;
    // Cells a blocking or a search spends on an unsettled cut: a few hundred
    // microseconds.
    static constexpr uint32_t kSplitSlice = 16384;
    unsigned mRefusalWarnings = 0;
};
