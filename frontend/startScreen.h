#pragma once

#include <string>
#include <vector>

class CharacterPreview;
class GUIButton;
class GUIListBox;
struct FloatRect;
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
    // The slot's figure in the carousel's preview (a free slot's is the
    // placeholder figure); -1 for none (a class whose creature does not
    // load, a run without a device).
    int mFigure = -1;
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
// Where slot index of count stands on the ring turned by angle, and the
// way it faces (outwards: the slot at the ring's angle faces the eye).
void RingPlace(size_t index, size_t count, float angle, float& x, float& z, float& yaw);
// The ring's turn now and the one it turns towards (the selected slot's).
float GetCurrentAngle();
float GetTargetAngle();
// The figures of the ring (null without a device), and the screen
// rectangle their picture is shown in.
CharacterPreview* GetCarouselPreview();
FloatRect GetCarouselRect();
const std::vector<CharacterSlot>& GetSlots();
// The button that leads to the settings window.
GUIButton* GetSettingsButton();
// The button that leads to the list of recorded games.
GUIButton* GetPlayRecordedButton();
// The lower row of buttons, left to right: settings, credits, recorded
// games, hosting.
std::vector<GUIButton*> GetLowerButtons();
// True while a failed fetch of the server list fills the screen.
bool ShowsListError();
// The link to the selected character's sheet, under its name on the ring.
GUIButton* GetEditCharacterLink();
// The link to the create-character screen, under a free place's name.
GUIButton* GetNewCharacterLink();
// Where the ring drew the selected place's name in the last frame.
FloatRect GetSelectedNameBox();
// Where the last frame drew each place's name, in place order.
const std::vector<FloatRect>& GetNameBoxes();
// The two big buttons over the ring.
GUIButton* GetPlayNowButton();
GUIButton* GetCreateCharacterButton();
// The free slot's button: the create-character screen.
void OnCreateCharacter();
// The selected character's sheet.
void OnEditCharacter();

// Reads a getServers reply; false when it is not XML. A list with servers
// starts with an entry without address that lets the master choose.
bool ReadServerList(const char* text, std::vector<ServerListEntry>& entries);
void RequestServerList();
// The refresh button: the list is emptied and asked for again.
void RefreshServerList();
const std::vector<ServerListEntry>& GetServers();
const std::string& GetListStatus();
// The list's selected element (0, the automatic choice, after each reply).
void SelectServer(int index);
int GetSelectedServer();
// The list box that shows them.
GUIListBox* GetServerListBox();

// The routes into a game. Each ends with a new network client, the server
// to join named and the game screen asked for.
void ConnectToServer(const ServerListEntry& entry);
// "Play Now!": the selected server, or for the automatic choice the one
// PickBestServer names; with none, the "no" signal and nothing else.
void JoinSelectedServer();
void JoinServer(int index);
// Of the joinable servers with room, the one with the most players (among
// empty ones the last); -1 when none has room.
int PickBestServer(const std::vector<ServerListEntry>& entries);
// A game of the player's own in this process on the level named: the
// previous local server is stopped first. False without a logged-in player.
bool StartLocalGame(const char* levelName);
// Against bots at full strength on one of the practice levels.
void StartPractice();
// The practice level a random value in 0..32767 picks.
int PracticeLevelIndex(int randomValue);
extern const char* const kPracticeLevels[3];
// The tutorial's level and mode; the message screen when either is missing.
void StartTutorial();
extern const char* const kTutorialLevel;
// The edit-mode level list's double click: the level plays on the account's
// first registered server, hosted here and joined over the network. Editing
// (the Edit box, or the "new" element) needs the level editor. False, with
// the message screen, when the route is refused.
bool LaunchLevel(const char* type, const char* levelName);
// Edit mode's level list: "New", then the level folders.
void FillLevelList(const char* folder);
std::vector<std::string> GetLevelNames();
bool EditBoxChecked();
void SetEditBoxChecked(bool checked);
// Stops and forgets the local game's server (id 0), if any.
void RemoveLocalServers();
// The setServerConfig form value for a registered server.
std::string BuildServerConfig(unsigned id, const char* name, bool privateGame, const char* mapCycle);
// The master server's answer to setServerConfig: true when it took the
// configuration (a "success" reply).
bool ReadServerConfigReply(const char* text);
// The switches "-startServers ", "-startGuildGames ", "-selectCharacter " and
// "-connectToServer ", each followed by its value (cut at the next blank).
void ParseCommandLine(const char* commandLine);
// True once for the server "-connectToServer " names, which the next list
// then joins.
bool TakeCommandLineServerId(int id);
void ResetCommandLineServerId();
// A new run of the program: its command line acts again at the start
// screen's next frame.
void ReadCommandLineAgain();
} // namespace StartScreen

extern const Screen kStartScreen;
