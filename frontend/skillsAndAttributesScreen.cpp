/*
 * Shows one character's skills and attributes as rows of clickable buttons and lets the player buy
 * or sell levels in an edit box. Enter builds the fixed elements, and Frame hands Poll and Layout
 * to the shared character-screen frame. Poll takes a server reply, from which ApplyReply makes or
 * updates the rows. Clicking a row opens the edit box, whose two buttons send a command; the
 * levels shown change only when the answer comes back through Poll. Everything lives in one state
 * object, gState, so Enter must run before the other steps and Leave must take down what it and
 * the replies built.
 */
#include "frontend/skillsAndAttributesScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "creatures/skill.h"
#include "frontend/alphaFade.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/viewCharacterScreen.h"
#include "graphics/textureRect.h"
#include "interface/guiFrameBox.h"
#include "interface/guiImage.h"
#include "interface/interfaceSounds.h"
#include "interface/layoutText.h"
#include "masterserver/masterServerConnection.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/associativeArray.h"
#include "util/format.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cctype>
#include <initializer_list>
#include <utility>

// The order is Enter, Frame, Leave; the two remaining hooks of a Screen are not used here.
const Screen kSkillsAndAttributesScreen = {SkillsAndAttributesScreen::Enter, SkillsAndAttributesScreen::Frame,
                                           SkillsAndAttributesScreen::Leave, nullptr, nullptr};

namespace
{
// The screen's plain texts are this wide.
constexpr float kTextWidth = 420.0f;
using SkillsAndAttributesScreen::LevelStat;
using SkillsAndAttributesScreen::Row;

// The stats line's keys in their order, with the cell of each one's icon on
// the interface sheet.
struct StatKey
{
    // The attribute name on a level node of the level file, and also the key by which IconXOf
    // finds the icon again.
    const char* mKey;
    float mX;
};
// StatsOf walks this table, so its order, and not the order in the XML, decides how the values
// stand in the line.
constexpr StatKey kStatKeys[] = {
    {"manaCost", 232.0f}, {"staminaCost", 252.0f}, {"castingTime", 332.0f}, {"cooldown", 312.0f}, {"range", 272.0f}};
constexpr float kStatIconY = 64.0f;
constexpr float kStatIconSize = 14.0f;

// One element of the open edit box and where it sits from the box's corner.
struct EditPiece
{
    GUIElement2* mElement;
    float mX, mY;
};

// Enter and Leave reset only part of this object, and it outlives the screen: a new member needs
// its own reset if an old value could matter on the next visit.
struct SkillsAndAttributesScreenState
{
    std::string mTitle;
    std::string mPointsText;
    std::vector<Row> mRows;
    // Index into mRows of the skill in the edit box, or -1 while the box is closed. It stays valid
    // across replies because these change rows in place and do not remove or reorder them.
    int mSelected = -1;
    // Set by the first reply after Enter. While it is false there are no rows, and ApplyReply will
    // create them.
    bool mLoaded = false;
    GUIElement2* mBackButton = nullptr;
    // The back button fades in from half a second after Enter.
    AlphaFade mBackFade;
    GUIElement2* mPointsLabel = nullptr;
    GUIElement2* mSkillsHeadline = nullptr;
    GUIElement2* mAttributesHeadline = nullptr;
    GUIElement2* mLoadingText = nullptr;
    // A refused request's notice.
    GUIElement2* mNotice = nullptr;
    GUIElement2* mEditText = nullptr;
    GUIElement2* mBuyButton = nullptr;
    GUIElement2* mSellButton = nullptr;
    GUIElement2* mCloseButton = nullptr;
    GUIElement2* mEditIcon = nullptr;
    GUIElement2* mEditIconFrame = nullptr;
    // The framed boxes behind the skill rows, the attribute rows and the
    // edit box, which covers the page while it is open.
    GUIFrameBox* mSkillsBox = nullptr;
    GUIFrameBox* mAttributesBox = nullptr;
    GUIFrameBox* mEditBox = nullptr;
    // The level blocks of the edit box: headings, stat icons and stat texts.
    std::vector<EditPiece> mEditPieces;
    // Runs in step with mEditDescriptions: AddLevelBlock adds one entry to both for each block,
    // even when the entry is empty.
    std::vector<std::vector<LevelStat>> mEditStats;
    std::vector<std::string> mEditDescriptions;
    // The reply's class, when it is a plain name: its folder holds the
    // skills' level files.
    std::string mClassName;
    Texture* mIconSheet = nullptr;
    Texture* mInterfaceSheet = nullptr;
};
SkillsAndAttributesScreenState gState;

// Fills the named numbers into a translated text; a null translation yields the id itself, so a
// gap shows up on screen instead of crashing.
std::string Translated(const char* id, const std::vector<std::pair<const char*, int>>& values)
{
    AssociativeArray<String, String> parameters;
    for (const auto& [key, value] : values)
        parameters.Add(String(key), String(std::to_string(value).c_str()));
    // The returned buffer belongs to this function: it is copied into a std::string and then freed
    // with delete[].
    char* text = Language::TranslateWithParameters(id, parameters);
    std::string result = text != nullptr ? text : id;
    delete[] text;
    return result;
}

void ClearRows()
{
    // The pieces go from the inside out: texts and icon are children of the frame, and the frame
    // is a child of the button, so no parent goes before its children.
    for (Row& row : gState.mRows)
    {
        DestroyElement(row.mLevelText);
        DestroyElement(row.mTinyText);
        DestroyElement(row.mNameText);
        DestroyElement(row.mIcon);
        DestroyElement(row.mFrame);
        DestroyElement(row.mButton);
    }
    gState.mRows.clear();
}

// A name from outside that becomes part of a file path: letters and digits only.
bool IsPlainName(const std::string& name)
{
    // The row ids and the class name come from the server's reply. A name such as "../x" fails on
    // its dots and slash, so it cannot lead out of the skills folder; an empty or over-long one is
    // refused as well.
    if (name.empty() || name.size() > 64)
        return false;
    // std::isalnum is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

GUIText* MakeRowText(GUIElement2* parent, FontDescription2* font, const std::string& text, float x, float y)
{
    GUIText* element = new GUIText(gGlobalState.guiManager, "", Rect(0, 0, 0, 0), parent);
    element->SetFont(font);
    element->SetText(text.c_str());
    element->MoveTo(x, y);
    return element;
}

// The row's button at the screen's corner; Layout moves it with its pieces.
void MakeRowElements(Row& row, size_t index)
{
    GUIButton* button = new GUIButton(gGlobalState.guiManager, "", Rect(0, 0, 240, 60), nullptr);
    // The pointer slot carries the row's index, not an address. The index keeps its meaning
    // because the list is not reordered while the buttons exist.
    button->SetUserData("row", reinterpret_cast<void*>(index));
    button->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
    button->SetCallback(GUIEventType::MouseUp,
                        [](GUIElement2* element, GUIEvent*)
                        {
                            const size_t at = reinterpret_cast<size_t>(element->GetUserData("row"));
                            if (at < gState.mRows.size())
                                SkillsAndAttributesScreen::OpenEditBox(gState.mRows[at].mId);
                        });
    // Only the button has to be placed later: the frame hangs under it, and the icon and texts
    // hang under the frame.
    row.mButton = button;
    row.mFrame = CharacterScreens::MakeIconFrame(gState.mInterfaceSheet, 64.0f, button);
    row.mIcon = CharacterScreens::MakeSkillIcon(gState.mIconSheet, row.mId, 48.0f, row.mFrame);
    row.mIcon->MoveTo(7.0f, 7.0f);
    row.mNameText = MakeRowText(row.mFrame, gClientFonts.mChatFont, CharacterScreens::SkillName(row.mId), 64.0f, 10.0f);
    // The tiny description keeps to the row's width.
    // A missing text is its id: the id must outlive the text's use.
    const std::string descriptionId = row.mId + ".tinyDescription";
    const char* description = Language::Translate(descriptionId.c_str());
    String tiny("|cffbfbfbf");
    std::vector<LayoutWord> words;
    // Wrapping needs a font to measure with; without one the description is used unwrapped.
    if (gClientFonts.mSmallFont != nullptr)
        LayoutText(words, gClientFonts.mSmallFont, 170.0f, description, tiny);
    else
        tiny.Append(description);
    row.mTinyText = MakeRowText(row.mFrame, gClientFonts.mSmallFont, tiny.GetText(), 64.0f, 30.0f);
    row.mLevelText = MakeRowText(row.mFrame, gClientFonts.mSmallFont, "", 8.0f, 40.0f);
}

void Layout();

// The first reply makes the rows: the skills, then the attributes, each in
// reply order. Later replies update them in place.
void ApplyReply(const CharacterReply& reply)
{
    // Runs for every accepted reply. Title, points and levels are refreshed each time, while the
    // row elements and the class name are made only once per visit.
    gState.mTitle = std::string(Language::Translate("skillsAndAttributesScreen.topFor")) + " " + reply.mName;
    gState.mPointsText =
        Translated("skillsAndAttributesScreen.skillAndRefundPoints", {{"remaining", reply.mSkillPointsRemaining},
                                                                      {"max", reply.mSkillPoints},
                                                                      {"refund", reply.mRefundPoints}}) +
        "\n" +
        Translated("skillsAndAttributesScreen.attributePoints",
                   {{"remaining", reply.mAttributePointsRemaining}, {"max", reply.mAttributePoints}});
    if (!gState.mLoaded)
    {
        // Two passes over the same lines put skills first: a reply of skill A, attribute B, skill
        // C gives the rows A, C, B.
        for (int pass = 0; pass < 2; ++pass)
            for (const CharacterSkillLine& line : reply.mSkills)
            {
                const bool attribute = CharacterScreens::IsAttribute(line.mId);
                if (attribute != (pass == 1))
                    continue;
                Row row;
                row.mId = line.mId;
                row.mAttribute = attribute;
                gState.mRows.push_back(row);
            }
        for (size_t i = 0; i < gState.mRows.size(); ++i)
            MakeRowElements(gState.mRows[i], i);
        // Without a plain class name the skills still get their rows, but LevelFilePath returns
        // nothing for them; attributes do not need the class.
        gState.mClassName.clear();
        if (IsPlainName(reply.mClassName))
            gState.mClassName = reply.mClassName;
        else
            LogWarning("The character's class name is not a plain name; its skills show no level values");
        gState.mLoaded = true;
        gState.mLoadingText->Hide();
    }
    // Lines are matched to rows by id, ignoring case. A row without a line keeps its old values, a
    // line without a row is dropped, and of two lines with the same id the later one wins.
    for (const CharacterSkillLine& line : reply.mSkills)
        for (Row& row : gState.mRows)
            if (String::TextEqualsNoCase(row.mId.c_str(), line.mId.c_str()))
            {
                row.mLevel = line.mLevel;
                row.mCanBuy = line.mCanBuy;
                row.mCanSell = line.mCanSell;
                row.mCanBuyText = line.mCanBuyText;
                row.mCanSellText = line.mCanSellText;
            }
    for (Row& row : gState.mRows)
        row.mLevelText->SetText(SkillsAndAttributesScreen::LevelText(row).c_str());
    static_cast<GUIText*>(gState.mPointsLabel)->SetText(gState.mPointsText.c_str());
    // New rows are still at the screen's corner until this call places them.
    Layout();
}

// Takes a waiting reply, if there is one, and brings both the page and an open edit box up to
// date.
void Poll()
{
    // The screen keeps what it shows; a refused purchase changes nothing.
    CharacterReply reply;
    if (!CharacterScreens::TakeCharacterReply(reply, static_cast<GUIText*>(gState.mNotice),
                                              "The skills request failed"))
        return;
    ApplyReply(reply);
    // Reopening rebuilds the box with the new level, captions and permissions. The id passed by
    // reference lives in mRows, which CloseEditBox leaves alone, so it survives the closing inside
    // OpenEditBox.
    if (gState.mSelected >= 0)
        SkillsAndAttributesScreen::OpenEditBox(gState.mRows[size_t(gState.mSelected)].mId);
}

// Places everything relative to the centre of the window, so it can be called again whenever the
// window's size or the set of elements changes.
void Layout()
{
    const float cx = float(gApplication.mClientWidth) / 2.0f;
    const float cy = float(gApplication.mClientHeight) / 2.0f;
    size_t skill = 0;
    size_t attribute = 0;
    for (Row& row : gState.mRows)
    {
        if (row.mAttribute)
        {
            // Attributes have a single line of three columns, with no step downwards.
            row.mButton->MoveTo(cx - 365.0f + 240.0f * float(attribute % 3), cy + 165.0f);
            ++attribute;
        }
        else
        {
            row.mButton->MoveTo(cx - 365.0f + 240.0f * float(skill % 3), cy - 173.0f + 63.0f * float(skill / 3));
            ++skill;
        }
    }
    gState.mSkillsHeadline->MoveTo(cx - 365.0f, cy - 255.0f);
    gState.mPointsLabel->MoveTo(cx - 200.0f, cy - 215.0f);
    gState.mAttributesHeadline->MoveTo(cx - 365.0f, cy + 100.0f);
    gState.mSkillsBox->MoveTo(cx - 375.0f, cy - 183.0f);
    gState.mAttributesBox->MoveTo(cx - 375.0f, cy + 155.0f);
    gState.mEditBox->MoveTo(cx - 225.0f, cy - 230.0f);
    gState.mLoadingText->MoveTo(cx - 40.0f, cy - 10.0f);
    gState.mNotice->MoveTo(cx - 200.0f, cy + 230.0f);
    // The edit text stands for the whole set: OpenEditBox makes it together with the frame, the
    // level blocks and the three buttons before it calls Layout. The icon is not moved here
    // because it is a child of its frame.
    if (gState.mEditText != nullptr)
    {
        // The edit box's corner.
        const float ex = cx - 225.0f;
        const float ey = cy - 230.0f;
        gState.mEditIconFrame->MoveTo(ex + 10.0f, ey + 10.0f);
        gState.mEditText->MoveTo(ex + 75.0f, ey + 15.0f);
        for (const EditPiece& piece : gState.mEditPieces)
            piece.mElement->MoveTo(ex + piece.mX, ey + piece.mY);
        gState.mBuyButton->MoveTo(ex + 30.0f, ey + 400.0f);
        gState.mSellButton->MoveTo(ex + 220.0f, ey + 400.0f);
        gState.mCloseButton->MoveTo(ex + 410.0f, ey + 10.0f);
    }
    // The back button keeps to the bottom edge of the window instead of the centre.
    gState.mBackButton->MoveTo(cx - 75.0f, float(gApplication.mClientHeight) - 50.0f);
}

// The level file of a row's skill (null when there is none to read).
std::string LevelFilePath(const Row& row)
{
    // The id becomes a file name, so it must pass the same test as the class name.
    if (!IsPlainName(row.mId))
        return "";
    // Attribute files lie directly in the skills folder, shared by the classes; a skill's file is
    // looked up in the folder of the character's class.
    if (row.mAttribute)
        return "data/skills/" + row.mId + ".xml";
    if (gState.mClassName.empty())
        return "";
    return "data/skills/" + gState.mClassName + "/" + row.mId + ".xml";
}

// Reads one level's values from a parsed level file. Levels count from 1 and nodes from 0, so
// level 3 is the node at index 2; a level outside the file gives an empty list.
std::vector<LevelStat> StatsOf(XMLDocument& document, int level)
{
    std::vector<LevelStat> stats;
    XMLNodeList* levels = document.GetChildren("level");
    if (levels == nullptr || level < 1 || level > levels->Length())
        return stats;
    XMLNode* node = levels->Get(level - 1);
    for (const StatKey& key : kStatKeys)
    {
        // A missing attribute counts as zero, and values that are not positive are left out, so a
        // skill without a mana cost shows no mana icon. The negated comparison drops a NaN too.
        const float value = node->AttributeExists(key.mKey) ? node->GetAttributeFloat(key.mKey) : 0.0f;
        if (!(value > 0.0f))
            continue;
        String text;
        FormatNumber(value, text);
        stats.push_back(LevelStat{key.mKey, text.GetText()});
    }
    return stats;
}

// Compares the text of the keys, not the pointers. An unknown key falls back to the first icon.
float IconXOf(const char* key)
{
    for (const StatKey& statKey : kStatKeys)
        if (std::string(statKey.mKey) == key)
            return statKey.mX;
    return kStatKeys[0].mX;
}

// A heading and, under it, the level's values, each after its icon, then
// the skill's own description of that level; y moves below the block.
void AddLevelBlock(const std::string& heading, const std::vector<LevelStat>& stats, const std::string& description,
                   float& y)
{
    // Positions are offsets from the box's corner; Layout adds the corner, so the pieces follow
    // the box when the window changes size.
    gState.mEditPieces.push_back(
        EditPiece{CharacterScreens::MakeText(gClientFonts.mChatFont, "|cffcccccc" + heading, kTextWidth), 15.0f, y});
    y += 25.0f;
    float d = 0.0f;
    for (const LevelStat& stat : stats)
    {
        GUIImage* icon = new GUIImage(gGlobalState.guiManager, "", Rect(0, 0, kStatIconSize, kStatIconSize), nullptr);
        icon->mImage.mTexture = gState.mInterfaceSheet;
        icon->mImage.SetPixels(IconXOf(stat.mKey), kStatIconY, kStatIconSize, kStatIconSize);
        icon->SetFlag(GUIElement2::FlagReceivesMouse, false);
        gState.mEditPieces.push_back(EditPiece{icon, 15.0f + d, y});
        gState.mEditPieces.push_back(
            EditPiece{CharacterScreens::MakeText(gClientFonts.mSmallFont, stat.mText, 100.0f), 15.0f + d + 18.0f, y});
        float width = 0.0f;
        float height = 0.0f;
        if (gClientFonts.mChatFont != nullptr)
            MeasureColouredText(gClientFonts.mChatFont, stat.mText.c_str(), width, height);
        // The next icon starts after this icon's 18, the text's width and a gap of 16. With a text
        // 20 wide, d grows by 54 and the second icon sits at x 69.
        d += 18.0f + width + 16.0f;
    }
    gState.mEditStats.push_back(stats);
    gState.mEditDescriptions.push_back(description);
    // The stats line takes height only when it has values. Starting at y 90, the heading stands at
    // 90, the values at 115 and the description at 135; a description 40 high puts the next block
    // at 195.
    y += stats.empty() ? 0.0f : 20.0f;
    if (description.empty())
    {
        y += 10.0f;
        return;
    }
    FontDescription2* font = gClientFonts.mSmallFont;
    String wrapped;
    std::vector<LayoutWord> words;
    // The text is wrapped first and its result measured afterwards, because the height of the
    // wrapped lines decides where the next block begins.
    if (font != nullptr)
        LayoutText(words, font, kTextWidth, description.c_str(), wrapped);
    else
        wrapped.Set(description.c_str());
    GUIElement2* text = CharacterScreens::MakeText(font, wrapped.GetText(), kTextWidth);
    gState.mEditPieces.push_back(EditPiece{text, 15.0f, y});
    float width = 0.0f, height = 0.0f;
    if (font != nullptr)
        MeasureColouredText(font, wrapped.GetText(), width, height);
    y += height + 20.0f;
}

// The skill's description of a level with that level's values filled in, as
// the game writes it; empty when the skill or its level file is missing.
std::string LevelDescription(const Row& row, const std::string& path, int level)
{
    if (path.empty())
        return "";
    Skill* skill = CreateSkill(row.mId.c_str());
    if (skill == nullptr)
        return "";
    // Until the skill is added to a creature nobody else owns it, so this failure path has to
    // delete it.
    if (!skill->LoadLevelFile(path.c_str()))
    {
        delete skill;
        return "";
    }
    // Some skills make their actions as they take a level: a bare creature
    // of a world of its own holds them until the text is made, and the
    // world's end takes the creature, its skill and their actions along.
    World world(World::kClient);
    Creature* owner = new Creature(&world);
    world.AddObject(owner);
    // The world keeps the creature from AddObject on, so the hold from its creation is given up
    // here.
    owner->Release();
    // The skill joins the creature before Load, and from here on must not be deleted by hand.
    owner->mSkills.Add(skill);
    skill->Load(owner, level);
    // The text is copied into the returned string before the local world is destroyed, so it does
    // not depend on the skill that made it.
    return skill->FormatTooltip().GetText();
}

// While a skill is edited the page stays in view, dimmed, and its rows stay
// clickable: another row replaces the skill in the box.
void SetRowsDimmed(bool dimmed)
{
    // Alpha sits in the top byte: dimmed gives 0.3 * 255 = 76 (0x4C), so white 0xFFFFFFFF becomes
    // 0x4CFFFFFF. The lower three bytes are kept, which lets a second call with false bring back
    // full opacity without remembering the old colour.
    const uint32_t alpha = dimmed ? uint32_t(0.3f * 255.0f) : 255u;
    for (Row& row : gState.mRows)
        for (GUIElement2* element : std::initializer_list<GUIElement2*>{row.mButton, row.mFrame, row.mIcon,
                                                                        row.mNameText, row.mTinyText, row.mLevelText})
            if (element != nullptr)
            {
                element->mColour = (element->mColour & 0x00FFFFFFu) | alpha << 24;
                element->mColourFlag = true;
            }
}
} // namespace

namespace SkillsAndAttributesScreen
{
void Enter()
{
    CharacterScreens::DropOtherRequests();
    gState.mTitle = Language::Translate("skillsAndAttributesScreen.top");
    // Both sheets are held for the whole visit and given back in Leave; rows, icons and the close
    // button take their textures from them.
    gState.mIconSheet = CharacterScreens::TakeIconSheet();
    gState.mInterfaceSheet = CharacterScreens::TakeInterfaceSheet();
    gState.mPointsText.clear();
    gState.mSelected = -1;
    gState.mLoaded = false;
    EnterFrontEndScreen();
    gState.mSkillsBox = CreateFrontEndBox("skillsBox", 750.0f, 270.0f);
    gState.mAttributesBox = CreateFrontEndBox("attributesBox", 750.0f, 80.0f);
    gState.mBackButton = CreateBackButton(OnBack);
    gState.mBackFade = AlphaFade();
    // The fade writes through this pointer into the button's colour, so the button must exist
    // first and must outlive the fade's use of it.
    gState.mBackFade.mColour = &gState.mBackButton->mColour;
    gState.mBackFade.mStart = 0.5f;
    gState.mBackFade.mEnd = 1.0f;
    // Stays empty until the first reply brings the points.
    gState.mPointsLabel = CharacterScreens::MakeText(gClientFonts.mSmallFont, "", kTextWidth);
    gState.mSkillsHeadline =
        CharacterScreens::MakeText(gClientFonts.mHugeFont,
                                   std::string("|cffffcc00") + Language::Translate("skillsAndAttributesScreen.skills") +
                                       " " + Language::Translate("skillsAndAttributesScreen.max6"),
                                   kTextWidth);
    gState.mAttributesHeadline = CharacterScreens::MakeText(
        gClientFonts.mHugeFont, std::string("|cffffcc00") + Language::Translate("skillsAndAttributesScreen.attributes"),
        kTextWidth);
    gState.mNotice = CharacterScreens::MakeText(gClientFonts.mChatFont, "", kTextWidth);
    gState.mLoadingText = CharacterScreens::MakeText(
        gClientFonts.mChatFont, std::string("|cffffcc00") + Language::Translate("skillsAndAttributesScreen.loading"),
        kTextWidth);
    // Made once per visit and hidden; OpenEditBox and CloseEditBox only show and hide it, while
    // its contents are made anew at each opening.
    gState.mEditBox = CreateFrontEndBox("skillToEditBox", 450.0f, 450.0f);
    gState.mEditBox->Hide();
    Layout();
}

void Frame()
{
    gState.mBackFade.Step(gApplication.mLastFrameTime);
    CharacterScreens::CharacterFrame(Poll, Layout, OnBack, gState.mTitle);
}

// Takes the screen down in dependency order: first what points at elements, then the elements,
// then the textures they used.
void Leave()
{
    // Drops the pointer into the back button's colour before that button is destroyed below.
    gState.mBackFade = AlphaFade();
    // Must come before the rows, the points label and the box are destroyed, since closing
    // restores the rows' colours, shows the label and hides the box.
    CloseEditBox();
    ClearRows();
    for (GUIElement2** element : {&gState.mBackButton, &gState.mPointsLabel, &gState.mLoadingText, &gState.mNotice,
                                  &gState.mSkillsHeadline, &gState.mAttributesHeadline})
        DestroyElement(*element);
    // The boxes own their frames.
    DestroyElement(gState.mSkillsBox);
    DestroyElement(gState.mAttributesBox);
    DestroyElement(gState.mEditBox);
    gState.mLoaded = false;
    // Returned only after the elements that draw from the sheets are gone.
    CharacterScreens::ReturnIconSheet(gState.mIconSheet);
    CharacterScreens::ReturnIconSheet(gState.mInterfaceSheet);
    gState.mClassName.clear();
}

// A reference to the live list: the next reply changes its contents and Leave empties it.
const std::vector<Row>& GetRows()
{
    return gState.mRows;
}

int GetSelectedRow()
{
    return gState.mSelected;
}

const std::string& GetPointsText()
{
    return gState.mPointsText;
}

// The member has the base type so that CloseEditBox can destroy it in one loop with the others.
// The cast holds because OpenEditBox stores only a GUIButton there.
GUIButton* GetBuyButton()
{
    return static_cast<GUIButton*>(gState.mBuyButton);
}

GUIButton* GetSellButton()
{
    return static_cast<GUIButton*>(gState.mSellButton);
}

// The same reading as for the edit box, but from text in memory; null or unparsable text gives an
// empty list.
std::vector<LevelStat> ReadLevelStats(const char* levelFileText, int level)
{
    XMLDocument document;
    if (levelFileText == nullptr || !document.ParseText(levelFileText))
        return {};
    return StatsOf(document, level);
}

// Blocks in the order shown: for a learned skill the first is the current level and the second, if
// any, the next one; for a skill at level 0 the only block is level 1.
const std::vector<std::vector<LevelStat>>& GetEditStats()
{
    return gState.mEditStats;
}

const std::vector<std::string>& GetEditDescriptions()
{
    return gState.mEditDescriptions;
}

// A skill not yet learned shows no number, while an attribute at 0 shows "0".
std::string LevelText(const Row& row)
{
    if (row.mLevel == 0 && !row.mAttribute)
        return "";
    return std::to_string(row.mLevel);
}

void OpenEditBox(const std::string& id)
{
    // Closing first destroys the pieces of the previous opening, so the function serves for
    // switching rows and for refreshing the same one. An unknown id therefore leaves the box
    // closed.
    CloseEditBox();
    int found = -1;
    for (size_t i = 0; i < gState.mRows.size() && found < 0; ++i)
        if (String::TextEqualsNoCase(gState.mRows[i].mId.c_str(), id.c_str()))
            found = int(i);
    if (found < 0)
        return;
    // Set after CloseEditBox, which resets it to -1.
    gState.mSelected = found;
    const Row& row = gState.mRows[size_t(found)];
    SetRowsDimmed(true);
    const std::string text = "|cffffcc00" + CharacterScreens::SkillName(row.mId) + "\n|cffbfbfbf" +
                             Language::Translate("skillsAndAttributesScreen.currentLevel") + " " +
                             std::to_string(row.mLevel) + "\n|cffffffff" +
                             Language::Translate((row.mId + ".tinyDescription").c_str());
    gState.mEditText = CharacterScreens::MakeText(gClientFonts.mChatFont, text, kTextWidth);
    // The values of the current level and of the next one, from the skill's
    // level file; a skill not learned yet shows only the next.
    XMLDocument levels;
    const std::string path = LevelFilePath(row);
    // A file that fails to load is logged, and the box still opens so that buying and selling
    // remain possible.
    if (!path.empty() && !levels.Load(path.c_str()))
        LogError("Failed to load skill levels file \"%s\"", path.c_str());
    const std::string levelWord = Language::Translate("skillsAndAttributesScreen.level");
    float y = 90.0f;
    if (row.mLevel > 0)
        AddLevelBlock(std::string(Language::Translate("skillsAndAttributesScreen.currentLevel")) + " (" + levelWord +
                          " " + std::to_string(row.mLevel) + ")",
                      StatsOf(levels, row.mLevel), LevelDescription(row, path, row.mLevel), y);
    // Caps the preview: a skill at level 3 shows levels 3 and 4, one at 12 shows only 12, and an
    // attribute stops at 6.
    const int maxLevel = row.mAttribute ? 6 : 12;
    if (row.mLevel < maxLevel)
        AddLevelBlock(std::string(Language::Translate("skillsAndAttributesScreen.nextLevel")) + " (" + levelWord + " " +
                          std::to_string(row.mLevel + 1) + ")",
                      StatsOf(levels, row.mLevel + 1), LevelDescription(row, path, row.mLevel + 1), y);
    // The box covers the rows; the points line, which it would cut through,
    // waits with them.
    gState.mEditBox->Show();
    gState.mPointsLabel->Hide();
    gState.mEditIconFrame = CharacterScreens::MakeIconFrame(gState.mInterfaceSheet, 64.0f, nullptr);
    gState.mEditIcon = CharacterScreens::MakeSkillIcon(gState.mIconSheet, row.mId, 48.0f, gState.mEditIconFrame);
    gState.mEditIcon->MoveTo(7.0f, 7.0f);
    Rect rect(0, 0, 190, 0);
    // A caption sent with the reply takes precedence over the translated default; the sell button
    // follows the same rule.
    const std::string buy =
        row.mCanBuyText.empty() ? Language::Translate("skillsAndAttributesScreen.buy") : row.mCanBuyText;
    GUIButton* buyButton = CreateButton(buy.c_str(), rect, nullptr);
    buyButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnBuy(); });
    rect = Rect(0, 0, 190, 0);
    const std::string sell =
        row.mCanSellText.empty() ? Language::Translate("skillsAndAttributesScreen.sell") : row.mCanSellText;
    GUIButton* sellButton = CreateButton(sell.c_str(), rect, nullptr);
    sellButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnSell(); });
    // A button the reply does not allow only looks disabled: its click says no.
    for (auto [button, allowed] : {std::pair<GUIButton*, bool>{buyButton, row.mCanBuy}, {sellButton, row.mCanSell}})
        if (!allowed)
        {
            // Only the hover callbacks go. MouseUp stays, so the click still reaches OnBuy or
            // OnSell, which check the permission again and play the refusal sound. The colour
            // 0x77FFFFFF is white at 119 of 255 opacity.
            button->SetCallback(GUIEventType::MouseOver, nullptr);
            button->SetCallback(GUIEventType::MouseOut, nullptr);
            button->mColour = 0x77FFFFFF;
        }
    gState.mBuyButton = buyButton;
    gState.mSellButton = sellButton;
    GUIButton* close = new GUIButton(gGlobalState.guiManager, "CloseButton", Rect(0, 0, 34, 34), nullptr);
    TextureRect cell;
    cell.mTexture = gState.mInterfaceSheet;
    // The cell is given in pixels of the sheet, and the button takes over the edges that
    // TextureRect computed from them.
    cell.SetPixels(480.0f, 518.0f, 34.0f, 34.0f);
    close->mTexture = cell.mTexture;
    close->mTextureRect = Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom);
    close->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
    close->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { CloseEditBox(); });
    gState.mCloseButton = close;
    // Puts the new elements in place at once, since they were created at the corner.
    Layout();
}

// Can be called with no box open: OpenEditBox does so on a first click, and Leave does so even if
// no reply ever came. Besides destroying the pieces it undoes the dimming and brings back the
// points line.
void CloseEditBox()
{
    gState.mSelected = -1;
    // The icon comes before its frame because it is the frame's child.
    for (GUIElement2** element : {&gState.mEditText, &gState.mEditIcon, &gState.mEditIconFrame, &gState.mBuyButton,
                                  &gState.mSellButton, &gState.mCloseButton})
        DestroyElement(*element);
    if (gState.mEditBox != nullptr)
        gState.mEditBox->Hide();
    if (gState.mPointsLabel != nullptr)
        gState.mPointsLabel->Show();
    for (EditPiece& piece : gState.mEditPieces)
        DestroyElement(piece.mElement);
    gState.mEditPieces.clear();
    gState.mEditStats.clear();
    gState.mEditDescriptions.clear();
    SetRowsDimmed(false);
}

// Sends the request and changes nothing locally; level, points and permissions wait for the reply.
// A row the reply marked as not buyable gets the refusal sound and no request.
void OnBuy()
{
    if (gState.mSelected < 0)
        return;
    const Row& row = gState.mRows[size_t(gState.mSelected)];
    if (!row.mCanBuy)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    CharacterScreens::SendCharacterCommand("buySkill", "characterId", {{"skillId", row.mId}});
}

// The counterpart of OnBuy, checked against the selling permission and answered through the same
// Poll.
void OnSell()
{
    if (gState.mSelected < 0)
        return;
    const Row& row = gState.mRows[size_t(gState.mSelected)];
    if (!row.mCanSell)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    CharacterScreens::SendCharacterCommand("sellSkill", "characterId", {{"skillId", row.mId}});
}

// Clears the start screen entry's reply text, so that no old message is carried along, and names
// the next screen; nothing is destroyed here, as that is the work of Leave.
void OnBack()
{
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = &kViewCharacterScreen;
}
GUIElement2* GetBackButton()
{
    return gState.mBackButton;
}
} // namespace SkillsAndAttributesScreen
