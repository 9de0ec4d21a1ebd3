#pragma once

#include "graphics/textureRect.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/rect.h"

class Creature;
class FontDescription2;
class World;
struct GUIPixelRegion;

// The two-panel standings overlay the team modes share: the Light team's
// panel above the Dark team's in the middle of the screen, each with a
// header line and one row per player found in the mode's world. The window
// keeps no list of its own; the subclasses read their mode every frame.
class GUITeamPanels : public GUIElement2
{
public:
    static constexpr float kPanelWidth = 396.0f;
    static constexpr float kPanelHeight = 216.0f;
    static constexpr float kHeaderOffset = 9.0f;
    static constexpr float kFirstRowOffset = 35.0f;
    static constexpr float kRowHeight = 21.0f;
    static constexpr uint32_t kOwnRowColour = 0xFFFFCC55u;

    GUITeamPanels(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUITeamPanels() override;

    // Draws the panels and queues the texts, only while shown and while the
    // player controls a creature (never in playback or the editor).
    void Render() override;

    // Where the panels were last drawn: 0 upper (Light), 1 lower (Dark).
    const Rect& GetPanelRect(int index) const { return mPanelRects[index]; }

    bool mShown = false;

protected:
    // The mode's world and panel cells; null until the mode has set them.
    virtual World* GetModeWorld() const = 0;
    virtual const char* GetTextureFile() const = 0;
    virtual const GUIPixelRegion* GetPanelRegions() const = 0;
    // Queues the texts of both panels.
    virtual void RenderTexts() = 0;

    // The creature of a team record, or null when it has left the world.
    Creature* FindCreature(uint32_t creatureId) const;
    // The table font's colour, or the own row's colour for the player's creature.
    uint32_t RowColour(const Creature* creature) const;
    void AddText(FontDescription2* font, const char* text, float x, float y, uint32_t colour);
    // Queues a text so that it ends where the given text, starting at x, ends.
    void AddTextRightAligned(FontDescription2* font, const char* text, const char* alignTo, float x, float y,
                             uint32_t colour);

    FontDescription2* mFont = nullptr;
    FontDescription2* mRoundFont = nullptr;
    Rect mPanelRects[2];

private:
    void LoadPanels();

    TextureRect mPanels[2];
    bool mPanelsLoaded = false;
};
