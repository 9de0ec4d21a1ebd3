/*
 * Turns a player's chat line into a command or plain chat. The line is tested against one command
 * after another, and administrator commands act only when the sender's record carries the flag
 * that a correct password sets. Afterwards the packet is rewound and given to the game mode,
 * whether or not a command matched; a few branches return early and so keep the line from it. Kick
 * votes are open to players without that flag. They live in two parallel arrays of voter and
 * target ids, which are tallied again after each vote that names a known player.
 */
#include "server/server.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "server/playerRecord.h"
#include "server/protocolMessages.h"
#include "skills/skillFactories.h"
#include "util/log.h"
#include "util/string.h"
#include "world/gameMode.h"
#include "world/world.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// A password longer than this is not one; the comparison below runs over
// this many bytes whatever the lengths, so that its time tells nothing.
constexpr size_t kMaxPasswordLength = 128;

// Case matters here, and whatever follows the prefix is accepted: "/revive(s)abc" counts as
// "/revive(s)".
bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Folds only the letters A to Z, independent of the locale; other bytes must match exactly. A text
// that ends before the prefix does is no match.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (size_t i = 0; prefix[i] != '\0'; ++i)
    {
        const char a = text[i];
        const char b = prefix[i];
        if (a == '\0')
        {
            return false;
        }
        const char lowerA = a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a;
        const char lowerB = b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b;
        if (lowerA != lowerB)
        {
            return false;
        }
    }
    return true;
}

// The text after a command of n characters ("" for a shorter line).
const char* After(const char* line, size_t n)
{
    // The length test keeps the pointer inside the line. "/kick(s)" has 8 characters, so asking
    // for what follows 9 yields "" instead of an address beyond the terminator.
    return strlen(line) >= n ? line + n : "";
}

// Compares every byte of both texts up to the longest allowed length, so
// the time taken is the same for every guess.
bool EqualsInConstantTime(const char* guess, const String& secret)
{
    const size_t guessLength = strlen(guess);
    const size_t secretLength = secret.GetLength();
    // Differing lengths count as a difference from the start. The loop stops at 128 bytes, so
    // without this a guess of 129 characters that begins with a 128-character secret would show no
    // difference in it.
    unsigned difference = guessLength == secretLength ? 0u : 1u;
    const char* secretText = secret.GetText();
    for (size_t i = 0; i < kMaxPasswordLength; ++i)
    {
        // Past its own end each text supplies zeros, so neither buffer is read beyond its length
        // while the loop keeps its fixed number of rounds.
        const unsigned char a = i < guessLength ? static_cast<unsigned char>(guess[i]) : 0;
        const unsigned char b = i < secretLength ? static_cast<unsigned char>(secretText[i]) : 0;
        difference |= unsigned(a ^ b);
    }
    return difference == 0 && guessLength <= kMaxPasswordLength;
}

// A decimal number after a command; false for anything that is not a
// finite number.
bool ReadAmount(const char* text, float* amount)
{
    char* end = nullptr;
    const double value = strtod(text, &end);
    // When strtod finds no number it leaves end at the start of the text. Text after a number is
    // accepted: "50 please" reads as 50.
    if (end == text || !std::isfinite(value))
    {
        return false;
    }
    *amount = float(value);
    // Checked again after narrowing: 1e39 is finite as a double but too large for a float.
    return std::isfinite(*amount);
}
} // namespace

void Server::SetAdminPassword(const char* password)
{
    // Cleared before any check, so each early return leaves no password set, and HandleChatLine
    // then turns down every attempt. Exactly 128 characters are still accepted. Players who have
    // already authenticated keep their flag.
    mAdminPassword.Set("");
    if (password == nullptr || password[0] == '\0')
    {
        return;
    }
    if (strlen(password) > kMaxPasswordLength)
    {
        LogError("The administrator password is longer than %u characters; nobody can authenticate",
                 unsigned(kMaxPasswordLength));
        return;
    }
    mAdminPassword.Set(password);
}

bool Server::IsAuthenticated(NetPlayer* player)
{
    PlayerRecord* record = FindPlayerRecord(player);
    return record != nullptr && record->mAuthenticated;
}

void Server::HandleChatLine(NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    // Remembered before the text is read, so that the game mode can later read the same message
    // from its beginning.
    const unsigned start = packet->GetReadPosition();
    TextMessage message;
    if (!message.Read(*packet))
    {
        DisconnectMalformed(sender, packet->GetType());
        return;
    }
    // Only a player the server accepted (its character checked out, its
    // creature made) speaks here: a connection on its way in, or one whose
    // character was refused, has no rights to ask for and no say.
    PlayerRecord* record = FindPlayerRecord(sender);
    if (record == nullptr || record->mCreature == nullptr)
    {
        if (MayLogClientLine())
        {
            LogWarning("Chat line from %s, which is not an accepted player, ignored", sender->GetAddressText());
        }
        return;
    }
    const char* line = message.mText.c_str();
    const bool authenticated = record->mAuthenticated;
    Creature* creature = FindCreatureOfPlayer(sender);

    if (StartsWith(line, "/authenticate(s)"))
    {
        // Neither logged nor handed on: the line carries the password.
        const unsigned char* bytes = sender->GetAddress();
        // The guard counts by network address, not by connection, so reconnecting from the same
        // address keeps the same key. The first byte lands highest: bytes 1, 2, 3, 4 become
        // 0x01020304.
        const uint32_t address =
            (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
        const double now = Now();
        // Asked before the password is compared, so during the wait even the correct password is
        // turned away.
        if (!mAuthenticationGuard.MayTry(address, now))
        {
            if (MayLogClientLine())
            {
                LogWarning("Authentication from %s refused unheard for another %.0f s after failures",
                           sender->GetAddressText(), mAuthenticationGuard.GetWait(address, now));
            }
            return;
        }
        const char* guess = After(line, strlen("/authenticate(s)"));
        // One blank is the separator and is dropped; further blanks belong to the password.
        if (guess[0] == ' ')
        {
            ++guess;
        }
        // The empty test must stay: with no password set, an empty guess would have equal length
        // and no differing byte, and would pass.
        if (!mAdminPassword.IsEmpty() && EqualsInConstantTime(guess, mAdminPassword))
        {
            mAuthenticationGuard.Succeeded(address);
            record->mAuthenticated = true;
            LogInfo("%s authenticated as administrator", sender->GetAddressText());
            SendPlayerMessage(sender, 0xFFFFFFFF, "%game.authenticated%");
            return;
        }
        // An attempt made while no password is set ends here too and counts as a failure.
        mAuthenticationGuard.Failed(address, now);
        if (MayLogClientLine())
        {
            LogWarning("Failed authentication from %s", sender->GetAddressText());
        }
        return;
    }

    // Must be the whole line, unlike the commands below, which match by their beginning.
    if (strcmp(line, "/suicide(s)") == 0)
    {
        if (authenticated && creature != nullptr)
        {
            Damage damage;
            damage.ClearAmounts();
            damage.mPhysical = Vector3(333.33334f, 333.33334f, 333.33334f);
            damage.mLethal = true;
            damage.mCritical = false;
            damage.mArmorPenetration = 0.0f;
            damage.mKind = 0;
            creature->TakeDamage(damage, nullptr, nullptr, nullptr);
        }
    }
    else if (StartsWith(line, "/revive(s)"))
    {
        if (authenticated && creature != nullptr && !creature->IsAlive())
        {
            creature->mHealth.current = creature->mHealth.maximum;
            creature->mMana.current = creature->mMana.maximum;
            creature->mStamina.current = creature->mStamina.maximum;
            creature->SetState(STATE_ALIVE);
            creature->PlayAnimationScriptByName("Revived", 1.0f);
            creature->PlayIdleAnimation();
            // Without this the revived creature would still hold the destination it had when it
            // died.
            creature->mDestination = creature->mPosition;
            creature->SetTarget(nullptr, true);
            creature->mRespawnTime = 0.0f;
            // Sent after the pools, state, destination and target are set, so the clients get the
            // finished result.
            SendCreatureState(creature);
            if (mWorld != nullptr && mWorld->mGameMode != nullptr)
            {
                mWorld->mGameMode->OnCreatureRevived(creature, creature);
            }
        }
    }
    else if (StartsWithNoCase(line, "/kickVote "))
    {
        // A vote costs twice: the chat line's share was spent before this method was called, and
        // the vote's own share is spent here.
        if (!SpendBudget(sender, ClientBudget::kVote))
        {
            return;
        }
        HandleKickVote(record, After(line, 10));
    }
    else if (StartsWith(line, "/addBot(s)"))
    {
        // Without the administrator flag the bot is not attempted and the line goes on to the game
        // mode; an attempt that fails ends the handling.
        if (authenticated && !AddBotFromChatLine(line))
        {
            return;
        }
    }
    else if (StartsWith(line, "/nextLevel(s)"))
    {
        if (authenticated)
        {
            RequestEndOfGame();
        }
    }
    else if (StartsWith(line, "/immortal(s)"))
    {
        if (authenticated && creature != nullptr)
        {
            // The effect has no duration: it never runs out by itself.
            if (Effect* invulnerable = CreateEffect("Invulnerable", creature))
            {
                creature->AddEffect(invulnerable);
                invulnerable->Release();
            }
        }
    }
    else if (StartsWith(line, "/interrupt(s)"))
    {
        if (authenticated && creature != nullptr)
        {
            creature->InterruptActions(nullptr);
        }
    }
    else if (StartsWith(line, "/mana(s) ") || StartsWith(line, "/stamina(s) "))
    {
        // The blank is part of both prefixes, which are 9 and 12 characters long: "/mana(s) 50"
        // leaves "50". A negative amount is passed on as well.
        const bool mana = StartsWith(line, "/mana(s) ");
        float amount = 0.0f;
        if (authenticated && creature != nullptr && ReadAmount(After(line, mana ? 9 : 12), &amount))
        {
            (mana ? creature->mMana : creature->mStamina).Add(amount);
        }
    }
    else if (StartsWith(line, "/kick(s)"))
    {
        // Everything after the blank is the name, inner blanks included. Every player creature
        // with that name is kicked, upper and lower case being equal.
        const char* name = After(line, 9);
        if (authenticated && name[0] != '\0' && mWorld != nullptr)
        {
            // Kicking ends connections, which does not change the world's
            // creatures; the players are gathered first all the same.
            Array<NetPlayer*> kicked;
            for (Creature* other : mWorld->mCreatures)
            {
                if (other->mIsPlayer && other->mName != nullptr && String::TextEqualsNoCase(other->mName, name) &&
                    other->mPlayer != nullptr && other->mPlayer->mPlayer != nullptr)
                {
                    kicked.Add(other->mPlayer->mPlayer);
                }
            }
            for (NetPlayer* player : kicked)
            {
                LogInfo("Administrator at %s kicked %s", sender->GetAddressText(), player->GetAddressText());
                Kick(player, "%game.kickedByAdmin%");
            }
        }
    }

    // The command may have ended the sender's own connection, for example by a kick of its own
    // name; a dropped sender's line goes no further.
    if (mWorld != nullptr && mWorld->mGameMode != nullptr && !mDroppedSenders.Contains(sender))
    {
        packet->SetReadPosition(start);
        mWorld->mGameMode->HandlePacket(sender, packet);
    }
}

void Server::HandleKickVote(PlayerRecord* voter, const char* name)
{
    if (mWorld == nullptr || voter == nullptr || voter->mCreature == nullptr || voter->mPlayer == nullptr)
    {
        return;
    }
    NetPlayer* voterPlayer = voter->mPlayer;
    Creature* target = mWorld->FindCreatureByName(name);
    PlayerRecord* targetRecord = nullptr;
    if (target != nullptr && target->mPlayer != nullptr)
    {
        // Goes from the creature to the record through the connection, since votes are kept by
        // player id. A creature without a player finds no record.
        for (PlayerRecord* record : mPlayers)
        {
            if (record->mPlayer == target->mPlayer->mPlayer)
            {
                targetRecord = record;
            }
        }
    }
    if (targetRecord == nullptr)
    {
        SendPlayerMessage(voterPlayer, 0xFFFF0000, "%game.ui.kickVoteNotFound%");
        return;
    }
    // Two creatures without a team would compare as equal, so a missing team is refused
    // separately.
    if (voter->mCreature->mTeam != target->mTeam || target->mTeam == nullptr)
    {
        SendPlayerMessage(voterPlayer, 0xFFFF0000, "%game.ui.kickVoteSameFaction%");
    }
    else
    {
        bool voted = false;
        // Equal indices in the two arrays form one vote. A voter may vote against several players,
        // but only once against each.
        for (unsigned i = 0; i < mKickVoters.Size(); ++i)
        {
            if (mKickVoters[i] == voter->mPlayerId && mKickVoteTargets[i] == targetRecord->mPlayerId)
            {
                voted = true;
            }
        }
        if (voted)
        {
            SendPlayerMessage(voterPlayer, 0xFFFF0000, "%game.ui.kickVoteAlreadyVoted%");
        }
        else
        {
            SendPlayerMessage(voterPlayer, 0xFFFFFFFF, "%game.ui.kickVoteOk%");
            // Both arrays must grow together, or later votes would pair the wrong ids.
            mKickVoteTargets.Add(targetRecord->mPlayerId);
            mKickVoters.Add(voter->mPlayerId);
        }
    }

    // Every target's votes against the living players of its team.
    Array<uint32_t> targets;
    // Runs even when the vote above was refused, because deaths and departures change how many
    // votes are needed.
    for (uint32_t id : mKickVoteTargets)
    {
        if (!targets.Contains(id))
        {
            targets.Add(id);
        }
    }
    Array<NetPlayer*> kicked;
    for (uint32_t id : targets)
    {
        unsigned votes = 0;
        for (uint32_t voted : mKickVoteTargets)
        {
            votes += voted == id ? 1u : 0u;
        }
        for (PlayerRecord* record : mPlayers)
        {
            Creature* creature = record->mCreature;
            if (record->mPlayerId != id || creature == nullptr || !creature->IsAlive() || record->mPlayer == nullptr)
            {
                continue;
            }
            unsigned living = 0;
            for (Creature* member : mWorld->mCreatures)
            {
                if (member->mIsPlayer && member->IsAlive() && member->mTeam == creature->mTeam)
                {
                    ++living;
                }
            }
            // Up to five living members need 2 votes. Above that half is needed: 6 need 3, and 7
            // need 3.5, which takes 4 votes.
            const float needed = living > 5 ? float(living) / 2.0f : 2.0f;
            // A player voted out is kicked once; the ban keeps it out.
            if (float(votes) >= needed && !mBannedPlayerIds.Contains(id))
            {
                kicked.Add(record->mPlayer);
                mBannedPlayerIds.Add(id);
            }
        }
    }
    // Kicks wait until the loops over the players and creatures are finished, so that ending a
    // connection cannot disturb them.
    for (NetPlayer* player : kicked)
    {
        LogInfo("%s was voted out of the game", player->GetAddressText());
        // Told, then really gone: a client that ignores the message does
        // not stay.
        Kick(player, "%game.ui.kickVotedOut%");
    }
}
