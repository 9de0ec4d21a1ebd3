/*
 * Has the device's backend make the GPU objects of an off-screen target and lends the colour
 * object to a texture created once in the constructor. Acquiring and releasing change only the
 * handle inside that texture, so pointers to it survive a reset. SceneBegin and SceneEnd bracket
 * the drawing, and mInScene records that an end is still owed.
 */
#include "platform/graphics/renderTarget.h"

#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/device3DBackend.h"
#include "platform/graphics/texture.h"

#include <string>

RenderTarget::RenderTarget(Device3D* device, unsigned width, unsigned height, int format)
    : Device3DResource(device, 1), mWidth(width), mHeight(height), mFormat(format)
{
    mTypeName = "RenderTarget";
    // A texture without pixels of its own: the stages read the target's GPU
    // picture through it.
    DdsImage image;
    image.mWidth = width;
    image.mHeight = height;
    mTexture = Texture::FromImage(device, std::move(image), TextureFlags::SingleLevel);
    mTexture->mName = "renderTarget";
    // The image has no levels, so there are no pixels in memory to send over the target's picture.
    mTexture->mGpuDirty = false;
    AcquireDevice3DResource();
}

RenderTarget::~RenderTarget()
{
    // Drawing is brought back to the scene before its framebuffer is deleted. The texture goes
    // last, because the release still writes to it.
    if (mInScene)
        SceneEnd();
    ReleaseDevice3DResource();
    delete mTexture;
}

bool RenderTarget::AcquireDevice3DResource()
{
    // Objects that exist are kept; making new ones here would lose the old handles.
    if (IsValid())
        return true;
    if (mDevice == nullptr || !mDevice->GetBackend()->CreateRenderTarget(mWidth, mHeight, mFormat == kDepth, mObjects))
    {
        GraphicsLog(2,
                    ("Failed to create a render target of " + std::to_string(mWidth) + " x " + std::to_string(mHeight))
                        .c_str());
        mAcquired = false;
        mSize = 0;
        return false;
    }
    // Borrowed, not owned: the colour object is deleted with the other target objects on release.
    mTexture->mGpuTexture = mObjects.mColour;
    mAcquired = true;
    // Colour and depth of four bytes each per pixel.
    mSize = mWidth * mHeight * 8;
    return true;
}

bool RenderTarget::ReleaseDevice3DResource()
{
    if (mDevice != nullptr && IsValid())
        mDevice->GetBackend()->DeleteRenderTarget(mObjects);
    // Cleared even when there is no device to delete them on, so that IsValid turns false and the
    // texture stops naming the old picture.
    mObjects = RenderTargetObjects();
    mTexture->mGpuTexture = 0;
    mAcquired = false;
    mSize = 0;
    return true;
}

bool RenderTarget::SceneBegin()
{
    if (!IsValid() || mDevice == nullptr || !mDevice->GetBackend()->BeginRenderTarget(mObjects, mWidth, mHeight))
        return false;
    mInScene = true;
    return true;
}

void RenderTarget::SceneEnd()
{
    if (!mInScene)
        return;
    if (mDevice != nullptr)
        mDevice->GetBackend()->EndRenderTarget();
    mInScene = false;
}

bool RenderTarget::CopyFromScene()
{
    return IsValid() && mDevice->GetBackend()->CopySceneToRenderTarget(mObjects, mWidth, mHeight);
}

bool RenderTarget::ReadPixels(std::vector<uint32_t>& pixels)
{
    return IsValid() && mDevice->GetBackend()->ReadRenderTarget(mObjects, mWidth, mHeight, mFormat == kDepth, pixels);
}

bool RenderTarget::Save(const char* fileName)
{
    std::vector<uint32_t> pixels;
    if (fileName == nullptr || !ReadPixels(pixels))
        return false;
    DdsImage image;
    image.mFormat = TextureFormat::A8R8G8B8;
    image.mWidth = mWidth;
    image.mHeight = mHeight;
    image.mLevels.resize(1);
    // Four bytes per pixel; the level must have its full size before the encoder writes into it.
    image.mLevels[0].resize(pixels.size() * 4);
    EncodeFromArgb(image.mFormat, mWidth, mHeight, pixels.data(), image.mLevels[0].data());
    const std::vector<uint8_t> bytes = WriteDds(image);
    return WriteGameFile(fileName, bytes.data(), bytes.size());
}
