#pragma once

#include <string>
#include <vector>

class GUIButton;
struct PlayerAccount;
struct Screen;

// One game server of the list as the master server describes it.
struct ServerListEntry
{
    std::string mAddress;
    int mPort = 0;
    int mPlayers = 0;
    int mMaxPlayers = 0;
    int mBots = 0;
    bool mRanked = false;
    bool mCanJoin = true;
    int mId = 0;
    std::string mName;
};

// One place of the character ring: a character of the account, or a free
// slot (with an empty name) that leads to creating one.
struct CharacterSlot
{
    // The character's id in decimal; a free slot k has 4294967295 - k.
    std::string mIdText;
    std::string mName;
    std::string mClassName;
    GUIButton* mButton = nullptr;
};

// The hub of the front end: the player's characters and the game servers.
namespace StartScreen
{
void Enter();
void Frame();
void Leave();

// The ring's places for an account: its characters, then its free slots.
std::vector<CharacterSlot> MakeSlots(const PlayerAccount& account);
// Selects a slot (by index; -1: the one the settings name, or the first).
void SelectCharacter(int index);
int GetSelectedIndex();
// The angle between two neighbours of the ring.
float RingStep(size_t slotCount);
const std::vector<CharacterSlot>& GetSlots();
// The free slot's button: the create-character screen.
void OnCreateCharacter();
// The selected character's sheet.
void OnEditCharacter();

// Reads a getServers reply; false when it is not XML. A list with servers
// starts with an entry without address that lets the master choose.
bool ReadServerList(const char* text, std::vector<ServerListEntry>& entries);
void RequestServerList();
const std::vector<ServerListEntry>& GetServers();
const std::string& GetListStatus();
} // namespace StartScreen

extern const Screen kStartScreen;
