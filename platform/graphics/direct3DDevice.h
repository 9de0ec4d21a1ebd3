#pragma once

class Device3D;
class Texture;

// The few things the game asks of the low-level device directly.
class Direct3DDevice
{
public:
    explicit Direct3DDevice(Device3D* device) : mDevice(device) {}
    ~Direct3DDevice();
    Direct3DDevice(const Direct3DDevice&) = delete;
    Direct3DDevice& operator=(const Direct3DDevice&) = delete;

    // Makes the pointer over the window the picture of the texture's top
    // level (its pixels must be kept: a lockable texture) with the hot spot
    // at (x, y); false when the texture has no pixels or is too large.
    bool SetCursorProperties(unsigned hotX, unsigned hotY, Texture* texture);

    // Shows or hides the device's pointer over the window: the picture of
    // SetCursorProperties. False when asked to show it before there is one
    // (the window then shows no pointer at all).
    bool ShowCursor(bool show);
    bool HasCursorPicture() const { return mCursor != nullptr; }
    // A clip plane in clip space; state 152's mask turns it on.
    void SetClipPlane(unsigned index, const float* plane);

    Device3D* GetDevice() const { return mDevice; }

private:
    Device3D* mDevice;
    void* mCursor = nullptr;
};
