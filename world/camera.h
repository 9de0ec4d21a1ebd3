#pragma once

#include "util/math/matrix.h"
#include "util/math/quaternion.h"
#include "world/position3D.h"

class World;
class XMLNode;

// The client's camera: the eye and the sound listener. Sound pans use its
// orientation's left and right; camera shakes set its shake amount, which
// the game screen clears every frame.
//
// In play it orbits its target: it looks at it from a distance under a pitch
// and a rotation (yaw), zooms smoothly in a networked game and never sinks
// into the terrain or below the water surface.
class Camera : public Position3D
{
public:
    // Reads the camera file's element: angles in degrees, distances in world
    // units, missing attributes as 0. The desired distance starts at the
    // distance. Set the target first.
    void FromXML(const XMLNode& node);

    // Stores the point looked at, shaken in x and y while a shake is on.
    void SetTarget(const Vector3& point);
    const Vector3& GetTarget() const { return mTarget; }

    // Pitch kept within [mMinPitch, mMaxPitch].
    void AddPitch(float delta);
    // Rotation kept within [0, 2 pi] by one turn added or taken.
    void AddRotation(float delta);
    // Positive amounts bring the camera closer; the desired distance stays
    // within [mMinDistance, mMaxDistance].
    void Zoom(float amount);

    // The forward and right directions laid flat and made unit length: what
    // the player's movement keys and the editor's panning follow.
    Vector3 GetFlatForward();
    Vector3 GetFlatRight();

    // Places the camera: the distance moves towards the desired one (at 20
    // units a second when smooth, at once otherwise), the orientation takes
    // the rotation and pitch, and the eye stands back from the target,
    // lifted over the ground between eye and target and, on a level with
    // water, kept above its surface. world may be null (nothing to clear).
    virtual void Update(float dt, World* world, bool smoothZoom);

    // The left-handed look-at view from the eye along the forward direction.
    Matrix GetViewMatrix();

    Vector3 mTarget = Vector3(0, 0, 0);
    // Set while the camera is detached from the character.
    bool mDetached = false;
    // Set in a camera that replays a recording's keys instead of orbiting.
    bool mPlayback = false;
    float mShake = 0.0f;

    float mMouseZoomSpeed = 0.0f;
    float mMousePitchSpeed = 0.0f;
    float mMouseRotationSpeed = 0.0f;
    float mKeyboardZoomSpeed = 0.0f;
    float mKeyboardPitchSpeed = 0.0f;
    // Radians a second at the rotate keys' full ramp.
    float mKeyboardRotationSpeed = 0.0f;
    float mMaxPitch = 0.0f;
    float mMinPitch = 0.0f;
    float mMinDistance = 0.0f;
    float mMaxDistance = 0.0f;
    float mPitch = 0.0f;
    float mRotation = 0.0f;
    float mDistance = 0.0f;
    float mDesiredDistance = 0.0f;
};

// The camera of a recording's playback: it follows the camera keys the
// recording holds, interpolating between the last four it was given, a
// little behind the world clock so that the next key has usually arrived.
class PlaybackCamera : public Camera
{
public:
    struct Key
    {
        Quaternion rotation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        Vector3 position = Vector3(0.0f, 0.0f, 0.0f);
        float time = 0.0f;
    };
    // How far behind the world time the camera is shown, seconds.
    static constexpr float kDelay = 0.15f;

    PlaybackCamera() { mPlayback = true; }

    // The newest key; the oldest of the four is dropped. Keys that are not
    // finite are the recording's fault and are ignored.
    void AddKey(float time, const Vector3& position, const Quaternion& rotation);
    // Between the last key at or before the world time less the delay and
    // the first after it; without both the camera stays where it is. dt and
    // smoothZoom are not used.
    void Update(float dt, World* world, bool smoothZoom) override;
    // The same at a given time.
    void UpdateAt(float time);

    Key mKeys[4];
};

// Set by the client (declared here so that sounds and shakes need nothing of
// the client); null when the client has no camera.
extern Camera* gCamera;
// The client camera, or null when there is none, it is detached or it plays
// a recording back.
Camera* GetGameCamera();

// A game camera read from a camera file (system/cameraGame.xml in play) and
// aimed at target; null, with a log line, when the file cannot be read.
Camera* LoadCamera(const char* file, const Vector3& target);
