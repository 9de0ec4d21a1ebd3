/*
 * Checks how a compound object is built from XML and how it behaves in a world: which parts it
 * keeps, which scripts it starts and ends, what it tells the server, and where its parts and boxes
 * land when it is moved. ObjectFromText parses a text and loads an object for a given world, and
 * PlacedObject adds a sloping terrain to that. Each test releases the object it loaded, while the
 * world is still alive. Two plain tests at the end cover a missing file and the bounds of a mesh.
 */
#include "world/compoundObject.h"

#include "platform/graphics/triangleList.h"
#include "server/packetType.h"
#include "server/server.h"
#include "support/capturingNetServer.h"
#include "util/crc32.h"
#include "util/xmlDocument.h"
#include "world/compoundObjectAnimationScript.h"
#include "world/compoundObjectPart.h"
#include "world/globalState.h"
#include "world/liveCounts.h"
#include "world/terrain.h"
#include "world/world.h"

#include "worldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// An object loaded from text, for a given world.
class ObjectFromText : public InScratchFolder
{
protected:
    // The client mode is a global that some tests change, so it is put back here to keep one test
    // from deciding what the next one loads.
    void TearDown() override
    {
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        InScratchFolder::TearDown();
    }

    // Hands the object back whether or not loading worked, and the caller must release it. The
    // outcome goes to result when one is given. The document is gone on return, so the tests see
    // what the object itself has kept.
    CompoundObject* Load(World* world, const char* text, bool* result = nullptr)
    {
        XMLDocument document;
        EXPECT_TRUE(document.ParseText(text));
        CompoundObject* object = new CompoundObject(world);
        bool loaded = object->Load(&document);
        if (result != nullptr)
        {
            *result = loaded;
        }
        return object;
    }
};

// Two interaction boxes (one interactive, rotated in degrees), a part of an
// unknown kind, an editor-only marker and two scripts both called "Idle".
const char* const kGate = R"(<compoundObject name="gate.name">
  <object type="InteractionBox" id="lever" isInteractive="true" occlusionFades="1" positionX="1" positionY="2" positionZ="3"
          interactionBoxOffsetX="0.5" interactionBoxOffsetY="1" interactionBoxOffsetZ="0"
          interactionBoxSizeX="2" interactionBoxSizeY="4" interactionBoxSizeZ="6"
          interactionBoxRotationX="0" interactionBoxRotationY="90" interactionBoxRotationZ="0"
          mapIcon="system/textures/none.dds,0,0,16,16" />
  <object type="catapult" positionX="9" />
  <object type="interactionBox" editorOnly="true" id="editorMarker" />
  <object type="interactionBox" positionType="independent" id="post" />
  <animationScript id="Idle"><event type="shake" time="2" /></animationScript>
  <animationScript id="Open"><event type="shake" time="1" /></animationScript>
  <animationScript id="Idle" isLooping="true"><event type="shake" time="5" /></animationScript>
</compoundObject>)";

TEST_F(ObjectFromText, ReadsPartsSkipsUnknownKindsAndStartsTheIdleScripts)
{
    World world(World::kClient);
    bool loaded = false;
    CompoundObject* object = Load(&world, kGate, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(object->mName, "gate.name");

    // The unknown kind and the editor-only part are left out.
    ASSERT_EQ(object->mParts.Size(), 2u);
    EXPECT_NE(ReadLog().find("unknown type \"catapult\""), std::string::npos);
    CompoundObjectPart* lever = object->mParts[0];
    EXPECT_STREQ(lever->mId, "lever");
    // The file spells this kind "InteractionBox" and the other parts "interactionBox"; both are
    // accepted, so the case of a kind does not matter, unlike that of a script id below.
    EXPECT_EQ(lever->mType, CompoundObjectPart::TYPE_INTERACTION_BOX);
    EXPECT_EQ(lever->mOwner, object);
    // The lever names no position type, which reads as -1; "independent" on the post reads as 1.
    EXPECT_EQ(lever->mPositionType, -1);
    EXPECT_TRUE(lever->mIsInteractive);
    EXPECT_TRUE(lever->mOcclusionFades);
    EXPECT_EQ(lever->mRelativePosition, Vector3(1, 2, 3));
    EXPECT_EQ(lever->mInteractionBoxSize, Vector3(2, 4, 6));
    // The file gives 90 degrees and the part holds radians.
    EXPECT_NEAR(lever->mInteractionBoxRotation.y, 1.5707963f, 1e-5f);
    EXPECT_EQ(object->mParts[1]->mPositionType, 1);
    EXPECT_FALSE(object->mParts[1]->mIsInteractive);
    // One interactive part is enough to make the whole object interactive, although the post is
    // not.
    EXPECT_TRUE(object->mIsInteractive);
    EXPECT_TRUE(object->mHasMapIcon);
    EXPECT_NE(object->mMapIcon, nullptr);

    // A start by id starts every script of that id, the last "Idle" too.
    ASSERT_EQ(object->mAnimationScripts.Size(), 3u);
    // Loading starts "Idle" by itself, which matches the scripts at 0 and 2 and leaves "Open" at 1
    // alone.
    EXPECT_EQ(object->mRunningScripts.Size(), 2u);
    EXPECT_TRUE(object->mRunningScripts.Contains(object->mAnimationScripts[2]));
    EXPECT_FALSE(object->mRunningScripts.Contains(object->mAnimationScripts[1]));
    EXPECT_TRUE(object->IsAnimationRunning("Idle"));
    EXPECT_FALSE(object->IsAnimationRunning("idle"));
    object->Release();
}

TEST_F(ObjectFromText, EditorOnlyPartsLoadWhileALevelIsEdited)
{
    gGlobalState.clientMode = GlobalState::kEditing;
    World world(World::kEditor);
    CompoundObject* object = Load(&world, kGate);
    ASSERT_EQ(object->mParts.Size(), 3u);
    // The marker sits between the lever and the post, as in the file; the unknown kind before it
    // takes up no place.
    EXPECT_STREQ(object->mParts[1]->mId, "editorMarker");
    object->Release();
}

// Whether editor-only parts load is the object's own world's business: a
// server or client world in the same process as an editing client drops
// them, and an editor world keeps them whatever the client does.
TEST_F(ObjectFromText, EditorOnlyPartsFollowTheWorldsModeNotTheClients)
{
    struct Case
    {
        int worldMode;
        int clientMode;
        bool kept;
    };
    // World mode and client mode are set against each other, so a load that looked at the client's
    // mode would fail the first three rows.
    const Case cases[] = {
        {World::kServer, GlobalState::kEditing, false},
        {World::kClient, GlobalState::kEditing, false},
        {World::kEditor, GlobalState::kNetworkGame, true},
        {World::kServer, GlobalState::kNetworkGame, false},
    };
    for (const Case& c : cases)
    {
        gGlobalState.clientMode = c.clientMode;
        World world(c.worldMode);
        CompoundObject* object = Load(&world, kGate);
        bool found = false;
        for (CompoundObjectPart* part : object->mParts)
            found = found || std::strcmp(part->mId, "editorMarker") == 0;
        EXPECT_EQ(found, c.kept) << "world mode " << c.worldMode << ", client mode " << c.clientMode;
        // The count is checked as well as the id, so that dropping the marker does not take
        // another part with it.
        EXPECT_EQ(object->mParts.Size(), c.kept ? 3u : 2u) << "world mode " << c.worldMode;
        object->Release();
    }
}

TEST_F(ObjectFromText, ServerWorldListsTheMarkerWithoutMakingAnIcon)
{
    World world(World::kServer);
    CompoundObject* object = Load(&world, kGate);
    // The flag comes from the file in any of these worlds, but the icon itself stays null on a
    // server, so code there must test the flag and not the pointer.
    EXPECT_TRUE(object->mHasMapIcon);
    EXPECT_EQ(object->mMapIcon, nullptr);
    object->Release();
}

TEST_F(ObjectFromText, PartsAndScriptsGoWithTheObject)
{
    // The counters are shared by the whole process, so they are compared with their values before
    // the load rather than with zero.
    const int parts = gLiveCompoundObjectParts;
    const int objects = gLiveCompoundObjects;
    World world(World::kClient);
    CompoundObject* object = Load(&world, kGate);
    // Two parts, since a client world drops the editor-only marker and the unknown kind makes
    // none.
    EXPECT_EQ(gLiveCompoundObjectParts, parts + 2);
    object->Release();
    EXPECT_EQ(gLiveCompoundObjectParts, parts);
    EXPECT_EQ(gLiveCompoundObjects, objects);
}

// A started script that is already playing keeps its time; the server is
// told about every start and stop, matched or not.
TEST_F(ObjectFromText, ServerPassesOnStartsAndStops)
{
    CapturingNetServer net;
    Server server;
    World world(World::kServer);
    server.mNet = &net;
    server.mWorld = &world;
    // The server must be attached before the object is loaded, because the start made by loading
    // is one of the three counted below.
    world.SetServer(&server);

    CompoundObject* object = Load(&world, kGate);
    object->Update(0.5f);
    CompoundObjectAnimationScript* idle = object->mAnimationScripts[2];
    EXPECT_FLOAT_EQ(idle->mTime, 0.5f);
    // The id is passed here as its checksum, while the calls below take the name; both lead to the
    // same scripts. Starting again neither rewinds the script nor lists it a second time.
    object->StartAnimation(Crc32("Idle"), 0.0f);
    EXPECT_FLOAT_EQ(idle->mTime, 0.5f);
    EXPECT_EQ(object->mRunningScripts.Size(), 2u);
    object->StartAnimationByName("Missing", 1.0f);
    object->StopAnimationByName("Idle");
    // The running list is looked at after one more update, so the test does not require a stop to
    // empty it at once.
    object->Update(0.1f);
    EXPECT_TRUE(object->mRunningScripts.IsEmpty());
    // Flushed before the messages are read, so that packets still waiting to be merged are counted
    // too.
    server.FlushMergePacket();

    int starts = 0;
    int stops = 0;
    for (const CapturingNetServer::Sent& message : net.Messages())
    {
        // The first byte of a message is its packet type, and a match adds one.
        starts += message.bytes[0] == PACKET_PLAY_ANIMATION_SCRIPT;
        stops += message.bytes[0] == PACKET_STOP_ANIMATION_SCRIPT;
    }
    // The load's own "Idle" start, the repeated one, the unmatched one.
    EXPECT_EQ(starts, 3);
    // One message for the call, although two scripts carry the id "Idle"; the starts are counted
    // by call in the same way.
    EXPECT_EQ(stops, 1);
    world.SetServer(nullptr);
    object->Release();
}

TEST_F(ObjectFromText, ScriptEndsAfterItsLastEventUnlessLooping)
{
    World world(World::kClient);
    CompoundObject* object = Load(&world, kGate);
    object->StartAnimationByName("Open", 0.0f);
    ASSERT_TRUE(object->IsAnimationRunning("Open"));
    // The only event of "Open" is at 1 second: at 0.6 it is still ahead, at 1.2 it has passed and
    // the script ends.
    object->Update(0.6f);
    EXPECT_TRUE(object->IsAnimationRunning("Open"));
    object->Update(0.6f);
    EXPECT_FALSE(object->IsAnimationRunning("Open"));
    // The looping "Idle" outlives its last event.
    for (int i = 0; i < 10; ++i)
    {
        object->Update(1.0f);
    }
    // By now 11.2 seconds have gone by, well past the events at 2 and 5, so it is the looping
    // "Idle" that keeps this true.
    EXPECT_TRUE(object->IsAnimationRunning("Idle"));
    // A stopped script plays again from the start once restarted.
    object->StartAnimationByName("Open", 0.0f);
    // Had the script kept its old 1.2 seconds, this step would end it at once; from zero it
    // reaches 0.6 and plays on.
    object->Update(0.6f);
    EXPECT_TRUE(object->IsAnimationRunning("Open"));
    object->Release();
}

// A world whose terrain rises 1 unit per world unit towards +x.
class PlacedObject : public ObjectFromText
{
protected:
    void SetUp() override
    {
        ObjectFromText::SetUp();
        mWorld.mTerrain = new Terrain(&mWorld);
        // 2 x 2 patches give 16 x 16 samples, so the ground reaches from x = 0 to 30 and from z =
        // 0 down to -30.
        mWorld.mTerrain->Create(2, 2);
        for (uint32_t z = 0; z < mWorld.mTerrain->sizeZ; ++z)
        {
            for (uint32_t x = 0; x < mWorld.mTerrain->sizeX; ++x)
            {
                // Samples are 2 units apart and 100 height steps make a unit, so 200 a sample is a
                // slope of one. The highest, 200 * 15 = 3000, fits well into 16 bits.
                mWorld.mTerrain->mHeights[mWorld.mTerrain->SampleIndex(x, z)] = int16_t(200 * x);
            }
        }
    }

    World mWorld{World::kServer};
};

const char* const kTwoPosts = R"(<compoundObject>
  <object type="interactionBox" positionX="4" positionY="1" positionType="independent" />
  <object type="interactionBox" positionX="4" positionY="1" isInteractive="true"
          interactionBoxOffsetX="0" interactionBoxOffsetY="0" interactionBoxOffsetZ="2"
          interactionBoxSizeX="1" interactionBoxSizeY="1" interactionBoxSizeZ="1" />
</compoundObject>)";

TEST_F(PlacedObject, PartsFollowTheRotationAndIndependentOnesTheGround)
{
    CompoundObject* object = Load(&mWorld, kTwoPosts);
    // A quarter turn about y takes the offset (4, 1, 0) to (0, 1, -4).
    object->mRotation = Vector3(0.0f, 1.5707963f, 0.0f);
    // The rotation is set first because this call places the parts with it. The height of 50 is
    // dropped for that of the ground, which is 10 at x = 10.
    object->SetPosition(10.0f, 50.0f, -10.0f);
    EXPECT_NEAR(object->mPosition.y, 10.0f, 1e-4f);

    CompoundObjectPart* independent = object->mParts[0];
    CompoundObjectPart* follower = object->mParts[1];
    EXPECT_NEAR(independent->mWorldPosition.x, 10.0f, 1e-4f);
    EXPECT_NEAR(independent->mWorldPosition.z, -14.0f, 1e-4f);
    // Both parts land at (10, -14) on the map. The independent one takes the ground's height there
    // and loses its own offset of 1; the follower keeps it and stands at 10 + 1.
    EXPECT_NEAR(independent->mWorldPosition.y, 10.0f, 1e-4f);
    EXPECT_NEAR(follower->mWorldPosition.y, 11.0f, 1e-4f);

    // Each part's box sits around the part, and the object's box holds them.
    Vector3 centre;
    follower->mBoundingBox.GetCenter(&centre);
    EXPECT_NEAR(centre.x, 10.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 11.0f, 1e-4f);
    EXPECT_NEAR(centre.z, -14.0f, 1e-4f);
    EXPECT_NEAR(object->mBoundingBox.min.z, -15.0f, 1e-4f);
    // The far side is the object's own z of -10, not that of the parts round -14, so the box takes
    // in the object's position as well.
    EXPECT_NEAR(object->mBoundingBox.max.z, -10.0f, 1e-4f);

    // The interaction box turns with the object: its offset along z ends
    // up along x.
    BoundingBox box;
    Matrix placement;
    // The box comes back unplaced, with a matrix that takes it into the world, so its centre means
    // little until transformed. The offset (0, 0, 2) turns into (2, 0, 0) and is added to the part
    // at (10, 11, -14).
    follower->GetInteractionBox(&box, &placement);
    Vector3 boxCentre;
    box.GetCenter(&boxCentre);
    Vector3 placed;
    Vec3TransformCoord(&placed, &boxCentre, &placement);
    EXPECT_NEAR(placed.x, 12.0f, 1e-4f);
    EXPECT_NEAR(placed.y, 11.0f, 1e-4f);
    EXPECT_NEAR(placed.z, -14.0f, 1e-4f);

    // Moving again moves the boxes by the same amount.
    object->SetPosition(12.0f, 0.0f, -10.0f);
    // A move must shift the old box by 2 in x; boxes left behind or grown over both places would
    // not be centred on 12.
    follower->mBoundingBox.GetCenter(&centre);
    EXPECT_NEAR(centre.x, 12.0f, 1e-4f);
    object->Release();
}

TEST_F(PlacedObject, LockedObjectsKeepTheirHeightAndOthersLandOnTheGround)
{
    struct Case
    {
        bool locked;
        Vector3 position;
        float expectedY;
    };
    // At x = 4 the slope is 4 units high. The last two rows lie off the terrain, one at negative x
    // and one at positive z, where the ground counts as 0.
    const Case cases[] = {
        {false, Vector3(4.0f, 99.0f, -4.0f), 4.0f},
        {true, Vector3(4.0f, 99.0f, -4.0f), 99.0f},
        {false, Vector3(-5.0f, 99.0f, -4.0f), 0.0f},
        {false, Vector3(4.0f, 99.0f, 40.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        CompoundObject* object = Load(&mWorld, kTwoPosts);
        // The lock has to be set before the move, since SetPosition is what picks the height.
        object->mPositionLocked = c.locked;
        object->SetPosition(c.position.x, c.position.y, c.position.z);
        EXPECT_NEAR(object->mPosition.y, c.expectedY, 1e-4f) << c.position.x << " " << c.position.z;
        object->Release();
    }
}

TEST(CompoundObjectFile, MissingFileDoesNotLoadButIsNamed)
{
    // The object needs no world for this, and it must be released even though loading fails.
    CompoundObject* object = new CompoundObject(nullptr);
    EXPECT_FALSE(object->LoadFile("data/objects/none.cmp"));
    EXPECT_STREQ(object->mFileName, "data/objects/none.cmp");
    object->Release();
}

TEST(MeshBounds, BoxAndRadiusOverTheVertexPositions)
{
    // No mesh gives a radius of zero, so callers may ask without a check.
    EXPECT_EQ(MeshBoundingRadius(nullptr), 0.0f);
    TriangleList list(1, 3, 0x002);
    const float positions[3][3] = {{1, -2, 3}, {-4, 0, 0.5f}, {0, 6, -1}};
    // The vertices are copied straight into the buffer, so their count has to be set by hand.
    list.mNumVertices = 3;
    for (int i = 0; i < 3; ++i)
    {
        memcpy(list.mVertices + i * list.mVertexStride, positions[i], sizeof(positions[i]));
    }
    BoundingBox box = MeshBoundingBox(&list);
    // Each side of the box may come from a different vertex: -4 from the second, -2 from the first
    // and -1 from the third.
    EXPECT_EQ(box.min, Vector3(-4, -2, -1));
    EXPECT_EQ(box.max, Vector3(1, 6, 3));
    // The radius is measured from the origin, not from the centre of the box: the farthest vertex
    // is (0, 6, -1), at the square root of 37.
    EXPECT_FLOAT_EQ(MeshBoundingRadius(&list), 6.0827627f);
}
} // namespace
