/*
 * Collects the events of a game in memory and writes them out as one XML document. The constructor
 * makes sure of the folder and reserves a file name, AddEvent stores events and from time to time
 * triggers a write, and WriteFile replaces the whole file with the text of all events so far. Each
 * event type supplies its own attributes, while ToText adds the time and type they share. The log
 * owns its events and deletes them at the end.
 */
#include "server/gameLog.h"

#include "platform/storage/storage.h"
#include "platform/system/fileWrite.h"
#include "util/file.h"
#include "util/xmlDocument.h"

#include <cstdio>
#include <string>

namespace
{
// A score below zero, which a losing side can have, must not reach the cast: converting a negative
// float to an unsigned type is undefined. So -0.5 is logged as 0 and 812.7 as 812.
uint32_t WholeScore(float score)
{
    return score > 0.0f ? uint32_t(score) : 0;
}
} // namespace

// Adds the separating space only when something is there already, so a run of calls builds text
// such as id="5" team="Light" without a leading space. The value is escaped but the name is not,
// so the name must be valid XML as it stands. A null value is written as an empty one.
void GameLogEvent::AppendAttribute(String& out, const char* name, const char* value)
{
    if (!out.IsEmpty())
    {
        out.AppendChar(' ');
    }
    out.Append(name);
    out.Append("=\"");
    XMLEscapeText(value != nullptr ? value : "", out);
    out.AppendChar('"');
}

void GameLogEvent::AppendAttribute(String& out, const char* name, uint32_t value)
{
    // The largest value, 4294967295, has ten digits, so it fits with its terminating zero.
    char text[16];
    snprintf(text, sizeof(text), "%u", value);
    AppendAttribute(out, name, text);
}

PlayerJoinEvent::PlayerJoinEvent(float time, int id, const char* team)
    : GameLogEvent("playerJoin", time), mId(id), mTeam(team)
{
}

void PlayerJoinEvent::WriteAttributes(String& out)
{
    // Ids are held as signed numbers but written as unsigned ones: an id of -1 would appear as
    // 4294967295. The other events write their ids the same way.
    AppendAttribute(out, "id", uint32_t(mId));
    AppendAttribute(out, "team", mTeam);
}

PlayerLeaveEvent::PlayerLeaveEvent(float time, int id) : GameLogEvent("playerLeave", time), mId(id) {}

void PlayerLeaveEvent::WriteAttributes(String& out)
{
    AppendAttribute(out, "id", uint32_t(mId));
}

PlayerDeathEvent::PlayerDeathEvent(float time, int id, int killedBy, const char* usingAction)
    : GameLogEvent("playerDeath", time), mId(id), mKilledBy(killedBy), mUsing(usingAction)
{
}

void PlayerDeathEvent::WriteAttributes(String& out)
{
    AppendAttribute(out, "id", uint32_t(mId));
    AppendAttribute(out, "killedBy", uint32_t(mKilledBy));
    AppendAttribute(out, "using", mUsing);
}

PlayerRevivedEvent::PlayerRevivedEvent(float time, int id) : GameLogEvent("playerRevived", time), mId(id) {}

void PlayerRevivedEvent::WriteAttributes(String& out)
{
    AppendAttribute(out, "id", uint32_t(mId));
}

DeathmatchWinEvent::DeathmatchWinEvent(float time, const char* team) : GameLogEvent("deathmatchWin", time), mTeam(team)
{
}

void DeathmatchWinEvent::WriteAttributes(String& out)
{
    AppendAttribute(out, "team", mTeam);
}

DominationWinEvent::DominationWinEvent(float time, const char* team, float scoreWinner, float scoreLoser)
    : GameLogEvent("dominationWin", time), mTeam(team), mScoreWinner(scoreWinner), mScoreLoser(scoreLoser)
{
}

void DominationWinEvent::WriteAttributes(String& out)
{
    AppendAttribute(out, "team", mTeam);
    AppendAttribute(out, "scoreWinner", WholeScore(mScoreWinner));
    AppendAttribute(out, "scoreLoser", WholeScore(mScoreLoser));
}

ConquerSpawnPointEvent::ConquerSpawnPointEvent(float time, const char* spawnPoint, int conqueredBy)
    : GameLogEvent("conquerSpawnPoint", time), mSpawnPoint(spawnPoint), mConqueredBy(conqueredBy)
{
}

void ConquerSpawnPointEvent::WriteAttributes(String& out)
{
    AppendAttribute(out, "spawnPoint", mSpawnPoint);
    AppendAttribute(out, "conqueredBy", uint32_t(mConqueredBy));
}

// The caller supplies both the event type and the name of the attribute that holds the creature's
// id, so one class can serve several kinds of relic event.
RelicEvent::RelicEvent(const char* type, const char* creatureAttribute, float time, const char* relic, int creatureId)
    : GameLogEvent(type, time), mRelic(relic), mCreatureId(creatureId), mCreatureAttribute(creatureAttribute)
{
}

void RelicEvent::WriteAttributes(String& out)
{
    AppendAttribute(out, "relic", mRelic);
    AppendAttribute(out, mCreatureAttribute, uint32_t(mCreatureId));
}

RelicConquestWinEvent::RelicConquestWinEvent(float time, const Array<int>& players, const char* team)
    : GameLogEvent("relicConquestWin", time), mPlayers(players), mTeam(team)
{
}

void RelicConquestWinEvent::WriteAttributes(String& out)
{
    String ids;
    // Joins the ids with commas, so the players 3, 7 and 12 become "3,7,12". Without players the
    // attribute is still written, but empty.
    for (unsigned i = 0; i < mPlayers.Size(); ++i)
    {
        if (i != 0)
        {
            ids.AppendChar(',');
        }
        ids.AppendUnsigned(uint32_t(mPlayers[i]));
    }
    AppendAttribute(out, "players", ids);
    AppendAttribute(out, "team", mTeam);
}

SupportEvent::SupportEvent(float time, int supporter, const char* skill, unsigned score)
    : GameLogEvent("support", time), mSupporter(supporter), mSkill(skill), mScore(score)
{
}

void SupportEvent::WriteAttributes(String& out)
{
    AppendAttribute(out, "supporter", uint32_t(mSupporter));
    AppendAttribute(out, "skill", mSkill);
    AppendAttribute(out, "score", uint32_t(mScore));
}

GameLog::GameLog(uint32_t gameId, const String& variant) : mLastWriteTime(0.0f), mVariant(variant)
{
    FileNameCollection* folder = GetStorage()->OpenDirectory("logs");
    if (folder == nullptr)
    {
        // When creating fails the writes that follow fail silently.
        std::string path;
        if (GetStorage()->ResolvePath("logs", path))
        {
            MakeDirectory(path.c_str());
        }
    }
    delete folder;
    // Must follow the creation of the folder, because choosing a name creates a file in it.
    ChooseFileName(gameId);
}

void GameLog::ChooseFileName(uint32_t gameId)
{
    // The emulated master server gives every offline game the id 0, and a
    // host started again in the same folder may be given an id it had
    // before: a name taken already gets a number after the id, so that no
    // game's log replaces another's. The name is taken by creating the
    // file, which only one of several servers can do.
    std::string base = "logs/game_" + std::to_string(gameId);
    for (unsigned number = 1; number <= kMaxNameTries; ++number)
    {
        // The first try has no number, so for id 0 the names run game_0.xml, game_0_2.xml,
        // game_0_3.xml and so on.
        const std::string name = number == 1 ? base + ".xml" : base + "_" + std::to_string(number) + ".xml";
        std::string path;
        bool existed = false;
        if (GetStorage()->ResolvePath(name.c_str(), path) && CreateNewFile(path.c_str(), existed))
        {
            // Both forms of the name are kept: the one relative to the storage for WriteFile, and
            // the resolved path for the destructor, which removes the file without going through
            // the storage.
            mFileName = name.c_str();
            mReservedPath = path;
            return;
        }
        // Another number helps only if the name was taken. After any other failure, including a
        // path that cannot be resolved, the next name would fail too, so the search stops.
        if (!existed)
        {
            break;
        }
    }
    // The folder cannot be written: the plain name, whose writes fail
    // silently as any other.
    mFileName = (base + ".xml").c_str();
}

GameLog::~GameLog()
{
    // A game that ended before anything was written leaves no empty file
    // behind, and its name free for the next one.
    if (!mReservedPath.empty())
    {
        std::remove(mReservedPath.c_str());
    }
    for (GameLogEvent* event : mEvents)
    {
        delete event;
    }
    mEvents.FreeBuffer();
}

// Takes ownership of the event; null is ignored.
void GameLog::AddEvent(GameLogEvent* event)
{
    if (event == nullptr)
    {
        return;
    }
    mEvents.Add(event);
    // Uses the events' own times as the clock, so without new events nothing is written. Starting
    // from 0, an event at 30.0 does not write yet but one at 31 does, and the next write needs an
    // event later than 61. The event that triggers the write is already in the list and so is
    // included.
    if (mLastWriteTime + 30.0f < event->mTime)
    {
        mLastWriteTime = event->mTime;
        WriteFile();
    }
}

void GameLog::AddSupportEvent(float time, int supporter, const char* skill, unsigned score)
{
    AddEvent(new SupportEvent(time, supporter, skill, score));
}

void GameLog::ToText(String& out)
{
    out = "<gameLog variant=\"";
    XMLEscapeText(mVariant, out);
    out.Append("\">\n\n");
    String attributes;
    for (GameLogEvent* event : mEvents)
    {
        // Large enough for any float: the biggest has 39 digits before the point, and %f adds six
        // after it.
        char time[64];
        snprintf(time, sizeof(time), "%f", double(event->mTime));
        out.Append("\t<event time=\"");
        out.Append(time);
        out.Append("\" type=\"");
        XMLEscapeText(event->mType, out);
        out.Append("\" ");
        // Emptied for each event, or its line would repeat the attributes of all the events before
        // it.
        attributes = "";
        event->WriteAttributes(attributes);
        out.Append(attributes);
        out.Append(" />\n");
    }
    out.Append("\n</gameLog>\n");
}

void GameLog::WriteFile()
{
    ToText(mText);
    File* file = GetStorage()->OpenFile(mFileName, "wt");
    // When the file cannot be opened, the events stay in memory and the next write includes them
    // again. The reserved path is kept as well, so the destructor still removes a file that was
    // never filled.
    if (file == nullptr)
    {
        return;
    }
    // From here on the file holds a real log, and clearing the path stops the destructor from
    // deleting it.
    mReservedPath.clear();
    file->Write(mText.GetText(), mText.GetLength() + 1);
    delete file;
}
