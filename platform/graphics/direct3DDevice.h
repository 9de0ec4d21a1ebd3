#pragma once

class Device3D;

// The few things the game asks of the low-level device directly.
class Direct3DDevice
{
public:
    explicit Direct3DDevice(Device3D* device) : mDevice(device) {}

    // Shows or hides the pointer over the window.
    void ShowCursor(bool show);
    // A clip plane in clip space; state 152's mask turns it on.
    void SetClipPlane(unsigned index, const float* plane);

    Device3D* GetDevice() const { return mDevice; }

private:
    Device3D* mDevice;
};
