#pragma once

#include <string>
#include <vector>

class GUIElement2;
class XMLDocument;
struct PlayerAccount;
class GUIImage;
class GUIText;
class FontDescription2;
class String;
class Texture;
struct Screen;

// The character the character screens work on, and the master server's last
// reply about it. The sheet, the skills screen and the quick-slot editor ask
// for the character whenever the reply is empty, so clearing it makes the
// next of them load the character anew.
struct StartScreenEntry
{
    unsigned mCharacterId = 0;
    unsigned mPlayerId = 0;
    std::string mSessionKey;
    std::string mReplyText;
};
extern StartScreenEntry gStartScreenEntry;

// One "skill" element of a character reply.
struct CharacterSkillLine
{
    std::string mId;
    int mLevel = 0;
    int mQuickslot = 0;
    bool mCanBuy = false;
    bool mCanSell = false;
    std::string mCanBuyText;
    std::string mCanSellText;
};

// A character reply: the values the screens show, in reply order.
struct CharacterReply
{
    std::string mName;
    std::string mClassName;
    float mHealth = 0, mMana = 0, mStamina = 0, mDamage = 0, mAttackSpeed = 0, mArmor = 0, mMovementSpeed = 0;
    int mSkillPoints = 0, mSkillPointsRemaining = 0, mAttributePoints = 0, mAttributePointsRemaining = 0;
    int mRefundPoints = 0;
    std::vector<CharacterSkillLine> mSkills;
};

namespace CharacterScreens
{
// Reads a character reply; false (with a log line) when it is not XML, its
// root is an "error" element, or it does not name a character.
bool ReadCharacterReply(const char* text, CharacterReply& reply);
// The attributes a character spends attribute points on (exact names).
bool IsAttribute(const std::string& id);
// The learned skills that are not attributes, ordered by quick slot. The
// numbers compare as unsigned, so a negative one sorts last; equal numbers
// keep reply order.
std::vector<CharacterSkillLine> OrderByQuickslot(const std::vector<CharacterSkillLine>& skills);
// The sheet's value column: numbers cut toward zero, the attack speed and
// movement speed with one decimal cut off after the first three characters.
std::string FormatValueColumn(const CharacterReply& reply);
// A skill's name as the language file gives it.
std::string SkillName(const std::string& id);

// Sends a command about the entry's character: "command=<command>&<idKey>=
// <id>&sessionKey=<key>" then the extra pairs, then the language code. False
// when the connection is busy or a value cannot be sent.
bool SendCharacterCommand(const char* command, const char* idKey,
                          const std::vector<std::pair<const char*, std::string>>& extra);

// Asks for the account's characters (getPlayerCharacters); false when nothing
// was sent.
bool RequestCharacterList();
// A getPlayerCharacters reply becomes the account's character list.
void ReadCharacterList(XMLDocument& reply, PlayerAccount& account);

// How a screen's outstanding request stands this frame.
enum class ReplyState
{
    None,
    Arrived,
    Failed,
};
// Polls the client's connection; on Arrived the reply text is in text and the
// connection is reset, on Failed the connection's error text is.
ReplyState PollReply(std::string& text);
// The character request of the sheet, the skills screen and the quick-slot
// editor, polled: true with the reply read when one arrived and could be
// read, which becomes the entry's reply. A reply that cannot be read puts
// the data error in notice and keeps what the screen shows (a first one is
// kept too, so that the request is not made again); without a notice the
// screen leaves with the error. A failed request is logged after what and
// leaves with its text.
bool TakeCharacterReply(CharacterReply& reply, GUIText* notice, const char* what);
// A request the previous screen left under way (the start screen's server
// list) is dropped, so that its reply is not taken for this screen's.
void DropOtherRequests();
// Shows the text on the message screen, whose OK leads to the start screen:
// the player reads it for as long as needed and nothing waits meanwhile.
void LeaveWithMessage(const std::string& text);

// The front end's plain texts and the steps every character screen draws.
// A plain text, unparented, as wide as the screen lays its texts out and 20 high.
GUIText* MakeText(FontDescription2* font, const std::string& text, float width);
// The sheet, the skills screen and the quick-slot editor ask for the entry's
// character whenever its reply is empty and the connection is free.
void RequestCharacterWhenNeeded();
// One frame of those three screens: the reply polled (a screen chosen there
// ends the frame), the character asked for when needed, the GUI read, Escape
// and F10 answered, then the screen laid out and drawn under its title.
// A screen with a character's picture renders it (renderPicture, before the
// frame's scene begins) and draws it under the widgets (drawPicture).
void CharacterFrame(void (*poll)(), void (*layout)(), void (*onBack)(), const std::string& title,
                    void (*renderPicture)() = nullptr, void (*drawPicture)() = nullptr);
// The icon sheet, held by a screen from its Enter to its Leave (null without
// a device), and one skill's icon from it.
Texture* TakeIconSheet();
void ReturnIconSheet(Texture*& sheet);
GUIImage* MakeSkillIcon(Texture* sheet, const std::string& id, float size, GUIElement2* parent);
// The interface sheet (system/textures/gameGUI.dds), held likewise and given
// back with ReturnIconSheet; and an icon's gold frame from it, size pixels
// square, at the parent's top left.
Texture* TakeInterfaceSheet();
GUIImage* MakeIconFrame(Texture* interfaceSheet, float size, GUIElement2* parent);

// A small skill line of the create-character screen: the icon in its frame,
// 32 pixels, and the skill's name beside it, followed by " (level)" when the
// level is not 0. Made at the parent's top left (the screen's without one);
// moving the frame moves all.
struct SkillIconWidget
{
    GUIImage* mFrame = nullptr;
    GUIImage* mIcon = nullptr;
    GUIText* mText = nullptr;
};
SkillIconWidget MakeSkillIconWidget(Texture* iconSheet, Texture* interfaceSheet, const std::string& id, int level,
                                    GUIElement2* parent = nullptr);
void DestroySkillIconWidget(SkillIconWidget& widget);
} // namespace CharacterScreens
