#include "world/renderContext.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/system/lock.h"

#include <cmath>
#include <string>

Texture* gSkyDomeTexture = nullptr;
Texture* gCloudTexture = nullptr;
TriangleList* gSkyDomeMesh = nullptr;
RendererStatistics gRendererStatistics;
Vector3 gWindDirection(1, 0, 1);
float gWindStrength = 0.3f;

namespace
{
// Hosted servers store their loading stages from their own threads.
RecursiveLock gStatusLock;
std::string gStatusLines[2];
} // namespace

void (*gRecreateRenderTargets)(bool* changed) = nullptr;

void DrawStatusScreen(const char* firstLine, const char* secondLine)
{
    ScopedLock lock(gStatusLock);
    if (firstLine != nullptr)
    {
        gStatusLines[0] = firstLine;
    }
    if (secondLine != nullptr)
    {
        gStatusLines[1] = secondLine;
    }
}

const char* GetStatusScreenLine(int line)
{
    ScopedLock lock(gStatusLock);
    // Another thread may replace the text right after this returns, so the
    // caller reads a copy of its own.
    thread_local std::string copy;
    copy = gStatusLines[line == 0 ? 0 : 1];
    return copy.c_str();
}

int MirrorCullMode(const RendererState& renderer, int mode)
{
    if (!renderer.mMirrored)
        return mode;
    return mode == 1 ? 2 : mode == 2 ? 1 : mode;
}

int ShaderSetIndex(unsigned quality, bool shadowMap, bool cloudShadows)
{
    if (quality == 0)
        return 0;
    if (quality > 2)
        return -1;
    const int base = quality == 1 ? 1 : 5;
    return base + (shadowMap ? (cloudShadows ? 2 : 3) : (cloudShadows ? 1 : 0));
}

int ShaderSetIndex(const RenderContext& context, unsigned quality)
{
    return ShaderSetIndex(quality, context.HasShadowMap(), context.mCloudShadows);
}

void ApplyFog(const RenderContext& context)
{
    context.mDevice->Fog(context.mFog);
}

void SetDistanceConstants(Device3D* device)
{
    const float bands[4] = {8.0f, 32.0f, 96.0f, 128.0f};
    for (unsigned i = 0; i < 4; ++i)
        SetPixelFloatConstant(device, 1 + i, bands[i]);
}

void BindShadowMap(const RenderContext& context)
{
    if (!context.HasShadowMap())
        return;
    const RendererState& r = context.Renderer();
    Device3D* device = context.mDevice;
    device->SetTexture(3, r.mSceneShadowMap);
    device->SetTextureFilterMode(3, 1);
    device->SetD3DSamplerState(3, 1, 4);
    device->SetD3DSamplerState(3, 2, 4);
    device->SetD3DSamplerState(3, 4, 0xFFFFFFFFu);
    const float size = float(r.mShadowMapSize > 0 ? r.mShadowMapSize : 1);
    SetPixelFloatConstant(device, 15, 1.0f / size, size);
}

float ShadowDepthBias(const RendererState& r)
{
    // The least push, enough for a map whose texels are small.
    constexpr float kLeast = 0.001f;
    // The four taps of a lookup lie half a texel round the point, and the
    // stored depth is that of a texel's middle: two texels of a slope of
    // tan 60 degrees cover both.
    constexpr float kTexels = 2.0f * 1.7320508f;
    const Matrix& p = r.mLightProjection;
    if (r.mShadowMapSize == 0 || p._11 == 0.0f || p._22 == 0.0f)
        return kLeast;
    // An orthographic light: 2 / extent across and up, 1 / depth range along.
    const float size = float(r.mShadowMapSize);
    const float texel = std::fmax(2.0f / (std::fabs(p._11) * size), 2.0f / (std::fabs(p._22) * size));
    return kLeast + kTexels * texel * std::fabs(p._33);
}

void SetVertexMatrixConstant(Device3D* device, unsigned reg, const Matrix& matrix)
{
    Matrix transposed;
    MatrixTranspose(&transposed, &matrix);
    device->SetVertexShaderConstant(reg, &transposed._11, 4);
}

void SetVertexFloatConstant(Device3D* device, unsigned reg, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    device->SetVertexShaderConstant(reg, values, 1);
}

void SetPixelFloatConstant(Device3D* device, unsigned reg, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    device->SetPixelShaderConstant(reg, values, 1);
}

Vector3 LightDirection(const RenderContext& context)
{
    const Vector3& light = context.mLightPosition;
    const float length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    return length > 0.0f ? Vector3(light.x / length, light.y / length, light.z / length) : Vector3(0, 1, 0);
}
