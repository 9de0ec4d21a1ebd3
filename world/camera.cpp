/*
 * Computes where the player's eye stands and which way it looks, either orbiting a target or
 * replaying recorded keys. For the orbit, input changes pitch, rotation and desired distance, and
 * Update turns these into an orientation and an eye position, from which GetViewMatrix builds the
 * view. The playback variant replaces Update and sets the same orientation and position by
 * blending two keys, so GetViewMatrix serves both.
 */
#include "world/camera.h"

#include "util/log.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <cmath>

Camera* gCamera = nullptr;

namespace
{
constexpr float kDegrees = 0.017453292f;
constexpr float kTurn = 6.2831855f;
// How fast a networked game's camera closes on its desired distance.
constexpr float kZoomUnitsPerSecond = 20.0f;
// The eye keeps this much above the ground between it and the target...
constexpr float kGroundClearance = 1.0f;
// ...and this much above the water plane (y = 0) of a level with water.
constexpr float kWaterClearance = 0.25f;

Vector3 Flat(Vector3 v)
{
    v.y = 0.0f;
    Vector3 out;
    Vec3Normalize(&out, &v);
    return out;
}
} // namespace

Camera* GetGameCamera()
{
    return gCamera != nullptr && !gCamera->mDetached && !gCamera->mPlayback ? gCamera : nullptr;
}

void Camera::FromXML(const XMLNode& node)
{
    mPitch = node.GetAttributeFloat("pitch") * kDegrees;
    mMinPitch = node.GetAttributeFloat("minPitch") * kDegrees;
    mMaxPitch = node.GetAttributeFloat("maxPitch") * kDegrees;
    mRotation = node.GetAttributeFloat("rotation") * kDegrees;
    mDistance = node.GetAttributeFloat("distance");
    // Starting both distances equal keeps the first smooth Update from zooming. Neither the
    // distance nor the pitch is checked against its limits here; Zoom and AddPitch do that when
    // they are next called.
    mDesiredDistance = mDistance;
    mMinDistance = node.GetAttributeFloat("minDistance");
    mMaxDistance = node.GetAttributeFloat("maxDistance");
    mMouseZoomSpeed = node.GetAttributeFloat("mouseZoomSpeed");
    mMousePitchSpeed = node.GetAttributeFloat("mousePitchSpeed");
    mMouseRotationSpeed = node.GetAttributeFloat("mouseRotationSpeed");
    mKeyboardZoomSpeed = node.GetAttributeFloat("keyboardZoomSpeed");
    mKeyboardPitchSpeed = node.GetAttributeFloat("keyboardPitchSpeed");
    mKeyboardRotationSpeed = node.GetAttributeFloat("keyboardRotationSpeed");
}

void Camera::SetTarget(const Vector3& point)
{
    mTarget = point;
    if (mShake != 0.0f)
    {
        const float a = mShake;
        const float r1 = float(Rand15());
        const float r2 = float(Rand15());
        // The offset is centred on zero: with a shake of 0.4, a draw of 0 moves the target by -0.2
        // and a draw of 16384 by nothing. Each call draws afresh from the point passed in, so
        // offsets do not add up over frames.
        mTarget.x += a * r1 / 32768.0f - a * 0.5f;
        mTarget.y += a * r2 / 32768.0f - a * 0.5f;
    }
}

void Camera::AddPitch(float delta)
{
    mPitch += delta;
    if (mPitch < mMinPitch)
        mPitch = mMinPitch;
    else if (mPitch > mMaxPitch)
        mPitch = mMaxPitch;
}

void Camera::AddRotation(float delta)
{
    // One correction is enough only while delta is smaller than a full turn: 6.2 plus 0.2 gives
    // 6.4, which wraps to about 0.117.
    mRotation += delta;
    if (mRotation < 0.0f)
        mRotation += kTurn;
    else if (mRotation > kTurn)
        mRotation -= kTurn;
}

void Camera::Zoom(float amount)
{
    // Only the wish changes here; Update moves the real distance towards it.
    mDesiredDistance -= amount;
    if (mDesiredDistance < mMinDistance)
        mDesiredDistance = mMinDistance;
    else if (mDesiredDistance > mMaxDistance)
        mDesiredDistance = mMaxDistance;
}

Vector3 Camera::GetFlatForward()
{
    Vector3 forward;
    mOrientationPart.GetForward(&forward);
    return Flat(forward);
}

Vector3 Camera::GetFlatRight()
{
    Vector3 right;
    mOrientationPart.GetRight(&right);
    return Flat(right);
}

void Camera::Update(float dt, World* world, bool smoothZoom)
{
    if (!smoothZoom)
        mDistance = mDesiredDistance;
    else if (mDesiredDistance < mDistance)
    {
        // At 20 units a second a frame of 0.05 s moves the camera 1 unit. The check below stops it
        // at the desired distance, which it would otherwise overshoot and then swing around.
        mDistance -= kZoomUnitsPerSecond * dt;
        if (mDistance < mDesiredDistance)
            mDistance = mDesiredDistance;
        // Adding nothing still applies the clamp, so a pitch outside its limits is pulled back in
        // while the zoom moves.
        AddPitch(0.0f);
    }
    else if (mDesiredDistance > mDistance)
    {
        mDistance += kZoomUnitsPerSecond * dt;
        if (mDistance > mDesiredDistance)
            mDistance = mDesiredDistance;
        AddPitch(0.0f);
    }

    // The orientation has to be set before the forward vector is read, because the eye is placed
    // along it.
    mOrientationPart.SetYawPitchRoll(mRotation, mPitch, 0.0f);
    Vector3 forward;
    mOrientationPart.GetForward(&forward);
    Vector3 eye = mTarget - forward * mDistance;

    if (world != nullptr)
    {
        // The ground under the line of sight, a unit apart, so that a hill
        // between eye and target does not hide the target.
        const int steps = mDistance > 0.0f ? int(mDistance) : 0;
        // With a distance below 1 no sample is taken, and this low start value keeps the ground
        // check from lifting the eye.
        float highest = -10000.0f;
        Vector3 point = eye;
        // Sampling starts at the eye and walks towards the target: a distance of 12.7 gives 12
        // samples, 0 to 11 units from the eye.
        for (int step = 0; step < steps; ++step)
        {
            const float height = world->GetHeight(point);
            if (height > highest)
                highest = height;
            point = point + forward;
        }
        // Only the eye's height changes. The orientation stays as it was, so a lifted eye looks
        // along a parallel line that passes above the target.
        if (eye.y < highest + kGroundClearance)
            eye.y = highest + kGroundClearance;
        if (!world->mSkyDome.mNoWater && eye.y < kWaterClearance)
            eye.y = kWaterClearance;
    }
    SetPosition(eye);
}

Matrix Camera::GetViewMatrix()
{
    const Vector3 eye = GetPosition();
    Vector3 forward, up;
    mOrientationPart.GetForward(&forward);
    mOrientationPart.GetUp(&up);
    // The look-at function wants a point rather than a direction, so one step ahead of the eye
    // serves.
    const Vector3 at = eye + forward;
    Matrix view;
    MatrixLookAtLH(&view, &eye, &at, &up);
    return view;
}

Camera* LoadCamera(const char* file, const Vector3& target)
{
    XMLDocument document;
    XMLNodeList* cameras = document.Load(file) ? document.GetChildren("camera") : nullptr;
    if (cameras == nullptr || cameras->Length() == 0)
    {
        LogError("Failed to load \"%s\"", file);
        return nullptr;
    }
    // The caller owns the returned camera. Only the first camera element of the file is used.
    Camera* camera = new Camera();
    camera->SetTarget(target);
    camera->FromXML(*cameras->Get(0));
    return camera;
}

void PlaybackCamera::AddKey(float time, const Vector3& position, const Quaternion& rotation)
{
    const float values[] = {time, position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w};
    // All values are checked before the keys are shifted, so a rejected key does not push out a
    // good one.
    for (float value : values)
    {
        if (!std::isfinite(value))
            return;
    }
    // Keys move one place down, keeping the newest last. UpdateAt relies on them being in time
    // order, so they must be added that way.
    for (int i = 0; i < 3; ++i)
        mKeys[i] = mKeys[i + 1];
    mKeys[3].time = time;
    mKeys[3].position = position;
    mKeys[3].rotation = rotation;
}

void PlaybackCamera::Update(float dt, World* world, bool smoothZoom)
{
    (void)dt;
    (void)smoothZoom;
    if (world != nullptr)
        UpdateAt(float(world->mTime) - kDelay);
}

void PlaybackCamera::UpdateAt(float time)
{
    const Key* earlier = nullptr;
    const Key* later = nullptr;
    for (const Key& key : mKeys)
    {
        if (key.time <= time)
            earlier = &key;
        else
        {
            later = &key;
            break;
        }
    }
    // When both are found, earlier->time <= time < later->time holds, so the division below has a
    // positive divisor even if neighbouring keys share a time.
    if (earlier == nullptr || later == nullptr)
        return;
    // This is the weight of the earlier key: between keys at 1.0 and 2.0, time 1.25 gives 0.75.
    // That is why the slerp runs from later to earlier.
    const float c = (later->time - time) / (later->time - earlier->time);
    Quaternion rotation;
    QuaternionSlerp(&rotation, &later->rotation, &earlier->rotation, c);
    // A recorded quaternion need not be of unit length; one of none turns
    // nothing.
    if (!(QuaternionLengthSq(&rotation) > 1e-12f))
        QuaternionIdentity(&rotation);
    else
        QuaternionNormalize(&rotation, &rotation);
    Matrix matrix;
    MatrixRotationQuaternion(&matrix, &rotation);
    mOrientationPart.SetRotationMatrix(&matrix);
    SetPosition(later->position * (1.0f - c) + earlier->position * c);
}
