#pragma once

#include "world/position3D.h"

// The client's camera: the eye and the sound listener. Sound pans use its
// orientation's left and right; camera shakes set its shake amount, which
// the game screen clears every frame.
class Camera : public Position3D
{
public:
    Vector3 mTarget = Vector3(0, 0, 0);
    // Set while the camera is detached from the character.
    bool mDetached = false;
    float mShake = 0.0f;
};

// Set by the client (declared here so that sounds and shakes need nothing of
// the client); null when the client has no camera.
extern Camera* gCamera;
// The client camera, or null when there is none or it is detached.
Camera* GetGameCamera();
