#include "world/particleSystem.h"

#include "client/renderer.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"

#include <cmath>
#include <cstring>

namespace
{
// Two triangles and four vertices a billboard.
constexpr unsigned kBillboardVertices = 4;
constexpr unsigned kBillboardTriangles = 2;

struct BatchLayout
{
    int position;
    int normal;
    int diffuse;
    int uv;
};

void WriteVertex(TriangleList* batch, const BatchLayout& layout, const Vector3& position, uint32_t colour, float u,
                 float v)
{
    uint8_t* vertex = batch->mVertices + size_t(batch->mNumVertices) * batch->mVertexStride;
    std::memcpy(vertex + layout.position, &position, sizeof(Vector3));
    if (layout.normal >= 0)
    {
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

void AddBillboard(TriangleList* batch, const BatchLayout& layout, const Particle& particle, const Matrix& view,
                  const Array<AnimationFrame>& frames)
{
    Vector3 p;
    Vec3TransformCoord(&p, &particle.mPosition, &view);
    // Behind the camera.
    if (p.z <= 0.0f)
        return;
    float left = 0, top = 0, right = 1, bottom = 1;
    if (particle.mAnimationFrame < frames.Size())
    {
        const AnimationFrame& frame = frames[particle.mAnimationFrame];
        left = frame.mX;
        top = frame.mY;
        right = frame.mX + frame.mW;
        bottom = frame.mY + frame.mH;
    }
    Matrix rotation;
    MatrixRotationQuaternion(&rotation, &particle.mRotation);
    const float hx = particle.mSize.x * 0.5f;
    const float hy = particle.mSize.y * 0.5f;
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
bool AddMesh(TriangleList* batch, const BatchLayout& layout, const Particle& particle, const Matrix& view,
             const TriangleList* mesh, const TriangleList* next = nullptr, float blend = 0.0f)
{
    // Blending needs a partner vertex for every vertex, in the same layout.
    if (next != nullptr && (next->mNumVertices < mesh->mNumVertices || next->mFormat != mesh->mFormat))
        next = nullptr;
    if (!std::isfinite(blend))
        blend = 0.0f;
    if (batch->mNumVertices + mesh->mNumVertices > batch->mMaxVertices ||
        batch->mNumTriangles + mesh->mNumTriangles > batch->mMaxTriangles)
        return false;
    const int meshPosition = mesh->GetVertexComponentOffset("position");
    const int meshNormal = mesh->GetVertexComponentOffset("normal");
    const int meshUv = mesh->GetVertexComponentOffset("textureCoordinate");
    if (meshPosition < 0)
        return true;
    Matrix scaling, rotation, translation, scaled, placed, model;
    MatrixScaling(&scaling, particle.mSize.x, particle.mSize.y, particle.mSize.z);
    MatrixRotationQuaternion(&rotation, &particle.mRotation);
    MatrixTranslation(&translation, particle.mPosition.x, particle.mPosition.y, particle.mPosition.z);
    MatrixMultiply(&scaled, &scaling, &rotation);
    MatrixMultiply(&placed, &scaled, &translation);
    MatrixMultiply(&model, &placed, &view);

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
        const unsigned index = batch->mNumVertices;
        WriteVertex(batch, layout, transformed, particle.mColor, uv[0], uv[1]);
        if (meshNormal >= 0 && layout.normal >= 0)
        {
            Vector3 normal, turned;
            std::memcpy(&normal, source + meshNormal, sizeof(normal));
            if (partner)
            {
                Vector3 other;
                std::memcpy(&other, partner + meshNormal, sizeof(other));
                normal = normal * (1.0f - blend) + other * blend;
                const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
                if (length > 0.0f)
                    normal = normal * (1.0f / length);
            }
            Vec3TransformNormal(&turned, &normal, &rotation);
            std::memcpy(batch->mVertices + size_t(index) * batch->mVertexStride + layout.normal, &turned,
                        sizeof(turned));
        }
    }
    uint16_t* triangles = batch->mTriangles + size_t(batch->mNumTriangles) * 3;
    for (unsigned i = 0; i < mesh->mNumTriangles * 3; ++i)
        triangles[i] = uint16_t(mesh->mTriangles[i] + first);
    batch->mNumTriangles += mesh->mNumTriangles;
    return true;
}
} // namespace

void ParticleSystem::Render(Device3D* device, int pass)
{
    if (device == nullptr || mBatch == nullptr)
        return;
    TriangleList* batch = mBatch;
    const BatchLayout layout{batch->GetVertexComponentOffset("position"), batch->GetVertexComponentOffset("normal"),
                             batch->GetVertexComponentOffset("diffuse"),
                             batch->GetVertexComponentOffset("textureCoordinate")};
    if (layout.position < 0)
        return;

    const Matrix view = device->GetViewMatrix();
    Matrix viewProjection;
    MatrixMultiply(&viewProjection, &view, &device->GetProjectionMatrix());

    device->SetAlphaCompare(0);
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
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
    // The particles are written in view space.
    device->SetTransformationWorld(device->GetInverseViewMatrix());
    DeviceState& state = device->GetMutableState();
    state.mDiffuseFromVertex = true;
    state.mEmissiveFromVertex = true;

    for (ParticleEmitter* emitter : mEmitters)
    {
        for (ParticleKind* kind : emitter->mKinds)
        {
            batch->mNumVertices = 0;
            batch->mNumTriangles = 0;
            if (kind->mType == ParticleKind::kTypeBillboard)
            {
                if (pass != RENDER_PASS_GROUND_DECALS)
                    continue;
                for (const Particle& particle : kind->mParticles)
                {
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
                    if (particle.mLife > 0.0f && !AddMesh(batch, layout, particle, view, kind->mMesh))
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
                    const MorphFrame& g = frames[particle.mMorphFrame + 1 < frames.Size() ? particle.mMorphFrame + 1 : 0];
                    if (f.mMesh == nullptr)
                        continue;
                    const float blend = (particle.mMorphTime - f.mTime) / (g.mTime - f.mTime);
                    if (!AddMesh(batch, layout, particle, view, f.mMesh, g.mMesh, blend))
                        break;
                }
            }
            // Decals are not drawn yet.
            if (batch->mNumVertices == 0)
                continue;
            Matrix worldViewProjection;
            MatrixMultiply(&worldViewProjection, &device->GetWorldMatrix(), &viewProjection);
            device->SetVertexShaderConstant(0, &worldViewProjection.m[0][0], 4);
            device->SetBlendMode(kind->mBlendMode);
            device->SetTexture(0, kind->mTexture);
            device->Render(batch);
        }
    }
}
