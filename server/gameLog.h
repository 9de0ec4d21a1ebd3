#pragma once

#include "util/array.h"
#include "util/string.h"
#include "world/gameEventLog.h"

#include <cstdint>
#include <string>

// One timed entry of a match's log. Each kind writes its own attributes.
class GameLogEvent
{
public:
    GameLogEvent(const char* type, float time) : mTime(time), mType(type) {}
    virtual ~GameLogEvent() = default;
    // Appends the kind's attributes: name="value" pairs separated by one blank.
    virtual void WriteAttributes(String& out) = 0;

    // World time in seconds when it happened.
    float mTime;
    String mType;

protected:
    // One attribute, with a blank before it unless it is the first.
    static void AppendAttribute(String& out, const char* name, const char* value);
    static void AppendAttribute(String& out, const char* name, uint32_t value);
};

// Creatures are named by their character id: a player's character, or the
// id a bot has in the bot list. An event without a creature (a death without
// a killer) writes -1, that is 4294967295.
class PlayerJoinEvent : public GameLogEvent
{
public:
    PlayerJoinEvent(float time, int id, const char* team);
    void WriteAttributes(String& out) override;
    int mId;
    String mTeam;
};

class PlayerLeaveEvent : public GameLogEvent
{
public:
    PlayerLeaveEvent(float time, int id);
    void WriteAttributes(String& out) override;
    int mId;
};

class PlayerDeathEvent : public GameLogEvent
{
public:
    // killedBy -1 and an empty action name without a killer.
    PlayerDeathEvent(float time, int id, int killedBy, const char* usingAction);
    void WriteAttributes(String& out) override;
    int mId;
    int mKilledBy;
    String mUsing;
};

class PlayerRevivedEvent : public GameLogEvent
{
public:
    PlayerRevivedEvent(float time, int id);
    void WriteAttributes(String& out) override;
    int mId;
};

class DeathmatchWinEvent : public GameLogEvent
{
public:
    DeathmatchWinEvent(float time, const char* team);
    void WriteAttributes(String& out) override;
    String mTeam;
};

class DominationWinEvent : public GameLogEvent
{
public:
    // Negative scores count as 0; both are written as whole numbers.
    DominationWinEvent(float time, const char* team, float scoreWinner, float scoreLoser);
    void WriteAttributes(String& out) override;
    String mTeam;
    float mScoreWinner;
    float mScoreLoser;
};

class ConquerSpawnPointEvent : public GameLogEvent
{
public:
    ConquerSpawnPointEvent(float time, const char* spawnPoint, int conqueredBy);
    void WriteAttributes(String& out) override;
    String mSpawnPoint;
    int mConqueredBy;
};

// The three relic events differ only in their type word and the name of the
// creature's attribute.
class RelicEvent : public GameLogEvent
{
public:
    void WriteAttributes(String& out) override;
    String mRelic;
    int mCreatureId;

protected:
    RelicEvent(const char* type, const char* creatureAttribute, float time, const char* relic, int creatureId);

private:
    const char* mCreatureAttribute;
};

class RelicPickupEvent : public RelicEvent
{
public:
    RelicPickupEvent(float time, const char* relic, int pickedUpBy)
        : RelicEvent("relicPickup", "pickedUpBy", time, relic, pickedUpBy)
    {
    }
};

class RelicDropEvent : public RelicEvent
{
public:
    RelicDropEvent(float time, const char* relic, int droppedBy)
        : RelicEvent("relicDrop", "droppedBy", time, relic, droppedBy)
    {
    }
};

class RelicCaptureEvent : public RelicEvent
{
public:
    RelicCaptureEvent(float time, const char* relic, int capturedBy)
        : RelicEvent("relicCapture", "capturedBy", time, relic, capturedBy)
    {
    }
};

class RelicConquestWinEvent : public GameLogEvent
{
public:
    // The winners' ids, written comma-separated without blanks.
    RelicConquestWinEvent(float time, const Array<int>& players, const char* team);
    void WriteAttributes(String& out) override;
    Array<int> mPlayers;
    String mTeam;
};

class SupportEvent : public GameLogEvent
{
public:
    SupportEvent(float time, int supporter, const char* skill, unsigned score);
    void WriteAttributes(String& out) override;
    int mSupporter;
    String mSkill;
    unsigned mScore;
};

// The ordered event log of one match on a server world: an XML file under
// logs/ that is rewritten now and then while the match runs and once more
// when it ends, and the same text for the end-of-game report.
class GameLog : public GameEventLog
{
public:
    // Creates the logs folder when it is missing, and the log's file under
    // a name no earlier game's log has: "logs/game_<id>.xml", or when that
    // is taken "logs/game_<id>_<n>.xml" with the lowest free n from 2. The
    // file stays empty until the first write, and is removed again when the
    // log ends without one.
    GameLog(uint32_t gameId, const String& variant);
    ~GameLog() override;
    GameLog(const GameLog&) = delete;
    GameLog& operator=(const GameLog&) = delete;

    // Takes the event over. The file is rewritten when the event comes more
    // than 30 s of game time after the last rewrite, so at most once per 30 s
    // and only when something happened.
    void AddEvent(GameLogEvent* event);
    // A SupportEvent.
    void AddSupportEvent(float time, int supporter, const char* skill, unsigned score) override;
    // The whole XML text into out (replacing what it held).
    void ToText(String& out);
    // Writes the text with its terminating zero; a file that cannot be
    // opened is skipped and the next trigger tries again.
    void WriteFile();

    const String& GetFileName() const { return mFileName; }
    const Array<GameLogEvent*>& GetEvents() const { return mEvents; }

    float mLastWriteTime;

private:
    static constexpr unsigned kMaxNameTries = 100000;
    void ChooseFileName(uint32_t gameId);

    String mFileName;
    // The file made to take the name, while nothing has been written to it.
    std::string mReservedPath;
    Array<GameLogEvent*> mEvents;
    String mText;
    String mVariant;
};
