#pragma once

#include "platform/gui/guiElement2.h"
#include "util/string.h"

class Creature;
class Texture;

// The health, mana and stamina bars of the player's creature in the bottom
// left corner, with their values, a tool tip over each bar and a Ctrl-click
// that tells one's own team one's values.
class GUIPlayerBars : public GUIElement2
{
public:
    static constexpr int kBars = 3; // health, mana, stamina

    GUIPlayerBars(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);

    void Update(float dt) override;
    void Render() override;
    void OnMouseUp(GUIEvent* event) override;

    // The value a bar shows: the current value truncated, except that a
    // living creature never shows 0 health.
    static int DisplayedValue(const Creature& creature, int bar);
    // The keyed team-chat text for the bars under a point of the last drawn
    // frame (the later bar wins); empty when the point is on none.
    const String& BuildBroadcast(float x, float y);

    // The HUD sheet; not owned.
    Texture* mTexture = nullptr;
    // The screen rectangles of the bars' fills in the last drawn frame.
    Rect mHitRects[kBars];

private:
    String mValueTexts[kBars];
    String mBroadcastText;
    String mLabels[kBars];
};

// The HUD's player bars while a game runs; null otherwise.
extern GUIPlayerBars* gGUIPlayerBars;
