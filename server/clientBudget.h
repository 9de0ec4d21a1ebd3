#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// What each client may send, by kind of message: a token bucket per kind and
// sender. A message takes one token; tokens come back at the kind's rate up
// to its burst. A message that finds no token is dropped and counts a strike
// against its sender; strikes fade at one a second, and a sender that keeps
// exceeding its budget gathers enough of them to be disconnected. A human
// player never comes near a limit: the rates are several times what a
// player's fingers or the interface can produce.
//
// Senders are keyed by their connection's serial, which is never reused.
// Times are the caller's clock in seconds (the server uses its world time,
// so that a test's clock drives it).
class ClientBudget
{
public:
    enum Kind : uint8_t
    {
        kSay,
        kTeamSay,
        kWhisper,
        // Chat lines (commands included) that are not a say.
        kChatLine,
        kPing,
        kEmote,
        // Kick votes and team changes.
        kVote,
        kEquipment,
        // Game-mode messages and chosen options.
        kModeMessage,
        kKindCount
    };

    enum class Verdict
    {
        Allowed,
        // Over the budget: drop the message.
        Dropped,
        // Over the budget once too often: drop the message and the sender.
        Disconnect,
    };

    struct Rate
    {
        float mPerSecond;
        float mBurst;
    };
    static Rate GetRate(Kind kind);

    // Messages one sender's connection may have handled in one tick; the
    // rest of that tick's messages from it are dropped, as one strike.
    static constexpr unsigned kMessagesPerTick = 128;
    // Strikes at which a sender is disconnected.
    static constexpr float kStrikesToDisconnect = 60.0f;

    // Takes a token of the kind for the sender.
    Verdict Spend(uint64_t sender, Kind kind, double now);
    // Counts one message read from the sender in the tick of the number.
    Verdict CountMessage(uint64_t sender, uint64_t tick, double now);
    // Whether a line about the sender's dropped messages may be logged now:
    // one every few seconds per sender. The count is what was dropped since
    // the last line.
    bool MayLogDrops(uint64_t sender, double now, unsigned* dropped);
    void Forget(uint64_t sender);
    void Clear() { mSenders.clear(); }
    size_t GetSenderCount() const { return mSenders.size(); }

private:
    struct Sender
    {
        float mTokens[kKindCount] = {};
        double mLastRefill[kKindCount] = {};
        bool mStarted[kKindCount] = {};
        float mStrikes = 0.0f;
        double mLastStrike = 0.0;
        uint64_t mTick = 0;
        unsigned mTickMessages = 0;
        bool mTickStruck = false;
        unsigned mDropped = 0;
        double mLastLog = -1.0e9;
    };
    Verdict Strike(Sender& sender, double now);

    std::unordered_map<uint64_t, Sender> mSenders;
};
