/*
 * Enters a resource in its device's register on construction, takes it out on destruction, and
 * sorts log messages by level.
 */
#include "platform/graphics/device3DResource.h"

#include "platform/graphics/device3D.h"
#include "util/log.h"

Device3DResource::Device3DResource(Device3D* device, int kind) : mDevice(device), mKind(kind)
{
    // The derived part does not exist yet, so registering must not call the pure virtual
    // operations.
    if (mDevice != nullptr)
        mDevice->RegisterDevice3DResource(this);
}

Device3DResource::~Device3DResource()
{
    if (mDevice != nullptr)
        mDevice->UnregisterDevice3DResource(this);
}

void GraphicsLog(int level, const char* text)
{
    if (level >= 2)
        LogError("%s", text);
    else if (level == 1)
        LogWarning("%s", text);
    else
        LogInfo("%s", text);
}
