/*
 * Draws the minimap and the big map from one list of markers, and turns clicks on either into
 * pings. Render rebuilds the list every frame from map objects, the game mode, creatures and
 * pings, then hands it to RenderBigMap and RenderMinimap. RenderMinimap also stores the texture
 * window and area that Render(GUIRenderContext*) needs to draw the round picture. Update ages the
 * pings and keeps the big map's window in step with mBigMapOpen. World z runs negative down the
 * map, so screen positions use its negation.
 */
#include "interface/guiMapWindow.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "interface/guiCreatureOver.h"
#include "interface/guiTabWindow.h"
#include "interface/guiToolTip.h"
#include "interface/interfaceSounds.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/overlayDraw.h"
#include "platform/graphics/triangleList.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/system/lock.h"
#include "util/string.h"
#include "world/camera.h"
#include "world/gameMode.h"
#include "world/globalState.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

GUIMapWindow* gGUIMap = nullptr;

namespace
{
constexpr int kKeyI = 23;
constexpr int kKeyG = 34;
constexpr float kMinimapRadius = 54.0f;
constexpr int kDiscSegments = 30;

World* ClientWorld()
{
    return gClient.mWorld;
}

// Height counts too, so two points one above the other on the map can still be far apart.
float Distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(Vec3LengthSq(&d));
}

// Turns a point of the ground plane about the vertical axis.
void TurnFlat(float angle, float x, float z, float* outX, float* outZ)
{
    // The inputs are copies, so the results may be written over the variables they came from. A
    // quarter turn takes (0, 1) to (-1, 0).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *outX = x * c - z * s;
    *outZ = x * s + z * c;
}

// Compares addresses only and never reads through the creature, so a pointer kept from an earlier
// frame can be tested here before it is used. Costs one pass over the world's creatures.
bool InClientWorld(const Creature* creature)
{
    World* world = ClientWorld();
    if (world == nullptr || creature == nullptr)
        return false;
    for (const Creature* present : world->mCreatures)
    {
        if (present == creature)
            return true;
    }
    return false;
}

// The creature must not be null; one without a team belongs to neither side and gives false.
bool IsTeam(const Creature* creature, const char* name)
{
    return creature->mTeam != nullptr && std::strcmp(creature->mTeam->GetName(), name) == 0;
}
} // namespace

float PointDistance2D(float ax, float ay, float bx, float by)
{
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

GUIMapWindow::GUIMapWindow(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, true, false);
    mCreatureLabel = new GUICreatureOver(manager, "mapCreatureOver", Rect(0, 0, 0, 0), this);
    mCreatureLabel->mFixedPosition = true;
    // The label stands under the pointer: a click there is meant for the map.
    mCreatureLabel->SetFlag(FlagReceivesMouse, false);
    mCreatureLabel->Hide();
}

GUIMapWindow::~GUIMapWindow()
{
    // The big map's window is created under this element's parent, not under this element, so it
    // has to be ended explicitly. Destroy does the same, which needs DestroyElement to leave the
    // pointers null for the second pass.
    DestroyElement(mCreatureLabel);
    DestroyElement(mBigMapWindow);
    // Gives back the texture fetched in CreateMapWindow; the cells only share that pointer. With
    // the device already gone there is nothing to release it through.
    if (mTexture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mTexture);
    mTexture = nullptr;
}

void GUIMapWindow::Destroy()
{
    DestroyElement(mCreatureLabel);
    DestroyElement(mBigMapWindow);
    GUIElement2::Destroy();
}

void CreateMapWindow()
{
    if (gGlobalState.guiManager == nullptr)
        return;
    // An earlier map goes first, so calling this twice leaves one map and one hold on the sheet.
    DestroyMapWindow();
    GUIMapWindow* map = new GUIMapWindow(gGlobalState.guiManager, "Map", Rect(0, 0, 162, 152), nullptr);
    if (gApplication.mDevice != nullptr)
        map->mTexture = gApplication.mDevice->GetTexture("system/textures/gameGUI.dds", 4);
    struct Cell
    {
        TextureRect* cell;
        float x, y, w, h;
    };
    // The order of the compass cells must match the directions table in RenderMinimap: up, right,
    // left and down on an unturned map.
    const Cell cells[] = {
        {&map->mFrameCell, 9, 366, 172, 162},       {&map->mTeamCell, 200, 425, 32, 32},
        {&map->mEnemyCell, 264, 425, 32, 32},       {&map->mInanimateCell, 296, 425, 32, 32},
        {&map->mAllyCell, 264, 457, 32, 32},        {&map->mInanimateAllyCell, 296, 457, 32, 32},
        {&map->mCompassCells[0], 274, 496, 16, 16}, {&map->mCompassCells[1], 306, 496, 16, 16},
        {&map->mCompassCells[2], 242, 496, 16, 16}, {&map->mCompassCells[3], 210, 496, 16, 16},
        {&map->mPingCell, 210, 570, 32, 32},
    };
    for (const Cell& c : cells)
    {
        c.cell->mTexture = map->mTexture;
        c.cell->SetPixels(c.x, c.y, c.w, c.h);
    }
    gGUIMap = map;
}

void DestroyMapWindow()
{
    DestroyElement(gGUIMap);
}

// Markers last for one frame, since Render clears the list before asking objects and the game mode
// for theirs. The icon is kept as a pointer and must stay valid until both maps have been drawn.
// Null text means the marker shows no tooltip.
void GUIMapWindow::AddPing(float x, float y, float z, const TextureRect* icon, float size, float weight,
                           uint32_t colour, Creature* creature, const char* text)
{
    MapMarker marker;
    marker.x = x;
    marker.y = y;
    marker.z = z;
    marker.icon = icon;
    marker.size = size;
    marker.weight = weight;
    marker.colour = colour;
    marker.creature = creature;
    marker.text = text;
    mMarkers.push_back(marker);
}

void GUIMapWindow::AddMarker(const Vector3& at, const TextureRect* icon, float size, float weight, uint32_t colour,
                             Creature* creature)
{
    AddPing(at.x, at.y, at.z, icon, size, weight, colour, creature, nullptr);
}

// Looks for the creature's earlier ping and overwrites it, so each creature has at most one entry
// however often it pings. The sound is decided from the old time left, which is why that test
// comes before the entry is renewed.
void GUIMapWindow::AddCreaturePing(Creature* creature, float x, float y, float z, uint32_t kind)
{
    MapPing* found = nullptr;
    for (MapPing& ping : mPings)
    {
        if (ping.creature == creature)
        {
            found = &ping;
            break;
        }
    }
    // A player's repeated pings keep one entry and sound at most every
    // quarter second.
    if (found == nullptr || found->timeLeft <= kPingSeconds - 0.25f)
    {
        InterfaceSounds::Load();
        InterfaceSounds::PlayMapPing();
        ++mPingSounds;
    }
    if (found == nullptr)
    {
        mPings.emplace_back();
        // Taken after the insertion, which may move the whole vector.
        found = &mPings.back();
    }
    found->creature = creature;
    found->x = x;
    found->y = y;
    found->z = z;
    // A silent ping restarts the time as well, so a run of pings less than a quarter second apart
    // sounds only once.
    found->timeLeft = kPingSeconds;
    found->kind = kind;
}

// Indexes the current pings; null for an index out of range and for a creature that has left the
// client world since the last Update.
Creature* GUIMapWindow::GetPingedCreature(int index) const
{
    if (index < 0 || size_t(index) >= mPings.size())
        return nullptr;
    Creature* creature = mPings[size_t(index)].creature;
    return InClientWorld(creature) ? creature : nullptr;
}

// The size swells from 48 during each half second and then snaps back, and the beats grow stronger
// as t, the time left, runs out. At 3.6 the bound is 4.0, so the size is 48 + 0.4 * 20 = 56; at
// 0.25 it is 48 + 0.25 * 50 = 60.5. From 4 seconds up it stays 48.
float GUIMapWindow::PingSize(float t)
{
    float pulse = 0.0f;
    if (t < 0.5f)
        pulse = (0.5f - t) * 50.0f;
    else if (t < 1.0f)
        pulse = (1.0f - t) * 40.0f;
    else if (t < 1.5f)
        pulse = (1.5f - t) * 30.0f;
    else
    {
        for (float bound : {2.0f, 2.5f, 3.0f, 3.5f, 4.0f})
        {
            if (t < bound)
            {
                pulse = (bound - t) * 20.0f;
                break;
            }
        }
    }
    return 48.0f + pulse;
}

// Colours are alpha, red, green, blue from the top byte down; a kind outside 0 to 2 stays white.
// With half a second left the alpha is 127, so kind 0 gives 0x7FFF0000. A time below zero is held
// at alpha 0, as converting a negative float to unsigned would be undefined.
uint32_t GUIMapWindow::PingColour(float t, uint32_t kind)
{
    uint32_t colour = 0xFFFFFFFFu;
    if (kind == 0)
        colour = 0xFFFF0000u;
    else if (kind == 1)
        colour = 0xFF00FFFFu;
    else if (kind == 2)
        colour = 0xFFFFFF00u;
    // The ping fades out over its last second.
    if (t < 1.0f)
    {
        const float alpha = t > 0.0f ? t * 255.0f : 0.0f;
        colour = (colour & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
    }
    return colour;
}

// A patch is 16 units wide, so 16 by 16 patches make a level of 256 by 256. On false the outputs
// are left untouched, so callers preset them or check the result.
bool GUIMapWindow::GetLevelSize(float* width, float* height) const
{
    World* world = ClientWorld();
    if (world == nullptr || world->mTerrain == nullptr)
        return false;
    *width = float(world->mTerrain->mPatchesX) * 16.0f;
    *height = float(world->mTerrain->mPatchesZ) * 16.0f;
    return true;
}

// One world unit is one pixel on the big map. A 256 by 256 level on a 1024 by 768 screen starts at
// (384, 256). Without a terrain the rectangle is empty.
Rect GUIMapWindow::GetBigMapRect() const
{
    float w = 0.0f, h = 0.0f;
    if (!GetLevelSize(&w, &h))
        return Rect(0, 0, 0, 0);
    const float left = (float(gApplication.mClientWidth) - w) * 0.5f;
    const float top = (float(gApplication.mClientHeight) - h) * 0.5f;
    return Rect(left, top, left + w, top + h);
}

void GUIMapWindow::Update(float dt)
{
    if (!mBigMapOpen)
    {
        // Runs on every update while the map is closed, so it has to cope with a window that is
        // already gone.
        DestroyElement(mBigMapWindow);
        mHoveredCreature = nullptr;
        HideCreatureLabel();
    }
    else if (ClientWorld() != nullptr)
    {
        float w = 0.0f, h = 0.0f;
        GetLevelSize(&w, &h);
        if (mBigMapWindow == nullptr)
        {
            // The extra 26 and 40 pixels are the border: with the map 11 from the left and 25 from
            // the top, 15 remain on the right and 15 below.
            mBigMapWindow = new GUITabWindow(GetManager(), "mapWindow", Rect(0, 0, w + 26.0f, h + 40.0f), GetParent());
            String caption(Language::Translate("game.ui.map"));
            caption.Append(" (M)");
            mBigMapWindow->AddTab("Map", caption.GetText());
            // Behind this element, which draws the map over the window.
            GetManager()->BringToBack(mBigMapWindow);
        }
        // The map sits 11 pixels from the window's left and 25 below its top.
        mBigMapWindow->MoveTo((float(gApplication.mClientWidth) - w) * 0.5f - 11.0f,
                              (float(gApplication.mClientHeight) - h) * 0.5f - 25.0f);
    }
    for (size_t i = 0; i < mPings.size();)
    {
        // The index moves on only when the entry stays, because an erase shifts the next ping into
        // the same place. Dropping pings of departed creatures here keeps the list from holding
        // their pointers for long.
        mPings[i].timeLeft -= dt;
        if (mPings[i].timeLeft < 0.0f || !InClientWorld(mPings[i].creature))
            mPings.erase(mPings.begin() + long(i));
        else
            ++i;
    }
}

void GUIMapWindow::Render()
{
    // Cleared before the world test, so that without a world no marker keeps pointing at a
    // creature of the old one.
    mMarkers.clear();
    mAllies.clear();
    mVisibleEnemies.clear();
    World* world = ClientWorld();
    if (world == nullptr)
        return;
    Creature* player = gGlobalState.playerCharacter;
    for (WorldObject* object : world->mMapIconObjects)
        object->RenderMapIcon(this);
    // Allies are gathered in a pass of their own, because the test for distant enemies further
    // down needs the full list. Inanimate ones are left out and so reveal nothing.
    if (player != nullptr)
    {
        for (Creature* creature : world->mCreatures)
        {
            if (player->IsAlly(creature) && !creature->mInanimate)
                mAllies.push_back(creature);
        }
    }
    if (world->mGameMode != nullptr)
        world->mGameMode->DrawMapMarkers(this);
    for (Creature* creature : world->mCreatures)
    {
        if (!creature->IsAlive())
            continue;
        if (player != nullptr)
        {
            // The player's own marker is added after this loop, behind those of the others in the
            // list. What the player can't see gets no marker here, allies included.
            if (creature == player || !player->CanSee(creature))
                continue;
            if (player->IsAlly(creature))
                AddMarker(creature->GetPosition(), creature->mInanimate ? &mInanimateAllyCell : &mAllyCell, 32.0f,
                          0.02f, 0xFFFFFFFFu, creature);
            else
                mVisibleEnemies.push_back(creature);
            continue;
        }
        // Reached only without a player character: every living creature is then shown, with the
        // two teams told apart by the tint of the same cell.
        if (IsTeam(creature, "Dark"))
            AddMarker(creature->GetPosition(), &mTeamCell, 32.0f, 0.02f, 0xFF777777u, creature);
        else if (IsTeam(creature, "Light"))
            AddMarker(creature->GetPosition(), &mTeamCell, 32.0f, 0.02f, 0xFFFFFFFFu, creature);
        else
            AddMarker(creature->GetPosition(), creature->mInanimate ? &mInanimateCell : &mEnemyCell, 32.0f, 0.02f,
                      0xFFFFFFFFu, creature);
    }
    if (player != nullptr)
    {
        const Vector3 at = player->GetPosition();
        AddMarker(at, &mTeamCell, 32.0f, 0.8f, 0xFFFFFFFFu, player);
        for (Creature* enemy : mVisibleEnemies)
        {
            const Vector3 enemyAt = enemy->GetPosition();
            if (Distance(enemyAt, at) < mViewRadius)
            {
                AddMarker(enemyAt, &mEnemyCell, 32.0f, 0.03f, 0xFFFFFFFFu, enemy);
                continue;
            }
            // Far away, an enemy shows only where an ally stands near it.
            for (Creature* ally : mAllies)
            {
                if (Distance(ally->GetPosition(), enemyAt) < 32.0f)
                    AddMarker(enemyAt, &mEnemyCell, 32.0f, 0.03f, 0xFFFFFFFFu, enemy);
            }
        }
        for (const MapPing& ping : mPings)
        {
            // Taken from the time left, so Update must have counted it down for the ping to pulse
            // and fade.
            float size = PingSize(ping.timeLeft);
            const uint32_t colour = PingColour(ping.timeLeft, ping.kind);
            Vector3 where(ping.x, ping.y, ping.z);
            const float distance = Distance(where, at);
            // The offset from the player is scaled to a length of 88: a ping 176 away is drawn
            // halfway along the line at half size. The big map has room for the true place, so it
            // skips this.
            if (!mBigMapOpen && distance > 88.0f)
            {
                // Beyond the minimap's edge a ping stands at the edge, smaller.
                where = at + (where - at) * (88.0f / distance);
                size *= 0.5f;
            }
            AddMarker(where, &mPingCell, size, 1.0f, colour, nullptr);
        }
    }
    if (mBigMapOpen)
        RenderBigMap();
    if (GetGameCamera() != nullptr && player != nullptr)
        RenderMinimap();
}

// A marker without an icon, or an icon whose sheet was not loaded, is skipped, so callers need not
// check.
void GUIMapWindow::DrawCell(const TextureRect* icon, const Rect& rect, uint32_t colour)
{
    if (icon == nullptr || icon->mTexture == nullptr)
        return;
    GetManager()->AddRenderItem(rect, icon->mTexture, GUIBlend::Alpha,
                                Rect(icon->mLeft, icon->mTop, icon->mRight, icon->mBottom), colour, nullptr,
                                GUIFilter::Linear);
}

void GUIMapWindow::HideCreatureLabel()
{
    if (mCreatureLabel == nullptr)
        return;
    mCreatureLabel->Hide();
    // A creature that leaves the world is not kept alive by a hidden label.
    mCreatureLabel->mCreature = nullptr;
}

void GUIMapWindow::RenderBigMap()
{
    World* world = ClientWorld();
    const Rect map = GetBigMapRect();
    GUIManager2* manager = GetManager();
    const float mx = manager->GetMouseX();
    const float my = manager->GetMouseY();
    if (world->mTerrain != nullptr && world->mTerrain->mMapTexture != nullptr)
        manager->AddRenderItem(map, world->mTerrain->mMapTexture, GUIBlend::Alpha, Rect(0, 0, 1, 1), 0xCCFFFFFFu,
                               nullptr, GUIFilter::Linear);
    const MapMarker* nearest = nullptr;
    // Only a marker less than 10 pixels from the pointer can be hovered. The comparison is strict,
    // so of two equally near markers the one added first wins.
    float nearestDistance = 10.0f;
    for (const MapMarker& marker : mMarkers)
    {
        // World x counts from the map's left edge and negated z from its top: a marker at x 100, z
        // -40 lands 100 right of and 40 below the corner. OnMouseUp reverses this.
        const float cx = map.left + marker.x;
        const float cy = map.top - marker.z;
        const float half = marker.size * 0.5f;
        DrawCell(marker.icon, Rect(cx - half, cy - half, cx + half, cy + half), marker.colour);
        const float d = PointDistance2D(cx, cy, mx, my);
        if (d < nearestDistance)
        {
            nearestDistance = d;
            nearest = &marker;
        }
    }
    // Cleared before the early return, so that a creature hovered in the last frame does not stay
    // named once the pointer moves off.
    mHoveredCreature = nullptr;
    HideCreatureLabel();
    if (nearest == nullptr)
        return;
    if (nearest->creature != nullptr)
    {
        // Named just above the pointer; the label is this element's child,
        // so it draws over the map in the same frame.
        mHoveredCreature = nearest->creature;
        if (mCreatureLabel != nullptr)
        {
            mCreatureLabel->mFixedX = mx;
            mCreatureLabel->mFixedY = my - 20.0f;
            mCreatureLabel->mCreature = nearest->creature;
            mCreatureLabel->Show();
        }
        return;
    }
    if (nearest->text != nullptr && gGUIToolTip != nullptr)
    {
        float x = mx - 10.0f;
        // Half the text's width is taken off to centre it: a text 80 wide starts at mx - 50.
        if (gGUIToolTip->mFont != nullptr)
            x -= gGUIToolTip->mFont->GetStringSize(nearest->text).x * 0.5f;
        gGUIToolTip->mX = x;
        gGUIToolTip->mY = my - 45.0f;
        gGUIToolTip->mPendingText = nearest->text;
    }
}

void GUIMapWindow::RenderMinimap()
{
    float w = 0.0f, h = 0.0f;
    // The sizes are divisors below, so an empty level has to stop here.
    if (!GetLevelSize(&w, &h) || w <= 0.0f || h <= 0.0f)
        return;
    Camera* camera = GetGameCamera();
    const Vector3 target = camera->GetTarget();
    const float r = mViewRadius;
    // The square of one view radius around the camera's target, as fractions of the level. With a
    // radius of 32, a 256 by 256 level and a target at x 128, z -64, u runs from 0.375 to 0.625
    // and v from 0.125 to 0.375.
    mMinimapUV[0] = (target.x - r) / w;
    mMinimapUV[1] = (-target.z - r) / h;
    mMinimapUV[2] = (target.x + r) / w;
    mMinimapUV[3] = (-target.z + r) / h;
    const Rect& e = GetRect();
    mMinimapArea = Rect(e.left + 28.0f, e.top + 26.0f, e.left + 136.0f, e.top + 134.0f);
    mMinimapCentreX = e.left + 84.0f;
    mMinimapCentreY = e.top + 79.0f;
    mMinimapHalfWidth = kMinimapRadius;
    mMinimapHalfHeight = kMinimapRadius;
    GUIManager2* manager = GetManager();
    // Queues the element itself for Render(GUIRenderContext*), which reads the values stored
    // above. It goes in ahead of the icons and frame that belong on top of the picture.
    manager->AddRenderItem(this, nullptr);

    const float yaw = -camera->mRotation;
    {
        ScopedLock lock(gClient.mLock);
        for (const MapMarker& marker : mMarkers)
        {
            const Vector3 at(marker.x, marker.y, marker.z);
            if (Distance(at, target) >= r)
                continue;
            float dx = 0.0f, dz = 0.0f;
            TurnFlat(yaw, marker.x - target.x, marker.z - target.z, &dx, &dz);
            // One view radius spans 54 pixels, so an offset of half the radius becomes 27. Half
            // the marker's size is taken off to centre the icon, and dz is subtracted because
            // screen y grows downwards.
            const float left = mMinimapCentreX + dx * kMinimapRadius / r - marker.size * 0.5f;
            const float top = mMinimapCentreY - dz * kMinimapRadius / r - marker.size * 0.5f;
            DrawCell(marker.icon, Rect(left, top, left + marker.size, top + marker.size), marker.colour);
        }
    }
    DrawCell(&mFrameCell, Rect(e.left - 10.0f, e.top - 10.0f, e.right, e.bottom), 0xFFFFFFFFu);
    const float directions[4][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i)
    {
        float vx = 0.0f, vz = 0.0f;
        TurnFlat(yaw, directions[i][0], directions[i][1], &vx, &vz);
        // The 16 pixel letters are centred on a circle of 61, just outside the picture's 54; the 8
        // is half their size.
        const float left = mMinimapCentreX + vx * 61.0f - 8.0f;
        const float top = mMinimapCentreY - vz * 61.0f - 8.0f;
        DrawCell(&mCompassCells[i], Rect(left, top, left + 16.0f, top + 16.0f), 0xFFFFFFFFu);
    }
}

void GUIMapWindow::Render(GUIRenderContext* context)
{
    World* world = ClientWorld();
    Device3D* device = context != nullptr ? context->mDevice : nullptr;
    Camera* camera = GetGameCamera();
    if (device == nullptr || world == nullptr || world->mTerrain == nullptr || camera == nullptr)
        return;
    TriangleList* list = device->Get2DTriangleList();
    // The disc is a fan of one centre and 31 rim points, 32 vertices in all, with 30 triangles. A
    // list of another vertex format or with less room is left alone, as the raw copies below would
    // not fit it.
    if (list == nullptr || list->mFormat != 0x144 || list->mMaxVertices < kDiscSegments + 2 ||
        list->mMaxTriangles < kDiscSegments)
        return;
    const Creature* player = gGlobalState.playerCharacter;
    // A blinded player sees a black disc.
    const uint32_t colour = player != nullptr && player->mBlinded != 0 ? 0xFF000000u : 0xFFFFFFFFu;
    // Centre and half extent of the stored window. A vertex 54 right of the centre then gets cu +
    // hu, exactly the window's right edge.
    const float cu = (mMinimapUV[0] + mMinimapUV[2]) * 0.5f;
    const float cv = (mMinimapUV[1] + mMinimapUV[3]) * 0.5f;
    const float hu = (mMinimapUV[2] - mMinimapUV[0]) * 0.5f;
    const float hv = (mMinimapUV[3] - mMinimapUV[1]) * 0.5f;
    const float ox = mMinimapArea.left + kMinimapRadius;
    const float oy = mMinimapArea.top + kMinimapRadius;
    const float turn = -camera->mRotation;
    struct Vertex
    {
        float mX, mY, mZ, mRhw;
        uint32_t mColour;
        float mU, mV;
    };
    // The vertices are copied as raw bytes in steps of 28, so the struct may have neither padding
    // nor extra fields.
    static_assert(sizeof(Vertex) == 28);
    // The device's list is shared, so counts left from its last use are reset first.
    list->mNumTriangles = list->mNumVertices = 0;
    auto put = [&](float x, float y)
    {
        // The picture turns with the camera; its texture coordinates stay.
        const float c = std::cos(turn), s = std::sin(turn);
        const Vertex v{ox + x * c - y * s,           oy + x * s + y * c,          0.0f, 1.0f, colour,
                       cu + x / kMinimapRadius * hu, cv + y / kMinimapRadius * hv};
        std::memcpy(list->mVertices + size_t(list->mNumVertices) * 28, &v, sizeof v);
        ++list->mNumVertices;
    };
    put(0.0f, 0.0f);
    // Runs one step past the segments: the last point repeats the first, so the closing triangle
    // (0, 30, 31) needs no wrapped index.
    for (int i = 0; i <= kDiscSegments; ++i)
    {
        const float a = 2.0f * 3.14159265f * float(i) / float(kDiscSegments);
        put(-kMinimapRadius * std::sin(a), kMinimapRadius * std::cos(a));
    }
    for (int i = 0; i < kDiscSegments; ++i)
    {
        const uint16_t indices[3] = {0, uint16_t(i + 1), uint16_t(i + 2)};
        std::memcpy(list->mTriangles + size_t(list->mNumTriangles) * 3, indices, sizeof indices);
        ++list->mNumTriangles;
    }
    DrawOverlayTriangles(device, list, world->mTerrain->mMapTexture, true);
}

// Both maps take the mouse while the big one is open. The minimap is hit within a circle of 70
// pixels, wider than the 54 of the picture, so its frame catches clicks too.
bool GUIMapWindow::ContainsPoint(float x, float y)
{
    World* world = ClientWorld();
    if (gApplication.mDevice == nullptr || world == nullptr || world->mTerrain == nullptr)
        return false;
    if (mBigMapOpen && GetBigMapRect().Contains(x, y))
        return true;
    const Rect& e = GetRect();
    return PointDistance2D(e.left + 80.0f, e.top + 82.0f, x, y) < 70.0f;
}

void GUIMapWindow::SendPing(const Vector3& point, uint8_t kind)
{
    gClient.SendMapPing(point, kind);
}

void GUIMapWindow::OnMouseUp(GUIEvent* event)
{
    GUIElement2::OnMouseUp(event);
    World* world = ClientWorld();
    if (event == nullptr || gApplication.mDevice == nullptr || world == nullptr || world->mTerrain == nullptr)
        return;
    const Keyboard* keyboard = gApplication.mKeyboard;
    // With neither key held the kind is 3, which PingColour leaves white. If both are held, kKeyI
    // wins.
    uint8_t kind = 3;
    if (keyboard != nullptr && keyboard->IsKeyDown(kKeyI))
        kind = 0;
    else if (keyboard != nullptr && keyboard->IsKeyDown(kKeyG))
        kind = 1;
    const float x = event->mScreenX;
    const float y = event->mScreenY;
    if (mBigMapOpen)
    {
        const Rect map = GetBigMapRect();
        // The big map is tried first, so where it covers the minimap the click counts for the big
        // one. A click 100 right of and 40 below its corner pings x 100, z -40.
        if (map.Contains(x, y))
        {
            // The height is not known from the picture.
            SendPing(Vector3(x - map.left, -1.0f, -(y - map.top)), kind);
            return;
        }
    }
    Camera* camera = GetGameCamera();
    if (camera == nullptr)
        return;
    const Rect& e = GetRect();
    mMinimapCentreX = e.left + 84.0f;
    mMinimapCentreY = e.top + 79.0f;
    const float dx = x - mMinimapCentreX;
    const float dy = y - mMinimapCentreY;
    if (std::sqrt(dx * dx + dy * dy) > mViewRadius)
        return;
    float vx = 0.0f, vy = 0.0f;
    // Pixels become world units, 27 of them half a view radius, and turning by plus the rotation
    // undoes the minus used to draw the disc. The height is borrowed from the camera's target.
    TurnFlat(camera->mRotation, dx * mViewRadius / kMinimapRadius, dy * mViewRadius / kMinimapRadius, &vx, &vy);
    const Vector3 target = camera->GetTarget();
    SendPing(Vector3(target.x + vx, target.y, target.z - vy), kind);
}
