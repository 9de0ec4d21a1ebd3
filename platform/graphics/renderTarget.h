#pragma once

#include "platform/graphics/device3DResource.h"

#include <cstdint>
#include <vector>

class Texture;

// The GPU objects of one off-screen target, as the backend made them.
struct RenderTargetObjects
{
    unsigned mFramebuffer = 0;
    unsigned mColour = 0;
    unsigned mDepth = 0;
};

// An off-screen target the scene can be drawn into and whose picture is a
// texture the next draws read. Colour targets hold 8-bit colours; depth
// targets hold one 32-bit float per pixel in the red channel, since what the
// renderer stores there (distances from the light or the eye) needs more
// than 8 bits to compare. Both have a depth buffer of their own.
//
// It is a device resource: a lost device takes its GPU objects, the reset
// makes them again (empty), and the texture stays the same object so that
// whoever holds it keeps a valid pointer. The null device makes none: such a
// target is not valid and SceneBegin fails on it.
class RenderTarget : public Device3DResource
{
public:
    static constexpr int kColour = 0;
    static constexpr int kDepth = 1;

    RenderTarget(Device3D* device, unsigned width, unsigned height, int format);
    ~RenderTarget() override;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool AcquireDevice3DResource() override;
    bool ReleaseDevice3DResource() override;

    // True while the GPU objects exist.
    bool IsValid() const { return mObjects.mFramebuffer != 0; }
    unsigned GetWidth() const { return mWidth; }
    unsigned GetHeight() const { return mHeight; }
    int GetFormat() const { return mFormat; }

    // Draws go into the target, with the viewport and scissor of its size,
    // until SceneEnd brings them back to the scene. False (nothing changes)
    // when the target has no GPU objects or the device has ended its own
    // scene's resources.
    bool SceneBegin();
    void SceneEnd();
    bool IsInScene() const { return mInScene; }

    // The picture as a texture for any stage (the same object for the
    // target's whole life; it reads white while the target is not valid).
    Texture* GetTexture() const { return mTexture; }
    // Copies the scene drawn so far into the target, stretched to its size
    // with point filtering; false when either side is missing.
    bool CopyFromScene();
    // The pixels as 0xAARRGGBB (top row first); depth targets read their
    // red channel as grey 0 to 255.
    bool ReadPixels(std::vector<uint32_t>& pixels);
    // Writes the picture as an A8R8G8B8 DDS file of the game folder.
    bool Save(const char* fileName);

private:
    unsigned mWidth;
    unsigned mHeight;
    int mFormat;
    bool mInScene = false;
    RenderTargetObjects mObjects;
    Texture* mTexture = nullptr;
};
