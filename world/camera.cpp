#include "world/camera.h"

Camera* gCamera = nullptr;

Camera* GetGameCamera()
{
    return gCamera != nullptr && !gCamera->mDetached ? gCamera : nullptr;
}
