#pragma once

#include "platform/net/netPacket.h"
#include "server/gameModeSupport.h"
#include "util/array.h"
#include "util/sharedObject.h"

#include <algorithm>
#include <cstdint>

// The rosters of the modes that field a Light and a Dark team of players
// (Deathmatch, Domination). What a caller may rely on:
// - A team owns its members; a member points back at the team it is listed
//   in, and at most one member of the two teams has a creature's id.
// - The server adds a member when a player joins and removes it when the
//   player leaves; it sends every member's counts in the mode's messages.
// - A client rebuilds both lists from such a message: a member the message
//   no longer names is deleted, one it names for the first time is made, and
//   one whose creature changed teams moves to the new team's list.
// - Creatures count as Light when their team is named so (IsInLightTeam);
//   every other creature is Dark.

// One player of a team. The server holds its creature; a client only the id
// and the counts the mode's messages carry.
template <typename Team> struct TeamMember
{
    uint32_t mCreatureId = 0;
    uint32_t mKills = 0;
    uint32_t mDeaths = 0;
    uint32_t mKillStreak = 0;
    Team* mTeam = nullptr;
    // Server only.
    SmartPointer<Creature> mCreature;
};

// A team's list of members. Team is the mode's own team type deriving from
// it, so that members point at the whole team.
template <typename Team, typename Member> struct RosterTeam
{
    using MemberType = Member;

    RosterTeam() = default;
    RosterTeam(const RosterTeam&) = delete;
    RosterTeam& operator=(const RosterTeam&) = delete;
    ~RosterTeam() { ClearMembers(); }

    Member* Find(uint32_t creatureId) const
    {
        for (Member* member : mMembers)
        {
            if (member->mCreatureId == creatureId)
            {
                return member;
            }
        }
        return nullptr;
    }

    // A new member of this team for the creature of that id, listed last.
    Member* AddMember(uint32_t creatureId)
    {
        Member* member = new Member();
        member->mCreatureId = creatureId;
        member->mTeam = static_cast<Team*>(this);
        mMembers.Add(member);
        return member;
    }

    // Takes the member of that id off the list and deletes it; nothing when
    // the team has none.
    void RemoveMember(uint32_t creatureId)
    {
        if (Member* member = Find(creatureId))
        {
            mMembers.Remove(member);
            delete member;
        }
    }

    void ClearMembers()
    {
        for (Member* member : mMembers)
        {
            delete member;
        }
        mMembers.Clear();
    }

    const char* mName = nullptr;
    // Owned.
    Array<Member*> mMembers;
};

// What one kill did to the streaks of the two members it counted in.
struct RosterKill
{
    // The victim had five kills or more in a row.
    bool spreeEnded = false;
    // The killer's fifth kill in a row.
    bool spreeStarted = false;
    // The killer's tenth kill in a row.
    bool dominating = false;
};

// Counts a kill: the victim's death, which ends its streak, and the
// killer's kill, which extends its own. Either member may be null (a
// monster, a creature outside the teams, no killer at all).
template <typename Member> RosterKill CountRosterKill(Member* victim, Member* killer)
{
    RosterKill kill;
    if (victim != nullptr)
    {
        kill.spreeEnded = victim->mKillStreak > 4;
        ++victim->mDeaths;
        victim->mKillStreak = 0;
    }
    if (killer != nullptr)
    {
        ++killer->mKills;
        ++killer->mKillStreak;
        kill.spreeStarted = killer->mKillStreak == 5;
        kill.dominating = killer->mKillStreak == 10;
    }
    return kill;
}

// The bytes one member takes in a mode message: id, kills, deaths.
constexpr unsigned kRosterMemberBytes = 4 + 2 + 2;

// The member of either team for the creature of that id, or null.
template <typename Team>
typename Team::MemberType* FindRosterMember(const Team& light, const Team& dark, uint32_t creatureId)
{
    typename Team::MemberType* member = light.Find(creatureId);
    return member != nullptr ? member : dark.Find(creatureId);
}

// Writes every member, Light's first and each team in list order, as its
// creature id and its kills and deaths. A count beyond 65535 is sent as
// 65535 rather than wrapping to a small number.
template <typename Team> void WriteRosterCounts(NetPacket& packet, const Team& light, const Team& dark)
{
    for (const Team* team : {&light, &dark})
    {
        for (const typename Team::MemberType* member : team->mMembers)
        {
            packet.WriteUInt32(member->mCreatureId);
            packet.WriteUInt16(uint16_t(std::min<uint32_t>(member->mKills, 0xFFFFu)));
            packet.WriteUInt16(uint16_t(std::min<uint32_t>(member->mDeaths, 0xFFFFu)));
        }
    }
}

// A client's side of WriteRosterCounts: reads member records to the end of
// the packet (the caller has checked that whole records remain) and makes
// both lists what the message says. Ids of creatures the world does not
// hold are skipped. stale is the caller's scratch list, left empty.
template <typename Team>
void ReadRosterCounts(NetPacket& packet, World* world, Team& light, Team& dark,
                      Array<typename Team::MemberType*>& stale)
{
    using Member = typename Team::MemberType;
    stale.Clear();
    for (Team* team : {&light, &dark})
    {
        for (Member* member : team->mMembers)
        {
            stale.Add(member);
        }
    }
    while (!packet.IsAtEnd() && !packet.HasError())
    {
        const uint32_t id = packet.ReadUInt32();
        const uint16_t kills = packet.ReadUInt16();
        const uint16_t deaths = packet.ReadUInt16();
        Creature* creature = FindWorldCreature(world, id);
        if (creature == nullptr)
        {
            continue;
        }
        Team& team = IsInLightTeam(creature) ? light : dark;
        Member* member = FindRosterMember(light, dark, id);
        if (member != nullptr)
        {
            stale.Remove(member);
            if (member->mTeam != &team)
            {
                member->mTeam->mMembers.Remove(member);
                member->mTeam = &team;
                team.mMembers.Add(member);
            }
        }
        else
        {
            member = team.AddMember(id);
        }
        member->mKills = kills;
        member->mDeaths = deaths;
    }
    for (Member* member : stale)
    {
        light.mMembers.Remove(member);
        dark.mMembers.Remove(member);
        delete member;
    }
    stale.Clear();
}
