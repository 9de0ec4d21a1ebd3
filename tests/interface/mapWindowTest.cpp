#include "interface/guiMapWindow.h"

#include "interface/guiCreatureOver.h"
#include "interface/guiTabWindow.h"
#include "interface/hudHooks.h"

#include "client/hudHooks.h"
#include "creatures/icon.h"
#include "interface/windowTestScreen.h"
#include "server/protocolMessages.h"
#include "support/flatTerrain.h"
#include "support/hostedGame.h"
#include "util/xmlDocument.h"
#include "world/camera.h"
#include "world/compoundObject.h"

#include <gtest/gtest.h>

namespace
{
// A client world of 256 x 256 units on a window, the map window made as the
// HUD makes it, and the game camera over the player's creature.
struct MapScreen : WindowTestScreen
{
    MapScreen()
    {
        if (!mOpen)
            return;
        MakeFlatWalkableTerrain(mWorld, 16, 16);
        gClient.mWorld = &mWorld;
        // Each message leaves on its own, so that the test reads it as sent.
        mSavedMerging = gSettings.mUsePacketMerging;
        gSettings.mUsePacketMerging = false;
        gCamera = &mCamera;
        CreateMapWindow();
        gGUIMap->MoveTo(kWidth - 157.0f, kHeight - 157.0f);
    }
    ~MapScreen()
    {
        DestroyMapWindow();
        gCamera = nullptr;
        gClient.mWorld = nullptr;
        gSettings.mUsePacketMerging = mSavedMerging;
    }

    Creature* Add(uint32_t id, const char* name, const char* team, float x, float z)
    {
        Creature* creature = AddCreature(mWorld, id, name, team);
        creature->mPosition = Vector3(x, 0.0f, z);
        return creature;
    }

    // The markers of the last frame for a creature.
    std::vector<MapMarker> MarkersOf(const Creature* creature) const
    {
        std::vector<MapMarker> found;
        for (const MapMarker& marker : gGUIMap->GetMarkers())
        {
            if (marker.creature == creature)
                found.push_back(marker);
        }
        return found;
    }

    World mWorld{World::kClient};
    Camera mCamera;
    bool mSavedMerging = true;
};

GUIEvent MouseUpAt(float x, float y)
{
    GUIEvent event;
    event.mType = GUIEventType::MouseUp;
    event.mScreenX = x;
    event.mScreenY = y;
    return event;
}
} // namespace

// The markers a Light player sees: its own, visible allies, enemies within
// the view radius and far enemies only where an ally stands near them (once
// per such ally), never the dead; drawn on the minimap around the camera's
// target with the frame and the compass, the disc black while blinded.
TEST(MapWindow, MarksCreaturesOnTheMinimapAsThePlayerSeesThem)
{
    MapScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    Creature* ann = screen.Add(0x43000001, "Ann", "Light", 100.0f, -100.0f);
    Creature* bo = screen.Add(0x43000002, "Bo", "Light", 120.0f, -100.0f);
    Creature* cyd = screen.Add(0x43000003, "Cyd", "Dark", 191.9f, -100.0f);
    Creature* dee = screen.Add(0x43000004, "Dee", "Dark", 240.0f, -160.0f);
    Creature* fay = screen.Add(0x43000005, "Fay", "Dark", 110.0f, -100.0f);
    fay->SetState(STATE_DEAD);
    gGlobalState.playerCharacter = ann;
    screen.mCamera.mTarget = ann->mPosition;

    screen.Draw();
    ASSERT_EQ(screen.MarkersOf(ann).size(), 1u);
    EXPECT_EQ(screen.MarkersOf(ann)[0].icon, &gGUIMap->mTeamCell);
    EXPECT_EQ(screen.MarkersOf(ann)[0].weight, 0.8f);
    ASSERT_EQ(screen.MarkersOf(bo).size(), 1u);
    EXPECT_EQ(screen.MarkersOf(bo)[0].icon, &gGUIMap->mAllyCell);
    ASSERT_EQ(screen.MarkersOf(cyd).size(), 1u);
    EXPECT_EQ(screen.MarkersOf(cyd)[0].icon, &gGUIMap->mEnemyCell);
    EXPECT_TRUE(screen.MarkersOf(dee).empty());
    EXPECT_TRUE(screen.MarkersOf(fay).empty());

    // At 92 units the enemy drops off; an ally beside a far enemy shows it,
    // once for each ally near it.
    cyd->mPosition.x = 192.0f;
    screen.Add(0x43000006, "Eve", "Light", 230.0f, -160.0f);
    screen.Add(0x43000007, "Gil", "Light", 250.0f, -160.0f);
    screen.Draw();
    EXPECT_TRUE(screen.MarkersOf(cyd).empty());
    EXPECT_EQ(screen.MarkersOf(dee).size(), 2u);

    // Bo stands 20 units east of the target: right of the centre by 20 of
    // the radius's 92 units over 54 pixels.
    const Rect e = gGUIMap->GetRect();
    const float cx = e.left + 84.0f;
    const float cy = e.top + 79.0f;
    bool boOnMinimap = false;
    for (const GUIRenderItem* item : screen.CellItems(gGUIMap->mAllyCell))
        boOnMinimap =
            boOnMinimap || (item->mRect.left == cx + 20.0f * 54.0f / 92.0f - 16.0f && item->mRect.top == cy - 16.0f);
    EXPECT_TRUE(boOnMinimap);
    const std::vector<const GUIRenderItem*> frame = screen.CellItems(gGUIMap->mFrameCell);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0]->mRect.left, e.left - 10.0f);
    EXPECT_EQ(screen.CellItems(gGUIMap->mCompassCells[0])[0]->mRect.top, cy - 61.0f - 8.0f);
    // The disc is lit below the centre, where no marker stands; blinded it
    // is black there while the markers and the frame still show.
    const int left = int(cx) - 30, top = int(cy) + 20;
    EXPECT_GT(screen.LitPixels(left, top, left + 20, top + 15), 250);
    ann->mBlinded = 1;
    screen.Draw();
    EXPECT_EQ(screen.LitPixels(left, top, left + 20, top + 15), 0);
    EXPECT_EQ(screen.CellItems(gGUIMap->mFrameCell).size(), 1u);
    ann->mBlinded = 0;

    // With the camera detached there is no minimap, and a click there sends
    // nothing.
    screen.mCamera.mDetached = true;
    screen.Draw();
    EXPECT_TRUE(screen.CellItems(gGUIMap->mFrameCell).empty());
    GUIEvent click = MouseUpAt(cx, cy);
    gGUIMap->OnMouseUp(&click);
    EXPECT_TRUE(screen.TakeSent().empty());
    screen.mCamera.mDetached = false;

    // Without a controlled creature (playback, the editor) every living
    // creature shows by its team's colour, and there is no minimap.
    gGlobalState.playerCharacter = nullptr;
    screen.Draw();
    ASSERT_EQ(screen.MarkersOf(ann).size(), 1u);
    EXPECT_EQ(screen.MarkersOf(ann)[0].weight, 0.02f);
    ASSERT_EQ(screen.MarkersOf(cyd).size(), 1u);
    EXPECT_EQ(screen.MarkersOf(cyd)[0].icon, &gGUIMap->mTeamCell);
    EXPECT_EQ(screen.MarkersOf(cyd)[0].colour, 0xFF777777u);
    EXPECT_TRUE(screen.CellItems(gGUIMap->mFrameCell).empty());
}

// A click on the big map sends a ping of the clicked point; the server
// passes it to the player's team only; the ally's map then pulses it, at
// its true place on the big map and at the minimap's edge while it is far.
TEST(MapWindow, APingSentByAClickArrivesAtAllies)
{
    MapScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    HostedGame game;
    NetPlayer* annPlayer = game.AddPlayer("Ann", 0);
    NetPlayer* boPlayer = game.AddPlayer("Bo", 0);
    NetPlayer* cydPlayer = game.AddPlayer("Cyd", 1);
    ASSERT_NE(game.IdOf(annPlayer), 0u);
    Creature* ann = screen.Add(game.IdOf(annPlayer), "Ann", "Light", 100.0f, -100.0f);
    Creature* bo = screen.Add(game.IdOf(boPlayer), "Bo", "Light", 200.0f, -100.0f);
    screen.Add(game.IdOf(cydPlayer), "Cyd", "Dark", 60.0f, -60.0f);
    gGlobalState.playerCharacter = ann;
    screen.mCamera.mTarget = ann->mPosition;

    gGUIMap->mBigMapOpen = true;
    screen.Draw();
    ASSERT_NE(gGUIMap->GetBigMapWindow(), nullptr);
    EXPECT_NE(screen.FindText("Map (M)"), nullptr);
    const Rect map = gGUIMap->GetBigMapRect();
    EXPECT_EQ(map.left, (WindowTestScreen::kWidth - 256.0f) / 2.0f);
    EXPECT_EQ(map.top, (WindowTestScreen::kHeight - 256.0f) / 2.0f);
    EXPECT_EQ(gGUIMap->GetBigMapWindow()->GetRect().left, map.left - 11.0f);
    EXPECT_TRUE(gGUIMap->ContainsPoint(map.left + 1.0f, map.top + 1.0f));

    // Hovering names the creature under the mouse just above the pointer;
    // 10 pixels off is too far, and closing the map takes the label away.
    const float mx = map.left + 200.0f, my = map.top + 100.0f + 6.0f;
    screen.mManager.SetMousePosition(mx, my);
    screen.Draw();
    EXPECT_EQ(gGUIMap->GetHoveredCreature(), bo);
    const GUIRenderItem* name = screen.FindText("Bo");
    ASSERT_NE(name, nullptr) << "the label names the creature";
    const Vector2 nameSize = gClientFonts.mSmallFont->GetStringSize("Bo");
    EXPECT_NEAR(name->mRect.left + nameSize.x * 0.5f, mx, 1.0f) << "centred on the pointer";
    EXPECT_NEAR(name->mRect.top + nameSize.y * 0.5f, my - 20.0f, 1.0f) << "20 pixels above it";
    const Rect plate = gGUIMap->GetCreatureLabel()->GetRect();
    EXPECT_TRUE(plate.Contains(mx, my - 20.0f));
    EXPECT_GT(LitPixelsIn(screen.mPixels, WindowTestScreen::kWidth, int(plate.left), int(plate.top), int(plate.right),
                          int(plate.bottom)),
              int(plate.GetWidth() * plate.GetHeight() * 0.5f))
        << "the plate is drawn";
    EXPECT_TRUE(gGUIMap->ContainsPoint(mx, my)) << "the label leaves the click to the map";
    screen.mManager.SetMousePosition(map.left + 200.0f, map.top + 110.0f);
    screen.Draw();
    EXPECT_EQ(gGUIMap->GetHoveredCreature(), nullptr);
    EXPECT_EQ(screen.FindText("Bo"), nullptr);
    screen.mManager.SetMousePosition(mx, my);
    screen.Draw();
    ASSERT_NE(screen.FindText("Bo"), nullptr);
    gGUIMap->mBigMapOpen = false;
    screen.Draw();
    EXPECT_EQ(screen.FindText("Bo"), nullptr) << "no label without the big map";
    EXPECT_TRUE(gGUIMap->GetCreatureLabel()->IsHidden());
    gGUIMap->mBigMapOpen = true;
    screen.Draw();

    GUIEvent click = MouseUpAt(map.left + 150.0f, map.top + 10.0f);
    gGUIMap->OnMouseUp(&click);
    std::vector<std::vector<uint8_t>> sent = screen.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    NetPacket clicked = AsReceivedPacket(sent[0]);
    MapPingMessage ping;
    ASSERT_TRUE(ping.Read(clicked));
    EXPECT_EQ(ping.mId, ann->mWorldId.GetValue());
    EXPECT_EQ(ping.mPosition.x, 150.0f);
    EXPECT_EQ(ping.mPosition.y, -1.0f);
    EXPECT_EQ(ping.mPosition.z, -10.0f);
    EXPECT_EQ(ping.mKind, 3u);

    game.DeliverBytes(annPlayer, sent[0]);
    EXPECT_TRUE(game.MessagesTo(cydPlayer, PACKET_MAP_PING).empty());
    const std::vector<std::vector<uint8_t>> toBo = game.MessagesTo(boPlayer, PACKET_MAP_PING);
    ASSERT_EQ(toBo.size(), 1u);

    // Bo's client takes the ping to its map, which pulses it; from a muted
    // player it is dropped.
    gGlobalState.playerCharacter = bo;
    screen.mCamera.mTarget = bo->mPosition;
    InstallHudHooks();
    gClient.mMuteList.push_back("ann");
    NetPacket muted = AsReceivedPacket(toBo[0]);
    gClient.HandlePacket(muted);
    EXPECT_TRUE(gGUIMap->GetPings().empty());
    gClient.mMuteList.clear();
    const Rect ringBox(map.left + 130.0f, map.top, map.left + 170.0f, map.top + 20.0f);
    // White pixels: the ping of this kind is drawn in white over the map.
    auto white = [&]()
    {
        int n = 0;
        for (int y = int(ringBox.top); y < int(ringBox.bottom); ++y)
            for (int x = int(ringBox.left); x < int(ringBox.right); ++x)
                n += (screen.mPixels[size_t(y) * WindowTestScreen::kWidth + size_t(x)] & 0x00F0F0F0u) == 0x00F0F0F0u;
        return n;
    };
    const int before = white();
    NetPacket arrived = AsReceivedPacket(toBo[0]);
    gClient.HandlePacket(arrived);
    gHudHooks = HudHooks();
    ASSERT_EQ(gGUIMap->GetPings().size(), 1u);
    EXPECT_EQ(gGUIMap->GetPingedCreature(0), ann);
    screen.Draw();
    std::vector<const GUIRenderItem*> rings = screen.CellItems(gGUIMap->mPingCell);
    ASSERT_FALSE(rings.empty());
    EXPECT_EQ(rings[0]->mRect.left + rings[0]->mRect.right, 2.0f * (map.left + 150.0f));
    EXPECT_EQ(rings[0]->mRect.right - rings[0]->mRect.left, 48.0f);
    EXPECT_GT(white(), before + 30);

    // With the big map closed the ping, 103 units from Bo, stands at 88 on
    // the minimap, half as big.
    gGUIMap->mBigMapOpen = false;
    screen.Draw();
    EXPECT_EQ(gGUIMap->GetBigMapWindow(), nullptr);
    const MapMarker* edge = nullptr;
    for (const MapMarker& marker : gGUIMap->GetMarkers())
        edge = marker.icon == &gGUIMap->mPingCell ? &marker : edge;
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->size, 24.0f);
    EXPECT_NEAR(std::sqrt((edge->x - 200.0f) * (edge->x - 200.0f) + (edge->z + 100.0f) * (edge->z + 100.0f)), 88.0f,
                0.01f);
}

// Repeated pings of one player keep one entry; the sound plays again only
// once the last ping is a quarter second old; a ping ends after 4 s, or at
// once when its player leaves, fading over its last second as its ring
// pulses.
TEST(MapWindow, PingsRefreshOneEntryAndFade)
{
    MapScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    Creature* ann = screen.Add(0x43000001, "Ann", "Light", 100.0f, -100.0f);
    gGUIMap->AddCreaturePing(ann, 10.0f, 0.0f, -10.0f, 0);
    gGUIMap->Update(0.2f);
    gGUIMap->AddCreaturePing(ann, 12.0f, 0.0f, -10.0f, 0);
    EXPECT_EQ(gGUIMap->GetPingSoundCount(), 1);
    gGUIMap->Update(0.3f);
    gGUIMap->AddCreaturePing(ann, 14.0f, 0.0f, -10.0f, 2);
    EXPECT_EQ(gGUIMap->GetPingSoundCount(), 2);
    ASSERT_EQ(gGUIMap->GetPings().size(), 1u);
    EXPECT_EQ(gGUIMap->GetPings()[0].x, 14.0f);
    EXPECT_EQ(gGUIMap->GetPingedCreature(0), ann);
    gGUIMap->Update(3.9f);
    EXPECT_EQ(gGUIMap->GetPings().size(), 1u);
    gGUIMap->Update(0.2f);
    EXPECT_TRUE(gGUIMap->GetPings().empty());

    // A player who leaves takes its ping along: the modes that ask for the
    // pinged creatures never get one that is gone.
    Creature* bo = screen.Add(0x43000002, "Bo", "Light", 120.0f, -100.0f);
    gGUIMap->AddCreaturePing(bo, 20.0f, 0.0f, -20.0f, 1);
    screen.mWorld.RemoveObject(bo);
    EXPECT_EQ(gGUIMap->GetPingedCreature(0), nullptr);
    gGUIMap->Update(0.1f);
    EXPECT_TRUE(gGUIMap->GetPings().empty());

    struct Case
    {
        float timeLeft;
        uint32_t kind;
        float size;
        uint32_t colour;
    };
    const Case cases[] = {
        {4.0f, 0, 48.0f, 0xFFFF0000u}, {3.75f, 1, 53.0f, 0xFF00FFFFu}, {1.25f, 2, 55.5f, 0xFFFFFF00u},
        {0.5f, 7, 68.0f, 0x7FFFFFFFu}, {0.25f, 0, 60.5f, 0x3FFF0000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeLeft);
        EXPECT_FLOAT_EQ(GUIMapWindow::PingSize(c.timeLeft), c.size);
        EXPECT_EQ(GUIMapWindow::PingColour(c.timeLeft, c.kind), c.colour);
    }
}

// An object whose file gives it a map icon is marked on the map with that
// icon at its place, in white and without a creature; drawn, it shows on
// the minimap beside the player.
TEST(MapWindow, AnObjectWithAMapIconIsMarkedAtItsPlace)
{
    MapScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    Creature* ann = screen.Add(0x43000001, "Ann", "Light", 100.0f, -100.0f);
    gGlobalState.playerCharacter = ann;
    screen.mCamera.mTarget = ann->mPosition;
    XMLDocument file;
    ASSERT_TRUE(file.ParseText("<compoundObject><object type=\"interactionBox\" "
                               "mapIcon=\"system/textures/gameGUI.dds,478,192,18,18\" /></compoundObject>"));
    CompoundObject* object = new CompoundObject(&screen.mWorld);
    ASSERT_TRUE(object->Load(&file));
    object->SetPosition(120.0f, 0.0f, -110.0f);
    screen.mWorld.AddObject(object);
    object->Release();

    screen.Draw();
    const MapMarker* marker = nullptr;
    for (const MapMarker& m : gGUIMap->GetMarkers())
        if (m.creature == nullptr && m.icon != nullptr && m.icon->mTexture == object->mMapIcon->mTexture)
            marker = &m;
    ASSERT_NE(marker, nullptr) << "no marker of the object";
    EXPECT_EQ(marker->x, 120.0f);
    EXPECT_EQ(marker->z, -110.0f);
    EXPECT_EQ(marker->size, 24.0f);
    EXPECT_EQ(marker->weight, 0.5f);
    EXPECT_EQ(marker->colour, 0xFFFFFFFFu);
    EXPECT_EQ(marker->icon->mLeft, object->mMapIcon->mLeft);
    EXPECT_EQ(marker->icon->mBottom, object->mMapIcon->mBottom);
    EXPECT_FALSE(screen.CellItems(*marker->icon).empty()) << "the marker is not drawn";

    screen.mWorld.RemoveObject(object);
    screen.Draw();
    for (const MapMarker& m : gGUIMap->GetMarkers())
        EXPECT_FALSE(m.creature == nullptr && m.size == 24.0f) << "the removed object is still marked";
}
