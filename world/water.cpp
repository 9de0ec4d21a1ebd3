/*
 * Blends a level-wide water quad over the scene, rebuilt at its current bobbing height on each
 * drawing. The first Render that is given a device acquires the shaders, bump textures and quad.
 * Each drawing then advances the phase, derives the height from it, refills the vertices and sets
 * textures, blend state and shader constants before the quad goes out. The phase carries over
 * between calls and grows by one world step per Render, so the speed of the motion depends on how
 * often Render runs per tick.
 */
#include "world/water.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexShader.h"
#include "world/camera.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

namespace
{
struct WaterVertex
{
    float mX, mY, mZ;
    float mNX, mNY, mNZ;
    uint32_t mColour;
    float mU, mV;
};
// Render copies the vertices into the quad as raw bytes, so the struct may have no padding: 12 +
// 12 + 4 + 8 = 36.
static_assert(sizeof(WaterVertex) == 36, "the water's vertices are position, normal, colour and uv");
constexpr uint32_t kWaterFormat = 0x152;
} // namespace

Water::Water(World* world) : mWorld(world) {}

Water::~Water()
{
    if (mDevice != nullptr)
    {
        mDevice->Release(mBump1);
        mDevice->Release(mBump2);
    }
    delete mQuad;
    delete mVertexShader;
    delete mPixelShader;
}

void Water::Acquire(Device3D* device)
{
    mDevice = device;
    mBump1 = device->GetTexture("data/textures/waterBump_01.dds", 0);
    mBump2 = device->GetTexture("data/textures/waterBump_02.dds", 0);
    mVertexShader = new VertexShader("system/shaders/waterVertexShader.asm", device);
    mPixelShader = new PixelShader("system/shaders/waterPixelShader.asm", device);
    mQuad = new TriangleList(2, 4, kWaterFormat);
    // Both triangles wind the same way, so the cull mode treats them alike.
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    memcpy(mQuad->mTriangles, indices, sizeof indices);
}

float Water::GetSurfaceHeight() const
{
    // At the end of the period the sine's argument is 2.2 * 1.427 = 3.139, just short of pi, so
    // the height is back at rest and Render can restart the phase without a visible jump. In
    // between the plane rises by at most 0.02.
    return mHeight + std::sin(mPhase * 1.427f) * 0.02f;
}

void Water::Render(const RenderContext& context)
{
    Device3D* device = context.mDevice;
    if (device == nullptr)
        return;
    if (mDevice == nullptr)
        Acquire(device);
    mPhase += mWorld != nullptr ? mWorld->mTimeStep : 0.0f;
    if (mPhase > kPhasePeriod)
        mPhase = 0.0f;
    const float y = GetSurfaceHeight();
    // The plane is 2368 units wide and carries 400 texture repeats, so one repeat spans 5.92
    // units.
    const WaterVertex vertices[4] = {{-160, y, 160, 0, 1, 0, 0x77FFFFFF, 0, 0},
                                     {2208, y, 160, 0, 1, 0, 0x77FFFFFF, 400, 0},
                                     {-160, y, -2208, 0, 1, 0, 0x77FFFFFF, 0, 400},
                                     {2208, y, -2208, 0, 1, 0, 0x77FFFFFF, 400, 400}};
    memcpy(mQuad->mVertices, vertices, sizeof vertices);
    mQuad->mNumVertices = 4;
    mQuad->mNumTriangles = 2;

    const RendererState& r = context.Renderer();
    ApplyFog(context);
    for (int stage = 0; stage < 3; ++stage)
    {
        device->SetTextureCoordinateIndex(stage, stage);
        device->SetTextureFilterMode(stage, 3);
    }
    // The bumps repeat over the plane; the reflection is read at the
    // pixel's own place and must not wrap round at the screen's edges.
    device->SetTextureWrap(0, false);
    device->SetTextureWrap(1, true);
    device->SetTextureWrap(2, true);
    device->SetTexture(0, r.mReflectionTexture);
    device->SetTexture(1, mBump1);
    device->SetTexture(2, mBump2);
    device->Alpha(true);
    device->SetCullMode(3);
    device->SetBlendMode(4);
    device->ZWrite(false);
    device->SetTransformationWorld(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    const Vector3 light = LightDirection(context);
    const Vector3 eye = r.mOrthographicView ? Vector3(0, 0, 0) : r.mCameraPosition;
    device->SetPixelShader(mPixelShader);
    SetPixelFloatConstant(device, 0, 0.46666667f);
    SetPixelFloatConstant(device, 9, eye.x, eye.y, eye.z);
    SetPixelFloatConstant(device, 10, light.x, light.y, light.z);
    device->SetVertexShader(mVertexShader);
    Matrix vp;
    // The vertices are already in world coordinates, so view times projection is the whole
    // transformation.
    MatrixMultiply(&vp, &device->GetViewMatrix(), &device->GetProjectionMatrix());
    SetVertexMatrixConstant(device, 0, vp);
    SetVertexFloatConstant(device, 4, r.mCloudOffset.x, r.mCloudOffset.y, r.mCloudOffset.z);
    SetVertexFloatConstant(device, 10, mPhase);
    device->Render(mQuad);
    device->ZRead(true);
    device->ZWrite(true);
    device->Alpha(false);
    device->SetTextureWrap(0, false);
}
