/*
 * Draws the ground, the sky dome and the grass, and moves the wind that bends the grass. Each draw
 * function returns early when its geometry is absent, then sets the shaders, constants, textures
 * and device states it needs before submitting its buffers. Ground and grass share the cloud
 * texture, the shadow map and the light's matrix, so both are shaded alike. The wind update
 * changes two globals that the grass pass hands to its vertex shader, so it takes effect at the
 * next grass draw.
 */
#include "app/settings.h"
#include "client/renderer.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "util/random.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cmath>

namespace
{
// The terrain pixel program of the context (none for an unknown quality:
// the last one set stays).
void SetSetProgram(const RenderContext& context, const ShaderSet& set)
{
    const int index = ShaderSetIndex(context, context.mShaderQuality);
    if (index >= 0)
        context.mDevice->SetPixelShader(set.mShaders[index]);
}

// Reads the device's current transforms, so the camera must be set before this is called. Vectors
// are rows here: the view comes first in the product.
Matrix ViewProjection(Device3D* device)
{
    Matrix vp;
    MatrixMultiply(&vp, &device->GetViewMatrix(), &device->GetProjectionMatrix());
    return vp;
}

// The orthographic view hands the shaders the origin in place of the viewer's position.
Vector3 ShaderEye(const RendererState& renderer, const Vector3& eye)
{
    return renderer.mOrthographicView ? Vector3(0, 0, 0) : eye;
}
} // namespace

void RenderTerrain(const RenderContext& context, World* world, const Vector3& eye)
{
    Terrain* terrain = world != nullptr ? world->mTerrain : nullptr;
    if (terrain == nullptr || terrain->mVertexBuffer == nullptr || terrain->mBaseList == nullptr)
        return;
    Device3D* device = context.mDevice;
    const RendererState& r = context.Renderer();
    const int pass = r.mRenderPass;
    TriangleList* base = terrain->mBaseList;
    TriangleList* blend = terrain->mBlendList;
    device->SetTransformationWorld(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    if (pass == RENDER_PASS_DEPTH_OF_FIELD)
    {
        device->Fog(false);
        SetDistanceConstants(device);
        device->SetCullMode(MirrorCullMode(r, CullMode::Back));
        device->SetPixelShader(r.mDofPixelShader);
        device->SetVertexShader(r.mDofVertexShader);
        SetVertexMatrixConstant(device, 0, ViewProjection(device));
        SetVertexMatrixConstant(device, 4, device->GetViewMatrix());
        // Depth needs only the opaque base list; the blend list lies on the same ground and is
        // left out.
        if (base->mNumVertices > 0)
        {
            device->Alpha(false);
            device->SetAlphaCompare(0);
            device->RenderBuffers(terrain->mVertexBuffer, terrain->mBaseIndexBuffer, Terrain::kTerrainVertexFormat, 0,
                                  base->mNumVertices, 0, base->mNumTriangles);
        }
        return;
    }
    if (pass != RENDER_PASS_REFLECTION && pass != RENDER_PASS_SCENE)
        return;
    device->ZRead(true);
    device->ZWrite(true);
    device->SetCullMode(MirrorCullMode(r, CullMode::Back));
    for (int stage = 0; stage < 2; ++stage)
    {
        device->SetTextureLodBias(stage, gSettings.mMipMapLODBiasTerrain);
        device->SetTextureFilterMode(stage, TextureFilter::Trilinear);
        device->SetTextureWrap(stage, true);
    }
    // The cloud texture on stage 2 is clamped, unlike the two ground textures, which repeat.
    device->SetTextureFilterMode(2, TextureFilter::Bilinear);
    device->SetTextureWrap(2, false);
    const SkyDomeSettings& sky = world->mSkyDome;
    device->SetFog(sky.mFogColor, 3, sky.mFogStart, sky.mFogEnd, 0.0f);
    const Vector3 light = LightDirection(context);
    const Vector3 shaderEye = ShaderEye(r, eye);

    SetSetProgram(context, r.mHeightMapSet);
    device->SetPixelShaderConstant(0, sky.mAmbience, 1);
    device->SetPixelShaderConstant(1, sky.mLightColor, 1);
    SetPixelFloatConstant(device, 9, shaderEye.x, shaderEye.y, shaderEye.z);
    SetPixelFloatConstant(device, 10, light.x, light.y, light.z);
    device->SetTexture(0, terrain->mDiffuseTexture);
    device->SetTexture(1, terrain->mNormalTexture);
    device->SetTexture(2, gCloudTexture);
    BindShadowMap(context);

    device->SetVertexShader(sky.mNoWater ? r.mHeightMapNoWaterVertexShader : r.mHeightMapVertexShader);
    Matrix vp = ViewProjection(device);
    if (pass == RENDER_PASS_REFLECTION)
    {
        // The reflection goes in front of the view, so the world is mirrored first and then seen
        // by the ordinary camera.
        Matrix mirrored;
        MatrixMultiply(&mirrored, &r.mReflectionMatrix, &vp);
        vp = mirrored;
    }
    // The register numbers in this block are a contract with the vertex shader: a matrix takes
    // four, so 0 to 3 hold the view projection and 4 to 7 the light's.
    SetVertexMatrixConstant(device, 0, vp);
    SetVertexMatrixConstant(device, 4, r.mLightViewProjection);
    SetVertexFloatConstant(device, 10, r.mCloudOffset.x, r.mCloudOffset.z);
    device->SetVertexShaderConstant(11, sky.mLightColor, 1);
    SetVertexFloatConstant(device, 12, light.x, light.y, light.z);
    device->SetVertexShaderConstant(13, sky.mAmbience, 1);
    ApplyFog(context);

    if (base->mNumVertices > 0)
    {
        device->Alpha(false);
        device->SetAlphaCompare(0);
        device->RenderBuffers(terrain->mVertexBuffer, terrain->mBaseIndexBuffer, Terrain::kTerrainVertexFormat, 0,
                              base->mNumVertices, 0, base->mNumTriangles);
    }
    if (blend->mNumVertices > 0)
    {
        // The blend layers mix with the colour already there, so the base has to be drawn before
        // them. Their vertices start at kListVertices in the same buffer, where
        // UpdateTerrainBuffers copies them.
        device->Alpha(true);
        device->SetAlphaCompare(0);
        device->SetBlendMode(BlendMode::Default);
        device->RenderBuffers(terrain->mVertexBuffer, terrain->mBlendIndexBuffer, Terrain::kTerrainVertexFormat,
                              Terrain::kListVertices, blend->mNumVertices, 0, blend->mNumTriangles);
        device->Alpha(false);
    }
}

void RenderSky(const RenderContext& context, World* world, const Vector3& eye)
{
    if (world == nullptr || world->mSkyDome.mNoSkyDome || gSkyDomeMesh == nullptr)
        return;
    Device3D* device = context.mDevice;
    const RendererState& r = context.Renderer();
    Matrix worldMatrix;
    // The dome follows the viewer in x and z, so its edge never comes nearer, but its height stays
    // fixed.
    MatrixTranslation(&worldMatrix, eye.x, 0.0f, eye.z);
    if (r.mRenderPass == RENDER_PASS_REFLECTION)
    {
        SetClipPlaneWorld(device, 2, Vector3(0, 0, 0), Vector3(0, -1, 0));
        // The enable state is a bit mask: plane 2 is bit 1 << 2, which is 4.
        device->SetD3DRenderState(RenderStateId::ClipPlaneEnable, 4);
        Matrix mirrored;
        MatrixMultiply(&mirrored, &worldMatrix, &r.mReflectionMatrix);
        worldMatrix = mirrored;
    }
    else
        device->SetD3DRenderState(RenderStateId::ClipPlaneEnable, 0);
    // Without shaders the fixed pipeline draws the dome, so the world matrix, the lighting switch
    // and the texture stage operations set below take effect.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    // The dome is seen from inside, whichever way its faces are wound.
    device->SetCullMode(CullMode::None);
    device->Fog(false);
    device->Lighting(false);
    device->Alpha(false);
    // The dome leaves no depth behind, so things drawn later are not hidden by it, while the depth
    // test keeps it behind what is already there.
    device->ZWrite(false);
    device->ZRead(true);
    device->SetTransformationWorld(worldMatrix);
    device->SetTextureWrap(0, false);
    device->SetTextureStageColorOp(0, TextureOp::Modulate);
    device->SetTextureStageAlphaOp(0, TextureOp::Modulate);
    // Disabling stage 1 ends the chain, so textures still bound to the later stages do not tint
    // the sky.
    device->SetTextureStageColorOp(1, TextureOp::Disable);
    device->SetTexture(0, gSkyDomeTexture);
    device->Render(gSkyDomeMesh);
    device->ZWrite(true);
    device->SetD3DRenderState(RenderStateId::ClipPlaneEnable, 0);
    device->SetTransformationWorld(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

void RenderGrass(const RenderContext& context, World* world, const Vector3& eye)
{
    Terrain* terrain = world != nullptr ? world->mTerrain : nullptr;
    if (terrain == nullptr || terrain->mGrassList == nullptr || terrain->mGrassList->mNumVertices == 0 ||
        terrain->mGrassVertexBuffer == nullptr)
        return;
    Device3D* device = context.mDevice;
    const RendererState& r = context.Renderer();
    device->SetTextureLodBias(0, gSettings.mMipMapLODBiasGrass);
    device->SetTextureFilterMode(0, TextureFilter::Trilinear);
    const Matrix vp = ViewProjection(device);
    SetSetProgram(context, r.mGrassSet);
    // The grass is lit like the ground it stands on; what the water and the
    // objects left in these registers is theirs.
    device->SetPixelShaderConstant(0, world->mSkyDome.mAmbience, 1);
    device->SetPixelShaderConstant(1, world->mSkyDome.mLightColor, 1);
    device->SetTexture(0, r.mGrassTexture);
    device->SetTexture(2, gCloudTexture);
    device->SetTextureWrap(2, false);
    BindShadowMap(context);
    device->SetVertexShader(r.mGrassVertexShader);
    SetVertexMatrixConstant(device, 0, vp);
    SetVertexFloatConstant(device, 4, eye.x, eye.y, eye.z);
    SetVertexFloatConstant(device, 5, r.mCloudOffset.x, r.mCloudOffset.z);
    // UpdateWind holds the strength between 0.3 and 0.6, so the shader receives 0.45 to 0.9.
    SetVertexFloatConstant(device, 6, gWindStrength * 1.5f);
    SetVertexFloatConstant(device, 7, gWindDirection.x, gWindDirection.y, gWindDirection.z);
    SetVertexMatrixConstant(device, 32, r.mLightViewProjection);
    device->SetCullMode(CullMode::None);
    // Blended blades that wrote depth would cut out the ones drawn after them behind their clear
    // parts. Depth writes come back on after the draw.
    device->ZWrite(false);
    device->SetAlphaCompare(1);
    device->Alpha(true);
    device->SetBlendMode(BlendMode::Default);
    TriangleList* grass = terrain->mGrassList;
    device->RenderBuffers(terrain->mGrassVertexBuffer, terrain->mGrassIndexBuffer, Terrain::kGrassVertexFormat, 0,
                          grass->mNumVertices, 0, grass->mNumTriangles);
    device->Alpha(false);
    device->ZWrite(true);
    device->SetAlphaCompare(0);
}

namespace
{
// Direction of the strength's drift, kept between calls; it turns round at either limit.
bool gWindRising = true;
} // namespace

void UpdateWind(float dt)
{
    // A long gap between frames counts as no time at all, so the wind does not jump after a stall.
    if (dt > 0.25f)
        dt = 0.0f;
    Matrix turn;
    // 0.034906585 radians is two degrees, turned per unit of dt.
    MatrixRotationYawPitchRoll(&turn, 0.0f, dt * 0.034906585f, 0.0f);
    Vector3 turned;
    Vec3TransformCoord(&turned, &gWindDirection, &turn);
    gWindDirection = turned;
    // The factor is 0.1 / 32768, so a 15-bit random number gives a step of up to 0.1 per unit of
    // dt; with dt at 0.02 that is at most 0.002.
    const float step = float(Rand15()) * 3.0517579e-6f * dt;
    if (gWindRising)
    {
        gWindStrength += step;
        if (gWindStrength > 0.6f)
            gWindRising = false;
    }
    else
    {
        gWindStrength -= step;
        if (gWindStrength < 0.3f)
            gWindRising = true;
    }
    // The step that passes a limit has already flipped the direction; this takes back the
    // overshoot. A strength of 0.601 becomes 0.6 and falls from the next call on.
    gWindStrength = gWindStrength < 0.3f ? 0.3f : gWindStrength > 0.6f ? 0.6f : gWindStrength;
}
