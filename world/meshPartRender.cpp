#include "creatures/creature.h"
#include "graphics/debugDraw.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "world/compoundObject.h"
#include "world/frustum.h"
#include "world/levelEditor.h"
#include "world/meshPart.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cmath>

namespace
{
// False when the part's box is refused by the pass's culling, counting it.
bool PassesCulling(const RendererState& r, const BoundingBox& box, int pass, int& reflectionCount, int& shadowCount)
{
    if (r.mNoCulling)
        return true;
    if (pass == RENDER_PASS_REFLECTION)
    {
        BoundingBox mirrored = box;
        mirrored.min.y = -box.max.y;
        mirrored.max.y = box.min.y < 0.0f ? 0.0f : -box.min.y;
        if (r.mCullFrustum != nullptr && r.mCullFrustum->ClassifyBox(mirrored) == Frustum::kOutside)
        {
            ++reflectionCount;
            return false;
        }
    }
    else if (pass != RENDER_PASS_SHADOW_MAP && r.mCullFrustum != nullptr &&
             r.mCullFrustum->ClassifyBox(box) == Frustum::kOutside)
        return false;
    if (r.mShadowFrustum != nullptr && r.mShadowFrustum->ClassifyBox(box) == Frustum::kOutside)
    {
        ++shadowCount;
        return false;
    }
    return true;
}

void Multiply(Matrix* out, const Matrix& a, const Matrix& b)
{
    Matrix product;
    MatrixMultiply(&product, &a, &b);
    *out = product;
}

// Ambient, light and tint of a part: the world's light in its palette colour.
void PartColours(const MeshPart& part, bool vegetation, float ambient[4], float light[4], float tint[4])
{
    const World* world = part.mWorld;
    for (int i = 0; i < 4; ++i)
    {
        ambient[i] = world != nullptr ? world->mSkyDome.mAmbience[i] : 0.4f;
        light[i] = world != nullptr ? world->mSkyDome.mLightColor[i] : 0.8f;
        tint[i] = 1.0f;
    }
    ambient[3] = light[3] = 1.0f;
    CompoundObject* owner = part.mOwner;
    // In the editor the selection shows yellow and the objects being placed
    // green, or red when their place is locked; plants take the colour in
    // all three, so that it reads whatever the light.
    if (world != nullptr && world->mMode == World::kEditor && owner != nullptr)
    {
        const LevelEditor& editor = gLevelEditor;
        const float* colour = nullptr;
        static const float kSelected[4] = {1, 1, 0, 1}, kLocked[4] = {1, 0, 0, 1}, kPlacing[4] = {0, 1, 0, 1};
        if (editor.mSelection.Contains(owner))
            colour = kSelected;
        else if (editor.mPlacing && editor.mGhosts.Contains(owner))
            colour = owner->mPositionLocked ? kLocked : kPlacing;
        if (colour != nullptr)
        {
            for (int i = 0; i < 4; ++i)
            {
                tint[i] = colour[i];
                if (vegetation)
                    ambient[i] = light[i] = colour[i];
            }
            return;
        }
    }
    if (owner != nullptr && owner->mColorIndex != 255 && world != nullptr && world->mTerrain != nullptr)
        ToColorF(world->mTerrain->mPalette[owner->mColorIndex], tint);
    if (vegetation && !part.mIsLit)
    {
        for (int i = 0; i < 3; ++i)
        {
            light[i] = ambient[i];
            ambient[i] = 0.0f;
        }
        ambient[3] = 0.0f;
    }
}

// The part's pixel program of the context; none for an unknown quality.
void SetPixelProgram(const RenderContext& context, const ShaderSet& set, unsigned quality)
{
    const int index = ShaderSetIndex(context, quality);
    if (index >= 0)
        context.mDevice->SetPixelShader(set.mShaders[index]);
}

void SetLitConstants(const RenderContext& context, const float ambient[4], const float light[4], const float tint[4])
{
    Device3D* device = context.mDevice;
    const RendererState& r = context.Renderer();
    const Vector3 direction = LightDirection(context);
    const Vector3 eye = r.mOrthographicView ? Vector3(0, 0, 0) : r.mCameraPosition;
    device->SetPixelShaderConstant(0, ambient, 1);
    device->SetPixelShaderConstant(1, light, 1);
    device->SetPixelShaderConstant(2, tint, 1);
    SetPixelFloatConstant(device, 9, eye.x, eye.y, eye.z);
    SetPixelFloatConstant(device, 10, direction.x, direction.y, direction.z);
}
// The vertex registers in which the lit programs of plants and of solid
// parts differ; both take the light direction in 12, the tint in 13 and
// the ambience in 14 at quality 0.
struct LitRegisters
{
    unsigned mCloudOffset;
    unsigned mLightViewProjection;
    unsigned mLight;
};
constexpr LitRegisters kPlantRegisters{13, 15, 15};
constexpr LitRegisters kSolidRegisters{9, 12, 11};

// A part's light in a lit pass: per pixel above quality 0 (with the cloud
// shadows, the light's matrix for the shadow map, the normal and specular
// map), per vertex at 0.
void SetPartLighting(const MeshPart& part, const RenderContext& context, bool vegetation, const LitRegisters& regs)
{
    Device3D* device = context.mDevice;
    const RendererState& r = context.Renderer();
    float ambient[4], light[4], tint[4];
    PartColours(part, vegetation, ambient, light, tint);
    if (context.mShaderQuality != 0)
    {
        SetVertexFloatConstant(device, regs.mCloudOffset, r.mCloudOffset.x, r.mCloudOffset.z);
        SetVertexMatrixConstant(device, regs.mLightViewProjection, r.mLightViewProjection);
        SetLitConstants(context, ambient, light, tint);
        device->SetTexture(1, part.mNormalSpecularTexture);
        device->SetTexture(2, r.mCloudShadowTexture != nullptr ? r.mCloudShadowTexture : gCloudTexture);
        BindShadowMap(context);
        return;
    }
    const Vector3 direction = LightDirection(context);
    SetVertexFloatConstant(device, 12, direction.x, direction.y, direction.z);
    device->SetVertexShaderConstant(regs.mLight, light, 1);
    device->SetVertexShaderConstant(13, tint, 1);
    device->SetVertexShaderConstant(14, ambient, 1);
}

// Moves a plant by the wind once per world frame, so that the reflection
// and the slices do not move it again; its sway stays within a tenth of
// its object's height.
void SwayInWind(MeshPart& part)
{
    const World* w = part.mWorld;
    const float dt = w != nullptr ? w->mTimeStep : 0.0f;
    const uint64_t frame = w != nullptr ? w->mFrameCounter : 0;
    const uint64_t stamp = uint64_t(part.mWindStamp[0]) | uint64_t(part.mWindStamp[1]) << 32;
    if (!part.mIsAffectedByWind || !(dt < 0.15f) || stamp == frame)
        return;
    part.mWindStamp[0] = uint32_t(frame);
    part.mWindStamp[1] = uint32_t(frame >> 32);
    part.mWindOffset += gWindDirection * (gWindStrength * dt);
    part.mWindOffset -= part.mWindOffset * (part.mWindStiffness * dt);
    const CompoundObject* owner = part.mOwner;
    const float height = owner != nullptr ? owner->mBoundingBox.max.y - owner->mBoundingBox.min.y : 0.0f;
    const float limit = 0.1f * height;
    const float length = Vec3Length(&part.mWindOffset);
    if (length > limit && length > 0.0f)
        part.mWindOffset *= limit / length;
}

// How see-through a plant is drawn in the scene: one standing between the
// camera and the player turns see-through by the length of the view ray
// inside it (1 is opaque).
float PlantOpacity(const MeshPart& part, const RenderContext& context, int pass)
{
    const Creature* player = context.mPlayer;
    if (pass != RENDER_PASS_SCENE || player == nullptr || !part.mFades)
        return 1.0f;
    const Vector3 origin = player->mPosition + Vector3(0, 1, 0);
    Vector3 direction = context.Renderer().mCameraPosition - origin;
    Vec3Normalize(&direction, &direction);
    const Ray ray{origin, direction};
    float entry = 0.0f, exit = 0.0f;
    if (!RayBoxIntersect(ray, part.mWorldBox, nullptr, &entry, &exit))
        return 1.0f;
    entry = entry < 0.0f ? 0.0f : entry;
    const float width = part.mWorldBox.max.x - part.mWorldBox.min.x;
    float inside = width > 0.0f ? (exit - entry) / width : 0.0f;
    inside = inside < 0.0f ? 0.0f : inside > 0.65f ? 0.65f : inside;
    return 1.0f - inside;
}

// A plant's three matrices: the view-projection, where it stands, and
// where it stands swayed (its top follows the wind).
struct PlantMatrices
{
    Matrix mViewProjection;
    Matrix mRest;
    Matrix mSwayed;
};

// A plant's depth into the shadow map or the depth-of-field target,
// through its texture's alpha so that leaves keep their outline.
void DrawPlantDepth(const MeshPart& part, const RenderContext& context, TriangleList* mesh, int pass,
                    const PlantMatrices& m)
{
    Device3D* device = context.mDevice;
    const RendererState& r = context.Renderer();
    device->Alpha(false);
    device->SetAlphaCompare(0);
    device->SetCullMode(CullMode::None);
    if (pass == RENDER_PASS_SHADOW_MAP)
    {
        device->SetVertexShader(r.mDepthMapVegetationVertexShader);
        SetVertexMatrixConstant(device, 0, m.mViewProjection);
        SetVertexMatrixConstant(device, 4, m.mRest);
        SetVertexMatrixConstant(device, 8, m.mSwayed);
        SetVertexFloatConstant(device, 12, ShadowDepthBias(r));
        device->SetPixelShader(r.mDepthMapTexturedPixelShader);
    }
    else
    {
        device->SetVertexShader(r.mDofVegetationVertexShader);
        SetVertexMatrixConstant(device, 0, m.mViewProjection);
        SetVertexMatrixConstant(device, 4, m.mRest);
        SetVertexMatrixConstant(device, 8, m.mSwayed);
        SetVertexMatrixConstant(device, 12, device->GetViewMatrix());
        device->SetPixelShader(r.mDofTexturedPixelShader);
    }
    SetPixelFloatConstant(device, 0, 0.25f);
    device->SetTexture(0, part.mDiffuseTexture);
    device->Render(mesh);
}

// A plant in the reflection or the scene: two-sided, alpha-tested, lit
// per pixel above quality 0.
void DrawLitPlant(MeshPart& part, const RenderContext& context, TriangleList* mesh, int pass, const PlantMatrices& m)
{
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    const unsigned quality = context.mShaderQuality;
    ++r.mDrawnVegetation;
    device->SetCullMode(CullMode::None);
    device->ZRead(true);
    device->ZWrite(true);
    device->Alpha(true);
    device->SetAlphaCompare(1);
    device->SetAlphaReference(0x19);
    device->SetBlendMode(BlendMode::Default);
    device->SetVertexShader(r.mVegetationVertexShader);
    SetVertexMatrixConstant(device, 0, m.mViewProjection);
    SetVertexMatrixConstant(device, 4, m.mRest);
    SetVertexMatrixConstant(device, 8, m.mSwayed);
    SetPixelFloatConstant(device, 3, PlantOpacity(part, context, pass));
    const unsigned setQuality = quality == 0 ? 0 : (quality == 2 && part.mHasNormalMap && part.mHasSpecularMap) ? 2 : 1;
    SetPixelProgram(context, r.mVegetationSet, setQuality);
    SetPartLighting(part, context, true, kPlantRegisters);
    device->SetTexture(0, part.mDiffuseTexture);
    device->Render(mesh);
    device->Alpha(false);
    device->SetAlphaCompare(0);
    if (r.mBoundingVolumeDebugMode == 1)
    {
        DebugDraw::AddBox(part.mWorldBox, 0xFF00FF00u);
        part.AddShadowCasterBox();
    }
}

void DrawPlant(MeshPart& part, const RenderContext& context, TriangleList* mesh, int pass, const Matrix& world,
               const Matrix& viewProjection)
{
    SwayInWind(part);
    PlantMatrices m;
    m.mViewProjection = viewProjection;
    m.mRest = world;
    Matrix offset;
    MatrixTranslation(&offset, part.mWindOffset.x, part.mWindOffset.y, part.mWindOffset.z);
    MatrixMultiply(&m.mSwayed, &m.mRest, &offset);
    if (pass == RENDER_PASS_REFLECTION)
    {
        const Matrix& mirror = context.Renderer().mReflectionMatrix;
        Multiply(&m.mRest, m.mRest, mirror);
        Multiply(&m.mSwayed, m.mSwayed, mirror);
    }
    if (pass == RENDER_PASS_SHADOW_MAP && !part.mCastsShadow)
        return;
    if (pass == RENDER_PASS_SHADOW_MAP || pass == RENDER_PASS_DEPTH_OF_FIELD)
        DrawPlantDepth(part, context, mesh, pass, m);
    else if (pass == RENDER_PASS_REFLECTION || pass == RENDER_PASS_SCENE)
        DrawLitPlant(part, context, mesh, pass, m);
}

// A solid part's depth into the shadow map.
void DrawSolidShadow(const RenderContext& context, TriangleList* mesh, const Matrix& wvp)
{
    Device3D* device = context.mDevice;
    const RendererState& r = context.Renderer();
    device->Alpha(false);
    device->SetAlphaCompare(0);
    device->SetCullMode(MirrorCullMode(r, CullMode::Back));
    device->SetVertexShader(r.mDepthMapVertexShader);
    SetVertexMatrixConstant(device, 0, wvp);
    SetVertexFloatConstant(device, 4, ShadowDepthBias(r));
    device->SetPixelShader(r.mDepthMapPixelShader);
    device->Render(mesh);
}

// A solid part's view depth into the depth-of-field target.
void DrawSolidDepthOfField(const RenderContext& context, TriangleList* mesh, const Matrix& world, const Matrix& wvp)
{
    Device3D* device = context.mDevice;
    const RendererState& r = context.Renderer();
    SetDistanceConstants(device);
    device->Alpha(false);
    device->SetAlphaCompare(0);
    device->SetCullMode(MirrorCullMode(r, CullMode::Back));
    device->SetVertexShader(r.mDofVertexShader);
    SetVertexMatrixConstant(device, 0, wvp);
    Matrix worldView;
    MatrixMultiply(&worldView, &world, &device->GetViewMatrix());
    SetVertexMatrixConstant(device, 4, worldView);
    device->SetPixelShader(r.mDofPixelShader);
    device->Render(mesh);
}

// A solid part in the reflection or the scene, lit per pixel above
// quality 0.
void DrawLitSolid(MeshPart& part, const RenderContext& context, TriangleList* mesh, const Matrix& world,
                  const Matrix& wvp)
{
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    const unsigned quality = context.mShaderQuality;
    ++r.mDrawnMeshes;
    device->Alpha(false);
    device->SetAlphaCompare(0);
    device->SetCullMode(MirrorCullMode(r, CullMode::Back));
    device->ZRead(true);
    device->ZWrite(true);
    device->SetVertexShader(r.mDefaultVertexShader);
    SetVertexMatrixConstant(device, 0, wvp);
    SetVertexMatrixConstant(device, 4, world);
    SetPixelProgram(context, r.mDefaultSet, quality);
    SetPartLighting(part, context, false, kSolidRegisters);
    device->SetTexture(0, part.mDiffuseTexture);
    device->Render(mesh);
    if (r.mBoundingVolumeDebugMode == 1)
    {
        DebugDraw::AddBox(part.mWorldBox, 0xFFFF0000u);
        part.AddShadowCasterBox();
    }
}

void DrawSolid(MeshPart& part, const RenderContext& context, TriangleList* mesh, int pass, Matrix world,
               const Matrix& viewProjection)
{
    if (pass == RENDER_PASS_REFLECTION)
        Multiply(&world, world, context.Renderer().mReflectionMatrix);
    Matrix wvp;
    MatrixMultiply(&wvp, &world, &viewProjection);
    if (pass == RENDER_PASS_SHADOW_MAP)
    {
        if (part.mCastsShadow)
            DrawSolidShadow(context, mesh, wvp);
    }
    else if (pass == RENDER_PASS_DEPTH_OF_FIELD)
        DrawSolidDepthOfField(context, mesh, world, wvp);
    else if (pass == RENDER_PASS_REFLECTION || pass == RENDER_PASS_SCENE)
        DrawLitSolid(part, context, mesh, world, wvp);
}
} // namespace

void MeshPart::Render(const RenderContext& context, int pass)
{
    RendererState& r = context.Renderer();
    TriangleList* mesh = LayerMesh(r.mRenderLayer);
    if (mMesh == nullptr || mesh == nullptr || pass == RENDER_PASS_GROUND_DECALS ||
        pass == RENDER_PASS_CREATURE_SHADOW_CASTERS)
        return;
    ApplyFog(context);
    const bool vegetation = mShader == 1;
    if (!PassesCulling(r, mWorldBox, pass, vegetation ? r.mCulledVegetationReflections : r.mCulledMeshReflections,
                       vegetation ? r.mCulledVegetationShadows : r.mCulledMeshShadows))
        return;
    Device3D* device = context.mDevice;
    for (int stage = 0; stage < 3; ++stage)
        device->SetTextureWrap(stage, false);
    Matrix world;
    GetWorldMatrix(&world);
    device->SetTransformationWorld(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    Matrix viewProjection;
    MatrixMultiply(&viewProjection, &device->GetViewMatrix(), &device->GetProjectionMatrix());
    if (vegetation)
        DrawPlant(*this, context, mesh, pass, world, viewProjection);
    else
        DrawSolid(*this, context, mesh, pass, world, viewProjection);
}

TriangleList* MeshPart::LayerMesh(int layer) const
{
    switch (layer)
    {
    case 1:
        return mWalkableMesh;
    case 2:
        return mCollisionMesh;
    default:
        return mMesh;
    }
}

void MeshPart::AddShadowCasterBox() const
{
    // The box its object's shadow is cast from, which the renderer takes
    // for the light's range.
    if (mCastsShadow)
        DebugDraw::AddBox(mShadowBox, 0xFF000000u);
}
