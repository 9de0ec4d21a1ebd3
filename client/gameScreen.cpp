#include "client/gameScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/benchmarkRecorder.h"
#include "client/cameraInput.h"
#include "client/chatCommands.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/clientText.h"
#include "client/floatingTextOverlay.h"
#include "client/frameDebugModes.h"
#include "client/frameRender.h"
#include "client/frontEndHooks.h"
#include "client/gameInput.h"
#include "client/hudHooks.h"
#include "client/playback.h"
#include "client/recording.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/net/netClientInterface.h"
#include "platform/net/netPacket.h"
#include "platform/system/time.h"
#include "server/packetType.h"
#include "util/log.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/renderContext.h"
#include "world/world.h"

const Screen kGameScreen = {nullptr, GameScreen::Frame, GameScreen::Leave, nullptr, nullptr};

namespace
{
constexpr int kKeyEscape = 1;
constexpr int kKeyReturn = 28;
constexpr int kKeyGrave = 41;
constexpr int kKeyL = 38;
constexpr int kKeyB = 48;
constexpr int kKeyV = 47;
constexpr int kKeyF10 = 68;
constexpr int kKeyPadEnter = 156;
constexpr int kKeySysRq = 183;
constexpr int kKeyLeftShift = 42;
// A frame that draws nothing waits this long, so a window without a device
// or a hidden one does not spin.
constexpr unsigned kIdleFrameMs = 50;
// A game frame without the player's creature in place waits this long.
constexpr unsigned kNoCreatureMs = 10;
constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;
constexpr int kKeyRight = 205;
constexpr int kKeyLeft = 203;

bool Pressed(Keyboard* keyboard, int key)
{
    return keyboard != nullptr && keyboard->WasKeyPressed(key);
}

// The keys or mouse buttons that went down while the settings window waited
// for a key to bind, until they are let go.
template <int N> struct HeldForBinding
{
    bool mHeld[N] = {};
    bool mAny = false;

    // True while the game must not read the device: a binding is under way,
    // or an input pressed during one is still held.
    template <typename Device> bool HoldsBack(const Device& device, bool binding, auto pressed, auto down)
    {
        // The common frame: no binding and nothing of one still held.
        if (!binding && !mAny)
            return false;
        bool held = false;
        for (int i = 0; i < N; ++i)
        {
            if (binding && pressed(device, i))
                mHeld[i] = true;
            else if (mHeld[i] && !down(device, i))
                mHeld[i] = false;
            held = held || mHeld[i];
        }
        mAny = held;
        return binding || held;
    }
};
HeldForBinding<Keyboard::kKeyCount> gKeysForBinding;
HeldForBinding<Mouse::kButtonCount> gButtonsForBinding;

bool BindingUnderWay()
{
    return gFrontEndHooks.mSettingsBindingKey != nullptr && gFrontEndHooks.mSettingsBindingKey();
}

// The keyboard the game reads this frame: none while a key is being bound,
// nor afterwards while a key pressed for the binding is still held, so that
// the game acts neither on its press nor on its holding. The binding dialog
// reads the keyboard itself.
Keyboard* GameKeyboard(Keyboard* keyboard, bool binding)
{
    if (keyboard == nullptr)
        return nullptr;
    const bool held = gKeysForBinding.HoldsBack(
        *keyboard, binding, [](const Keyboard& k, int key) { return k.WasKeyPressed(key); },
        [](const Keyboard& k, int key) { return k.IsKeyDown(key); });
    return held ? nullptr : keyboard;
}

// The mouse the game reads, the same way: a click on the dimmed screen round
// the binding dialog neither walks the creature nor turns the camera.
Mouse* GameMouse(Mouse* mouse, bool binding)
{
    if (mouse == nullptr)
        return nullptr;
    const bool held = gButtonsForBinding.HoldsBack(
        *mouse, binding, [](const Mouse& m, int button) { return m.WasButtonPressed(button); },
        [](const Mouse& m, int button) { return m.IsButtonDown(button); });
    return held ? nullptr : mouse;
}

// The game camera before the server has named the player's creature: the
// arrow keys move its target over the ground, faster with Shift.
void MoveFreeGameCamera(Camera* camera, Keyboard* keyboard, float frameTime)
{
    if (camera == nullptr || keyboard == nullptr)
        return;
    const float step = frameTime * (keyboard->IsKeyDown(kKeyLeftShift) ? 20.0f : 5.0f);
    const Vector3 forward = camera->GetFlatForward() * step;
    const Vector3 right = camera->GetFlatRight() * step;
    Vector3 target = camera->GetTarget();
    if (keyboard->IsKeyDown(kKeyUp))
        target = target + forward;
    if (keyboard->IsKeyDown(kKeyDown))
        target = target - forward;
    if (keyboard->IsKeyDown(kKeyRight))
        target = target + right;
    if (keyboard->IsKeyDown(kKeyLeft))
        target = target - right;
    if (gClient.mWorld != nullptr)
        target.y = gClient.mWorld->GetHeight(target);
    camera->SetTarget(target);
}

void UpdateChatInputLine(Keyboard* keyboard, float frameTime)
{
    ChatInputLine& line = gChatInputLine;
    if (!line.mOpen)
    {
        line.mJustSent = false;
        if (Pressed(keyboard, kKeyGrave))
            line.mOpen = true;
        return;
    }
    line.mCaretTimer += frameTime;
    if (line.mCaretTimer > 0.5f)
    {
        line.mCaretVisible = !line.mCaretVisible;
        line.mCaretTimer = 0.0f;
    }
    if (Pressed(keyboard, kKeyEscape) || Pressed(keyboard, kKeyGrave))
    {
        CloseChatInputLine();
        return;
    }
    if (Pressed(keyboard, kKeyReturn) || Pressed(keyboard, kKeyPadEnter))
    {
        // The line is a command of this client's, a chat message, or a line
        // for the server.
        HandleChatCommand();
        CloseChatInputLine();
        line.mJustSent = true;
    }
}
} // namespace

void OnServerFull()
{
    LogInfo("Connection to server failed, the server is full");
    if (gFrontEndHooks.mShowMessage != nullptr)
        gFrontEndHooks.mShowMessage(Language::Translate("game.ui.serverIsFull"));
    gPendingScreen = gMessageScreen;
}

void OnConnectionFailed()
{
    LogInfo("Client failed to connect to server");
}

void HandleBatch(NetPacket& batch)
{
    batch.MarkReceived();
    batch.ReadFloat();
    if (batch.HasError())
    {
        LogDroppedServerMessage(PACKET_BATCH, "no time");
        return;
    }
    // Each entry is a whole message, its type first, dispatched in order; an
    // entry that is empty, runs past the batch or is a batch itself ends it.
    while (!batch.IsAtEnd())
    {
        const uint8_t size = batch.ReadUInt8();
        const unsigned char* bytes = size != 0 ? batch.ReadBytes(size) : nullptr;
        if (bytes == nullptr || bytes[0] == PACKET_BATCH)
        {
            LogDroppedServerMessage(PACKET_BATCH, "malformed entry; the rest of the batch is dropped");
            return;
        }
        gClient.mBatchEntry.SetBytes(bytes, size);
        gClient.HandlePacket(gClient.mBatchEntry);
    }
}

void HandleReceivedMessage(NetPacket& packet)
{
    switch (packet.GetType())
    {
    case PACKET_CONNECTED:
        if (gSettings.mRecordGame)
            StartGameRecording();
        gClient.SendJoin();
        return;
    case PACKET_DISCONNECTED:
        LeaveRecordingSession();
        OnDisconnected();
        return;
    case PACKET_CONNECTION_FAILED:
        if (packet.GetRemaining() == 0)
            OnConnectionFailed();
        else if (packet.ReadUInt8() == 1)
            OnServerFull();
        return;
    case PACKET_BATCH:
        HandleBatch(packet);
        return;
    default:
        gClient.HandlePacket(packet);
        return;
    }
}

void ReceiveServerMessages()
{
    NetClientInterface* net = gClient.mNet;
    if (net == nullptr)
        return;
    net->UpdateConnectionStatistics();
    while (gClient.mNet != nullptr && gClient.mNet->Receive(gClient.mReceived))
    {
        gClient.mReceived.MarkReceived();
        HandleReceivedMessage(gClient.mReceived);
    }
}

bool StartPlayback(const char* path)
{
    if (!OpenPlayback(path))
        return false;
    gPendingScreen = &kGameScreen;
    return true;
}

void GameScreen::Frame()
{
    // A key pressed for the settings window's binding is the binding's
    // alone, or the creature would act on it too.
    const bool binding = BindingUnderWay();
    Keyboard* keyboard = GameKeyboard(gApplication.mKeyboard, binding);
    Mouse* mouse = GameMouse(gApplication.mMouse, binding);
    // The world's shakes set it again while it updates.
    if (gCamera != nullptr)
        gCamera->mShake = 0.0f;
    // The front end's music gives way to the game's.
    if (gHudHooks.mStopMenuMusic != nullptr)
        gHudHooks.mStopMenuMusic();
    ReceiveServerMessages();

    gClient.mCursorId = 0;
    if (GUIManager2* gui = gGlobalState.guiManager)
    {
        gui->GetInput().FromMouse(gApplication.mMouse);
        gui->SetMousePosition(float(gApplication.mMouseX), float(gApplication.mMouseY));
        gui->UpdateInput();
    }
    // A message asked for another screen: it takes over next frame, before
    // this world moves on.
    if (gPendingScreen != nullptr)
        return;

    const float frameTime = gApplication.mLastFrameTime;
    gClient.mMessageLog.Age(frameTime);

    float dt = frameTime;
    if (gGlobalState.clientMode == GlobalState::kPlayback)
        dt = GetPlaybackStep(frameTime);
    if (gWorldStopped)
        dt = 0.0f;
    UpdateWind(dt);
    // The clouds' shadows on the ground and their reflection in the water
    // drift with the wind.
    gRendererState.mCloudOffset = gRendererState.mCloudOffset + gWindDirection * dt;

    if (gClient.mWorld != nullptr)
    {
        if (gClient.mWorld->mFrameCounter == 0)
            LogInfo("Client updated local world for the first time");
        gClient.mWorld->Update(dt);
    }
    if (gFloatingTextOverlay != nullptr)
        gFloatingTextOverlay->Update(dt);

    UpdateChatInputLine(keyboard, frameTime);

    if (Pressed(keyboard, kKeySysRq))
    {
        // With Shift the next frame is saved without the interface, once
        // it is presented.
        if (keyboard->IsKeyDown(kKeyLeftShift))
            gScreenshotWithoutInterface = true;
        else if (gApplication.mDevice != nullptr)
            gApplication.mDevice->SaveScreenshot("screenShots/%date%_%num3%.bmp");
    }

    const bool debugKeys = !gChatInputLine.mOpen && !gChatInputLine.mJustSent;
    if (debugKeys && gSettings.mEditMode && Pressed(keyboard, kKeyB))
        AdvanceBoundingVolumeMode();
    if (debugKeys && gSettings.mEditMode && gGlobalState.clientMode != GlobalState::kEditing &&
        Pressed(keyboard, kKeyL))
    {
        gRenderLayerMode = (gRenderLayerMode + 1) % 3;
        static const char* const kTexts[] = {"Render layer: default", "Render layer: walkable",
                                             "Render layer: collision"};
        AddMessage(kTexts[gRenderLayerMode], 0xFFFFFFFF);
    }

    if (Pressed(keyboard, kKeyF10))
    {
        if (gClient.mNet != nullptr && !gClient.mNet->IsConnected())
        {
            gClient.mNet->Disconnect();
            gPendingScreen = gStartScreen;
            return;
        }
        if (gHudHooks.mToggleIngameMenu != nullptr)
            gHudHooks.mToggleIngameMenu();
    }

    if (debugKeys && Pressed(keyboard, kKeyV))
        AdvanceRenderInfoMode();

    // Everything written this frame leaves now, merged.
    gClient.FlushBatch();

    if (gGlobalState.clientMode == GlobalState::kPlayback && RunPlaybackFrame(keyboard, frameTime, dt))
    {
        if (gClient.mWorld == nullptr)
            SleepMs(10);
        return;
    }

    if (gGlobalState.clientMode == GlobalState::kNetworkGame)
    {
        HandleGameInput(mouse, keyboard, frameTime);
        // Until the server has placed the player's creature there is
        // nothing to follow or to draw.
        const Creature* own = gGlobalState.playerCharacter;
        if (gClient.mWorld == nullptr || own == nullptr || (own->mPosition.x == 0.0f && own->mPosition.z == 0.0f))
        {
            SleepMs(kNoCreatureMs);
            return;
        }
    }
    UpdateCameraInput(GetGameCamera(), mouse, keyboard, frameTime);
    // The game camera follows the player's creature, looking at its head,
    // and swings behind it unless the player turned it by hand.
    Creature* player = gGlobalState.playerCharacter;
    if (gGlobalState.clientMode == GlobalState::kNetworkGame && gGlobalState.gameCameraActive == 1 && player != nullptr)
    {
        if (Camera* camera = GetGameCamera())
        {
            camera->SetTarget(Vector3(player->mPosition.x, player->mPosition.y + player->mAttributes[ATTRIBUTE_HEIGHT],
                                      player->mPosition.z));
            if (gSettings.mCameraRotateWithCharacter && !gCameraTurnedByPlayer)
                TurnCameraBehindCharacter(camera, frameTime);
        }
    }
    else if (gGlobalState.clientMode == GlobalState::kNetworkGame && gGlobalState.gameCameraActive == 0)
        MoveFreeGameCamera(GetGameCamera(), keyboard, frameTime);

    Device3D* device = gApplication.mDevice;
    if (gFrameRender != nullptr && gApplication.mActive && device != nullptr && device->HasDeviceAccess())
    {
        // The HUD is laid out for this frame before the interface is drawn.
        if (gHudHooks.mUpdateGameGUI != nullptr && gGlobalState.clientMode == GlobalState::kNetworkGame)
            gHudHooks.mUpdateGameGUI(frameTime, float(device->GetViewportWidth()), float(device->GetViewportHeight()));
        // A benchmark measures what this frame's render draws (not the
        // level's warm-up before it), from the recorded identity on, when
        // the game is fully there.
        if (gBenchmarkRecorder != nullptr)
            gBenchmarkRecorder->SkipFrame(device);
        gFrameRender(1);
        if (gBenchmarkRecorder != nullptr && (gGameRecorder == nullptr || gGameRecorder->mStarted))
            gBenchmarkRecorder->RecordFrame(gApplication.mLastFrameTime, device);
        return;
    }
    // Nothing draws this frame (no renderer, no device, an inactive window):
    // the network, the world and the input ran; wait for the next turn.
    SleepMs(kIdleFrameMs);
}

void GameScreen::Leave()
{
    LeaveRecordingSession();
    LeaveGameSession();
}
