/*
 * Draws the skill buttons of the HUD and turns clicks and key presses on them into action messages
 * sent through gClient. A slot stores an action's name; drawing, hit testing and clicks each
 * resolve it again through FindAction, so a lost action leaves nothing to draw or send. Update
 * empties the hint texts, Render refills them through SetTargetHints while the queued action waits
 * for a target, and DrawHints shows them, so Update has to run before Render in a frame. Keys
 * share the mouse's path, because PressQuickSlot builds release events and hands them to
 * OnMouseUp.
 */
#include "interface/guiQuickslot.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "creatures/icon.h"
#include "creatures/skill.h"
#include "interface/guiToolTip.h"
#include "interface/interfaceSounds.h"
#include "interface/layoutText.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/input/keyboard.h"
#include "util/crc32.h"
#include "util/format.h"
#include "world/gameMode.h"
#include "world/globalState.h"
#include "world/world.h"

#include <algorithm>
#include <string>

GUIQuickslot* gGUIQuickslots[kQuickslotCount] = {};
std::vector<GUIQuickslot*> gQuickslotRow;

namespace
{
constexpr float kSheetSize = 1024.0f;
constexpr int kLeftShift = 42;
// Wraps the skill description only; the box is measured from the finished text, so a long action
// name can still make it wider.
constexpr float kToolTipWidth = 250.0f;
constexpr uint32_t kUnusableColour = 0x77000000;
constexpr uint32_t kCooldownColour = 0x77333399;
constexpr uint32_t kProgressColour = 0x77FFFFFF;
constexpr uint32_t kHintColour = 0xFFFFCC00;

// The hint texts, translated once for all slots.
struct HintTexts
{
    String selectEnemy, selectAllyOrSelf, selectAlly, selectArea;
    String castOn, castOnArea, castOnSelf;
} gHints;

// Turns a cell given in sheet pixels into the 0 to 1 texture coordinates that AddRenderItem takes.
// SheetCell(448, 454, 48, 48) runs from 448 / 1024 = 0.4375 to 496 / 1024 = 0.484 across. It holds
// for textures of 1024 by 1024 pixels.
Rect SheetCell(float x, float y, float w, float h)
{
    return Rect(x / kSheetSize, y / kSheetSize, (x + w) / kSheetSize, (y + h) / kSheetSize);
}

// Copies the edges unscaled: a TextureRect already holds texture coordinates, unlike the pixel
// arguments of SheetCell.
Rect CellRect(const TextureRect& cell)
{
    return Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom);
}

// The player's target can be any world object, so the type letter of its id is checked before the
// cast. Null and other kinds of object both give null.
Creature* AsCreature(WorldObject* object)
{
    if (object == nullptr || object->mWorldId.GetType() != 'C')
        return nullptr;
    return static_cast<Creature*>(object);
}

// Puts a space before the name only when there is one: a null name gives "(text)", the name Bob
// gives "(text Bob)".
std::string Bracketed(const String& text, const char* name)
{
    std::string out = "(";
    out += text.GetText();
    if (name != nullptr)
    {
        out += " ";
        out += name;
    }
    return out + ")";
}

// Bracketed reads null as "no name wanted", so a creature without a name gives an empty string
// instead.
const char* NameOf(const Creature& creature)
{
    return creature.mName != nullptr ? creature.mName : "";
}

// False as long as the world, its game mode or the mode's name is missing, so the hints are not
// held back then.
bool IsTutorial()
{
    const World* world = gClient.mWorld;
    return world != nullptr && world->mGameMode != nullptr && world->mGameMode->mName != nullptr &&
           String::TextEqualsNoCase(world->mGameMode->mName, "Tutorial");
}

// How far ahead of the player an area skill without a target is aimed.
constexpr float kLeastAreaAim = 2.0f;

// The aim of a second click on a queued action; sent each time the action
// takes it, so that a heal falls back to the caster when the target does not
// qualify.
void AimQueuedAction(Creature& player, Action& action)
{
    Creature* target = AsCreature(player.mTarget.Get());
    const int kind = action.mTargetKind;
    bool sent = false;
    // These kinds can take the selected creature. Without one the block is skipped and sent stays
    // false, which leaves the way open for the caster below.
    if ((kind == TARGET_FRIEND || kind == TARGET_ENEMY || kind == TARGET_SELF_OR_FRIEND ||
         kind == TARGET_ANY_CREATURE) &&
        target != nullptr)
    {
        ActionTarget aim;
        // Anyone who is not an ally is offered as an enemy; whether the action accepts that is
        // left to IsValidTarget.
        aim.mKind = player.IsAlly(target) ? TARGET_FRIEND : TARGET_ENEMY;
        aim.mCreature = target;
        if (action.IsValidTarget(aim))
        {
            gClient.SendSetQueuedActionTarget(aim);
            sent = true;
        }
    }
    // A self-or-friend action gets here with sent still false when nothing is selected or the
    // selection was refused. The flag keeps an accepted friend from being replaced by the caster.
    if ((kind == TARGET_SELF || kind == TARGET_SELF_OR_FRIEND) && !sent)
    {
        ActionTarget aim;
        aim.mKind = TARGET_SELF;
        aim.mCreature = &player;
        if (action.IsValidTarget(aim))
            gClient.SendSetQueuedActionTarget(aim);
    }
    if (kind == TARGET_AREA)
    {
        ActionTarget aim;
        aim.mKind = TARGET_AREA;
        // Any selected object gives its position here, not just a creature, since an area needs no
        // more than a point.
        if (WorldObject* object = player.mTarget.Get())
            aim.mPosition = object->GetPosition();
        else
        {
            // A point at the player's own feet (an area skill with no least
            // range) is behind it as soon as the server's creature has moved
            // a step, and the creature circles it without ever facing it:
            // aim a few steps ahead at least.
            const float ahead = action.mMinRange > kLeastAreaAim ? action.mMinRange : kLeastAreaAim;
            // A least range of 0 puts the point 2 units ahead of the player, a least range of 5
            // puts it 5 ahead.
            aim.mPosition = player.GetPosition() + player.GetDirection() * ahead;
        }
        if (action.IsValidTarget(aim))
            gClient.SendSetQueuedActionTarget(aim);
    }
}
} // namespace

GUIQuickslot::GUIQuickslot(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlag(FlagRaiseOnClick, true);
    SetFlag(FlagReceivesMouse, true);
    // The first slot made fills the shared texts. Later slots find selectEnemy filled and skip the
    // lookups, so the texts keep the language they were first translated into.
    if (gHints.selectEnemy.GetLength() == 0)
    {
        gHints.selectEnemy = Language::Translate("game.ui.selectTargetEnemy");
        gHints.selectAllyOrSelf = Language::Translate("game.ui.selectTargetAllyOrSelf");
        gHints.selectAlly = Language::Translate("game.ui.selectTargetAlly");
        gHints.selectArea = Language::Translate("game.ui.selectTargetArea");
        gHints.castOn = Language::Translate("game.ui.orClickAgainToCastOn");
        gHints.castOnArea = Language::Translate("game.ui.orClickAgainToCastOnArea");
        gHints.castOnSelf = Language::Translate("game.ui.orClickAgainToCastOnSelf");
    }
}

// Overwrites mAction on every call, with null when there is no player or no name. Callers should
// use the result at once rather than keep the pointer over frames.
Action* GUIQuickslot::FindAction()
{
    Creature* player = gGlobalState.playerCharacter;
    mAction = player != nullptr && mActionName.GetLength() > 0 ? player->GetAction(mActionName.GetText()) : nullptr;
    return mAction;
}

// Clears the hints every frame, so that they vanish as soon as Render stops setting them.
void GUIQuickslot::Update(float dt)
{
    mTargetHint = "";
    mSecondHint = "";
    // Counts down locally between the client's settings of the value and stops at 0, so the bar in
    // Render never gets a negative length.
    if (mChannelTimeLeft > 0.0f)
        mChannelTimeLeft = std::max(mChannelTimeLeft - dt, 0.0f);
}

// A slot with a name but no matching action still catches the mouse on its frame; one without a
// name lets it through.
bool GUIQuickslot::ContainsPoint(float x, float y)
{
    Creature* player = gGlobalState.playerCharacter;
    Action* action = FindAction();
    if (player == nullptr || mActionName.GetLength() == 0)
        return false;
    if (!mRect.Contains(x, y))
        return false;
    // An active action's tab switches it off; otherwise only the frame counts.
    if (action != nullptr && action->IsActiveOn(player))
        return true;
    return y > mRect.top + float(kTabHeight);
}

// The name line ends in two line breaks, which leaves an empty line for DrawToolTip to put the
// costs in. Changing that layout means moving the costs as well.
String GUIQuickslot::BuildToolTipText(Action& action)
{
    std::string text = action.mDisplayName.GetText();
    if (action.mSkill != nullptr)
        text += " (lvl " + std::to_string(action.mSkill->mLevel) + ")";
    text += "\n\n";
    // Cuts the fraction and adds one, so a running cooldown never reads 0: 0.4 shows as 1 sec and
    // 2.3 as 3 sec.
    if (action.mRemainingCooldown > 0.0f)
        text += "(" + std::to_string(int(action.mRemainingCooldown) + 1) + " sec)\n";
    String out(text.c_str());
    if (action.mSkill != nullptr)
    {
        const String& description = action.mSkill->FormatTooltip();
        // Prefers the font DrawToolTip draws with, so that the wrapping fits the box. With no font
        // at all the description goes in unwrapped.
        const FontDescription2* font =
            gGUIToolTip != nullptr && gGUIToolTip->mFont != nullptr ? gGUIToolTip->mFont : gClientFonts.mSmallFont;
        if (font != nullptr)
        {
            std::vector<LayoutWord> words;
            LayoutText(words, font, kToolTipWidth, description.GetText(), out);
        }
        else
            out.Append(description.GetText());
    }
    return out;
}

// Each entry pairs a value with the pixel column of its icon on the sheet. The order of the
// entries is the order on screen, which is why column 332 can stand before 312.
std::vector<GUIQuickslot::Cost> GUIQuickslot::CostsOf(const Action& action)
{
    const Cost all[] = {{232.0f, action.mManaCost},
                        {252.0f, action.mStaminaCost},
                        {272.0f, action.mRange},
                        {332.0f, action.mCastingTime},
                        {312.0f, action.mCooldown}};
    std::vector<Cost> costs;
    for (const Cost& cost : all)
        if (cost.value > 0.0f)
            costs.push_back(cost);
    return costs;
}

// Works from the measured text upwards, so that a longer description makes the box grow away from
// the slot.
void GUIQuickslot::DrawToolTip(Action& action)
{
    if (gGUIToolTip == nullptr || gGUIToolTip->mFont == nullptr)
        return;
    FontDescription2* font = gGUIToolTip->mFont;
    GUIManager2* manager = GetManager();
    const float l = mRect.left, t = mRect.top;
    const String text = BuildToolTipText(action);
    const Vector2 size = font->GetStringSize(text.GetText());
    // The box ends at top + size.y + 12, which is t + 2, so it overlaps the slot's upper edge by 2
    // pixels whatever the text's height.
    const float left = l + 3.0f, top = t - size.y - 10.0f;
    const Rect box(left, top, left + size.x + 16.0f, top + size.y + 12.0f);
    GUIRenderFrame::Render(gGUIToolTip->mFrame, manager, box, 0xFFFFFFFF, GUIBlend::Alpha, nullptr);
    // The text's place in the box, down to its last line's foot.
    const Rect inner(box.left + 8.0f, box.top + 6.0f, box.right - 8.0f, box.top + 6.0f + size.y);
    manager->AddRenderItem(font, text.GetText(), inner.left, inner.top, 0xFFFFFFFF, &inner);
    // The slot drew the tool tip itself; the shared one stays empty.
    gGUIToolTip->mPendingText = "";

    // The costs stand in the empty line under the name, each value right of
    // its icon, so that the icons and values line up in every font.
    float x = left + 8.0f;
    const float y = top + 22.0f;
    for (const Cost& cost : CostsOf(action))
    {
        manager->AddRenderItem(Rect(x, y, x + 14.0f, y + 14.0f), mFrameCell.mTexture, GUIBlend::Alpha,
                               SheetCell(cost.iconColumn, 64.0f, 14.0f, 14.0f), 0xFFFFFFFF, nullptr, GUIFilter::Linear);
        String value;
        FormatNumber(cost.value, value);
        manager->AddRenderItem(font, value.GetText(), x + 18.0f, y, 0xFFFFFFFF, nullptr);
        // 18 pixels lead from the icon to its value and 18 more separate it from the next icon: a
        // value 20 pixels wide moves x on by 56.
        x += font->GetStringSize(value.GetText()).x + 36.0f;
    }
}

// Sets the first hint from the kind of target the action wants and the second from what a further
// click would do with the present selection. Relies on Update having emptied both, since some
// cases set neither.
void GUIQuickslot::SetTargetHints(Creature& player, Action& action)
{
    const int kind = action.mTargetKind;
    WorldObject* targetObject = player.mTarget.Get();
    if (kind == TARGET_ENEMY)
        mTargetHint = gHints.selectEnemy;
    else if (kind == TARGET_SELF_OR_FRIEND)
        mTargetHint = gHints.selectAllyOrSelf;
    else if (kind == TARGET_FRIEND)
        mTargetHint = gHints.selectAlly;
    else if (kind == TARGET_AREA)
        mTargetHint = gHints.selectArea;
    // Has to come before the return below, which leaves when there is no target.
    if (kind == TARGET_SELF_OR_FRIEND && targetObject == nullptr)
        mSecondHint = Bracketed(gHints.castOnSelf, nullptr).c_str();

    Creature* target = AsCreature(targetObject);
    // Leaves here for a target that is no creature, and for kinds without a first hint, such as
    // TARGET_SELF.
    if (target == nullptr || mTargetHint.GetLength() == 0)
        return;
    if (kind == TARGET_ENEMY && player.IsEnemy(target))
        mSecondHint = Bracketed(gHints.castOn, NameOf(*target)).c_str();
    if (kind == TARGET_AREA)
        mSecondHint = Bracketed(gHints.castOnArea, NameOf(*target)).c_str();
    // The player is left out here because the next case words a cast on oneself differently.
    if ((kind == TARGET_FRIEND || kind == TARGET_SELF_OR_FRIEND) && player.IsAlly(target) && target != &player)
        mSecondHint = Bracketed(gHints.castOn, NameOf(*target)).c_str();
    // With an enemy or the player selected, the hint names the caster, in line with the fallback
    // in AimQueuedAction.
    if (kind == TARGET_SELF_OR_FRIEND && (target == &player || player.IsEnemy(target)))
        mSecondHint = Bracketed(gHints.castOnSelf, nullptr).c_str();
}

// Places both lines by the client's size rather than the slot's, so they appear near the bottom
// centre of the screen whichever slot sets them.
void GUIQuickslot::DrawHints()
{
    if (mTargetHint.GetLength() == 0 || !gSettings.mDisplayQuickSlotHelp || IsTutorial())
        return;
    GUIManager2* manager = GetManager();
    const float width = float(gApplication.mClientWidth), height = float(gApplication.mClientHeight);
    if (FontDescription2* font = gClientFonts.mChatFont)
    {
        const float w = font->GetStringSize(mTargetHint.GetText()).x;
        manager->AddRenderItem(font, mTargetHint.GetText(), (width - w) / 2.0f + 13.0f, height - 170.0f, mHintColour,
                               nullptr);
    }
    // Without this setting OnMouseUp ignores a second click, so the line that offers one is held
    // back too.
    if (!gSettings.mUseDoubleTapForSkills || mSecondHint.GetLength() == 0)
        return;
    if (FontDescription2* font = gClientFonts.mSmallFont)
    {
        const float w = font->GetStringSize(mSecondHint.GetText()).x;
        manager->AddRenderItem(font, mSecondHint.GetText(), (width - w) / 2.0f + 13.0f, height - 150.0f, mHintColour,
                               nullptr);
    }
}

// Draws nothing at all, hints included, when the player, the action or its icon is missing.
void GUIQuickslot::Render()
{
    mHintColour = kHintColour;
    Creature* player = gGlobalState.playerCharacter;
    Action* action = FindAction();
    if (player == nullptr || action == nullptr)
        return;
    const Icon* icon = action->GetIcon();
    if (icon == nullptr)
        return;
    GUIManager2* manager = GetManager();
    Texture* sheet = mFrameCell.mTexture;
    const float l = mRect.left, t = mRect.top, r = mRect.right, b = mRect.bottom;
    // A square of 48 pixels inside the frame; the shade, the queued mark and the cooldown sweep
    // are laid over the same square.
    const Rect iconRect(l + 7.0f, t + 37.0f, l + 55.0f, t + 85.0f);

    if (action->IsActiveOn(player))
        manager->AddRenderItem(Rect(l + 2.0f, t + 5.0f, r - 8.0f, t + 35.0f), mActiveTabCell.mTexture, GUIBlend::Alpha,
                               CellRect(mActiveTabCell), 0xFFFFFFFF, nullptr, GUIFilter::Linear);
    manager->AddRenderItem(Rect(l, t + float(kTabHeight), r, b), sheet, GUIBlend::Alpha, CellRect(mFrameCell),
                           0xFFFFFFFF, nullptr, GUIFilter::Linear);
    manager->AddRenderItem(iconRect, icon->mTexture, GUIBlend::Alpha,
                           Rect(icon->mLeft, icon->mTop, icon->mRight, icon->mBottom), 0xFFFFFFFF, nullptr,
                           GUIFilter::Linear);

    // The tab of an active action counts as part of the slot in ContainsPoint, so the height is
    // checked again to keep the tool tip to the frame.
    if (IsMouseOver() && manager->GetMouseY() > t + float(kTabHeight))
        DrawToolTip(*action);

    // Being unusable goes before being queued: a queued action that can't be used now gets the
    // shade, and neither mark nor hints.
    if (!action->CanUse(player))
        manager->AddRenderItem(iconRect, nullptr, GUIBlend::Alpha, Rect(0, 0, 1, 1), kUnusableColour, nullptr,
                               GUIFilter::Linear);
    else if (player->mOrderAction == action)
    {
        const bool valid = action->IsValidTarget(player->mOrderTarget);
        manager->AddRenderItem(iconRect, sheet, GUIBlend::Alpha,
                               valid ? SheetCell(448, 454, 48, 48) : SheetCell(384, 454, 48, 48), 0xFFFFFFFF, nullptr,
                               GUIFilter::Linear);
        // A queued action whose order target has this kind is still waiting for its aim; once it
        // has another kind the hints stay away.
        if (player->mOrderTarget.mKind == TARGET_POSITION)
            SetTargetHints(*player, *action);
    }

    if (action->mRemainingCooldown > 0.0f && action->mShownCooldown > 0.0f)
    {
        // The sweep falls from the icon's top to its bottom as the cooldown runs out.
        const float f = std::min(action->mRemainingCooldown / action->mShownCooldown, 1.0f);
        // With 5 of 20 seconds left f is 0.25 and the lowest 12 of 48 pixels are covered. The cap
        // at 1 keeps the sweep inside the icon when more time remains than mShownCooldown.
        manager->AddRenderItem(Rect(iconRect.left, iconRect.bottom - 48.0f * f, iconRect.right, iconRect.bottom),
                               nullptr, GUIBlend::Alpha, Rect(0, 0, 1, 1), kCooldownColour, nullptr, GUIFilter::Linear);
    }

    // The key numbers lie side by side on the sheet, 10 pixels apart, so slot index 2 takes the
    // cell at column 404.
    manager->AddRenderItem(Rect(l + 7.0f, t + 38.0f, l + 17.0f, t + 48.0f), sheet, GUIBlend::Alpha,
                           SheetCell(384.0f + 10.0f * float(mSlotIndex), 438.0f, 10.0f, 10.0f), 0xFFFFFFFF, nullptr,
                           GUIFilter::Linear);

    // Share of the progress bar to fill; the test avoids a division by zero for actions without
    // charges. 2 of 3 charges give 28 of the 42 pixels.
    float d = mChargeMaximum > 0 ? float(mChargeCount) / float(mChargeMaximum) : 0.0f;
    // A channel takes the bar over from the charges, even when its time has run down to 0 and the
    // bar disappears.
    if (mChannelTime > 0.0f)
        d = mChannelTimeLeft / mChannelTime;
    if (d > 0.0f)
        manager->AddRenderItem(Rect(l + 10.0f, t + 76.0f, l + 10.0f + 42.0f * d, t + 80.0f), nullptr, GUIBlend::Alpha,
                               Rect(0, 0, 1, 1), kProgressColour, nullptr, GUIFilter::Linear);

    DrawHints();
}

// Takes the states in order: an active action can only be ended, one not yet queued is queued, and
// one already queued is aimed.
void GUIQuickslot::OnMouseUp(GUIEvent* event)
{
    GUIElement2::OnMouseUp(event);
    Creature* player = gGlobalState.playerCharacter;
    Action* action = FindAction();
    if (player == nullptr || action == nullptr)
        return;
    if (action->IsActiveOn(player))
    {
        // Distance below the slot's top edge. Without an event it is -1, which the test below
        // refuses, so such a call never ends an action.
        const float below = event != nullptr ? event->mScreenY - mRect.top : -1.0f;
        if (below < float(kTabHeight) && below > -1.0f)
        {
            InterfaceSounds::PlayGenericClick();
            gClient.SendTerminateAction(action);
        }
        // Returns for a click on the frame as well, so that an active action is not queued again.
        return;
    }
    if (player->mOrderAction != action)
    {
        // The sound for a refusal is the same whatever the reason CanUse gives false.
        if (action->CanUse(player))
        {
            InterfaceSounds::PlayGenericClick();
            gClient.SendQueueAction(action);
        }
        else
            InterfaceSounds::PlayNoMana();
        return;
    }
    if (!gSettings.mUseDoubleTapForSkills)
        return;
    InterfaceSounds::PlayGenericClick();
    AimQueuedAction(*player, *action);
}

// Looks each action up anew, so empty slots and slots whose action is gone are passed over. The
// first match in slot order wins.
GUIQuickslot* FindQuickslotByCrc(uint32_t nameCrc)
{
    for (GUIQuickslot* slot : gGUIQuickslots)
    {
        if (slot == nullptr)
            continue;
        const Action* action = slot->FindAction();
        if (action != nullptr && Crc32(action->GetName()) == nameCrc)
            return slot;
    }
    return nullptr;
}

// Calls OnMouseUp directly, without going through ContainsPoint, so the slot's own checks decide
// what the press does.
void PressQuickSlot(GUIElement2* slot, int key)
{
    if (slot == nullptr)
        return;
    Keyboard* keyboard = gApplication.mKeyboard;
    GUIEvent event;
    event.mType = GUIEventType::MouseUp;
    if (keyboard != nullptr && keyboard->IsKeyDown(kLeftShift))
    {
        // A release on the tab: it ends the action that is running.
        event.mScreenY = slot->GetRect().top + 1.0f;
        // One pixel below the top edge is inside the tab's 30 pixels, which makes OnMouseUp end an
        // active action.
        event.mY = 1.0f;
        slot->OnMouseUp(&event);
        return;
    }
    // Two quick taps between keyboard updates give two releases, and a count of 0 gives none.
    // Without a key or a keyboard it is one press.
    const int presses = key != 0 && keyboard != nullptr ? keyboard->GetKeyPressCount(key) : 1;
    for (int i = 0; i < presses; ++i)
    {
        GUIEvent zero;
        zero.mType = GUIEventType::MouseUp;
        slot->OnMouseUp(&zero);
    }
}
