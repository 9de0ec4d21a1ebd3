#pragma once

#include <cstdint>

class FontDescription2;
class GUIManager2;
class String;
class Creature;
class Texture;

// Text drawing shared by the team modes' windows. Each call draws nothing
// when the font is missing, so a window renders its cells even before the
// fonts are loaded.

void AddText(GUIManager2* manager, FontDescription2* font, const char* text, float x, float y, uint32_t colour);

// Draws text so that it ends where alignTo would end if drawn at x: the
// numbers of a score column line up under the right edge of its title.
void AddRightAligned(GUIManager2* manager, FontDescription2* font, const char* text, const char* alignTo, float x,
                     float y, uint32_t colour);

// Appends a time as mm:ss (hh:mm:ss.mmm cut down); a time already over reads
// 00:00.
void AppendMinutesSeconds(float seconds, String& out);

// The texts of the prompt shown above the respawn-point row.
void SetRespawnPromptTexts(String& selectText, String& hintText);

// The prompt above the respawn-point row of a viewport of width and height:
// the selection line, and the hint to choose a point while no respawn
// countdown is shown.
void AddRespawnPrompt(GUIManager2* manager, FontDescription2* font, const String& selectText, const String& hintText,
                      float width, float height);

// The start of a score-table row at the panel's left edge: the rank icon of
// the creature's experience (when it has a rank and the sheet is loaded),
// then its name. The player's own row stands out in its own colour; the
// row's colour is returned for the row's numbers.
uint32_t AddRankAndName(GUIManager2* manager, FontDescription2* font, Texture* rankSheet, const Creature* creature,
                        float left, float y, uint32_t colour);
