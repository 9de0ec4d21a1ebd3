#include "server/clientBudget.h"

#include <algorithm>

namespace
{
// Seconds between two lines about one sender's dropped messages.
constexpr double kDropLogInterval = 10.0;
// Strikes that fade in a second.
constexpr float kStrikesFadePerSecond = 1.0f;

// Per second and at once. Chat of every kind: a fast typist sends a line a
// second or two; pings and emotes are clicks; equipment is a screen's
// changes; mode messages are the buttons of the mode's windows.
constexpr ClientBudget::Rate kRates[ClientBudget::kKindCount] = {
    {2.0f, 8.0f},   // say
    {2.0f, 8.0f},   // team say
    {2.0f, 8.0f},   // whisper
    {2.0f, 8.0f},   // chat line
    {3.0f, 10.0f},  // map ping
    {1.0f, 5.0f},   // emote
    {0.5f, 8.0f},   // vote
    {2.0f, 10.0f},  // equipment
    {10.0f, 30.0f}, // mode message
};
} // namespace

ClientBudget::Rate ClientBudget::GetRate(Kind kind)
{
    return kRates[kind < kKindCount ? kind : 0];
}

ClientBudget::Verdict ClientBudget::Spend(uint64_t id, Kind kind, double now)
{
    if (kind >= kKindCount)
    {
        return Verdict::Dropped;
    }
    Sender& sender = mSenders[id];
    const Rate rate = kRates[kind];
    if (!sender.mStarted[kind])
    {
        sender.mStarted[kind] = true;
        sender.mTokens[kind] = rate.mBurst;
        sender.mLastRefill[kind] = now;
    }
    // A clock that went back (a new game's world) refills nothing.
    const double elapsed = std::max(0.0, now - sender.mLastRefill[kind]);
    sender.mLastRefill[kind] = now;
    sender.mTokens[kind] = std::min(rate.mBurst, sender.mTokens[kind] + float(elapsed) * rate.mPerSecond);
    if (sender.mTokens[kind] >= 1.0f)
    {
        sender.mTokens[kind] -= 1.0f;
        return Verdict::Allowed;
    }
    return Strike(sender, now);
}

ClientBudget::Verdict ClientBudget::CountMessage(uint64_t id, uint64_t tick, double now)
{
    Sender& sender = mSenders[id];
    if (sender.mTick != tick)
    {
        sender.mTick = tick;
        sender.mTickMessages = 0;
        sender.mTickStruck = false;
    }
    if (++sender.mTickMessages <= kMessagesPerTick)
    {
        return Verdict::Allowed;
    }
    if (sender.mTickStruck)
    {
        ++sender.mDropped;
        return sender.mStrikes >= kStrikesToDisconnect ? Verdict::Disconnect : Verdict::Dropped;
    }
    // One strike for the whole tick's overflow: a lag spike that brings a
    // second's worth of an honest client's messages at once costs little.
    sender.mTickStruck = true;
    return Strike(sender, now);
}

ClientBudget::Verdict ClientBudget::Strike(Sender& sender, double now)
{
    const double elapsed = std::max(0.0, now - sender.mLastStrike);
    sender.mStrikes = std::max(0.0f, sender.mStrikes - float(elapsed) * kStrikesFadePerSecond) + 1.0f;
    sender.mLastStrike = now;
    ++sender.mDropped;
    return sender.mStrikes >= kStrikesToDisconnect ? Verdict::Disconnect : Verdict::Dropped;
}

bool ClientBudget::MayLogDrops(uint64_t id, double now, unsigned* dropped)
{
    Sender& sender = mSenders[id];
    if (now - sender.mLastLog < kDropLogInterval && now >= sender.mLastLog)
    {
        return false;
    }
    sender.mLastLog = now;
    *dropped = sender.mDropped;
    sender.mDropped = 0;
    return true;
}

void ClientBudget::Forget(uint64_t id)
{
    mSenders.erase(id);
}
