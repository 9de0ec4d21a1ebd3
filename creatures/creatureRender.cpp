#include "creatures/creature.h"

#include "creatures/creatureModel.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/rigging/bone.h"
#include "platform/rigging/model.h"
#include "world/decal.h"
#include "world/levelEditor.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

namespace
{
// The ground-decal mesh and textures every creature shares, made on first
// use for the device that draws; a new device starts them afresh.
struct DecalResources
{
    Device3D* device = nullptr;
    uint64_t serial = 0;
    TriangleList* mesh = nullptr;
    Texture* shadow = nullptr;
    Texture* target = nullptr;
    Texture* targetFriend = nullptr;
    Texture* enemy = nullptr;
};
DecalResources gDecals;

DecalResources& GetDecalResources(Device3D* device)
{
    if (gDecals.device != device || !Device3D::IsAlive(device, gDecals.serial))
    {
        if (gDecals.device != nullptr && Device3D::IsAlive(gDecals.device, gDecals.serial))
        {
            for (Texture** texture : {&gDecals.shadow, &gDecals.target, &gDecals.targetFriend, &gDecals.enemy})
                if (*texture != nullptr)
                    gDecals.device->Release(*texture);
        }
        delete gDecals.mesh;
        gDecals = DecalResources();
        gDecals.device = device;
        gDecals.serial = device->GetSerial();
        gDecals.mesh = new TriangleList(1000, 1000, 338);
        gDecals.shadow = device->GetTexture("system/textures/shadow.dds");
        gDecals.target = device->GetTexture("system/textures/target.dds");
        gDecals.targetFriend = device->GetTexture("system/textures/target_friend.dds");
        gDecals.enemy = device->GetTexture("system/textures/enemy.dds");
    }
    return gDecals;
}

Matrix Times(const Matrix& a, const Matrix& b)
{
    Matrix out;
    MatrixMultiply(&out, &a, &b);
    return out;
}
} // namespace

int ClassifyBoxInFrustum(const Plane* frustum, const BoundingBox& box)
{
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] =
            Vector3((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
    int planesWithAll = 0;
    for (int p = 0; p < 6; ++p)
    {
        const Plane& plane = frustum[p];
        int inFront = 0;
        for (const Vector3& corner : corners)
            if (plane.a * corner.x + plane.b * corner.y + plane.c * corner.z + plane.d >= 0.0f)
                ++inFront;
        if (inFront == 0)
            return 0;
        if (inFront == 8)
            ++planesWithAll;
    }
    return planesWithAll == 6 ? 1 : 2;
}

void Creature::Render(const RenderContext& context, int pass)
{
    Device3D* device = context.mDevice;
    Creature* player = context.mPlayer;
    if (player != nullptr ? !player->CanSee(this) : mInvisible > 0)
        return;
    if (mFade == 0.0f)
        return;

    RendererState& renderer = context.Renderer();
    if (!renderer.mPreview)
    {
        if (pass == RENDER_PASS_REFLECTION && renderer.mHasReflectionFrustum)
        {
            BoundingBox mirrored = mBoundingBox;
            mirrored.min.y = -mBoundingBox.max.y;
            mirrored.max.y = mBoundingBox.min.y < 0.0f ? 0.0f : -mBoundingBox.min.y;
            if (ClassifyBoxInFrustum(renderer.mReflectionFrustum, mirrored) == 0)
            {
                ++renderer.mCulledReflections;
                return;
            }
        }
        if (renderer.mHasViewFrustum && ClassifyBoxInFrustum(renderer.mViewFrustum, mBoundingBox) == 0)
        {
            ++renderer.mCulledCreatures;
            return;
        }
    }

    if (pass == RENDER_PASS_GROUND_DECALS)
    {
        RenderGroundDecals(context);
        return;
    }

    const unsigned quality = context.mShaderQuality;
    switch (pass)
    {
    case RENDER_PASS_CREATURE_SHADOW_CASTERS:
        device->SetCullMode(CullMode::None);
        device->SetVertexShader(renderer.mCreatureSkinVertexShader);
        device->SetPixelShader(renderer.mNullPixelShader);
        break;
    case RENDER_PASS_SHADOW_MAP:
        device->Alpha(false);
        device->SetAlphaCompare(1);
        device->SetCullMode(MirrorCullMode(renderer, CullMode::None));
        device->SetPixelShader(renderer.mDepthMapPixelShader);
        break;
    case RENDER_PASS_DEPTH_OF_FIELD:
        device->Alpha(false);
        device->SetAlphaCompare(1);
        device->SetCullMode(MirrorCullMode(renderer, CullMode::None));
        device->SetPixelShader(renderer.mDofPixelShader);
        break;
    case RENDER_PASS_REFLECTION:
    case RENDER_PASS_SCENE:
    {
        device->ZRead(true);
        device->ZWrite(true);
        if (pass == RENDER_PASS_SCENE)
        {
            mLastRenderedPosition = mPosition;
            ++renderer.mDrawnCreatures;
        }
        device->SetCullMode(renderer.mCullWorkaround ? CullMode::None : MirrorCullMode(renderer, CullMode::Back));
        device->Alpha(mIsTranslucent);
        device->SetAlphaCompare(mIsTranslucent ? 0 : 1);
        device->SetBlendMode(BlendMode::Default);
        Matrix identity;
        MatrixIdentity(&identity);
        device->SetTransformationWorld(identity);

        float light[4] = {1, 1, 1, 1};
        float ambient[4] = {0, 0, 0, 1};
        if (mWorld != nullptr)
        {
            for (int i = 0; i < 4; ++i)
            {
                light[i] = mWorld->mSkyDome.mLightColor[i];
                ambient[i] = mWorld->mSkyDome.mAmbience[i];
            }
        }
        auto setBoth = [&](float r, float g, float b, float a)
        {
            const float colour[4] = {r, g, b, a};
            for (int i = 0; i < 4; ++i)
                light[i] = ambient[i] = colour[i];
        };
        if (context.mEditing && renderer.mEditorMode == LevelEditor::kModeCreatures &&
            renderer.mEditorSelectedCreature == this)
            setBoth(0, 1, 0, 0);
        else if (context.mNetworkGame && renderer.mCreatureUnderMouse == this)
        {
            if (player != nullptr && player->IsAlly(this))
                setBoth(0.9f, 0.9f, 0.9f, 1.0f);
            else
                setBoth(1.2f, 0.9f, 0.9f, 1.0f);
        }
        Vector3 lightDirection = context.mLightPosition;
        Vec3Normalize(&lightDirection, &lightDirection);

        // No program of the quality keeps the one bound before.
        const int lit = ShaderSetIndex(context, quality);
        if (lit >= 0)
            device->SetPixelShader(renderer.mCreaturePixelShaders[lit]);
        device->SetVertexShader(renderer.mCreatureVertexShader);
        SetPixelFloatConstant(device, 2, mFade);
        if (quality > 0)
        {
            SetVertexFloatConstant(device, 10, renderer.mVertexValues[0], renderer.mVertexValues[1]);
            SetVertexMatrixConstant(device, 20, renderer.mShadowMatrix);
            device->SetPixelShaderConstant(0, light, 1);
            device->SetPixelShaderConstant(1, ambient, 1);
            const Vector3& camera = renderer.mCameraPosition;
            SetPixelFloatConstant(device, 9, camera.x, camera.y, camera.z, 1.0f);
            SetPixelFloatConstant(device, 10, lightDirection.x, lightDirection.y, lightDirection.z, 0.0f);
            device->SetTexture(2, renderer.mCloudShadowTexture);
            device->SetTextureWrap(2, false);
            if (renderer.mSceneShadowMap != nullptr)
            {
                device->SetTexture(3, renderer.mSceneShadowMap);
                device->SetTextureFilterMode(3, TextureFilter::Point);
                device->SetD3DSamplerState(3, SamplerState::AddressU, SamplerState::AddressBorder);
                device->SetD3DSamplerState(3, SamplerState::AddressV, SamplerState::AddressBorder);
                device->SetD3DSamplerState(3, SamplerState::BorderColour, 0xffffffffu);
            }
        }
        else
        {
            device->SetVertexShaderConstant(11, ambient, 1);
            SetVertexFloatConstant(device, 12, lightDirection.x, lightDirection.y, lightDirection.z, 0.0f);
            device->SetVertexShaderConstant(13, light, 1);
        }
        break;
    }
    default:
        break;
    }

    // Skinning on the card: one rotate-then-move matrix per bone.
    if (mModel != nullptr && mModel->mModel != nullptr)
    {
        unsigned reg = 36;
        for (Bone* bone : mModel->mModel->GetSkeleton()->GetVectorBone())
        {
            Matrix translation;
            const Vector3& t = bone->GetTranslationBoneSpace();
            MatrixTranslation(&translation, t.x, t.y, t.z);
            SetVertexMatrixConstant(device, reg, Times(bone->GetRotationMatrix(), translation));
            reg += 4;
        }
    }

    if (mCurrentBody == nullptr)
        return;
    const Matrix& view = device->GetViewMatrix();
    const Matrix& projection = device->GetProjectionMatrix();
    for (BodyPart* part : mCurrentBody->mParts)
    {
        device->SetTexture(0, part->mDiffuse);
        device->SetTextureWrap(0, false);
        if (quality > 0)
        {
            device->SetTexture(1, part->mNormalSpecular);
            device->SetTextureWrap(1, false);
        }
        Matrix world = *mPosition3D.ComputeWorldMatrix();
        if (!part->mSkinned && part->mBone != nullptr && mModel != nullptr && mModel->mModel != nullptr)
            world = Times(GetBoneWorldMatrix(mModel->mModel, part->mBone), world);
        if (pass == RENDER_PASS_REFLECTION)
            world = Times(world, renderer.mReflectionMatrix);
        const Matrix worldView = Times(world, view);
        const Matrix full = Times(worldView, projection);
        if (part->mSkinned)
        {
            switch (pass)
            {
            case RENDER_PASS_DEPTH:
            case RENDER_PASS_CREATURE_SHADOW_CASTERS:
            case RENDER_PASS_REFLECTION:
            case RENDER_PASS_SCENE:
                device->SetVertexShader(renderer.mCreatureSkinVertexShader);
                SetVertexMatrixConstant(device, 4, world);
                SetVertexMatrixConstant(device, 32, full);
                break;
            case RENDER_PASS_SHADOW_MAP:
                device->SetPixelShader(renderer.mDepthMapPixelShader);
                device->SetVertexShader(renderer.mDepthMapCreatureVertexShader);
                SetVertexMatrixConstant(device, 0, full);
                SetVertexFloatConstant(device, 12, ShadowDepthBias(renderer));
                break;
            case RENDER_PASS_DEPTH_OF_FIELD:
                device->SetPixelShader(renderer.mDofPixelShader);
                device->SetVertexShader(renderer.mDofCreatureVertexShader);
                SetVertexMatrixConstant(device, 0, full);
                SetVertexMatrixConstant(device, 4, worldView);
                break;
            default:
                break;
            }
        }
        else
        {
            switch (pass)
            {
            case RENDER_PASS_REFLECTION:
            case RENDER_PASS_SCENE:
                device->SetVertexShader(renderer.mCreatureVertexShader);
                SetVertexMatrixConstant(device, 4, world);
                SetVertexMatrixConstant(device, 32, full);
                break;
            case RENDER_PASS_DEPTH:
            case RENDER_PASS_CREATURE_SHADOW_CASTERS:
                device->SetCullMode(CullMode::None);
                device->SetPixelShader(renderer.mNullPixelShader);
                device->SetVertexShader(renderer.mZVertexShader);
                SetVertexMatrixConstant(device, 0, full);
                break;
            case RENDER_PASS_SHADOW_MAP:
                device->SetVertexShader(renderer.mDepthMapVertexShader);
                SetVertexMatrixConstant(device, 0, full);
                SetVertexFloatConstant(device, 4, ShadowDepthBias(renderer));
                break;
            case RENDER_PASS_DEPTH_OF_FIELD:
                device->SetVertexShader(renderer.mDofVertexShader);
                SetVertexMatrixConstant(device, 0, full);
                SetVertexMatrixConstant(device, 4, worldView);
                break;
            default:
                break;
            }
        }
        if (part->mMesh != nullptr)
            device->Render(part->mMesh);
    }
}

void Creature::RenderGroundDecals(const RenderContext& context)
{
    Device3D* device = context.mDevice;
    if (mWorld == nullptr || mWorld->mTerrain == nullptr)
        return;
    DecalResources& decals = GetDecalResources(device);
    TriangleList* mesh = decals.mesh;
    Matrix identity;
    MatrixIdentity(&identity);
    const Matrix viewProjection = Times(device->GetViewMatrix(), device->GetProjectionMatrix());
    const float r = GetRadius();
    const float height = mAttributes[ATTRIBUTE_HEIGHT];
    const RendererState& renderer = context.Renderer();

    if ((!context.mShadowMapping || context.mShaderQuality == 0) && mFade != 0.0f)
    {
        BoundingBox box(Vector3(mPosition.x - 1.5f * r, mPosition.y, mPosition.z - 1.5f * r),
                        Vector3(mPosition.x + 1.5f * r, mPosition.y + height, mPosition.z + 1.5f * r));
        if (context.mHighQualityCreatureShadows)
        {
            box = mBoundingBox;
            const float centreY = (mBoundingBox.min.y + mBoundingBox.max.y) * 0.5f;
            if (mWorld->mLightDirection.y != 0.0f)
                box.min.z += std::fabs(mPosition.y - centreY) / mWorld->mLightDirection.y;
        }
        mesh->mNumTriangles = 0;
        mesh->mNumVertices = 0;
        Decal::Build(mWorld->mTerrain, box, mesh);
        if (mesh->mNumVertices > 0)
        {
            device->SetTransformationWorld(identity);
            device->SetVertexShader(renderer.mDecalVertexShader);
            SetVertexMatrixConstant(device, 0, viewProjection);
            uint32_t colour = 0x99ffffff;
            if (mFade != 1.0f)
                colour = (colour & 0x00ffffffu) | (uint32_t(int(mFade * 153.0f)) & 0xffu) << 24;
            const bool projected = mShadowMapRegion[1] != -1.0f;
            for (unsigned i = 0; i < mesh->mNumVertices; ++i)
            {
                DecalVertex vertex;
                uint8_t* at = mesh->mVertices + size_t(i) * mesh->mVertexStride;
                std::memcpy(&vertex, at, sizeof(vertex));
                vertex.mColor = colour;
                if (projected)
                {
                    vertex.mU = (1.0f - vertex.mU) * 0.25f + mShadowMapRegion[0];
                    vertex.mV = (1.0f - vertex.mV) * 0.25f + mShadowMapRegion[1];
                }
                std::memcpy(at, &vertex, sizeof(vertex));
            }
            if (projected)
            {
                device->SetPixelShader(renderer.mCreatureShadowPixelShader);
                device->SetPixelShaderConstant(0, mShadowMapRegion, 1);
                SetPixelFloatConstant(device, 1, 0, 0, 0, 1);
                device->SetTexture(0, renderer.mCreatureShadowMap);
            }
            else
            {
                device->SetPixelShader(nullptr);
                device->SetTexture(0, decals.shadow);
            }
            device->SetTextureStageColorOp(0, TextureOp::Modulate);
            device->SetTextureStageColorOp(1, TextureOp::Disable);
            device->SetD3DSamplerState(0, SamplerState::AddressU, SamplerState::AddressClamp);
            device->SetD3DSamplerState(0, SamplerState::AddressV, SamplerState::AddressClamp);
            device->Alpha(true);
            device->SetAlphaCompare(0);
            device->SetBlendMode(BlendMode::Default);
            device->Render(mesh);
        }
    }

    Creature* player = context.mPlayer;
    if (!context.mNetworkGame || player == nullptr)
        return;
    Texture* texture = nullptr;
    if (player->mTarget.Get() == this)
        texture = player->IsAlly(this) ? decals.targetFriend : decals.target;
    else if (player->IsEnemy(this) && mInvisible == 0 && IsAlive())
        texture = decals.enemy;
    else
        return;
    const BoundingBox box(Vector3(mPosition.x - r, mPosition.y, mPosition.z - r),
                          Vector3(mPosition.x + r, mPosition.y + height, mPosition.z + r));
    mesh->mNumTriangles = 0;
    mesh->mNumVertices = 0;
    Decal::Build(mWorld->mTerrain, box, mesh);
    if (mesh->mNumVertices == 0)
        return;
    device->SetTransformationWorld(identity);
    device->SetPixelShader(renderer.mDecalPixelShader);
    device->SetVertexShader(renderer.mDecalVertexShader);
    SetVertexMatrixConstant(device, 0, viewProjection);
    device->SetTexture(0, texture);
    device->SetD3DSamplerState(0, SamplerState::AddressU, SamplerState::AddressBorder);
    device->SetD3DSamplerState(0, SamplerState::AddressV, SamplerState::AddressBorder);
    device->SetD3DSamplerState(0, SamplerState::BorderColour, 0);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    device->SetBlendMode(BlendMode::Default);
    device->Render(mesh);
}
