#include "util/gameClock.h"

#include "platform/system/time.h"
#include "util/log.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
struct Ticker
{
    int mId;
    // The granted ticks this ticker has run.
    uint64_t mRan;
};

// A ticker asks whether it is still wanted this often while it waits.
constexpr auto kTickerPoll = std::chrono::milliseconds(5);

std::mutex gLock;
std::condition_variable gChanged;
GameClock* gOwner = nullptr;
uint64_t gGranted = 0;
std::vector<Ticker> gTickers;
int gNextTicker = 1;

// Read on every thread without the lock: whether the clock is owned, and the
// owned time.
std::atomic<bool> gOwned{false};
std::atomic<double> gNow{0.0};

Ticker* FindTicker(int id)
{
    for (Ticker& ticker : gTickers)
        if (ticker.mId == id)
            return &ticker;
    return nullptr;
}
} // namespace

GameClock::GameClock(double frameStep) : mFrameStep(frameStep)
{
    assert(frameStep > 0.0 && "GameClock : a frame step takes time");
    std::lock_guard<std::mutex> hold(gLock);
    assert(gOwner == nullptr && "GameClock : the clock has one owner at a time");
    gOwner = this;
    gGranted = 0;
    mOrigin = MonotonicSeconds();
    gNow.store(mOrigin);
    gOwned.store(true);
}

GameClock::~GameClock()
{
    {
        std::lock_guard<std::mutex> hold(gLock);
        gOwner = nullptr;
        gOwned.store(false);
        gTickers.clear();
    }
    gChanged.notify_all();
}

bool GameClock::Step()
{
    std::unique_lock<std::mutex> hold(gLock);
    ++mSteps;
    // From the origin rather than summed step by step: no rounding drifts in
    // over a long game.
    gNow.store(mOrigin + double(mSteps) * mFrameStep);
    const uint64_t granted = ++gGranted;
    gChanged.notify_all();
    const auto allRan = [granted]
    {
        for (const Ticker& ticker : gTickers)
            if (ticker.mRan < granted)
                return false;
        return true;
    };
    if (gChanged.wait_for(hold, std::chrono::duration<double>(kHangGuardSeconds), allRan))
        return true;
    LogError("GameClock: a ticker did not run its tick within %.0f seconds", kHangGuardSeconds);
    return false;
}

GameClock* GameClock::GetOwner()
{
    std::lock_guard<std::mutex> hold(gLock);
    return gOwner;
}

double GameClock::Now()
{
    if (gOwned.load())
        return gNow.load();
    return MonotonicSeconds();
}

int GameClock::AddTicker()
{
    std::lock_guard<std::mutex> hold(gLock);
    if (gOwner == nullptr)
        return 0;
    // Ticks granted before it joined are not its own.
    gTickers.push_back(Ticker{gNextTicker, gGranted});
    return gNextTicker++;
}

bool GameClock::AwaitTick(int ticker, const std::function<bool()>& stillWanted)
{
    std::unique_lock<std::mutex> hold(gLock);
    for (;;)
    {
        const Ticker* own = FindTicker(ticker);
        if (gOwner == nullptr || own == nullptr)
            return false;
        if (own->mRan < gGranted)
            return true;
        // The question may take other locks: it is asked without this one.
        hold.unlock();
        const bool wanted = stillWanted();
        hold.lock();
        if (!wanted)
            return false;
        gChanged.wait_for(hold, kTickerPoll);
    }
}

void GameClock::TickDone(int ticker)
{
    {
        std::lock_guard<std::mutex> hold(gLock);
        if (Ticker* own = FindTicker(ticker))
            ++own->mRan;
    }
    gChanged.notify_all();
}

void GameClock::RemoveTicker(int ticker)
{
    {
        std::lock_guard<std::mutex> hold(gLock);
        for (size_t i = 0; i < gTickers.size(); ++i)
        {
            if (gTickers[i].mId == ticker)
            {
                gTickers.erase(gTickers.begin() + long(i));
                break;
            }
        }
    }
    gChanged.notify_all();
}
