/*
 * Installs, runs and removes the client's whole-frame render. Starting prepares programs and
 * targets before it publishes the hooks, and stopping withdraws the hooks before it frees
 * anything, so no frame is called through them in between. A frame goes from the camera to the
 * scene, the effects, the interface, the debug text and the present, each drawn layer lying over
 * the earlier ones. The warm-up uses the same global render list as the start and stop code looks
 * after.
 */
#include "client/gameFrameRender.h"

#include "app/application.h"
#include "client/client.h"
#include "client/clientCursors.h"
#include "client/floatingTextOverlay.h"
#include "client/frameOverlays.h"
#include "client/frameRender.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiManager2.h"
#include "util/log.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/renderContext.h"
#include "world/world.h"
#include "world/worldObject.h"

namespace
{
// Kept because the stop is given no device; null means there is nothing to free.
Device3D* gFrameDevice = nullptr;

// The client camera places itself for the frame; the view looks from its
// eye along its forward direction.
FrameCamera CameraOfTheFrame(World* world, float dt)
{
    FrameCamera frame;
    if (gCamera == nullptr)
        return frame;
    // The update must come first, since the directions and the position read below are its result.
    gCamera->Update(dt, world, gGlobalState.clientMode == GlobalState::kNetworkGame);
    Vector3 forward, up;
    gCamera->mOrientationPart.GetForward(&forward);
    gCamera->mOrientationPart.GetUp(&up);
    frame.mEye = gCamera->GetPosition();
    frame.mTarget = frame.mEye + forward;
    frame.mUp = up;
    return frame;
}
} // namespace

void StartGameFrameRender(Device3D* device)
{
    if (device == nullptr)
        return;
    gFrameDevice = device;
    // A failed load is only logged; the targets are still made and the frame render is still
    // installed.
    if (!LoadRendererPrograms(device))
        LogWarning("Some of the renderer's programs have no GPU side; they draw as no program would");
    RecreateRenderTargets(nullptr);
    gRecreateRenderTargets = RecreateRenderTargets;
    gFrameRender = RenderGameFrame;
}

void StopGameFrameRender()
{
    gFrameRender = nullptr;
    gRecreateRenderTargets = nullptr;
    // A second stop, or one without a start, ends here.
    if (gFrameDevice == nullptr)
        return;
    gRenderList.Clear();
    ReleaseRenderTargets();
    ReleaseRendererPrograms();
    gFrameDevice->Release(gSkyDomeTexture);
    gFrameDevice->Release(gCloudTexture);
    gFrameDevice->Release(gSkyDomeMesh);
    // Unbinds these stages so that none keeps a texture released above.
    for (int stage = 0; stage < 4; ++stage)
        gFrameDevice->SetTexture(stage, nullptr);
    gFrameDevice = nullptr;
}

void RenderGameFrame(int flags)
{
    (void)flags;
    Device3D* device = gApplication.mDevice;
    if (device == nullptr)
        return;
    const float dt = gApplication.mLastFrameTime;
    World* world = gClient.mWorld;
    // The camera moves by the frame's time but the scene by the world's own step, so the camera
    // can still move while the world stands still.
    RenderScene(device, world, CameraOfTheFrame(world, dt), world != nullptr ? world->mTimeStep : dt);

    Creature* player = gGlobalState.playerCharacter;
    // Blindness takes the scene away; the interface stays.
    if (player != nullptr && player->mBlinded != 0)
        device->SceneClear(0, true, true, true);

    if (gFloatingTextOverlay != nullptr)
        gFloatingTextOverlay->Render(device);

    // Skipping this block also skips the GUI manager's update, not just its drawing.
    if (!gRendererState.mOrthographicView && !gScreenshotWithoutInterface)
    {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->RenderSolid();
        // The hit and death effects lie over the scene, under the interface.
        RenderFrameOverlays(device);
        if (GUIManager2* gui = gGlobalState.guiManager)
        {
            gui->Update(dt, nullptr);
            gui->Render(device);
        }
        ApplyMouseCursor(false);
        // Drawn last, so that the figures lie over the interface.
        RenderDebugText(device);
    }
    PresentFrame(device, true);
}

void WarmUpRender(Device3D* device, World* world)
{
    // An installed frame render stands for a renderer that has been started.
    if (device == nullptr || world == nullptr || gFrameRender == nullptr)
        return;
    SortedRenderList& list = gRenderList;
    list.Clear();
    // The list is global, so this flag has to be put back at the end or later users of the list
    // would go without culling too.
    list.mNoCulling = true;
    for (WorldObject* object : world->mObjects)
        object->QueueForRender(&list);
    if (device->SceneBegin())
    {
        gRendererState.mRenderPass = RENDER_PASS_SCENE;
        list.Render(MakeRenderContext(device), RENDER_PASS_SCENE);
        // The picture is wiped because only the act of drawing matters here.
        device->SceneClear(0, true, true, true);
        device->SceneEnd();
    }
    list.Clear();
    list.mNoCulling = false;
}
