/*
 * Plays a recorded game by feeding its packets to the client as if they had just arrived.
 * OpenPlayback installs a recorder in gGameRecorder; each frame then moves the recorder's clock on
 * by the world's step and dispatches the packets that have come due. A packet may replace or
 * delete the recorder while it is handled, so the code compares gGameRecorder with its own pointer
 * after dispatching and before using that pointer again. Seeking uses the same dispatch with the
 * clock set to the wanted time. The camera is either the recorded one or a free one, and the
 * choice is kept in gSettings.
 */
#include "client/playback.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/benchmarkRecorder.h"
#include "client/benchmarkScreen.h"
#include "client/client.h"
#include "client/gameInput.h"
#include "client/hudHooks.h"
#include "client/recording.h"
#include "client/screen.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/geometry.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "util/log.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/world.h"

#include <string>

namespace
{
constexpr int kKeyP = 25;
constexpr int kKeyC = 46;
constexpr int kKeyW = 17;
constexpr int kKeyS = 31;
constexpr int kKeyA = 30;
constexpr int kKeyD = 32;
constexpr int kKeyLeftControl = 29;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyPadPlus = 78;
constexpr int kKeyPadMinus = 74;
constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;
constexpr int kKeyRight = 205;
constexpr int kKeyLeft = 203;
constexpr float kBenchmarkStep = 0.033333335f;
constexpr float kSpeedStep = 0.2f;

// The recording being played, for a seek back to its beginning.
std::string gPlaybackPath;

// A missing keyboard counts as no key pressed, so callers need no test of their own.
bool Pressed(Keyboard* keyboard, int key)
{
    return keyboard != nullptr && keyboard->WasKeyPressed(key);
}

bool Down(Keyboard* keyboard, int key)
{
    return keyboard != nullptr && keyboard->IsKeyDown(key);
}

// A free camera where the playback camera stands, looking at the ground 16
// units ahead; null when the editor's camera file cannot be read.
Camera* MakeManualCamera()
{
    // From (10, 20, 5) with forward (0, -0.6, 0.8) the target becomes (10, 0, 17.8): 16 units
    // along the view, then set to height 0. Without a camera it is the origin.
    Vector3 target(0.0f, 0.0f, 0.0f);
    if (gCamera != nullptr)
    {
        Vector3 forward;
        gCamera->mOrientationPart.GetForward(&forward);
        target = gCamera->GetPosition() + forward * 16.0f;
        target.y = 0.0f;
    }
    return LoadCamera("system/cameraEdit.xml", target);
}

// Takes ownership of the new camera and deletes the old one, so pointers to the old one end here.
// MakeManualCamera reads the old camera and therefore has to run before this. Null leaves the
// present camera in place.
void ReplaceCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    delete gCamera;
    gCamera = camera;
}

void ToggleManualCamera()
{
    if (gSettings.mUseManualPlaybackCamera)
    {
        gSettings.mUseManualPlaybackCamera = false;
        ReplaceCamera(new PlaybackCamera());
        return;
    }
    // Without the free camera's file the recorded camera stays.
    Camera* manual = MakeManualCamera();
    if (manual == nullptr)
        return;
    // Set only once the free camera exists, so the setting and the camera agree. OpenPlayback
    // reads the setting too, so the choice carries over to the next recording.
    gSettings.mUseManualPlaybackCamera = true;
    ReplaceCamera(manual);
}

void MoveManualCamera(Keyboard* keyboard, float frameTime)
{
    Camera* camera = gCamera;
    // The recorded camera is not moved by keys; only a free one is.
    if (camera == nullptr || camera->mPlayback || keyboard == nullptr)
        return;
    // At 5 units a second, or 20 with Shift, a frame of 0.05 s moves the target 0.25 or 1 unit.
    // Opposite keys cancel each other out.
    const float step = frameTime * (Down(keyboard, kKeyLeftShift) ? 20.0f : 5.0f);
    const Vector3 forward = camera->GetFlatForward() * step;
    const Vector3 right = camera->GetFlatRight() * step;
    Vector3 target = camera->GetTarget();
    if (Down(keyboard, kKeyW) || Down(keyboard, kKeyUp))
        target = target + forward;
    // S together with the left Control key does not move the camera; the down arrow is not held
    // back by it.
    if ((Down(keyboard, kKeyS) && !Down(keyboard, kKeyLeftControl)) || Down(keyboard, kKeyDown))
        target = target - forward;
    if (Down(keyboard, kKeyD) || Down(keyboard, kKeyRight))
        target = target + right;
    if (Down(keyboard, kKeyA) || Down(keyboard, kKeyLeft))
        target = target - right;
    const bool arrows =
        Down(keyboard, kKeyUp) || Down(keyboard, kKeyDown) || Down(keyboard, kKeyRight) || Down(keyboard, kKeyLeft);
    // The arrow keys put the target on the ground at its new place, while W, A, S and D alone keep
    // its height.
    if (arrows && gClient.mWorld != nullptr)
        target.y = gClient.mWorld->GetHeight(target);
    camera->SetTarget(target);
}

// Releases what is due, dispatching each message; the recorder may be
// replaced or deleted by what a message does.
void Dispatch(GameRecorder* recorder)
{
    // The comparison has to stand first: after a message has deleted the recorder, ReadPacket must
    // not be called on it.
    while (gGameRecorder == recorder && recorder->ReadPacket(gClient.mReceived))
        gClient.HandlePacket(gClient.mReceived);
}
} // namespace

bool OpenPlayback(const char* path)
{
    // Done before the new file is tried, so a running recording or benchmark has ended even when
    // this call returns false.
    StopGameRecording();
    FinishBenchmark();
    GameRecorder* recorder = new GameRecorder(path, GameRecorder::kPlayback);
    // A recorder that has already ended right after its construction is how an unplayable file
    // shows itself.
    if (recorder->mEnded)
    {
        LogError("The recording \"%s\" cannot be played", path);
        delete recorder;
        return false;
    }
    LogInfo("Playing the recording \"%s\" back", path);
    gGameRecorder = recorder;
    gPlaybackPath = path;
    // Falls back to the recorded camera when the free one is not wanted or its file cannot be
    // read.
    Camera* manual = gSettings.mUseManualPlaybackCamera ? MakeManualCamera() : nullptr;
    ReplaceCamera(manual != nullptr ? manual : new PlaybackCamera());
    gGlobalState.clientMode = GlobalState::kPlayback;
    gGlobalState.gameCameraActive = 0;
    gGlobalState.playerCharacter = nullptr;
    if (gSettings.mBenchmark)
    {
        Device3D* device = gApplication.mDevice;
        gBenchmarkRecorder =
            new BenchmarkRecorder(BenchmarkRecorder::kFileName, device != nullptr ? device->GetDeviceInfo() : "");
        // The recording measures the frame rate: no turn may wait.
        gApplication.mUnpaced = true;
    }
    return true;
}

float GetPlaybackStep(float frameTime)
{
    GameRecorder* recorder = gGameRecorder;
    if (recorder == nullptr || recorder->mMode != GameRecorder::kPlayback)
        return frameTime;
    // Pause is tested before the benchmark, so a paused benchmark stands still too. At speed 1.4
    // an ordinary frame of 0.05 s becomes a step of 0.07 s.
    if (recorder->mPaused)
        return 0.0f;
    if (gSettings.mBenchmark)
        return kBenchmarkStep;
    return frameTime * recorder->mSpeed;
}

bool FeedPlayback()
{
    GameRecorder* recorder = gGameRecorder;
    if (recorder == nullptr || recorder->mMode != GameRecorder::kPlayback)
        return false;
    Dispatch(recorder);
    // mEnded is read only when the recorder is still the current one; otherwise the pointer may be
    // dangling.
    return gGameRecorder == recorder && !recorder->mEnded;
}

void EndPlayback()
{
    // Without a benchmark recorder the start screen is asked for, whatever the setting says.
    if (gBenchmarkRecorder == nullptr)
    {
        gPendingScreen = gStartScreen;
        return;
    }
    FinishBenchmark();
    gPendingScreen = gSettings.mBenchmark ? &kBenchmarkScreen : gStartScreen;
}

namespace
{
// The label over the creature under the pointer, as in a game; a creature
// under the interface does not count.
void ShowCreatureUnderPointer(World* world)
{
    Device3D* device = gApplication.mDevice;
    if (world == nullptr || device == nullptr || gHudHooks.mShowMouseOver == nullptr)
        return;
    Ray ray;
    MouseToRay(device, float(gApplication.mMouseX), float(gApplication.mMouseY), 1.0f, 1, &ray.mOrigin,
               &ray.mDirection);
    Vector3 eye(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    if (gCamera != nullptr)
    {
        eye = gCamera->GetPosition();
        gCamera->mOrientationPart.GetForward(&forward);
    }
    const Vector3 limit(50000.0f, 50000.0f, 50000.0f);
    Creature* hovered = PickObjectUnderRay(world, ray, &limit, nullptr, eye, forward);
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui != nullptr && gui->InteractionOccured())
        hovered = nullptr;
    // Written on each pass, null included, so a creature hovered over earlier does not linger
    // here.
    gGameInput.mHoveredCreature = hovered;
    gHudHooks.mShowMouseOver(hovered, nullptr);
}
} // namespace

bool RunPlaybackFrame(Keyboard* keyboard, float frameTime, float dt)
{
    // The camera, map and overlay keys are read outside the recorder's test, so they do not depend
    // on a playback running.
    if (Pressed(keyboard, kKeyC))
        ToggleManualCamera();
    // The map and the mode's overlay work as in a game.
    if (Pressed(keyboard, int(gSettings.mKeyMap.mToggleMap)) && gHudHooks.mToggleBigMap != nullptr)
        gHudHooks.mToggleBigMap();
    if (Pressed(keyboard, int(gSettings.mKeyMap.mToggleGameModeOverlay)))
        ToggleModeOverlay(gClient.mWorld);
    GameRecorder* recorder = gGameRecorder;
    if (recorder != nullptr && recorder->mMode == GameRecorder::kPlayback)
    {
        ShowCreatureUnderPointer(gClient.mWorld);
        if (Pressed(keyboard, kKeyP))
            recorder->mPaused = !recorder->mPaused;
        if (Pressed(keyboard, kKeyPadPlus))
            recorder->mSpeed += kSpeedStep;
        if (Pressed(keyboard, kKeyPadMinus))
            recorder->mSpeed -= kSpeedStep;
        // dt was worked out before P was read above, so in the frame that pauses it may still be
        // above zero; the test keeps the clock still.
        if (!recorder->mPaused)
            recorder->mClock += dt;
        // The clock has to move first, so that packets due within this step go out in this frame.
        if (!FeedPlayback())
        {
            EndPlayback();
            return true;
        }
    }
    // Uses the real frame time and not dt, so the free camera still moves while the playback is
    // paused or runs at another speed.
    MoveManualCamera(keyboard, frameTime);
    return gClient.mWorld == nullptr;
}

bool SeekPlayback(float time)
{
    GameRecorder* recorder = gGameRecorder;
    if (recorder == nullptr || recorder->mMode != GameRecorder::kPlayback || gPlaybackPath.empty())
        return false;
    // With the clock at 90, a seek to 30 reopens the file and replays it from its start up to 30;
    // a seek to 120 just dispatches what lies between.
    if (time < recorder->mClock)
    {
        // Messages cannot be taken back: the game is built again from the
        // beginning of the recording.
        GameRecorder* fresh = new GameRecorder(gPlaybackPath.c_str(), GameRecorder::kPlayback);
        // Speed and pause belong to the recorder, so they are carried over or the seek would reset
        // them.
        fresh->mSpeed = recorder->mSpeed;
        fresh->mPaused = recorder->mPaused;
        delete recorder;
        gGameRecorder = fresh;
        recorder = fresh;
        LeaveGameSession();
        // A free camera stays where the viewer has put it; only the recorded camera starts afresh.
        if (gCamera != nullptr && gCamera->mPlayback)
            ReplaceCamera(new PlaybackCamera());
    }
    // What came before the recorded identity is released at once; the
    // identity sets the clock, and from there the target time counts.
    Dispatch(recorder);
    if (gGameRecorder != recorder)
        return false;
    // The clock is only moved forward: if the first dispatch has set it past the target, it stays
    // there.
    if (time > recorder->mClock)
        recorder->mClock = time;
    Dispatch(recorder);
    if (gGameRecorder != recorder)
        return false;
    // The world's clock follows the last snapshot at once, not smoothly.
    if (gClient.mWorld != nullptr)
        gClient.mWorld->Update(0.0f);
    return true;
}

void LeaveRecordingSession()
{
    StopGameRecording();
    FinishBenchmark();
    // Only a playback changes the mode here; after a game that was merely being recorded it is
    // left alone.
    if (gGlobalState.clientMode == GlobalState::kPlayback)
        gGlobalState.clientMode = GlobalState::kNetworkGame;
}
