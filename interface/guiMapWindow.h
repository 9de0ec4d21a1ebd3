#pragma once

#include "graphics/textureRect.h"
#include "platform/gui/guiElement2.h"
#include "util/math/vector3.h"
#include "world/mapWindowInterface.h"

#include <vector>

class Creature;
class GUICreatureOver;
class GUITabWindow;
class Texture;

// One marker of a frame, drawn on both faces of the map.
struct MapMarker
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    const TextureRect* icon = nullptr;
    float weight = 0.0f;
    float size = 0.0f;
    uint32_t colour = 0xFFFFFFFF;
    Creature* creature = nullptr;
    const char* text = nullptr;
};

// A ping a player sent, pulsing for four seconds from its last refresh. The
// creature is not counted: a ping whose creature has left the world goes.
struct MapPing
{
    Creature* creature = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float timeLeft = 0.0f;
    uint32_t kind = 0;
};

// The map of a running game. Always there is the minimap: a disc of the
// level's map around the camera's target, turned with the camera, with the
// markers of creatures, the mode, the level's map objects and pings; on the
// map key the same element also draws the whole level map in the middle of
// the screen. A click on either sends a ping to the player's team. The
// markers are collected anew every frame.
class GUIMapWindow : public GUIElement2, public MapWindowInterface
{
public:
    static constexpr float kPingSeconds = 4.0f;

    GUIMapWindow(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIMapWindow() override;
    void Destroy() override;

    void AddPing(float x, float y, float z, const TextureRect* icon, float size, float weight, uint32_t colour,
                 Creature* creature, const char* text) override;
    int GetPingedCreatureCount() const override { return int(mPings.size()); }
    // Null for a creature that has left the client world since it pinged.
    Creature* GetPingedCreature(int index) const override;

    // A ping the server passed on: one entry per creature, refreshed; the
    // sound plays unless the creature pinged within the last quarter second.
    void AddCreaturePing(Creature* creature, float x, float y, float z, uint32_t kind);

    void Update(float dt) override;
    void Render(GUIRenderContext* context) override;
    void Render() override;
    bool ContainsPoint(float x, float y) override;
    void OnMouseUp(GUIEvent* event) override;

    // The size and colour a ping has with that much time left.
    static float PingSize(float timeLeft);
    static uint32_t PingColour(float timeLeft, uint32_t kind);

    // The level's size in world units (one pixel each on the big map) and
    // the big map's rectangle on the screen; false without a level.
    bool GetLevelSize(float* width, float* height) const;
    Rect GetBigMapRect() const;

    const std::vector<MapMarker>& GetMarkers() const { return mMarkers; }
    const std::vector<MapPing>& GetPings() const { return mPings; }
    GUITabWindow* GetBigMapWindow() const { return mBigMapWindow; }
    // The creature of the marker under the mouse on the big map, or null.
    Creature* GetHoveredCreature() const { return mHoveredCreature; }
    // The label that names that creature beside the pointer; hidden while
    // no creature marker is hovered.
    GUICreatureOver* GetCreatureLabel() const { return mCreatureLabel; }
    int GetPingSoundCount() const { return mPingSounds; }

    bool mBigMapOpen = false;
    float mViewRadius = 92.0f;
    float mMinimapCentreX = 0.0f;
    float mMinimapCentreY = 0.0f;
    float mMinimapHalfWidth = 54.0f;
    float mMinimapHalfHeight = 54.0f;

    TextureRect mFrameCell;
    TextureRect mTeamCell;
    TextureRect mEnemyCell;
    TextureRect mInanimateCell;
    TextureRect mAllyCell;
    TextureRect mInanimateAllyCell;
    TextureRect mCompassCells[4];
    TextureRect mPingCell;
    // One use of the interface sheet, given back with the window.
    Texture* mTexture = nullptr;

private:
    void AddMarker(const Vector3& at, const TextureRect* icon, float size, float weight, uint32_t colour,
                   Creature* creature);
    void DrawCell(const TextureRect* icon, const Rect& rect, uint32_t colour);
    void RenderBigMap();
    void HideCreatureLabel();
    void RenderMinimap();
    void SendPing(const Vector3& point, uint8_t kind);

    std::vector<MapMarker> mMarkers;
    std::vector<MapPing> mPings;
    std::vector<Creature*> mAllies;
    std::vector<Creature*> mVisibleEnemies;
    float mMinimapUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Rect mMinimapArea;
    GUITabWindow* mBigMapWindow = nullptr;
    GUICreatureOver* mCreatureLabel = nullptr;
    Creature* mHoveredCreature = nullptr;
    int mPingSounds = 0;
};

// The client's one map window; null while there is none.
extern GUIMapWindow* gGUIMap;

// Makes the map window with its cells and stores it in gGUIMap.
void CreateMapWindow();
void DestroyMapWindow();

float PointDistance2D(float ax, float ay, float bx, float by);
