#include "app/application.h"
#include "graphics/debugDraw.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "world/camera.h"

#include "editorScene.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kKeyW = 0x11, kKeyM = 0x32;

int gMinimapRenders = 0;

// The editor's per-frame step on the application's own devices and camera,
// as the editor screen runs it.
class EditorOverlays : public EditorScene
{
protected:
    void SetUp() override
    {
        EditorScene::SetUp();
        DebugDraw::Clear();
        gApplication.mKeyboard = &mKeyboard;
        gApplication.mMouse = &mMouse;
        gApplication.mLastFrameTime = 0.5f;
        gMinimapRenders = 0;
        gLevelEditor.mRenderMinimap = [] { ++gMinimapRenders; };
    }
    void TearDown() override
    {
        gLevelEditor.mRenderMinimap = nullptr;
        gApplication.mKeyboard = nullptr;
        gApplication.mMouse = nullptr;
        gApplication.mLastFrameTime = 0.0f;
        delete gCamera;
        gCamera = nullptr;
        DebugDraw::Clear();
        EditorScene::TearDown();
    }
    void Frame(float x, float z)
    {
        mKeyboard.Update();
        mMouse.Update();
        EditorInput input;
        input.mKeyboard = &mKeyboard;
        input.mMouse = &mMouse;
        input.mMouseX = mMouseX;
        input.mMouseY = mMouseY;
        input.mFrameTime = 0.1f;
        const Ray ray{Vector3(x, 50.0f, z), Vector3(0.0f, -1.0f, 0.0f)};
        HandleEditorInput(input, &ray);
    }

    Keyboard mKeyboard;
    Mouse mMouse;
    float mMouseX = 100.0f;
    float mMouseY = 100.0f;
};
} // namespace

// A vertical line stands through the sample under the mouse; off the
// terrain there is none.
TEST_F(EditorOverlays, ALineStandsThroughTheSampleUnderTheMouse)
{
    Frame(9.5f, -13.2f);
    ASSERT_EQ(DebugDraw::GetLineCount(), 1u);
    const DebugLine& line = DebugDraw::GetLines()[0];
    EXPECT_EQ(line.mFrom.x, 8.0f);
    EXPECT_EQ(line.mFrom.z, -12.0f);
    EXPECT_EQ(line.mTo.x, 8.0f);
    EXPECT_EQ(line.mTo.z, -12.0f);
    EXPECT_LT(line.mFrom.y, -100.0f);
    EXPECT_GT(line.mTo.y, 100.0f);
    DebugDraw::Clear();
    Frame(-30.0f, 10.0f);
    EXPECT_EQ(DebugDraw::GetLineCount(), 0u);
}

// While a selection rectangle is dragged it is drawn from the press to the
// mouse; a press that has not moved past the threshold draws none.
TEST_F(EditorOverlays, TheDraggedRectangleIsDrawnFromThePressToTheMouse)
{
    gLevelEditor.mMode = LevelEditor::kModeObjects;
    gLevelEditor.mPlacing = false;
    mMouse.OnButton(0, true);
    Frame(5.0f, -5.0f);
    mMouseX = 102.0f;
    Frame(5.0f, -5.0f);
    EXPECT_EQ(DebugDraw::GetScreenLineCount(), 0u);
    mMouseX = 160.0f;
    mMouseY = 140.0f;
    Frame(5.0f, -5.0f);
    ASSERT_EQ(DebugDraw::GetScreenLineCount(), 4u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (unsigned i = 0; i < 4; ++i)
    {
        for (const Vector3& p : {DebugDraw::GetScreenLines()[i].mFrom, DebugDraw::GetScreenLines()[i].mTo})
        {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    EXPECT_EQ(minX, 100.0f);
    EXPECT_EQ(maxX, 160.0f);
    EXPECT_EQ(minY, 100.0f);
    EXPECT_EQ(maxY, 140.0f);
    mMouse.OnButton(0, false);
    Frame(5.0f, -5.0f);
    EXPECT_FALSE(gLevelEditor.mDragging);
}

// M renders the level's map once a press, only with a level open.
TEST_F(EditorOverlays, MRendersTheMapOfTheOpenLevel)
{
    mKeyboard.OnKeyEvent(kKeyM, true, false);
    Frame(5.0f, -5.0f);
    Frame(5.0f, -5.0f);
    EXPECT_EQ(gMinimapRenders, 1);
    mKeyboard.OnKeyEvent(kKeyM, false, false);
    Frame(5.0f, -5.0f);
    gLevelEditor.BeginLevel(nullptr);
    mKeyboard.OnKeyEvent(kKeyM, true, false);
    Frame(5.0f, -5.0f);
    EXPECT_EQ(gMinimapRenders, 1);
    gLevelEditor.BeginLevel(mWorld);
}

// W flies the game camera's target along its flat forward direction at 5
// units a second (the application's frame time), while nothing is selected.
TEST_F(EditorOverlays, WFliesTheGameCameraWhileNothingIsSelected)
{
    gCamera = new Camera();
    gCamera->mRotation = 0.0f;
    gCamera->mPitch = 0.6f;
    gCamera->Update(0.0f, nullptr, false);
    gCamera->SetTarget(Vector3(10.0f, 0.0f, -10.0f));
    const Vector3 forward = gCamera->GetFlatForward();
    mKeyboard.OnKeyEvent(kKeyW, true, false);
    mKeyboard.Update();
    HandleEditorInput();
    const Vector3 target = gCamera->GetTarget();
    EXPECT_NEAR(target.x, 10.0f + 2.5f * forward.x, 1e-4f);
    EXPECT_NEAR(target.z, -10.0f + 2.5f * forward.z, 1e-4f);
    EXPECT_GT(std::fabs(target.x - 10.0f) + std::fabs(target.z + 10.0f), 2.0f);

    auto* selected = reinterpret_cast<CompoundObject*>(this);
    gLevelEditor.mMode = LevelEditor::kModeHeight;
    gLevelEditor.mSelection.Add(selected);
    mKeyboard.Update();
    HandleEditorInput();
    EXPECT_NEAR(gCamera->GetTarget().x, target.x, 1e-5f);
    EXPECT_NEAR(gCamera->GetTarget().z, target.z, 1e-5f);
    gLevelEditor.mSelection.Clear();
}
