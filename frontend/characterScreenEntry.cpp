/*
 * Asks the master server for characters over one shared connection, reads its XML answers and
 * builds the text and icons that show them. A request goes out while gStartScreenEntry holds no
 * reply text; a later poll takes the answer, parses it and stores the raw text, which ends the
 * asking. CharacterFrame fixes the order of a screen's frame: poll, request, input, layout,
 * drawing. A failed request leaves for the message screen by setting gPendingScreen, which the
 * frame looks at straight after its poll.
 */
#include "frontend/characterScreenEntry.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/messageScreen.h"
#include "frontend/playerAccount.h"
#include "interface/guiImage.h"
#include "interface/iconCells.h"
#include "masterserver/masterServerConnection.h"
#include "masterserver/masterServerQuery.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Shared by the functions below: the character's id and session key go into each command, and an
// empty mReplyText means that the character has still to be asked for.
StartScreenEntry gStartScreenEntry;

namespace
{
// A number written with six decimals, cut to its first three characters:
// 1.25 gives "1.2", 12.5 gives "12.".
std::string ThreeCharacters(float value)
{
    // The largest float takes 39 digits before the point, so with sign, point and six decimals it
    // still fits.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", double(value));
    return std::string(text).substr(0, 3);
}

// Cut toward zero. The master's numbers may be anything a float holds: one
// beyond an integer's range is written out whole rather than converted, and
// what is no number shows as 0.
std::string Whole(float value)
{
    char text[64];
    // Adding 0.0 turns a negative zero into a plain one: -0.4 is cut to -0.0 and would otherwise
    // be written as "-0".
    std::snprintf(text, sizeof(text), "%.0f", std::isfinite(value) ? std::trunc(double(value)) + 0.0 : 0.0);
    return text;
}
} // namespace

namespace CharacterScreens
{
// Returns false for text that is missing, is not XML, reports an error or has no character name.
// The reply is reset before anything is read, so after a failure it holds default values and
// nothing of an earlier character.
bool ReadCharacterReply(const char* text, CharacterReply& reply)
{
    reply = CharacterReply();
    XMLDocument document;
    if (text == nullptr || !document.ParseText(text))
    {
        LogWarning("The master server's character reply is not XML");
        return false;
    }
    // An error answer can be well-formed XML too, so it is told by the root element's name, in
    // upper or lower case.
    if (String(document.GetName()).FindNoCase("error") >= 0 || !document.AttributeExists("name"))
    {
        LogWarning("The master server did not send the character");
        return false;
    }
    reply.mName = document.GetAttribute("name");
    reply.mClassName = document.AttributeExists("className") ? document.GetAttribute("className") : "";
    reply.mHealth = document.GetAttributeFloat("health");
    reply.mMana = document.GetAttributeFloat("mana");
    reply.mStamina = document.GetAttributeFloat("stamina");
    reply.mDamage = document.GetAttributeFloat("damage");
    reply.mAttackSpeed = document.GetAttributeFloat("attackSpeed");
    reply.mArmor = document.GetAttributeFloat("armor");
    reply.mMovementSpeed = document.GetAttributeFloat("movementSpeed");
    reply.mSkillPoints = document.GetAttributeInt("skillPoints");
    reply.mSkillPointsRemaining = document.GetAttributeInt("skillPointsRemaining");
    reply.mAttributePoints = document.GetAttributeInt("attributePoints");
    reply.mAttributePointsRemaining = document.GetAttributeInt("attributePointsRemaining");
    reply.mRefundPoints = document.GetAttributeInt("refundPoints");
    // A null list counts as a character without skills, which is not a failure.
    XMLNodeList* skills = document.XMLNode::GetChildren("skill");
    for (int i = 0; skills != nullptr && i < skills->Length(); ++i)
    {
        XMLNode* node = skills->Get(i);
        const char* id = node->GetAttribute("id");
        // A skill without an id is left out, and the ones after it are still read.
        if (id == nullptr || id[0] == '\0')
            continue;
        CharacterSkillLine line;
        line.mId = id;
        line.mLevel = node->GetAttributeInt("level");
        line.mQuickslot = node->GetAttributeInt("quickslot");
        line.mCanBuy = node->GetAttributeBool("canBuy");
        line.mCanSell = node->GetAttributeBool("canSell");
        // Captions from outside: kept short so that they fit a button.
        if (const char* buyText = node->GetAttribute("canBuyText");
            buyText != nullptr && node->AttributeExists("canBuyText"))
            line.mCanBuyText = std::string(buyText).substr(0, 40);
        if (const char* sellText = node->GetAttribute("canSellText");
            sellText != nullptr && node->AttributeExists("canSellText"))
            line.mCanSellText = std::string(sellText).substr(0, 40);
        reply.mSkills.push_back(line);
    }
    return true;
}

// Attributes arrive among the skill lines and are told apart by these exact ids, upper and lower
// case included.
bool IsAttribute(const std::string& id)
{
    return id == "Constitution" || id == "Strength" || id == "Wisdom";
}

// Works on a copy: lines of level 0 and the attributes are left out, and the list passed in keeps
// its order.
std::vector<CharacterSkillLine> OrderByQuickslot(const std::vector<CharacterSkillLine>& skills)
{
    std::vector<CharacterSkillLine> ordered;
    for (const CharacterSkillLine& line : skills)
        if (line.mLevel > 0 && !IsAttribute(line.mId))
            ordered.push_back(line);
    // As unsigned, a negative slot becomes a very large number and sorts last: slots 2, -1, 0 come
    // out as 0, 2, -1. The stable sort keeps lines of equal slot in the order of the reply.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CharacterSkillLine& a, const CharacterSkillLine& b)
                     { return unsigned(a.mQuickslot) < unsigned(b.mQuickslot); });
    return ordered;
}

// One line for each value, in the order health, mana, stamina, damage, armor, movement speed, so
// labels set beside this column must follow the same order. The percentage is half the armor: 50
// is shown with 25%.
std::string FormatValueColumn(const CharacterReply& reply)
{
    AssociativeArray<String, String> speed;
    speed.Add(String("speed"), String(ThreeCharacters(reply.mAttackSpeed).c_str()));
    char* attackSpeed = Language::TranslateWithParameters("viewCharacterScreen.attackSpeed", speed);
    std::string text = Whole(reply.mHealth) + "\n" + Whole(reply.mMana) + "\n" + Whole(reply.mStamina) + "\n" +
                       Whole(reply.mDamage) + " (" + attackSpeed + ")\n" + Whole(reply.mArmor) + " (" +
                       Whole(reply.mArmor * 0.5f) + "% " + Language::Translate("viewCharacterScreen.damageReduction") +
                       ")\n" + ThreeCharacters(reply.mMovementSpeed);
    // The translated text is an array this function must free, and only after the line above has
    // copied it into the string.
    delete[] attackSpeed;
    return text;
}

// The translation key is the id with ".name" behind it, so "Strength" looks up "Strength.name".
std::string SkillName(const std::string& id)
{
    return Language::Translate((id + ".name").c_str());
}

// Sends the character's id under the key the caller names, then the session key, the extra pairs
// and the language. False means that nothing was started, be it for want of a connection, a
// request still under way or a value that cannot be sent; only the last of these is logged here.
bool SendCharacterCommand(const char* command, const char* idKey,
                          const std::vector<std::pair<const char*, std::string>>& extra)
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr || master->IsBusy())
        return false;
    String query("command=");
    query.Append(command);
    bool sendable = AppendQueryValue(query, idKey, gStartScreenEntry.mCharacterId) &&
                    AppendQueryValue(query, "sessionKey", gStartScreenEntry.mSessionKey.c_str());
    // Once a value has been refused, the remaining ones are no longer appended, and the incomplete
    // query is dropped below.
    for (const auto& [key, value] : extra)
        sendable = sendable && AppendQueryValue(query, key, value.c_str());
    sendable =
        sendable && AppendQueryValue(query, "languageCode", gSettings.mLanguageCode ? gSettings.mLanguageCode : "");
    if (!sendable)
    {
        LogWarning("A %s request holds a value that cannot be sent", command);
        return false;
    }
    return master->SendRequest(query.GetText(), nullptr);
}

// Needs only the player's id, not a character or session key; without an account the id sent is 0.
bool RequestCharacterList()
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr || master->IsBusy())
        return false;
    String query("command=getPlayerCharacters");
    AppendQueryValue(query, "playerId", gPlayerAccount != nullptr ? gPlayerAccount->mPlayerId : 0u);
    return master->SendRequest(query.GetText(), nullptr);
}

void ReadCharacterList(XMLDocument& reply, PlayerAccount& account)
{
    // Emptied first, so that reading a list again replaces the characters instead of adding to
    // them.
    account.mCharacters.clear();
    AppendCharacterEntries(reply, account);
}

// Takes the outcome of the request under way, whichever function sent it. None stands both for no
// request and for one still running. Arrived and Failed are each reported once, as the connection
// is reset along with them.
ReplyState PollReply(std::string& text)
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr || !master->IsBusy())
        return ReplyState::None;
    if (master->IsDone())
    {
        // Copied into the caller's string before the reset, so the text does not depend on what
        // the connection keeps.
        text = master->GetResponse().GetText();
        master->Reset();
        return ReplyState::Arrived;
    }
    if (master->HasFailed())
    {
        text = master->GetErrorText().GetText();
        master->ResetAll();
        return ReplyState::Failed;
    }
    return ReplyState::None;
}

// True only in the frame in which a readable character arrives. An unreadable answer is shown in
// the notice if the screen has one, and otherwise leaves the screen; a failed request leaves it in
// either case.
bool TakeCharacterReply(CharacterReply& reply, GUIText* notice, const char* what)
{
    std::string text;
    switch (PollReply(text))
    {
    case ReplyState::Arrived:
        if (!ReadCharacterReply(text.c_str(), reply))
        {
            if (notice == nullptr)
            {
                LeaveWithMessage(Language::Translate("game.ui.dataReadError"));
                return false;
            }
            notice->SetText((std::string("|cffff4040") + Language::Translate("game.ui.dataReadError")).c_str());
            // Even unreadable text is kept when there is none yet, because an empty mReplyText
            // would make RequestCharacterWhenNeeded ask again at once. Text from an earlier good
            // reply is not overwritten.
            if (gStartScreenEntry.mReplyText.empty())
                gStartScreenEntry.mReplyText = text;
            return false;
        }
        gStartScreenEntry.mReplyText = text;
        if (notice != nullptr)
            notice->SetText("");
        return true;
    case ReplyState::Failed:
        LogWarning("%s: %s", what, text.c_str());
        LeaveWithMessage(text);
        return false;
    case ReplyState::None:
        break;
    }
    return false;
}

// PollReply cannot tell whose answer it takes, so a request left by another screen has to be
// cancelled before its answer is mistaken for this one's.
void DropOtherRequests()
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master != nullptr && master->IsBusy())
        master->Cancel();
}

// Only names the next screen; the caller runs on and has to return by itself.
void LeaveWithMessage(const std::string& text)
{
    ShowMessage(text.c_str());
    gPendingScreen = &kMessageScreen;
}

GUIText* MakeText(FontDescription2* font, const std::string& text, float width)
{
    GUIText* element = new GUIText(gGlobalState.guiManager, "", Rect(0, 0, width, 20), nullptr);
    element->SetFont(font);
    element->SetText(text.c_str());
    return element;
}

// Meant to be called every frame: the stored text stops it once a reply is there, and the busy
// connection while one is awaited.
void RequestCharacterWhenNeeded()
{
    if (gStartScreenEntry.mReplyText.empty() && gClient.mMasterServer != nullptr && !gClient.mMasterServer->IsBusy())
        SendCharacterCommand("getCharacterForEdit", "id", {});
}

void CharacterFrame(void (*poll)(), void (*layout)(), void (*onBack)(), const std::string& title,
                    void (*renderPicture)(), void (*drawPicture)())
{
    // The poll comes first because its answer may leave the screen, and nothing more should then
    // be asked or drawn for it. Polling and requesting stand before the drawing test, so they go
    // on in frames that are not drawn.
    poll();
    if (gPendingScreen != nullptr)
        return;
    RequestCharacterWhenNeeded();
    if (!FrontEndFrameCanDraw())
        return;
    FrontEndGuiInput();
    // A key that quits or goes back ends the frame here, before any layout or drawing.
    if (FrontEndQuitAndBackKeys(onBack))
        return;
    FrontEndScreenshotKey();
    layout();
    if (renderPicture != nullptr)
        renderPicture();
    DrawFrontEndFrame(title.c_str(), drawPicture);
}

// Null without a device. A sheet taken here is given back through ReturnIconSheet.
Texture* TakeIconSheet()
{
    Device3D* device = gApplication.mDevice;
    return device != nullptr ? device->GetTexture("system/textures/icons.dds", 4) : nullptr;
}

// Clears the caller's pointer, so a second call does nothing. It releases whatever texture it is
// given, the interface sheet included.
void ReturnIconSheet(Texture*& sheet)
{
    if (sheet != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(sheet);
    sheet = nullptr;
}

GUIImage* MakeSkillIcon(Texture* sheet, const std::string& id, float size, GUIElement2* parent)
{
    GUIImage* icon = new GUIImage(gGlobalState.guiManager, "", Rect(0, 0, size, size), parent);
    icon->mImage.mTexture = sheet;
    SetSkillIcon(icon->mImage, id.c_str());
    // The icon shows; the element under it takes the clicks.
    icon->SetFlag(GUIElement2::FlagReceivesMouse, false);
    return icon;
}

Texture* TakeInterfaceSheet()
{
    Device3D* device = gApplication.mDevice;
    return device != nullptr ? device->GetTexture("system/textures/gameGUI.dds", 4) : nullptr;
}

// Placed at the parent's top left corner, or at the origin without a parent. The 64 by 64 pixel
// piece of the sheet is scaled to the size asked for.
GUIImage* MakeIconFrame(Texture* interfaceSheet, float size, GUIElement2* parent)
{
    const float x = parent != nullptr ? parent->GetRect().left : 0.0f;
    const float y = parent != nullptr ? parent->GetRect().top : 0.0f;
    GUIImage* frame = new GUIImage(gGlobalState.guiManager, "", Rect(x, y, x + size, y + size), parent);
    frame->mImage.mTexture = interfaceSheet;
    frame->mImage.SetPixels(384.0f, 192.0f, 64.0f, 64.0f);
    frame->SetFlag(GUIElement2::FlagReceivesMouse, false);
    return frame;
}

// The frame is the parent of both the icon and the text, and all three are placed from its corner.
SkillIconWidget MakeSkillIconWidget(Texture* iconSheet, Texture* interfaceSheet, const std::string& id, int level,
                                    GUIElement2* parent)
{
    SkillIconWidget widget;
    widget.mFrame = MakeIconFrame(interfaceSheet, 32.0f, parent);
    const float x = widget.mFrame->GetRect().left;
    const float y = widget.mFrame->GetRect().top;
    // The icon sits inside the frame's ring.
    widget.mIcon = MakeSkillIcon(iconSheet, id, 23.0f, widget.mFrame);
    // In a frame of 32, an icon of 23 moved in by 4 ends at 27, which leaves the ring visible on
    // each side.
    widget.mIcon->MoveTo(x + 4.0f, y + 4.0f);
    widget.mText = new GUIText(gGlobalState.guiManager, "", Rect(0, 0, 0, 0), widget.mFrame);
    widget.mText->SetFont(gClientFonts.mSmallFont);
    // Level 0 shows the name alone; level 3 adds " (3)".
    widget.mText->SetText((SkillName(id) + (level != 0 ? " (" + std::to_string(level) + ")" : "")).c_str());
    widget.mText->MoveTo(x + 36.0f, y + 8.0f);
    return widget;
}

// The text and the icon are children of the frame, so they are destroyed before it.
void DestroySkillIconWidget(SkillIconWidget& widget)
{
    DestroyElement(widget.mText);
    DestroyElement(widget.mIcon);
    DestroyElement(widget.mFrame);
}
} // namespace CharacterScreens
