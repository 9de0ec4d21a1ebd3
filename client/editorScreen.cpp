/*
 * Runs a level editing session from loading to teardown. StartEditSession prepares the world, the
 * camera, the windows and the editor's hooks and then asks for the screen; its Frame takes input,
 * advances the world and draws, and Leave undoes the hooks and ends the session. The parts meet in
 * globals: gClient.mWorld, gCamera and gLevelEditor, whose settings are copied to the renderer
 * before drawing. Placement previews and the drag selection join the scene through the
 * gAddEditorPreviews hook.
 */
#include "client/editorScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/cameraInput.h"
#include "client/client.h"
#include "client/clientCursors.h"
#include "client/clientFonts.h"
#include "client/clientText.h"
#include "client/frameDebugModes.h"
#include "client/frameOverlays.h"
#include "client/frontEndHooks.h"
#include "client/minimapRender.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/system/time.h"
#include "server/registeredServer.h"
#include "util/log.h"
#include "world/boundaryLines.h"
#include "world/camera.h"
#include "world/compoundObject.h"
#include "world/editorGUI.h"
#include "world/globalState.h"
#include "world/levelEditor.h"
#include "world/renderContext.h"
#include "world/sortedRenderList.h"
#include "world/terrain.h"
#include "world/world.h"

#include <algorithm>

// The enter slot is empty: the setup is done by StartEditSession before it asks for this screen.
const Screen kEditorScreen = {nullptr, EditorScreen::Frame, EditorScreen::Leave, nullptr, nullptr};
const Screen* gEditorHomeScreen = nullptr;

namespace
{
constexpr int kKeyF10 = 68;
constexpr int kKeyB = 48;
constexpr int kKeyV = 47;
constexpr int kKeySysRq = 183;
constexpr int kKeyLeftShift = 42;
constexpr unsigned kIdleFrameMs = 50;

void EditorMessage(const char* text, uint32_t colour)
{
    AddMessage(text, colour);
}

// What waits to be placed is in no world: it is queued by hand, unculled.
void AddEditorPreviews(SortedRenderList& list)
{
    const LevelEditor& editor = gLevelEditor;
    if (!editor.mPlacing)
        return;
    if (editor.mMode == LevelEditor::kModeObjects && !editor.mGhosts.IsEmpty())
    {
        list.mNoCulling = true;
        for (CompoundObject* ghost : editor.mGhosts)
            ghost->QueueForRender(&list);
        // Put back at once, or whatever is queued into the same list afterwards would go unculled
        // too.
        list.mNoCulling = false;
    }
    if (editor.mMode == LevelEditor::kModeCreatures && editor.mCreatureGhost != nullptr)
    {
        // The world's update doesn't reach this creature, so its time is advanced here, once for
        // each call of the hook.
        editor.mCreatureGhost->Update(gApplication.mLastFrameTime);
        list.Add(editor.mCreatureGhost);
    }
}

// The objects whose box, seen on the screen, meets the rectangle being
// dragged: the drag's release selects them.
void CollectRectangleCandidates(Device3D* device)
{
    LevelEditor& editor = gLevelEditor;
    World* world = editor.mWorld;
    if (!editor.mDragging || world == nullptr || device == nullptr)
        return;
    const float w = float(device->GetViewportWidth()), h = float(device->GetViewportHeight());
    // A drag may run in any direction, so the corners are sorted first. From (300, 200) to (100,
    // 250) gives left 100, right 300, top 200 and bottom 250.
    const float left = std::min(editor.mDragStart[0], editor.mDragEnd[0]);
    const float right = std::max(editor.mDragStart[0], editor.mDragEnd[0]);
    const float top = std::min(editor.mDragStart[1], editor.mDragEnd[1]);
    const float bottom = std::max(editor.mDragStart[1], editor.mDragEnd[1]);
    Matrix viewProjection;
    MatrixMultiply(&viewProjection, &device->GetViewMatrix(), &device->GetProjectionMatrix());
    const Matrix& view = device->GetViewMatrix();
    for (WorldObject* object : world->mObjects)
    {
        // This test is what makes the static_cast to CompoundObject below valid.
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
            continue;
        const BoundingBox box = object->GetBoundingBox();
        // Starts inside out, so that the first corner sets both ends of each range.
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        bool behind = false;
        for (int corner = 0; corner < 8; ++corner)
        {
            // The three bits of the number pick the corner: 5 is binary 101, which takes the
            // largest x, the smallest y and the largest z.
            const Vector3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                            (corner & 4) ? box.max.z : box.min.z);
            Vector3 inView, projected;
            Vec3TransformCoord(&inView, &p, &view);
            // A box reaching behind the eye has no sound outline on the screen.
            if (inView.z <= 0.0f)
            {
                behind = true;
                break;
            }
            Vec3TransformCoord(&projected, &p, &viewProjection);
            // Maps the projected range of -1 to 1 onto pixels, with y turned over because screen
            // rows count downwards. On an 800 by 600 viewport (0.5, 0.5) lands at (600, 150).
            const float x = (projected.x + 1.0f) * 0.5f * w, y = (1.0f - projected.y) * 0.5f * h;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        auto* compound = static_cast<CompoundObject*>(object);
        // Overlap is enough; the box needn't lie wholly inside the rectangle. The list isn't
        // emptied here, so Contains keeps an object met in several frames from being added twice.
        if (!behind && maxX >= left && minX <= right && maxY >= top && minY <= bottom &&
            !editor.mRectangleCandidates.Contains(compound))
            editor.mRectangleCandidates.Add(compound);
    }
}

// Also moves the camera on by dt, so a second call in one frame would advance it twice. Without a
// camera the default FrameCamera is returned.
FrameCamera EditorCamera(float dt)
{
    FrameCamera frame;
    if (gCamera == nullptr)
        return frame;
    gCamera->Update(dt, gClient.mWorld, false);
    Vector3 forward, up;
    gCamera->mOrientationPart.GetForward(&forward);
    gCamera->mOrientationPart.GetUp(&up);
    frame.mEye = gCamera->GetPosition();
    frame.mTarget = frame.mEye + forward;
    frame.mUp = up;
    return frame;
}
void QueueEditorExtras(SortedRenderList& list)
{
    // Reads the view and projection matrices from the device, so the hook must run once this
    // frame's camera is set there.
    CollectRectangleCandidates(gApplication.mDevice);
    AddEditorPreviews(list);
}
} // namespace

void RenderEditorFrame()
{
    Device3D* device = gApplication.mDevice;
    if (device == nullptr)
        return;
    const float dt = gApplication.mLastFrameTime;
    World* world = gClient.mWorld;
    // The editor's settings are copied over before RenderScene, so that this frame is already
    // drawn with them.
    gRendererState.mEditorMode = gLevelEditor.mMode;
    // The F key's fog switch.
    gEditorFog = gLevelEditor.mFogEnabled;
    gRendererState.mEditorSelectedCreature = gLevelEditor.mSelectedCreature;
    // The camera moves by the frame time, while the scene gets the world's own time step; the
    // frame time stands in only when there is no world.
    RenderScene(device, world, EditorCamera(dt), world != nullptr ? world->mTimeStep : dt);
    // Where the playable level ends.
    if (world != nullptr && world->mTerrain != nullptr && !gRendererState.mOrthographicView)
    {
        BoundaryLines::Rebuild(world->mTerrain);
        BoundaryLines::Render(device);
    }
    if (!gRendererState.mOrthographicView)
    {
        // Shaders and fill mode set for the scene would otherwise carry over into the windows and
        // texts.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->RenderSolid();
        EditorGUI::OnResize();
        if (GUIManager2* gui = gGlobalState.guiManager)
        {
            gui->Update(dt, nullptr);
            gui->Render(device);
        }
        // The frame rate and the point under the editor's cursor (V).
        RenderDebugText(device);
        if (FontDescription2* font = gClientFonts.mChatFont != nullptr ? gClientFonts.mChatFont : gClientFonts.mFont)
            RenderString2(device, font, 10.0f, 400.0f, gClient.mMessageLog.Format());
        ApplyMouseCursor(false);
    }
    PresentFrame(device, true);
}

namespace EditorScreen
{
void Frame()
{
    Keyboard* keyboard = gApplication.mKeyboard;
    // Cleared in each frame before the camera is updated, so no shake builds up while editing.
    if (gCamera != nullptr)
        gCamera->mShake = 0.0f;
    if (GUIManager2* gui = gGlobalState.guiManager)
    {
        gui->GetInput().FromMouse(gApplication.mMouse);
        gui->SetMousePosition(float(gApplication.mMouseX), float(gApplication.mMouseY));
        gui->UpdateInput();
    }
    // A click handled just above may have asked for another screen; the rest of the frame is then
    // skipped.
    if (gPendingScreen != nullptr)
        return;
    const float frameTime = gApplication.mLastFrameTime;
    gClient.mMessageLog.Age(frameTime);
    if (gClient.mWorld != nullptr)
        gClient.mWorld->Update(frameTime);
    if (keyboard != nullptr && keyboard->WasKeyPressed(kKeyF10))
    {
        // Only asks for the change and skips this frame's editing and drawing; the session itself
        // is taken down in Leave.
        gPendingScreen = gEditorHomeScreen;
        return;
    }
    if (keyboard != nullptr && keyboard->WasKeyPressed(kKeySysRq) && !keyboard->IsKeyDown(kKeyLeftShift) &&
        gApplication.mDevice != nullptr)
        gApplication.mDevice->SaveScreenshot("screenShots/%date%_%num3%.bmp");
    // The renderer's debug switches, as in a game started for editing.
    if (keyboard != nullptr && keyboard->WasKeyPressed(kKeyB))
        AdvanceBoundingVolumeMode();
    if (keyboard != nullptr && keyboard->WasKeyPressed(kKeyV))
        AdvanceRenderInfoMode();
    // Comes before the layer is copied and the frame drawn, so what this input changes shows at
    // once.
    HandleEditorInput();
    // L switches the editor's layer (the game screen's own L is off while editing).
    gRenderLayerMode = gLevelEditor.mRenderLayer;
    UpdateCameraInput(GetGameCamera(), gApplication.mMouse, keyboard, frameTime);
    Device3D* device = gApplication.mDevice;
    if (gApplication.mActive && device != nullptr && device->HasDeviceAccess())
    {
        RenderEditorFrame();
        return;
    }
    // Reached without focus or a usable device. Input and world have still been advanced above;
    // only the drawing is replaced by a wait.
    SleepMs(kIdleFrameMs);
}

void Leave()
{
    EditorGUI::Destroy();
    BoundaryLines::Destroy();
    // The hooks StartEditSession installed are cleared, so that frames of other screens don't run
    // editor code.
    gAddEditorPreviews = nullptr;
    gLevelEditor.mMessageHandler = nullptr;
    gLevelEditor.mRenderMinimap = nullptr;
    // The editor lets go of its world before LeaveGameSession takes the session down; the other
    // order would leave it holding a dead pointer.
    gLevelEditor.BeginLevel(nullptr);
    LeaveGameSession();
}
} // namespace EditorScreen

bool StartEditSession(const char* levelName)
{
    DrawStatusFrame(Language::Translate("game.ui.loadingLevel"), nullptr);
    gGlobalState.gameCameraActive = 0;
    Device3D* device = gApplication.mDevice;
    if (gGlobalState.clientMode == GlobalState::kEditing)
        EditorGUI::Create(gGlobalState.guiManager, device, gClientFonts.mFont);

    // A plain camera comes first because the level may have no terrain and LoadCamera may return
    // null; gCamera is usable in both cases.
    delete gCamera;
    gCamera = new Camera();

    if (gGlobalState.clientMode == GlobalState::kNetworkGame)
    {
        SessionAccount* player = gClient.mPlayer;
        // A missing player or server is only logged; the function carries on and still returns
        // true.
        if (player == nullptr || player->mHostedServers.empty())
            LogError("No hosted server to serve the level %s", levelName != nullptr ? levelName : "");
        else
            player->mHostedServers.front()->StartThread();
    }
    else
    {
        // The history and object numbers of another level must not reach this one.
        gLevelEditor.BeginLevel(nullptr);
        World* world = new World(World::kEditor);
        {
            // The lock covers just the setting of the pointer. Loading runs outside it, with the
            // world already visible through gClient.
            ScopedLock hold(gClient.mLock);
            gClient.mWorld = world;
        }
        if (!world->Load(levelName, nullptr))
        {
            LogError("The level %s could not be loaded for editing", levelName != nullptr ? levelName : "");
            // Deleting and nulling happen under one hold, so whoever takes the lock never finds a
            // pointer to a deleted world.
            ScopedLock hold(gClient.mLock);
            delete gClient.mWorld;
            gClient.mWorld = nullptr;
        }
        // After a failed load this passes null, which leaves the editor without a world.
        gLevelEditor.BeginLevel(gClient.mWorld);
        gLevelEditor.RefreshTerrainColours();
    }
    UnloadFrontEndBackground();

    World* world = gClient.mWorld;
    if (world != nullptr && world->mTerrain != nullptr)
    {
        // Half the terrain's extent, with z negative: 10 by 6 patches give (80, 0, -48).
        const Vector3 middle(float(world->mTerrain->mPatchesX) * 8.0f, 0.0f, -float(world->mTerrain->mPatchesZ) * 8.0f);
        if (Camera* camera = LoadCamera("system/cameraEdit.xml", middle))
        {
            // The plain camera is given up only once its replacement has been loaded.
            delete gCamera;
            gCamera = camera;
        }
    }

    if (gGlobalState.clientMode == GlobalState::kEditing)
    {
        if (BoundaryLines::GetBatch() == nullptr)
            BoundaryLines::Create();
        gLevelEditor.mMessageHandler = EditorMessage;
        gLevelEditor.mRenderMinimap = [] { RenderMinimap(); };
        gAddEditorPreviews = QueueEditorExtras;
        // Asked for last, when the windows, camera and hooks are in place. The network branch
        // requests no screen here.
        gPendingScreen = &kEditorScreen;
    }
    return true;
}
