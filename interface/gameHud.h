#pragma once

#include <vector>

class CompoundObject;
class Creature;
class GUIButton;
class GUIText;

// The in-game HUD as a whole: built when the server names the player's
// creature, laid out and updated once a frame, torn down when the game ends.
// The widgets keep their own globals (gGUIPlayerBars, gGUIChat, ...); this
// module owns the buttons, the big message and the screen-effect levels.
void CreateGameGUI();
// Does nothing while no HUD exists.
void DestroyGameGUI();
// Lays the HUD out for a viewport and advances what it shares by dt seconds;
// does nothing while no HUD exists.
void UpdateGameGUI(float dt, float viewportWidth, float viewportHeight);

// Buttons the server asks for; a click sends the option's id back.
void AddOptionButton(const char* id, const char* caption);
void RemoveOptionButton(const char* id);
void OnOptionButton(GUIButton* button);

// The game input's choice of what the hover label names this frame (an ally
// under the pointer, the object a click would use): the next update shows
// it instead of the plain find under the pointer.
void ShowMouseOver(Creature* creature, CompoundObject* object);

// Moves a text so that its text stands centred across the window, or
// across its parent when that parent lies inside another element.
void CenterTextHorizontally(GUIText* text);

void OnChatButton();
// Centred big message in the huge font that fades over its last second.
void ShowBigText(const char* text, float seconds);

extern GUIButton* gGUIChatButton;
extern GUIButton* gGUIMenuButton;
extern GUIButton* gGUIClock;
extern GUIText* gGUIBigText;
extern std::vector<GUIButton*> gOptionButtons;
// Screen effects the frame render reads: the red damage flash while above
// 0, the death dimming while above 0. They outlive the HUD.
extern float gDamageFlash;
extern float gDeathFade;
extern float gPreviousHealthFraction;
extern float gBigTextTimeLeft;
