#pragma once

class Device3D;

// Something that holds GPU objects of a device and must let go of them when
// the device is lost, and take them back when it is reset. Registered with
// its device while it lives. Virtual operations in slot order: the deleting
// destructor, AcquireDevice3DResource, ReleaseDevice3DResource.
class Device3DResource
{
public:
    Device3DResource(Device3D* device, int kind);
    virtual ~Device3DResource();
    virtual bool AcquireDevice3DResource() = 0;
    virtual bool ReleaseDevice3DResource() = 0;

    Device3D* GetDevice() const { return mDevice; }

    Device3D* mDevice;
    int mKind;
    const char* mTypeName = "Device3DResource";
    bool mAcquired = false;
    unsigned mSize = 0;
};

// The graphics layer's log: level 0 information, 1 warning, 2 error.
void GraphicsLog(int level, const char* text);
