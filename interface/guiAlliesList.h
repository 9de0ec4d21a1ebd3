#pragma once

#include "graphics/textureRect.h"
#include "platform/gui/guiElement2.h"
#include "util/string.h"
#include "world/worldId.h"

#include <vector>

class Creature;

// The player's team in the top left corner: one row per ally with its class
// icon, health and name, the player's own row first, and the hovered ally's
// effects beside its row. A click targets the ally or aims a queued action
// at it; a right click opens the player menu about it.
class GUIAlliesList : public GUIElement2
{
public:
    static constexpr float kRowPitch = 26.0f;

    GUIAlliesList(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);

    void Render() override;
    bool ContainsPoint(float x, float y) override;
    void OnMouseDown(GUIEvent* event) override;
    void OnContext(GUIEvent* event) override;

    // Rebuilds the rows from the client world: the player, then every other
    // living ally in world order that is not a pet or a thing.
    const std::vector<Creature*>& RebuildRows();
    // The class icon's cell of a creature file's id (x, y of an 18-pixel
    // cell), false for a file without one.
    static bool ClassIconCell(const char* creatureId, float* x, float* y);
    const String& GetTitle() const { return mTitle; }

    TextureRect mRowCell;

private:
    WorldId mHoveredAlly;
    String mTitle;
    std::vector<Creature*> mRows;
    std::vector<Rect> mNameClips;
};

// The HUD's allies list while a game runs; null otherwise.
extern GUIAlliesList* gGUIAlliesList;
