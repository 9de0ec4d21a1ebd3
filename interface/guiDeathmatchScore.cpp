/*
 * Draws the Deathmatch standings in two team panels and a round line above them. The window object
 * holds the values the mode fills in, while its inner element reads them through mOwner on every
 * frame and does the drawing. RenderTexts leads the work: it draws both teams with RenderTeam,
 * then has BuildRoundLine compose the line. Window and element point at each other, so they are
 * made together and end together in Destroy.
 */
#include "interface/guiDeathmatchScore.h"

#include "app/language.h"
#include "creatures/creature.h"
#include "platform/graphics/fontDescription2.h"
#include "server/deathmatch.h"
#include "util/format.h"
#include "world/globalState.h"
#include "world/world.h"

GUIDeathmatchScore::GUIDeathmatchScore(GUIManager2* manager, const char* name)
{
    // Until the first standings arrive the round line shows round 0 with no
    // time left rather than a pause between rounds.
    mRoundEndTime = -1.0f;
    // The element gets a pointer back to this window and reads its fields while drawing, so the
    // window must outlive it.
    mElement = new Element(manager, name, this);
}

GUIDeathmatchScoreInterface* GUIDeathmatchScore::Create(const char* name)
{
    if (gGlobalState.guiManager == nullptr)
        return nullptr;
    return new GUIDeathmatchScore(gGlobalState.guiManager, name);
}

void GUIDeathmatchScore::Show()
{
    mElement->mShown = true;
}

void GUIDeathmatchScore::Hide()
{
    mElement->mShown = false;
}

// The element goes first because it reads this window. The call ends by deleting the window
// itself, so the caller's pointer must not be used afterwards.
void GUIDeathmatchScore::Destroy()
{
    mElement->Destroy();
    mElement->Release();
    mElement = nullptr;
    delete this;
}

GUIDeathmatchScore::Element::Element(GUIManager2* manager, const char* name, GUIDeathmatchScore* owner)
    : GUITeamPanels(manager, name, Rect(0, 0, 0, 0), nullptr), mOwner(owner)
{
}

World* GUIDeathmatchScore::Element::GetModeWorld() const
{
    return mOwner->mMode != nullptr ? mOwner->mMode->mWorld : nullptr;
}

void GUIDeathmatchScore::Element::RenderTeam(const DeathmatchTeam& team, const Rect& panel, const char* title)
{
    const char* kills = Language::Translate("game.ui.kills");
    const char* deaths = Language::Translate("game.ui.deaths");
    const char* alive = Language::Translate("game.ui.alive");
    const char* yes = Language::Translate("yes");
    const char* no = Language::Translate("no");
    // The columns start 13, 143, 223 and 313 pixels from the panel's left edge.
    const float x0 = panel.left + 13.0f;
    const float x1 = x0 + 130.0f;
    const float x2 = x1 + 80.0f;
    const float x3 = x2 + 90.0f;
    const uint32_t colour = mFont != nullptr ? mFont->mColour : 0xFFFFFFFFu;
    float y = panel.top + kHeaderOffset;
    AddText(mFont, title, x0, y, colour);
    AddText(mFont, kills, x1, y, colour);
    AddText(mFont, deaths, x2, y, colour);
    AddText(mFont, alive, x3, y, colour);
    y = panel.top + kFirstRowOffset;
    for (const DeathmatchMember* member : team.mMembers)
    {
        Creature* creature = FindCreature(member->mCreatureId);
        // A player who has left takes no row.
        if (creature == nullptr)
            continue;
        const uint32_t rowColour = RowColour(creature);
        AddText(mFont, creature->mName, x0, y, rowColour);
        // One buffer serves all numbers, and AppendUnsigned adds to its end, so it is emptied
        // before each use.
        mNumber.Set("");
        mNumber.AppendUnsigned(member->mKills);
        AddTextRightAligned(mFont, mNumber.GetText(), kills, x1, y, rowColour);
        mNumber.Set("");
        mNumber.AppendUnsigned(member->mDeaths);
        AddTextRightAligned(mFont, mNumber.GetText(), deaths, x2, y, rowColour);
        AddTextRightAligned(mFont, creature->IsAlive() ? yes : no, alive, x3, y, rowColour);
        // The step comes after the check for a missing creature, so the rows close up without
        // gaps.
        y += kRowHeight;
    }
}

void GUIDeathmatchScore::Element::BuildRoundLine()
{
    mRoundLine.Set("\t\t  ");
    mRoundLine.AppendUnsigned(mOwner->mLightRoundsWon);
    mRoundLine.Append(" - ");
    mRoundLine.AppendUnsigned(mOwner->mDarkRoundsWon);
    // Exactly 0 marks the pause between rounds; any other value is an end time on the world's
    // clock.
    if (mOwner->mRoundEndTime == 0.0f)
    {
        mRoundLine.Append("\n ");
        mRoundLine.Append(Language::Translate("dm.ui.waitingForNextRound"));
        return;
    }
    World* world = GetModeWorld();
    const float now = world != nullptr ? float(world->mTime) : 0.0f;
    String time;
    FormatTime(mOwner->mRoundEndTime - now, time);
    // hh:mm:ss.mmm: the line shows minutes and seconds.
    String minutes;
    // From 00:04:37.250 the characters 3 to 7 give 04:37. Hours are dropped, and a shorter text
    // leaves the time empty.
    if (time.GetLength() >= 8)
        minutes.AppendRange(time.GetText(), 3, 8);
    mRoundLine.Append("\n");
    AssociativeArray<String, String> parameters;
    mNumber.Set("");
    mNumber.AppendUnsigned(mOwner->mRound);
    parameters.Add(String("round"), mNumber);
    parameters.Add(String("time"), minutes);
    // The translated text comes as an array that belongs to the caller, so it is deleted once it
    // has been appended.
    char* text = Language::TranslateWithParameters("dm.ui.roundEndsIn", parameters);
    mRoundLine.Append(text);
    delete[] text;
}

void GUIDeathmatchScore::Element::RenderTexts()
{
    if (mOwner->mMode == nullptr)
        return;
    RenderTeam(mOwner->mMode->mLight, mPanelRects[0], Language::Translate("game.ui.lightTeam"));
    RenderTeam(mOwner->mMode->mDark, mPanelRects[1], Language::Translate("game.ui.darkTeam"));
    // Built even without a round font, so that GetRoundLine still returns the current text.
    BuildRoundLine();
    if (mRoundFont != nullptr)
        AddText(mRoundFont, mRoundLine.GetText(), mPanelRects[0].left + 90.0f, mPanelRects[0].top - 62.0f,
                mRoundFont->mColour);
}
