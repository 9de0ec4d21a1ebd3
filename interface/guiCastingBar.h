#pragma once

#include "platform/gui/guiElement2.h"

class Action;
class Creature;
class GUIButton;
class GUIRenderFrame;

// The progress of the action the player's creature casts or channels, with
// a button that cancels it. Hidden (and its button too) while nothing casts.
class GUICastingBar : public GUIElement2
{
public:
    GUICastingBar(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUICastingBar() override;

    void Update(float dt) override {}
    void Render() override;

    // The action the bar shows: the last playing action still inside a
    // casting time longer than 0.9 s, else the channelled one; null for none.
    static Action* ShownAction(Creature& creature);
    // How far the shown action is, 0 to 1. A channelled action's progress is
    // its quick slot's; without a slot showing it, 0.
    static float Progress(Creature& creature, Action* shown);
    // Tells the server to end the shown action and ends it here at once.
    static void CancelShownAction();

    GUIButton* GetCancelButton() const { return mCancelButton; }

private:
    GUIRenderFrame* mBackFrame = nullptr;
    GUIRenderFrame* mBarFrame = nullptr;
    GUIButton* mCancelButton = nullptr;
};

// The HUD's casting bar while a game runs; null otherwise.
extern GUICastingBar* gGUICastingBar;
