#pragma once

#include "graphics/textureRect.h"
#include "platform/gui/guiElement2.h"
#include "util/string.h"

#include <cstdint>
#include <vector>

class Action;
class Creature;

// One skill button of the HUD's row: the icon of one action of the player's
// creature with its cooldown, charges or channel time and its key number,
// and the skill's tool tip. Clicks queue the action, aim a queued action at
// the target on a second click, or switch off an action that is active. The
// slot knows its action by name and looks it up on every use, so that a
// slot whose action the creature lost goes quiet.
class GUIQuickslot : public GUIElement2
{
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 94;
    // The tab on top; the frame with the icon is below it.
    static constexpr int kTabHeight = 30;

    GUIQuickslot(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);

    void Update(float dt) override;
    void Render() override;
    bool ContainsPoint(float x, float y) override;
    void OnMouseUp(GUIEvent* event) override;

    void SetActionName(const char* name) { mActionName = name != nullptr ? name : ""; }
    const char* GetActionName() const { return mActionName.GetText(); }
    // The player's action of this slot, looked up now; null when the player
    // or the action is missing.
    Action* FindAction();

    // The tool tip's text for an action of the player: its name and level,
    // the cooldown left, and the skill's description wrapped to the box.
    static String BuildToolTipText(Action& action);
    // The cost line's values in their order (mana, stamina, range, casting
    // time, cooldown); those that are not above 0 are left out.
    struct Cost
    {
        float iconColumn;
        float value;
    };
    static std::vector<Cost> CostsOf(const Action& action);

    const String& GetTargetHint() const { return mTargetHint; }
    const String& GetSecondHint() const { return mSecondHint; }

    TextureRect mFrameCell;
    TextureRect mActiveTabCell;
    int mSlotIndex = 0;
    // Set by the client from the player's action timers: a channel's length
    // and what is left of it, or a count of charges out of a maximum.
    unsigned mChargeMaximum = 0;
    unsigned mChargeCount = 0;
    float mChannelTime = 0.0f;
    float mChannelTimeLeft = 0.0f;

private:
    // Fills the hints for the player's queued action of this slot that has
    // no target yet.
    void SetTargetHints(Creature& player, Action& action);
    void DrawToolTip(Action& action);
    void DrawHints();

    String mActionName;
    Action* mAction = nullptr;
    String mTargetHint;
    String mSecondHint;
    uint32_t mHintColour = 0xFFFFFFFF;
};

// The HUD's quick slots while a game runs, by number (entries past the
// player's actions are null), and the row they form in order.
constexpr int kQuickslotCount = 9;
extern GUIQuickslot* gGUIQuickslots[kQuickslotCount];
extern std::vector<GUIQuickslot*> gQuickslotRow;

// The quick slot whose current action's name has that CRC-32, or null.
GUIQuickslot* FindQuickslotByCrc(uint32_t nameCrc);

// A key or game code presses a slot as a release of the mouse on it: with
// left Shift held once on its tab (which ends an active action); otherwise
// once per press of the key since the keyboard's last update, or once
// without a key.
void PressQuickSlot(GUIElement2* slot, int key);
