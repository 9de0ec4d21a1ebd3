/*
 * Turns the live particles of a system into triangles and draws them. Render checks and times the
 * work; RenderKinds sets the device state and walks the emitters' kinds, filling the shared mBatch
 * through AddBillboard or AddMesh in view space and drawing it once per kind, while DrawDecal
 * draws decals one by one in world space. The scene pass takes decals and the meshes that write
 * depth, the translucent pass takes billboards and the other meshes. The batch is emptied before
 * each kind, so nothing in it outlasts one.
 */
#include "world/particleSystem.h"

#include "graphics/debugDraw.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "platform/system/time.h"
#include "util/math/vector2.h"
#include "world/decal.h"
#include "world/renderContext.h"
#include "world/textureMerger.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Two triangles and four vertices a billboard.
constexpr unsigned kBillboardVertices = 4;
constexpr unsigned kBillboardTriangles = 2;

// Byte offsets of the components inside one batch vertex. A negative offset means that the batch's
// format lacks the component and the writers skip it; only position is required.
struct BatchLayout
{
    int position;
    int normal;
    int diffuse;
    int uv;
};

// The light lit mesh particles take: a direction towards the light and the
// world's light and ambience colours (0 to 1 a channel).
struct MeshLight
{
    Vector3 mDirection;
    float mColour[3];
    float mAmbience[3];
};

// A light at (3, 4, 0) has length 5 and gives the direction (0.6, 0.8, 0); its distance plays no
// further part.
MeshLight MakeMeshLight(const RenderContext& context, const World* world)
{
    MeshLight light{};
    const Vector3& position = context.mLightPosition;
    const float length = std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z);
    // No position gives no direction: only the ambience lights.
    if (length > 0.0f && std::isfinite(length))
        light.mDirection = Vector3(position.x / length, position.y / length, position.z / length);
    // A system outside any world is lit as the settings' default level is.
    const float* colour = world != nullptr ? world->mSkyDome.mLightColor : context.mLightColor;
    const float* ambience = world != nullptr ? world->mSkyDome.mAmbience : context.mAmbience;
    for (int i = 0; i < 3; ++i)
    {
        light.mColour[i] = colour[i];
        light.mAmbience[i] = ambience[i];
    }
    return light;
}

// One particle's colour under the light, ready for its vertices: each
// channel is base + scale x the intensity along the normal; alpha stays.
struct ParticleLight
{
    Vector3 mDirection;
    float mScale[3];
    // The ambience in byte units. It is not multiplied by the particle's colour, so even a black
    // particle takes it.
    float mBase[3];
    uint32_t mAlpha;
};

// Works out once per particle what does not depend on the normal. For i = 0, 1, 2 the shift is 16,
// 8, 0: the red, green and blue bytes of the ARGB colour.
ParticleLight MakeParticleLight(uint32_t colour, const MeshLight& light)
{
    ParticleLight result;
    result.mDirection = light.mDirection;
    for (int i = 0; i < 3; ++i)
    {
        result.mScale[i] = float((colour >> (16 - 8 * i)) & 0xFF) * light.mColour[i];
        result.mBase[i] = light.mAmbience[i] * 255.0f;
    }
    result.mAlpha = colour & 0xFF000000u;
    return result;
}

// With a particle channel of 200, a light of 0.5 and an ambience of 0.25, scale is 100 and base
// 63.75; at intensity 0.5 that makes 113.75, stored as 113.
uint32_t LightColour(const ParticleLight& light, const Vector3& normal)
{
    // A normal turned away from the light gives a negative product; the clamp keeps it from
    // darkening the ambience.
    const float intensity =
        Clamp01(normal.x * light.mDirection.x + normal.y * light.mDirection.y + normal.z * light.mDirection.z);
    uint32_t result = light.mAlpha;
    for (int i = 0; i < 3; ++i)
    {
        const float lit = light.mBase[i] + light.mScale[i] * intensity;
        // Content may give colours outside 0..1 (or not numbers at all); the
        // byte must not wrap.
        const float channel = lit > 0.0f ? (lit < 255.0f ? lit : 255.0f) : 0.0f;
        result |= uint32_t(channel) << (16 - 8 * i);
    }
    return result;
}

void SetVertexMatrix(Device3D* device, unsigned reg, const Matrix& m)
{
    // The programs read matrices by columns (dot products with the vertex).
    Matrix transposed;
    MatrixTranspose(&transposed, &m);
    device->SetVertexShaderConstant(reg, &transposed._11, 4);
}

struct FrameRectangle
{
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 1.0f;
    float mBottom = 1.0f;
};

// The texture rectangle of the particle's animation frame (the whole texture
// without frames).
FrameRectangle GetFrameRectangle(const Particle& particle, const Array<AnimationFrame>& frames)
{
    FrameRectangle rectangle;
    // An empty array, or a frame number past its end, falls back to the whole texture.
    if (particle.mAnimationFrame < frames.Size())
    {
        const AnimationFrame& frame = frames[particle.mAnimationFrame];
        rectangle.mLeft = frame.mX;
        rectangle.mTop = frame.mY;
        rectangle.mRight = frame.mX + frame.mW;
        rectangle.mBottom = frame.mY + frame.mH;
    }
    return rectangle;
}

// Appends one vertex without checking for room: RenderKinds (for billboards) and AddMesh compare
// with the batch's limits before the first vertex is written.
void WriteVertex(TriangleList* batch, const BatchLayout& layout, const Vector3& position, uint32_t colour, float u,
                 float v)
{
    uint8_t* vertex = batch->mVertices + size_t(batch->mNumVertices) * batch->mVertexStride;
    std::memcpy(vertex + layout.position, &position, sizeof(Vector3));
    if (layout.normal >= 0)
    {
        // In view space the camera looks along positive z, so this normal faces it. AddMesh
        // overwrites it when the mesh has normals.
        const Vector3 normal(0, 0, -1);
        std::memcpy(vertex + layout.normal, &normal, sizeof(Vector3));
    }
    if (layout.diffuse >= 0)
        std::memcpy(vertex + layout.diffuse, &colour, sizeof(colour));
    if (layout.uv >= 0)
    {
        const float uv[2] = {u, v};
        std::memcpy(vertex + layout.uv, uv, sizeof(uv));
    }
    ++batch->mNumVertices;
}

// Adds one quad facing the camera. Only the centre goes through the view matrix; the corner
// offsets are added afterwards in view space, so the quad stays parallel to the screen unless the
// particle's own rotation tilts it.
void AddBillboard(TriangleList* batch, const BatchLayout& layout, const Particle& particle, const Matrix& view,
                  const Array<AnimationFrame>& frames)
{
    Vector3 p;
    Vec3TransformCoord(&p, &particle.mPosition, &view);
    // Behind the camera.
    if (p.z <= 0.0f)
        return;
    const FrameRectangle frame = GetFrameRectangle(particle, frames);
    const float left = frame.mLeft, top = frame.mTop, right = frame.mRight, bottom = frame.mBottom;
    Matrix rotation;
    MatrixRotationQuaternion(&rotation, &particle.mRotation);
    const float hx = particle.mSize.x * 0.5f;
    const float hy = particle.mSize.y * 0.5f;
    // Top left, top right, bottom left, bottom right, matching us and vs below. A size of 2 by 4
    // puts the corners 1 to the side of the centre and 2 above or below it.
    const Vector3 offsets[4] = {Vector3(-hx, hy, 0), Vector3(hx, hy, 0), Vector3(-hx, -hy, 0), Vector3(hx, -hy, 0)};
    const float us[4] = {left, right, left, right};
    const float vs[4] = {top, top, bottom, bottom};
    const unsigned first = batch->mNumVertices;
    for (int i = 0; i < 4; ++i)
    {
        Vector3 turned;
        Vec3TransformNormal(&turned, &offsets[i], &rotation);
        WriteVertex(batch, layout, p + turned, particle.mColor, us[i], vs[i]);
    }
    uint16_t* triangles = batch->mTriangles + size_t(batch->mNumTriangles) * 3;
    // Indices count from the start of the batch. With first at 8 the triangles are 8, 9, 10 and 9,
    // 11, 10, sharing the edge from top right to bottom left.
    const uint16_t indices[6] = {uint16_t(first),     uint16_t(first + 1), uint16_t(first + 2),
                                 uint16_t(first + 1), uint16_t(first + 3), uint16_t(first + 2)};
    std::memcpy(triangles, indices, sizeof(indices));
    batch->mNumTriangles += kBillboardTriangles;
}
// Whether a mesh kind belongs to the pass: kinds that write depth are drawn
// with the opaque scene, the others with the translucent objects.
bool MeshKindInPass(const ParticleKind* kind, int pass)
{
    return kind->mWriteZ ? pass == RENDER_PASS_SCENE : pass == RENDER_PASS_GROUND_DECALS;
}

// Appends a transformed copy of the mesh; false, adding nothing, when it
// does not fit in what is left of the batch.
// With a second mesh, positions and normals blend towards it by blend
// (morphing); the texture coordinates and triangles are the first mesh's.
// With light, the vertex colours are lit along the turned normals.
bool AddMesh(TriangleList* batch, const BatchLayout& layout, const Particle& particle, const Matrix& view,
             const MeshLight* light, const TriangleList* mesh, const TriangleList* next = nullptr, float blend = 0.0f)
{
    // Blending needs a partner vertex for every vertex, in the same layout.
    if (next != nullptr && (next->mNumVertices < mesh->mNumVertices || next->mFormat != mesh->mFormat))
        next = nullptr;
    // A share that is infinite or not a number would spoil every vertex; 0 shows the first mesh
    // unblended.
    if (!std::isfinite(blend))
        blend = 0.0f;
    // Both limits are tested before anything is written, so a refused mesh leaves no half copy
    // behind.
    if (batch->mNumVertices + mesh->mNumVertices > batch->mMaxVertices ||
        batch->mNumTriangles + mesh->mNumTriangles > batch->mMaxTriangles)
        return false;
    const int meshPosition = mesh->GetVertexComponentOffset("position");
    const int meshNormal = mesh->GetVertexComponentOffset("normal");
    const int meshUv = mesh->GetVertexComponentOffset("textureCoordinate");
    // True although nothing was added: false tells the caller that the batch is full and ends its
    // loop over the particles.
    if (meshPosition < 0)
        return true;
    Matrix scaling, rotation, translation, scaled, placed, model;
    MatrixScaling(&scaling, particle.mSize.x, particle.mSize.y, particle.mSize.z);
    MatrixRotationQuaternion(&rotation, &particle.mRotation);
    MatrixTranslation(&translation, particle.mPosition.x, particle.mPosition.y, particle.mPosition.z);
    MatrixMultiply(&scaled, &scaling, &rotation);
    MatrixMultiply(&placed, &scaled, &translation);
    // Vectors multiply from the left, so the order reads as it happens: size, own rotation, place
    // in the world, then the view.
    MatrixMultiply(&model, &placed, &view);
    const ParticleLight particleLight = light != nullptr ? MakeParticleLight(particle.mColor, *light) : ParticleLight{};

    const unsigned first = batch->mNumVertices;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i)
    {
        const uint8_t* source = mesh->mVertices + size_t(i) * mesh->mVertexStride;
        Vector3 position;
        std::memcpy(&position, source + meshPosition, sizeof(position));
        Vector3 transformed;
        Vec3TransformCoord(&transformed, &position, &model);
        const uint8_t* partner = next ? next->mVertices + size_t(i) * next->mVertexStride : nullptr;
        if (partner)
        {
            Vector3 other, otherTransformed;
            std::memcpy(&other, partner + meshPosition, sizeof(other));
            Vec3TransformCoord(&otherTransformed, &other, &model);
            transformed = transformed * (1.0f - blend) + otherTransformed * blend;
        }
        float uv[2] = {0, 0};
        if (meshUv >= 0)
            std::memcpy(uv, source + meshUv, sizeof(uv));
        // Kept because WriteVertex moves the count on, while the normal and the lit colour still
        // have to go into this vertex.
        const unsigned index = batch->mNumVertices;
        WriteVertex(batch, layout, transformed, particle.mColor, uv[0], uv[1]);
        // Stays zero for a mesh without normals, so when lit it gets the ambience alone.
        Vector3 turned(0, 0, 0);
        if (meshNormal >= 0)
        {
            Vector3 normal;
            std::memcpy(&normal, source + meshNormal, sizeof(normal));
            if (partner)
            {
                Vector3 other;
                std::memcpy(&other, partner + meshNormal, sizeof(other));
                normal = normal * (1.0f - blend) + other * blend;
                // Blended unit normals come out short: half way between two at right angles the
                // length is about 0.71, which would dim the light. Opposite ones can cancel to
                // zero, and that is left alone rather than divided by.
                const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
                if (length > 0.0f)
                    normal = normal * (1.0f / length);
            }
            // Only the rotation is applied. The size would change the normal's length, and the
            // light's direction is not taken through the view either, so the two can be compared.
            Vec3TransformNormal(&turned, &normal, &rotation);
            if (layout.normal >= 0)
                std::memcpy(batch->mVertices + size_t(index) * batch->mVertexStride + layout.normal, &turned,
                            sizeof(turned));
        }
        if (light != nullptr && layout.diffuse >= 0)
        {
            const uint32_t lit = LightColour(particleLight, turned);
            std::memcpy(batch->mVertices + size_t(index) * batch->mVertexStride + layout.diffuse, &lit, sizeof(lit));
        }
    }
    uint16_t* triangles = batch->mTriangles + size_t(batch->mNumTriangles) * 3;
    // The mesh's own indices start at 0 and move up to where this copy begins: index 2 with first
    // at 100 becomes 102.
    for (unsigned i = 0; i < mesh->mNumTriangles * 3; ++i)
        triangles[i] = uint16_t(mesh->mTriangles[i] + first);
    batch->mNumTriangles += mesh->mNumTriangles;
    return true;
}
// Lays the particle's decal over the ground under its box and draws it at
// once: each decal shows its own frame, kept inside that frame's rectangle
// by the point program.
void DrawDecal(const RenderContext& context, TriangleList* batch, const Particle& particle, const ParticleKind* kind,
               Terrain* terrain, const Matrix& viewProjection)
{
    Device3D* device = context.mDevice;
    const FrameRectangle frame = GetFrameRectangle(particle, kind->mAnimationFrames);
    const Vector3 half = particle.mSize * 0.5f;
    const unsigned first = batch->mNumVertices;
    Decal::Build(terrain, BoundingBox(particle.mPosition - half, particle.mPosition + half), batch);
    // Nothing to lay the decal on; the device state has not been touched yet.
    if (batch->mNumVertices == 0)
        return;

    Matrix rotation;
    MatrixRotationQuaternion(&rotation, &particle.mRotation);
    // The frame turns about its own centre, which is taken off before the rotation and added back
    // after it.
    const float cu = (frame.mLeft + frame.mRight) * 0.5f;
    const float cv = (frame.mTop + frame.mBottom) * 0.5f;
    for (unsigned i = first; i < batch->mNumVertices; ++i)
    {
        DecalVertex vertex;
        uint8_t* at = batch->mVertices + size_t(i) * batch->mVertexStride;
        std::memcpy(&vertex, at, sizeof(vertex));
        vertex.mColor = particle.mColor;
        // Maps 0 to 1 onto the frame, measured from its centre. For a frame from 0.25 to 0.5 the
        // centre is 0.375: an mU of 0 gives -0.125, and without rotation ends at 0.25.
        const Vector2 offset((frame.mRight - frame.mLeft) * vertex.mU + frame.mLeft - cu,
                             (frame.mBottom - frame.mTop) * vertex.mV + frame.mTop - cv);
        Vector2 turned;
        Vec2TransformNormal(&turned, &offset, &rotation);
        vertex.mU = turned.x + cu;
        vertex.mV = turned.y + cv;
        std::memcpy(at, &vertex, sizeof(vertex));
    }

    const RendererState& renderer = context.Renderer();
    device->SetPixelShader(renderer.mPointPixelShader);
    const float rectangle[4] = {frame.mLeft, frame.mRight, frame.mTop, frame.mBottom};
    device->SetPixelShaderConstant(0, rectangle, 1);
    Matrix identity;
    MatrixIdentity(&identity);
    // These vertices are in world space already, unlike those of the other kinds, so no world
    // matrix may move them.
    device->SetTransformationWorld(identity);
    device->SetVertexShader(renderer.mParticleVertexShader);
    SetVertexMatrix(device, 0, viewProjection);
    // Outside its rectangle a turned frame shows nothing rather than the
    // texture repeated.
    device->SetD3DSamplerState(0, SamplerState::AddressU, SamplerState::AddressBorder);
    device->SetD3DSamplerState(0, SamplerState::AddressV, SamplerState::AddressBorder);
    device->SetD3DSamplerState(0, SamplerState::BorderColour, 0);
    device->SetBlendMode(kind->mBlendMode);
    device->SetTexture(0, kind->mTexture);
    device->Render(batch);
    // The other kinds set no addressing mode of their own, so border would stay in force for them
    // if wrap were not put back.
    device->SetD3DSamplerState(0, SamplerState::AddressU, SamplerState::AddressWrap);
    device->SetD3DSamplerState(0, SamplerState::AddressV, SamplerState::AddressWrap);
    // Emptied so that the next decal of the kind does not draw this one again.
    batch->mNumVertices = 0;
    batch->mNumTriangles = 0;
}
} // namespace

void ParticleSystem::Render(const RenderContext& context, int pass)
{
    if (context.mDevice == nullptr || mBatch == nullptr)
        return;
    const uint64_t start = ReadTimeStampCounter();
    ++context.Renderer().mDrawnParticleSystems;
    RenderKinds(context, pass);
    gRendererStatistics.mParticleTicks += ReadTimeStampCounter() - start;
    // As a part of its object it is outlined once more, in white.
    if (pass == RENDER_PASS_SCENE && context.Renderer().mBoundingVolumeDebugMode == 1)
        DebugDraw::AddBox(mBoundingBox, 0xFFFFFFFFu);
}

void ParticleSystem::RenderKinds(const RenderContext& context, int pass)
{
    const RendererState& renderer = context.Renderer();
    Device3D* device = context.mDevice;
    if (pass == RENDER_PASS_SCENE && renderer.mBoundingVolumeDebugMode == 1)
        DebugDraw::AddBox(mBoundingBox, 0xFFFF7700u);

    TriangleList* batch = mBatch;
    const BatchLayout layout{batch->GetVertexComponentOffset("position"), batch->GetVertexComponentOffset("normal"),
                             batch->GetVertexComponentOffset("diffuse"),
                             batch->GetVertexComponentOffset("textureCoordinate")};
    if (layout.position < 0)
        return;

    const Matrix view = device->GetViewMatrix();
    Matrix viewProjection;
    MatrixMultiply(&viewProjection, &view, &device->GetProjectionMatrix());
    // Billboards and meshes are written in view space and drawn through the
    // inverse view. Decals are drawn in world space, and the kinds after them
    // still take the inverse view.
    const Matrix inverseView = device->GetInverseViewMatrix();
    Matrix inverseViewProjection;
    // The inverse view cancels the view and leaves in effect the projection alone, which is what
    // vertices in view space need.
    MatrixMultiply(&inverseViewProjection, &inverseView, &viewProjection);

    device->SetAlphaCompare(0);
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    // A particle's rotation may turn its back to the camera, and culling would make it vanish.
    device->SetCullMode(CullMode::None);
    // Translucent particles must not hide what is drawn behind them later.
    device->ZWrite(pass != RENDER_PASS_GROUND_DECALS);
    device->ZRead(true);
    device->Lighting(true);
    device->Alpha(true);
    device->SetTextureStageColorOp(0, TextureOp::Modulate);
    device->SetTextureStageAlphaOp(0, TextureOp::Modulate);
    device->SetTextureStageColorOp(1, TextureOp::Disable);
    device->SetTextureStageAlphaOp(1, TextureOp::Disable);
    device->SetTransformationWorld(inverseView);
    device->SetD3DRenderState(RenderStateId::DiffuseMaterialSource, 1);
    device->SetD3DRenderState(RenderStateId::EmissiveMaterialSource, 1);

    const MeshLight meshLight = MakeMeshLight(context, mWorld);
    Terrain* terrain = mWorld != nullptr ? mWorld->mTerrain : nullptr;

    for (ParticleEmitter* emitter : mEmitters)
    {
        for (ParticleKind* kind : emitter->mKinds)
        {
            // One batch serves all kinds, but each is drawn with its own texture and blend mode
            // and so starts it afresh.
            batch->mNumVertices = 0;
            batch->mNumTriangles = 0;
            const MeshLight* light = kind->mIsLit ? &meshLight : nullptr;
            if (kind->mType == ParticleKind::kTypeBillboard)
            {
                if (pass != RENDER_PASS_GROUND_DECALS)
                    continue;
                for (const Particle& particle : kind->mParticles)
                {
                    // Dead particles may sit between live ones, so they are passed over and do not
                    // end the loop.
                    if (particle.mLife <= 0.0f)
                        continue;
                    // A kind larger than the batch draws what fits.
                    if (batch->mNumVertices + kBillboardVertices > batch->mMaxVertices ||
                        batch->mNumTriangles + kBillboardTriangles > batch->mMaxTriangles)
                        break;
                    AddBillboard(batch, layout, particle, view, kind->mAnimationFrames);
                }
            }
            else if (kind->mType == ParticleKind::kTypeMesh)
            {
                if (kind->mMesh == nullptr || !MeshKindInPass(kind, pass))
                    continue;
                for (const Particle& particle : kind->mParticles)
                {
                    // The rest of a kind that overflows waits for the next frame.
                    if (particle.mLife > 0.0f && !AddMesh(batch, layout, particle, view, light, kind->mMesh))
                        break;
                }
            }
            else if (kind->mType == ParticleKind::kTypeMeshMorph)
            {
                const Array<MorphFrame>& frames = kind->mMorphFrames;
                if (frames.IsEmpty() || !MeshKindInPass(kind, pass))
                    continue;
                for (const Particle& particle : kind->mParticles)
                {
                    if (particle.mLife <= 0.0f || particle.mMorphFrame >= frames.Size())
                        continue;
                    const MorphFrame& f = frames[particle.mMorphFrame];
                    // The last frame is paired with the first: of four frames, frame 3 blends
                    // towards frame 0.
                    const MorphFrame& g =
                        frames[particle.mMorphFrame + 1 < frames.Size() ? particle.mMorphFrame + 1 : 0];
                    // Only the first mesh is required; without the second, AddMesh draws the first
                    // unblended.
                    if (f.mMesh == nullptr)
                        continue;
                    // The share of the way from f to g: between times 0.2 and 0.6, a morph time of
                    // 0.3 gives 0.25. A single frame is its own partner, so this divides by zero
                    // and AddMesh takes the result as 0.
                    const float blend = (particle.mMorphTime - f.mTime) / (g.mTime - f.mTime);
                    if (!AddMesh(batch, layout, particle, view, light, f.mMesh, g.mMesh, blend))
                        break;
                }
            }
            else if (kind->mType == ParticleKind::kTypeDecal)
            {
                if (pass != RENDER_PASS_SCENE)
                    continue;
                for (const Particle& particle : kind->mParticles)
                {
                    if (particle.mLife > 0.0f)
                        DrawDecal(context, batch, particle, kind, terrain, viewProjection);
                }
                // DrawDecal leaves the world matrix at identity, and has already drawn, so the
                // matrix is restored for later kinds and the common draw below is skipped.
                device->SetTransformationWorld(inverseView);
                continue;
            }
            if (batch->mNumVertices == 0)
                continue;
            // Set again for each kind, since a decal kind before it leaves its own matrix and
            // pixel program bound.
            SetVertexMatrix(device, 0, inverseViewProjection);
            device->SetPixelShader(renderer.mParticlePixelShader);
            device->SetVertexShader(renderer.mParticleVertexShader);
            device->SetBlendMode(kind->mBlendMode);
            device->SetTexture(0, kind->mTexture);
            device->Render(batch);
        }
    }
}
