/*
 * Scripts keyboard, mouse and ray input for the level editor and checks what it does to the world,
 * the terrain and its own state. Most interactive tests derive from EditorInputScene: Key and
 * Button post events, Frame turns them into one EditorInput with a vertical ray and passes both to
 * HandleEditorInput, and Click and Tap chain such frames into whole gestures. The editor under
 * test there is the global gLevelEditor, so its selection, ghosts, undo stack and mode outlast a
 * single call and have to be put back when a test ends. The brush and material tests use a local
 * LevelEditor instead and call its loading and picking methods directly.
 */
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "util/math/matrix.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/liveCounts.h"
#include "world/meshPart.h"

#include "editorScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The digit keys are reached by adding to kKey1, as the stamp test does with kKey1 + 3 for the
// fourth one.
constexpr int kKey1 = 0x02, kKeyW = 0x11, kKeyR = 0x13, kKeyT = 0x14, kKeyCtrl = 0x1D, kKeyShift = 0x2A, kKeyZ = 0x2C,
              kKeyC = 0x2E, kKeyL = 0x26, kKeyDelete = 0xD3;
constexpr float kHalfPi = 1.5707963f;

// The editor fed frame by frame through our keyboard and mouse, the way the
// window's message pump feeds them.
class EditorInputScene : public EditorScene
{
protected:
    // The base fixture is set up first, so whatever it keeps alive is already part of the counts
    // recorded here. TearDown compares against those counts, which turns each test of this fixture
    // into a leak check as well.
    void SetUp() override
    {
        EditorScene::SetUp();
        mCompoundsBefore = gLiveCompoundObjects.load();
        mPartsBefore = gLiveCompoundObjectParts.load();
        mCreaturesBefore = gLiveCreatures.load();
        gLevelEditor.mMode = LevelEditor::kModeObjects;
    }
    // Everything a test may have left in the editor or the world goes first, then the counts are
    // compared, and the base fixture is torn down last. Comparing after EditorScene::TearDown
    // would measure against a baseline that was taken while that fixture was up.
    void TearDown() override
    {
        // A deleted object can come back through undo, so the stack has to be emptied before a
        // live count means anything.
        gLevelEditor.mUndoStack.Clear();
        gLevelEditor.ReleaseGhosts();
        // Taking element 0 until the array is empty relies on RemoveObject shrinking the array; an
        // index that moved forward would skip entries.
        while (!mWorld->mObjects.IsEmpty())
            mWorld->RemoveObject(mWorld->mObjects[0]);
        while (!mWorld->mCreatures.IsEmpty())
            mWorld->RemoveObject(mWorld->mCreatures[0]);
        EXPECT_EQ(gLiveCompoundObjects.load(), mCompoundsBefore);
        EXPECT_EQ(gLiveCompoundObjectParts.load(), mPartsBefore);
        EXPECT_EQ(gLiveCreatures.load(), mCreaturesBefore);
        EditorScene::TearDown();
    }

    // Key and Button only post the event. The editor reacts in the next Frame, so several events
    // posted in a row reach it together.
    void Key(int key, bool down) { mKeyboard.OnKeyEvent(key, down, false); }
    void Button(int button, bool down) { mMouse.OnButton(button, down); }

    // One frame with the mouse over world point (x, z), seen from above.
    void Frame(float x, float z, float dt = 0.1f)
    {
        // Both devices are updated before the input is handled, so that events posted since the
        // last frame count for this one.
        mKeyboard.Update();
        mMouse.Update();
        EditorInput input;
        input.mKeyboard = &mKeyboard;
        input.mMouse = &mMouse;
        input.mMouseX = mMouseX;
        input.mMouseY = mMouseY;
        input.mFrameTime = dt;
        // Without mCamera the editor gets no camera target, so the other tests can press flight
        // keys without a camera to move.
        input.mCameraTarget = mCamera ? &mCameraTarget : nullptr;
        // The ray starts 50 units up and points straight down, so it is independent of mMouseX and
        // mMouseY. A test can thus move the pointer on the screen while the world point stays put,
        // or the reverse.
        const Ray ray{Vector3(x, 50.0f, z), Vector3(0.0f, -1.0f, 0.0f)};
        HandleEditorInput(input, &ray);
    }
    // Press and release get a frame each, since the editor has to see the button go down and then
    // up. Ctrl is held across both and let go in a third frame, so it does not carry over into the
    // next gesture.
    void Click(float x, float z, bool ctrl = false)
    {
        if (ctrl)
            Key(kKeyCtrl, true);
        Button(0, true);
        Frame(x, z);
        Button(0, false);
        Frame(x, z);
        if (ctrl)
        {
            Key(kKeyCtrl, false);
            Frame(x, z);
        }
    }
    // The held modifiers go down before the key and stay down for the frame in which the key is
    // first seen, so the editor meets the full combination at once. The second frame takes in the
    // releases; without it a repeated Tap of the same key would not look like a new press.
    void Tap(int key, std::initializer_list<int> held = {})
    {
        for (int h : held)
            Key(h, true);
        Key(key, true);
        Frame(0.5f, 0.5f);
        Key(key, false);
        for (int h : held)
            Key(h, false);
        Frame(0.5f, 0.5f);
    }

    // A registered object with one box-picked part 2 units wide.
    CompoundObject* Place(float x, float z, uint8_t colour = 255)
    {
        // The object is released after it has been added, which leaves the world's reference to
        // keep it alive. The returned pointer is therefore borrowed and ends with the object's
        // removal, unless something else, such as the undo stack, holds on to it.
        auto* object = new CompoundObject(mWorld);
        auto* part = new CompoundObjectPart(mWorld);
        part->mType = CompoundObjectPart::TYPE_PARTICLE_SYSTEM;
        part->mOwner = object;
        // The box is relative to the object: one placed at (10, -10) is hit from 9 to 11 in x and
        // from -11 to -9 in z.
        part->mBoundingBox = BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
        object->mParts.Add(part);
        object->mColorIndex = colour;
        object->SetPosition(x, 0.0f, z);
        mWorld->AddObject(object);
        object->Release();
        return object;
    }
    // Copies the selection in its own order, so comparisons with the result check the order of
    // selecting as well as the members.
    std::vector<CompoundObject*> Selection() const
    {
        return std::vector<CompoundObject*>(gLevelEditor.mSelection.begin(), gLevelEditor.mSelection.end());
    }

    Keyboard mKeyboard;
    Mouse mMouse;
    // Pointer position in screen units, used to measure a rectangle drag; the world point comes
    // from Frame's arguments.
    float mMouseX = 100.0f;
    float mMouseY = 100.0f;
    // Set by a test that wants the flight keys to reach mCameraTarget.
    bool mCamera = false;
    Vector3 mCameraTarget = Vector3(0, 0, 0);
    // Live counts taken at the end of SetUp. They are differences to compare with, not expected to
    // be zero.
    int mCompoundsBefore = 0;
    int mPartsBefore = 0;
    int mCreaturesBefore = 0;
};
} // namespace

TEST_F(EditorInputScene, ClickSelectsAndCtrlClickToggles)
{
    CompoundObject* a = Place(10, -10, 7);
    CompoundObject* b = Place(20, -10, 9);
    Click(10, -10);
    EXPECT_EQ(Selection(), std::vector<CompoundObject*>{a});
    // Selecting an object also takes over its colour index, here 7 from a.
    EXPECT_EQ(gLevelEditor.mColourIndex, 7);
    // A plain click on the object that is already selected deselects it.
    Click(10, -10);
    EXPECT_TRUE(Selection().empty());
    // Half a unit off a's centre in both axes is still inside its box, which reaches one unit each
    // way.
    Click(10.5f, -9.5f);
    Click(20, -10, true);
    EXPECT_EQ(Selection(), (std::vector<CompoundObject*>{a, b}));
    Click(10, -10, true);
    EXPECT_EQ(Selection(), std::vector<CompoundObject*>{b});
    // A click on bare ground keeps the selection.
    Click(40, -40);
    EXPECT_EQ(Selection(), std::vector<CompoundObject*>{b});
}

TEST_F(EditorInputScene, RectangleStartsOnlyPastThreePixels)
{
    CompoundObject* a = Place(10, -10);
    CompoundObject* b = Place(20, -10);
    CompoundObject* c = Place(30, -10);
    const struct
    {
        // Pointer movement after the press. The limit applies to each axis by itself and must be
        // exceeded: (3, 3) is about 4.24 long and still no drag, while (3.5, 0) is one.
        float dx;
        float dy;
        bool ctrl;
        bool drags;
        // The expected selection, except that a plain drag also ends with c, which is appended in
        // the loop.
        std::vector<CompoundObject*> selection;
    } cases[] = {
        {3, 3, false, false, {c}},    {-3, 0, false, false, {c}},    {3.5f, 0, false, true, {a, b}},
        {0, -4, false, true, {a, b}}, {5, 5, true, true, {c, a, b}},
    };
    for (const auto& k : cases)
    {
        // Each case starts with c alone selected, which shows whether the release keeps, extends
        // or replaces an existing selection.
        gLevelEditor.mSelection.Clear();
        gLevelEditor.mSelection.Add(c);
        mMouseX = 100;
        mMouseY = 100;
        if (k.ctrl)
            Key(kKeyCtrl, true);
        // The press has a frame of its own at (100, 100), so the movement in the next frame is
        // measured from there. The world point (50, -50) lies on none of the three objects, so a
        // release without a drag is a click on bare ground and keeps c.
        Button(0, true);
        Frame(50, -50);
        mMouseX += k.dx;
        mMouseY += k.dy;
        Frame(50, -50);
        EXPECT_EQ(gLevelEditor.mDragging, k.drags) << k.dx << "," << k.dy;
        // What the renderer found inside the rectangle during the last frame.
        gLevelEditor.mRectangleCandidates.Add(a);
        // The candidates are supplied in the cases without a drag too, where the release has to
        // ignore them.
        gLevelEditor.mRectangleCandidates.Add(b);
        gLevelEditor.mRectangleCandidates.Add(c);
        Button(0, false);
        Frame(50, -50);
        Key(kKeyCtrl, false);
        std::vector<CompoundObject*> expected = k.selection;
        // A plain drag replaces the selection by the candidates in their order, giving a, b, c.
        // With Ctrl the old selection stays in front and c is not added twice, giving c, a, b.
        if (k.drags && !k.ctrl)
            expected.push_back(c);
        EXPECT_EQ(Selection(), expected) << k.dx << "," << k.dy;
        EXPECT_FALSE(gLevelEditor.mDragging);
        // A start of -1 is the idle state, which the release has to restore after a click as well
        // as after a drag.
        EXPECT_EQ(gLevelEditor.mDragStart[0], -1.0f);
    }
}

// b stood `distance` ahead of a along a's facing when both had yaw 0; a
// group turn must keep it there, wherever a now faces.
static void ExpectStillAhead(CompoundObject* a, CompoundObject* b, float distance)
{
    // Turns +z by a's yaw to get its facing. After a quarter turn that is +x, so with a at (8.5,
    // -8.5) and a distance of 3, b is expected at (11.5, -8.5).
    Matrix yaw;
    MatrixRotationYawPitchRoll(&yaw, a->mRotation.y, 0.0f, 0.0f);
    const Vector3 forward(0.0f, 0.0f, 1.0f);
    Vector3 facing;
    Vec3TransformCoord(&facing, &forward, &yaw);
    const Vector3 expected = a->GetPosition() + facing * distance;
    EXPECT_NEAR(b->GetPosition().x, expected.x, 1e-4f) << "yaw " << a->mRotation.y;
    EXPECT_NEAR(b->GetPosition().z, expected.z, 1e-4f) << "yaw " << a->mRotation.y;
    // Moving the positions round the centre is not enough: each object must also have turned by
    // the same angle.
    EXPECT_FLOAT_EQ(a->mRotation.y, b->mRotation.y);
}

TEST_F(EditorInputScene, TurningTheSelectionKeepsItsLayoutWithTheObjectsYaw)
{
    CompoundObject* a = Place(10, -10);
    CompoundObject* b = Place(10, -7);
    gLevelEditor.mSelection.Add(a);
    gLevelEditor.mSelection.Add(b);

    // A quarter turn about the mean (10, -8.5): facing +x, b is now 3 units
    // further along x than a.
    Tap(kKeyR, {kKeyCtrl});
    // The offsets from the mean turn with the group: a's (0, -1.5) becomes (-1.5, 0) and b's (0,
    // 1.5) becomes (1.5, 0).
    EXPECT_NEAR(a->GetPosition().x, 8.5f, 1e-4f);
    EXPECT_NEAR(a->GetPosition().z, -8.5f, 1e-4f);
    EXPECT_NEAR(b->GetPosition().x, 11.5f, 1e-4f);
    EXPECT_NEAR(b->GetPosition().z, -8.5f, 1e-4f);
    EXPECT_NEAR(a->mRotation.y, kHalfPi, 1e-5f);
    EXPECT_NEAR(gLevelEditor.mLastRotation, kHalfPi, 1e-5f);
    ExpectStillAhead(a, b, 3.0f);

    // With Shift it turns back.
    Tap(kKeyR, {kKeyCtrl, kKeyShift});
    EXPECT_NEAR(a->GetPosition().x, 10.0f, 1e-4f);
    EXPECT_NEAR(a->GetPosition().z, -10.0f, 1e-4f);
    EXPECT_NEAR(a->mRotation.y, 0.0f, 1e-5f);

    // R alone turns at one radian per second, and below 0 wraps round; the
    // layout follows every step.
    Key(kKeyR, true);
    // A quarter of a second at one radian per second gives a yaw of 0.25.
    Frame(0.5f, 0.5f, 0.25f);
    EXPECT_NEAR(a->mRotation.y, 0.25f, 1e-5f);
    ExpectStillAhead(a, b, 3.0f);
    Key(kKeyShift, true);
    // R is still down, so Shift only reverses the turn: 0.25 - 0.5 is -0.25, which has to be
    // stored as two pi less 0.25.
    Frame(0.5f, 0.5f, 0.5f);
    EXPECT_NEAR(a->mRotation.y, 6.2831853f - 0.25f, 1e-4f);
    ExpectStillAhead(a, b, 3.0f);
    Key(kKeyR, false);
    Key(kKeyShift, false);
    Frame(0.5f, 0.5f);
}

TEST_F(EditorInputScene, DeleteRemovesObjectsUndoablyAndCreaturesForGood)
{
    Place(10, -10);
    const uint32_t before = mWorld->mObjects.Size();
    Click(10, -10);
    Tap(kKeyDelete);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(mWorld->mObjects.Size(), before - 1);
    // Ctrl+Z brings the object back and Ctrl+Shift+Z deletes it again, so the object count goes
    // from before - 1 to before and down again.
    Tap(kKeyZ, {kKeyCtrl});
    EXPECT_EQ(mWorld->mObjects.Size(), before);
    Tap(kKeyZ, {kKeyCtrl, kKeyShift});
    EXPECT_EQ(mWorld->mObjects.Size(), before - 1);

    gLevelEditor.mMode = LevelEditor::kModeCreatures;
    auto* creature = new Creature(mWorld);
    creature->SetPosition(Vector3(30, 0, -30));
    // Unlike the box of a part in Place, this one is given in world coordinates, around the
    // creature's position (30, 0, -30).
    creature->mBoundingBox = BoundingBox(Vector3(29, -1, -31), Vector3(31, 2, -29));
    mWorld->AddObject(creature);
    creature->Release();
    Click(30, -30);
    EXPECT_EQ(gLevelEditor.mSelectedCreature, creature);
    Tap(kKeyDelete);
    // The creature is destroyed by the delete, so a selection pointer left behind would dangle.
    EXPECT_EQ(gLevelEditor.mSelectedCreature, nullptr);
    EXPECT_TRUE(mWorld->mCreatures.IsEmpty());
    // Gone at once, not waiting in a refused release.
    EXPECT_EQ(gLiveCreatures.load(), mCreaturesBefore);
}

TEST_F(EditorInputScene, PlacingCopiesTheGhostsAndTheCreatureGhost)
{
    // The ghost is handed to the editor and not to the world, so the world's object list holds
    // placed copies only. It still counts as a live object and must be gone when TearDown
    // compares.
    auto* ghost = new CompoundObject(mWorld);
    gLevelEditor.mGhosts.Add(ghost);
    gLevelEditor.mPlacing = true;
    gLevelEditor.mColourIndex = 4;
    Click(16, -18);
    ASSERT_EQ(mWorld->mObjects.Size(), 1u);
    auto* placed = static_cast<CompoundObject*>(mWorld->mObjects[0]);
    EXPECT_NE(placed, ghost);
    EXPECT_NEAR(placed->GetPosition().x, 16.0f, 1e-4f);
    EXPECT_NEAR(placed->GetPosition().z, -18.0f, 1e-4f);
    // The colour comes from the editor's current index, which the test sets to 4 without touching
    // the ghost.
    EXPECT_EQ(placed->mColorIndex, 4);
    // Placing leaves the ghost in the list, ready for another copy.
    EXPECT_EQ(gLevelEditor.mGhosts.Size(), 1u);

    // The placed creature is read from the ghost's file and faces the way
    // the ghost does.
    std::filesystem::create_directories("data/creatures");
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before the click reads it.
    std::ofstream("data/creatures/placedProbe.xml")
        << R"(<creature version="4.0" id="placedProbe" health="80" faction="Dark"><body id="plain"/></creature>)";
    gLevelEditor.mMode = LevelEditor::kModeCreatures;
    // The creature ghost belongs to no world; only its file name and rotation are set, and those
    // are what the placed creature is checked against.
    gLevelEditor.mCreatureGhost = new Creature(nullptr);
    gLevelEditor.mCreatureGhost->mFileName = StringDuplicate("data/creatures/placedProbe.xml");
    gLevelEditor.mCreatureGhost->mRotation = 2.0f;
    Click(6, -8);
    ASSERT_EQ(mWorld->mCreatures.Size(), 1u);
    Creature* creature = mWorld->mCreatures[0];
    EXPECT_NEAR(creature->GetPosition().x, 6.0f, 1e-4f);
    EXPECT_STREQ(creature->mId, "placedProbe");
    EXPECT_STREQ(creature->mFileName, "data/creatures/placedProbe.xml");
    ASSERT_NE(creature->mTeam, nullptr);
    EXPECT_STREQ(creature->mTeam->GetName(), "Dark");
    EXPECT_FLOAT_EQ(creature->mRotation, 2.0f);
    Vector3 facing;
    // The rotation has to reach the orientation too, not just mRotation. At 2 radians the forward
    // vector is (sin 2, 0, cos 2), about (0.91, 0, -0.42).
    creature->mPosition3D.mOrientationPart.GetForward(&facing);
    EXPECT_NEAR(facing.x, std::sin(2.0f), 1e-5f);
    EXPECT_NEAR(facing.z, std::cos(2.0f), 1e-5f);

    // A file that does not load still places a creature where the ghost is.
    delete[] gLevelEditor.mCreatureGhost->mFileName;
    // No file of this name is written by the test, so loading fails and only the position can be
    // checked.
    gLevelEditor.mCreatureGhost->mFileName = StringDuplicate("data/creatures/absent.xml");
    Click(8, -8);
    ASSERT_EQ(mWorld->mCreatures.Size(), 2u);
    EXPECT_NEAR(mWorld->mCreatures[1]->GetPosition().x, 8.0f, 1e-4f);
}

TEST_F(EditorInputScene, CopyOfNothingEmptiesTheGhostsOnly)
{
    // An old ghost is put in by hand, so the copy with an empty selection has something to throw
    // away.
    gLevelEditor.mGhosts.Add(new CompoundObject(mWorld));
    Tap(kKeyC, {kKeyCtrl});
    EXPECT_TRUE(gLevelEditor.mGhosts.IsEmpty());
    EXPECT_FALSE(gLevelEditor.mPlacing);

    CompoundObject* a = Place(10, -10);
    a->mRotation.y = 0.5f;
    gLevelEditor.mSelection.Add(a);
    Tap(kKeyC, {kKeyCtrl});
    ASSERT_EQ(gLevelEditor.mGhosts.Size(), 1u);
    // Copying a real selection goes straight into placing mode, and the ghost keeps the yaw of the
    // object it was made from.
    EXPECT_TRUE(gLevelEditor.mPlacing);
    EXPECT_FLOAT_EQ(gLevelEditor.mGhosts[0]->mRotation.y, 0.5f);
}

TEST_F(EditorInputScene, FlightKeysMoveTheCameraOnlyWithNothingSelected)
{
    mCamera = true;
    CompoundObject* a = Place(10, -10);
    Key(kKeyW, true);
    Frame(0.5f, 0.5f, 1.0f);
    // One second of W moves the target by 5 units.
    EXPECT_NEAR(mCameraTarget.z, 5.0f, 1e-4f);
    gLevelEditor.mSelection.Add(a);
    Frame(0.5f, 0.5f, 1.0f);
    // W is still held, but with a selected the same key moves the object instead: a goes from z
    // -10 to -9 in this second and the camera stays at 5.
    EXPECT_NEAR(mCameraTarget.z, 5.0f, 1e-4f);
    EXPECT_NEAR(a->GetPosition().z, -9.0f, 1e-4f);
    Key(kKeyW, false);
    Frame(0.5f, 0.5f);
}

TEST_F(EditorInputScene, LockKeyTogglesTheSelectionOrAdvancesTheLayer)
{
    CompoundObject* a = Place(10, -10);
    Tap(kKeyL);
    EXPECT_EQ(gLevelEditor.mRenderLayer, 1);
    EXPECT_EQ(std::string(gLevelEditor.mLastMessage.GetText()), "Render layer: walkable");
    gLevelEditor.mSelection.Add(a);
    // With a selected the same key locks it, and the layer has to stay at 1.
    Tap(kKeyL);
    EXPECT_TRUE(a->mPositionLocked);
    EXPECT_EQ(gLevelEditor.mRenderLayer, 1);
}

TEST_F(EditorInputScene, StampKeysStayInsideTheTable)
{
    gLevelEditor.mMode = LevelEditor::kModeHeight;
    gLevelEditor.mStampCount = 3;
    // Only the names are filled in, because the message shows them. They are heap copies, so an
    // earlier name is freed before it is replaced.
    for (uint32_t i = 0; i < 3; ++i)
    {
        delete[] gLevelEditor.mStamps[i].mName;
        gLevelEditor.mStamps[i].mName = StringDuplicate(("stamp" + std::to_string(i)).c_str());
    }
    // With three stamps the index stops at 2: four taps give 1, 2, 2, 2 and do not wrap to the
    // start.
    for (int i = 0; i < 4; ++i)
        Tap(kKeyT);
    EXPECT_EQ(gLevelEditor.mStampIndex, 2u);
    // The size counts from 0, so the fourth digit key selects size 3.
    Tap(kKey1 + 3);
    EXPECT_EQ(gLevelEditor.mStampSize, 3u);
    EXPECT_EQ(gLevelEditor.mCurrentStamp, &gLevelEditor.mStamps[2]);
    EXPECT_EQ(std::string(gLevelEditor.mLastMessage.GetText()), "Changed brush \"stamp2\", size 3");
    // In height mode R steps back through the stamps instead of turning objects, and stops at 0:
    // the taps give 1, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        Tap(kKeyR);
    EXPECT_EQ(gLevelEditor.mStampIndex, 0u);
    // The chosen size is carried over to the stamp that becomes current, although it was set while
    // stamp 2 was.
    EXPECT_EQ(gLevelEditor.mStamps[0].mSize, 3u);
    // The stamp table belongs to the global editor, so the names are freed, nulled and the count
    // reset, leaving nothing of this test for the next one.
    for (uint32_t i = 0; i < 3; ++i)
    {
        delete[] gLevelEditor.mStamps[i].mName;
        gLevelEditor.mStamps[i].mName = nullptr;
    }
    gLevelEditor.mStampCount = 0;
}

TEST_F(EditorScene, HeldHeightButtonWaitsOutTheStrokePause)
{
    Keyboard keyboard;
    Mouse mouse;
    FillStamp(1);
    // The button goes down once and is never released, so the frames after the first see it as
    // held.
    mouse.OnButton(0, true);
    for (int frame = 0; frame < 20; ++frame)
    {
        keyboard.Update();
        mouse.Update();
        EditorInput input;
        input.mKeyboard = &keyboard;
        input.mMouse = &mouse;
        // With frames of 0.0625 s one frame is too short for the pause and two, 0.125 s, are
        // enough. Twenty frames thus give 10 strokes, each raising the sample by 1. The value is
        // exact in binary, so no rounding error builds up.
        input.mFrameTime = 0.0625f;
        const Ray ray{Vector3(20.5f, 50.0f, -20.5f), Vector3(0.0f, -1.0f, 0.0f)};
        HandleEditorInput(input, &ray);
    }
    // A stroke pauses the brush for 0.1 s: every second frame strokes.
    EXPECT_EQ(mTerrain->RawHeight(10, 10), 10);
}

TEST(LevelEditorBrushes, StampsBeyondTheTableOrTheTextureAreRefused)
{
    // A texture of 2 x 1 stamp cells: the texel's first byte is the column
    // of the cell plus the row within it.
    const uint32_t width = 64, height = 128, pitch = width * 4;
    // Each stamp cell is 32 texels wide and has four bands of 32 rows, one for each size. The
    // largest byte written is 100 + 31 + 120 = 251, so no value wraps.
    std::vector<uint8_t> texels(pitch * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            texels[y * pitch + x * 4] = uint8_t(x / 32 * 100 + y % 32 + (y / 32) * 40);
    std::string text = "<brushes>";
    text += "<brush name=\"outside\" x=\"2\" y=\"0\"/>";
    // More brushes than the table can hold, alternating between the two columns. The refused
    // "outside" before them takes no slot, so slot n holds bn.
    for (int i = 0; i < 70; ++i)
        text += "<brush name=\"b" + std::to_string(i) + "\" x=\"" + std::to_string(i % 2) + "\" y=\"0\"/>";
    text += "</brushes>";
    XMLDocument document;
    ASSERT_TRUE(document.ParseText(text.c_str()));
    LevelEditor editor;
    // The texture is described by hand over the vector's memory, so no graphics device is needed;
    // texels has to outlive the call.
    TextureData data;
    data.mWidth = width;
    data.mHeight = height;
    data.mPitch = pitch;
    data.mFormat = TextureFormat::A8R8G8B8;
    data.mBits = texels.data();
    ASSERT_TRUE(editor.LoadBrushStamps(document, data));
    EXPECT_EQ(editor.mStampCount, LevelEditor::kMaxStamps);
    EXPECT_STREQ(editor.mStamps[0].mName, "b0");
    EXPECT_STREQ(editor.mStamps[63].mName, "b63");
    EXPECT_EQ(editor.mStamps[1].mLevels[0][0][0], 100);
    // The indices are size, row and column. This one is read from texel x = 32 + 31, y = 64 + 5:
    // 100 for the column of the cell, 5 for the row and 2 * 40 for the band.
    EXPECT_EQ(editor.mStamps[1].mLevels[2][5][31], 100 + 5 + 80);
    EXPECT_EQ(editor.mStamps[0].mLevels[3][31][0], 31 + 120);
    EXPECT_EQ(editor.mCurrentStamp, &editor.mStamps[0]);
}

TEST(LevelEditorMaterials, PickerGivesOnlyTerrainMaterials)
{
    // The picker has four columns, so a cell's material is row * 4 + column: (3, 1) gives 7 and
    // (0, 2) gives 8, the last one. Column 4 of row 0 must be refused, not taken for the first
    // cell of row 1.
    const struct
    {
        int column;
        int row;
        int material;
    } cases[] = {{0, 0, 0}, {3, 1, 7}, {0, 2, 8}, {1, 2, -1}, {2, 2, -1}, {0, 3, -1}, {4, 0, -1}, {-1, 0, -1}};
    for (const auto& c : cases)
    {
        LevelEditor editor;
        // 5 is the result of none of the accepted cells, so the check below shows both that a
        // valid pick changes it and that a refused one leaves it alone.
        editor.mMaterial = 5;
        EXPECT_EQ(editor.PickMaterialCell(c.column, c.row), c.material >= 0) << c.column << "," << c.row;
        EXPECT_EQ(editor.mMaterial, c.material >= 0 ? c.material : 5) << c.column << "," << c.row;
    }
}

TEST_F(EditorScene, WalkableTextureCountsTheWalkablePointsOfEachCell)
{
    // Samples of columns 0 to 3 walkable: cells 0 to 2 wholly, cell 3 on
    // the half next to column 3, the rest not at all.
    for (uint32_t z = 0; z < mTerrain->sizeZ; ++z)
        for (uint32_t x = 0; x < mTerrain->sizeX; ++x)
            mTerrain->mWalkable[mTerrain->SampleIndex(x, z)] = x < 4 ? 1 : 0;
    delete[] mWorld->mLevelName;
    mWorld->mLevelName = StringDuplicate("walkableTexture");
    std::filesystem::create_directories("levels/walkableTexture");
    ASSERT_TRUE(GenerateWalkableTexture(nullptr));
    EXPECT_EQ(std::string(gLevelEditor.mLastMessage.GetText()), "Generated Walkable.dds");

    std::string error;
    std::unique_ptr<Texture> texture(Texture::Load(nullptr, "levels/walkableTexture/walkable.dds", 1, error));
    ASSERT_TRUE(texture) << error;
    ASSERT_EQ(texture->GetWidth(), mTerrain->sizeX);
    ASSERT_EQ(texture->GetHeight(), mTerrain->sizeZ);
    TextureData data;
    ASSERT_TRUE(texture->Lock(data, 0));
    // Rows are stepped by the locked pitch, which may be larger than four bytes times the width.
    // The copy reads the texel as one 32-bit value, alpha in the top byte.
    auto texel = [&](uint32_t x, uint32_t z)
    {
        uint32_t value;
        memcpy(&value, data.mBits + z * data.mPitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(texel(0, 5), 0xFFFFFFFFu);
    // Cell 3 lies between column 3, walkable, and column 4, not walkable, so half of its points
    // count and the grey is 0x80.
    EXPECT_EQ(texel(3, 5), 0xFF808080u);
    EXPECT_EQ(texel(4, 5), 0xFF000000u);
    EXPECT_EQ(texel(20, 30), 0xFF000000u);
    texture->UnLock();

    // A level name that could leave the levels folder writes nothing.
    delete[] mWorld->mLevelName;
    mWorld->mLevelName = StringDuplicate("../outside");
    EXPECT_FALSE(GenerateWalkableTexture(nullptr));
}

namespace
{
// Two triangles covering the square from (-1, 0, -1) to (1, 0, 1) at y 0.
TriangleList* FlatSquare()
{
    // Room for two triangles and four vertices of three floats each, which is the layout the copy
    // of corners relies on. The caller owns the list.
    auto* list = new TriangleList(2, 4, 0x002);
    const float corners[12] = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    memcpy(list->mVertices, corners, sizeof(corners));
    memcpy(list->mTriangles, triangles, sizeof(triangles));
    list->mNumVertices = 4;
    list->mNumTriangles = 2;
    return list;
}
} // namespace

TEST_F(EditorScene, PickingMeetsTheDrawnMeshNearestTheEye)
{
    // One mesh is shared by all three parts and owned here, not by them.
    std::unique_ptr<TriangleList> square(FlatSquare());
    std::vector<CompoundObject*> objects;
    // A low and a high square over the same point, and one whose box is
    // wider than its mesh.
    const struct
    {
        // Position and half width of the box. The third box reaches from 17 to 23 in x, while its
        // mesh covers only 19 to 21.
        float x;
        float y;
        float boxHalfWidth;
    } placements[] = {{10, 0, 1}, {10, 4, 1}, {20, 4, 3}};
    for (const auto& p : placements)
    {
        auto* object = new CompoundObject(mWorld);
        auto* part = new MeshPart(mWorld);
        part->mOwner = object;
        part->mMesh = square.get();
        part->mPositionType = 0;
        part->mLocalBox = BoundingBox(Vector3(-p.boxHalfWidth, -0.1f, -p.boxHalfWidth),
                                      Vector3(p.boxHalfWidth, 0.1f, p.boxHalfWidth));
        object->mParts.Add(part);
        // Locked objects are still expected to be found by picking.
        object->mPositionLocked = true;
        object->SetPosition(p.x, p.y, -10);
        mWorld->AddObject(object);
        object->Release();
        objects.push_back(object);
    }
    // Both rays pass through the squares at y 0 and y 4. From above the one at 4 is met first,
    // from below the one at 0, so the answer depends on the ray's origin and a square must be hit
    // from either side.
    const Ray down{Vector3(10.5f, 50, -10.5f), Vector3(0, -1, 0)};
    const Ray up{Vector3(10.5f, -50, -10.5f), Vector3(0, 1, 0)};
    // At x 22 the ray goes through the third object's box but misses its mesh, so a box hit alone
    // must not count.
    const Ray besideMesh{Vector3(22, 50, -10), Vector3(0, -1, 0)};
    const Ray onMesh{Vector3(20.5f, 50, -10), Vector3(0, -1, 0)};
    EXPECT_EQ(PickCompoundObject(down), objects[1]);
    EXPECT_EQ(PickCompoundObject(up), objects[0]);
    EXPECT_EQ(PickCompoundObject(besideMesh), nullptr);
    EXPECT_EQ(PickCompoundObject(onMesh), objects[2]);
    for (CompoundObject* object : objects)
    {
        // The mesh is taken out before the object goes, so that the part has no hold on memory the
        // unique_ptr will free.
        static_cast<MeshPart*>(object->mParts[0])->mMesh = nullptr;
        mWorld->RemoveObject(object);
    }
}

TEST(LevelEditorBrushes, LoadFromTheBrushFiles)
{
    // The same strengths (the texel's first byte: blue, or the grey byte)
    // in a four-byte and in a one-byte stamp texture.
    std::filesystem::create_directories("brushFiles/system/textures");
    for (const uint32_t format : {TextureFormat::A8R8G8B8, TextureFormat::L8})
    {
        SCOPED_TRACE(TextureFormat::GetName(format));
        DdsImage image;
        image.mFormat = format;
        image.mWidth = 32;
        image.mHeight = 128;
        std::vector<uint8_t> level(TextureFormat::GetLevelBytes(format, 32, 128));
        // Walks both layouts with the same loop: the strength is in byte 0 of a texel, whether the
        // texel has one byte or four.
        const size_t texelBytes = format == TextureFormat::L8 ? 1 : 4;
        for (uint32_t y = 0; y < 128; ++y)
            for (uint32_t x = 0; x < 32; ++x)
            {
                uint8_t* texel = level.data() + (size_t(y) * 32 + x) * texelBytes;
                // At most 127 + 31 = 158, so the sum fits in the byte.
                texel[0] = uint8_t(y + x);
                if (texelBytes == 4)
                    texel[3] = 0xFF;
            }
        image.mLevels.push_back(level);
        const std::vector<uint8_t> file = WriteDds(image);
        std::ofstream("brushFiles/system/textures/hmBrushes.dds", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        {
            // The inner block closes the file, so its text is written out before LoadBrushes opens
            // it.
            std::ofstream xml("brushFiles/system/hmBrushes.xml");
            xml << "<brushes><brush name=\"round\" x=\"0\" y=\"0\"/></brushes>";
        }
        Window* window = CreateProgramWindow("brushes", 0, 0, 32, 32, true);
        {
            // The device lives in a block of its own, so it is destroyed before the window it was
            // created on.
            Device3D device(window, true);
            LevelEditor editor;
            // Either file missing makes the load fail, and neither attempt may leave a stamp
            // behind.
            EXPECT_FALSE(
                editor.LoadBrushes(&device, "brushFiles/system/textures/hmBrushes.dds", "brushFiles/none.xml"));
            EXPECT_FALSE(editor.LoadBrushes(&device, "brushFiles/none.dds", "brushFiles/system/hmBrushes.xml"));
            EXPECT_EQ(editor.mStampCount, 0u);
            ASSERT_TRUE(editor.LoadBrushes(&device, "brushFiles/system/textures/hmBrushes.dds",
                                           "brushFiles/system/hmBrushes.xml"));
            EXPECT_EQ(editor.mStampCount, 1u);
            EXPECT_STREQ(editor.mStamps[0].mName, "round");
            // Size 1, row 2, column 3 is texel x = 3, y = 32 + 2, which was written as their sum,
            // 37.
            EXPECT_EQ(editor.mStamps[0].mLevels[1][2][3], 32 + 2 + 3);
            EXPECT_EQ(editor.mStamps[0].mLevels[3][31][31], 96 + 31 + 31);
        }
        DestroyProgramWindow(window);
    }
}

TEST_F(EditorInputScene, CtrlSSavesTheLevel)
{
    delete[] mWorld->mLevelName;
    mWorld->mLevelName = StringDuplicate("ctrlSave");
    std::filesystem::create_directories("levels/ctrlSave");
    mTerrain->mLevelPath = StringDuplicate("levels/ctrlSave");
    // A world.xml from an earlier run would satisfy the check below without any saving.
    std::filesystem::remove("levels/ctrlSave/world.xml");
    Tap(0x1F, {kKeyCtrl});
    EXPECT_EQ(std::string(gLevelEditor.mLastMessage.GetText()), "Saved world");
    EXPECT_TRUE(std::filesystem::exists("levels/ctrlSave/world.xml"));
    EXPECT_TRUE(std::filesystem::exists("levels/ctrlSave/heightMap.hm"));

    delete[] mWorld->mLevelName;
    mWorld->mLevelName = StringDuplicate("");
    // This save is expected to fail, and its error has to replace the "Saved world" message of the
    // first one.
    Tap(0x1F, {kKeyCtrl});
    EXPECT_EQ(std::string(gLevelEditor.mLastMessage.GetText()),
              "ERROR: Could not save world, files may be write protected");
}
