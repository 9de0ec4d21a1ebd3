#pragma once

#include "platform/gui/guiElement2.h"
#include "util/math/vector3.h"

#include <cstdint>
#include <vector>

class Creature;
class GUIButton;
class WorldObject;
struct Rect;

// One place a dead player may come back at, in four looks of which exactly
// one shows: unavailable, available, chosen before and chosen.
class GUIRespawnPointButton : public GUIElement2
{
public:
    enum Look
    {
        kUnavailable = 0,
        kAvailable,
        kChosenBefore,
        kChosen,
        kLookCount
    };

    GUIRespawnPointButton(GUIManager2* manager, const char* caption, const Rect& rect, GUIElement2* parent);
    ~GUIRespawnPointButton() override;
    void Destroy() override;

    void SetLook(Look look);
    GUIButton* GetLookButton(Look look) const { return mLooks[look]; }

    WorldObject* mPoint = nullptr;
    float mDistance = 0.0f;
    // The row the button belongs to; set by the row that makes it.
    class RespawnPointRow* mRow = nullptr;

private:
    GUIButton* mLooks[kLookCount] = {};
};

// What a mode tells the row of one of its respawn points.
struct RespawnPointEntry
{
    WorldObject* point = nullptr;
    const char* caption = "";
    // 0 nobody, 1 the player's team, 2 the other team.
    int owner = 0;
    bool canBeConquered = false;
};

// The respawn choice of a dead player, shared by the team modes' windows:
// a row of buttons, nearest to the team's base first, for every point the
// player's team may ever use; a click on one the team holds chooses it and
// tells the server with the mode's message, a second click withdraws it.
class RespawnPointRow
{
public:
    explicit RespawnPointRow(uint8_t subType) : mSubType(subType) {}
    ~RespawnPointRow() { Clear(); }
    RespawnPointRow(const RespawnPointRow&) = delete;
    RespawnPointRow& operator=(const RespawnPointRow&) = delete;

    // Once a frame while the player's creature exists. Alive, the buttons go
    // and the active choice ends; dead, the buttons are made if there are
    // none (with autoSpawn the nearest is chosen) and laid out in their looks
    // on a viewport of width and height, in centred rows that fit its width.
    void Update(GUIElement2* parent, Creature* player, const std::vector<RespawnPointEntry>& entries,
                const Vector3& base, float width, float height);
    void Clear();
    void OnButton(GUIRespawnPointButton* button, GUIButton* clicked);

    const std::vector<GUIRespawnPointButton*>& GetButtons() const { return mButtons; }
    bool Empty() const { return mButtons.empty(); }

    WorldObject* mChoice = nullptr;
    bool mChoiceActive = false;
    // Set when the buttons were made this frame, for the window to raise
    // its panel.
    bool mJustBuilt = false;

private:
    void Choose(WorldObject* point);
    void Send(uint32_t id);

    uint8_t mSubType;
    std::vector<GUIRespawnPointButton*> mButtons;
};
