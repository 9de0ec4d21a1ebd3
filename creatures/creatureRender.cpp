/*
 * Draws one creature for one render pass. Creature::Render drops creatures that need no drawing,
 * sends ground decals down their own path, and otherwise sets the pass's state, loads the bone
 * matrices and draws the current body part by part. Device state carries over from one call to the
 * next, so that order matters: the part functions build on what the pass set and replace the
 * programs where a part needs others. Vertex registers are shared out by hand between light,
 * matrices and bones, and the ground decals of all creatures reuse one scratch mesh.
 */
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
    // Created and deleted here, unlike the textures, which belong to the device and are given back
    // to it. Its contents are overwritten for every decal.
    TriangleList* mesh = nullptr;
    Texture* shadow = nullptr;
    Texture* target = nullptr;
    Texture* targetFriend = nullptr;
    Texture* enemy = nullptr;
};
DecalResources gDecals;

DecalResources& GetDecalResources(Device3D* device)
{
    // A match needs both the same address and a live serial, since a new device may reuse the old
    // address.
    if (gDecals.device != device || !Device3D::IsAlive(device, gDecals.serial))
    {
        // Textures go back only to a device that still lives; otherwise the old pointers are
        // simply dropped.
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
        // A texture that fails to load stays null until the device changes, because nothing here
        // asks for it again in between.
        gDecals.shadow = device->GetTexture("system/textures/shadow.dds");
        gDecals.target = device->GetTexture("system/textures/target.dds");
        gDecals.targetFriend = device->GetTexture("system/textures/target_friend.dds");
        gDecals.enemy = device->GetTexture("system/textures/enemy.dds");
    }
    return gDecals;
}

// The left matrix acts first: Times(world, view) places a point in the world and then moves it
// into the eye's space.
Matrix Times(const Matrix& a, const Matrix& b)
{
    Matrix out;
    MatrixMultiply(&out, &a, &b);
    return out;
}
} // namespace

// Returns 0 when the box lies wholly behind one plane, 1 when it is wholly inside all six, and 2
// otherwise. The planes must face inwards. A box outside near a corner of the frustum can still
// give 2, so the test may keep too much but does not drop a visible box.
int ClassifyBoxInFrustum(const Plane* frustum, const BoundingBox& box)
{
    Vector3 corners[8];
    // The three bits of i choose the corner: 5 is binary 101 and gives max x, min y, max z.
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
        // With the plane x >= 10, a box from x 0 to 5 has no corner in front and is out at once,
        // while one from 8 to 12 has four and goes on to the next plane.
        if (inFront == 0)
            return 0;
        if (inFront == 8)
            ++planesWithAll;
    }
    return planesWithAll == 6 ? 1 : 2;
}

namespace
{
// False when the player cannot see the creature, it has faded out, or it
// lies outside the view (or its mirror image outside the reflection's),
// which the renderer's counters then count.
bool IsDrawn(Creature& creature, const RenderContext& context, int pass)
{
    Creature* player = context.mPlayer;
    // With a player, CanSee decides alone; without one, any invisibility hides the creature.
    if (player != nullptr ? !player->CanSee(&creature) : creature.mInvisible > 0)
        return false;
    if (creature.mFade == 0.0f)
        return false;
    RendererState& renderer = context.Renderer();
    // A preview skips the frustum tests, so its creatures are neither culled nor counted as
    // culled.
    if (renderer.mPreview)
        return true;
    const BoundingBox& box = creature.mBoundingBox;
    if (pass == RENDER_PASS_REFLECTION && renderer.mHasReflectionFrustum)
    {
        BoundingBox mirrored = box;
        // Mirrors the box at height 0, which swaps its top and bottom: 2 to 5 becomes -5 to -2. A
        // box that reaches below 0 is cut off there, so -1 to 3 becomes -3 to 0.
        mirrored.min.y = -box.max.y;
        mirrored.max.y = box.min.y < 0.0f ? 0.0f : -box.min.y;
        if (ClassifyBoxInFrustum(renderer.mReflectionFrustum, mirrored) == 0)
        {
            ++renderer.mCulledReflections;
            return false;
        }
    }
    if (renderer.mHasViewFrustum && ClassifyBoxInFrustum(renderer.mViewFrustum, box) == 0)
    {
        ++renderer.mCulledCreatures;
        return false;
    }
    return true;
}

// The light and ambience the lit passes draw the creature in: its world's,
// or one flat colour while the editor has it selected or the player points
// at it.
void LitColours(Creature& creature, const RenderContext& context, float light[4], float ambient[4])
{
    for (int i = 0; i < 4; ++i)
    {
        // The values for a creature without a world: full white light and black ambience with
        // alpha 1.
        light[i] = 1.0f;
        ambient[i] = i == 3 ? 1.0f : 0.0f;
    }
    if (const World* world = creature.mWorld)
    {
        for (int i = 0; i < 4; ++i)
        {
            light[i] = world->mSkyDome.mLightColor[i];
            ambient[i] = world->mSkyDome.mAmbience[i];
        }
    }
    // Light and ambience get the same colour, replacing the world's.
    auto setBoth = [&](float r, float g, float b, float a)
    {
        const float colour[4] = {r, g, b, a};
        for (int i = 0; i < 4; ++i)
            light[i] = ambient[i] = colour[i];
    };
    const RendererState& renderer = context.Renderer();
    // The editor's selection is tested first, so it wins over the mouse.
    if (context.mEditing && renderer.mEditorMode == LevelEditor::kModeCreatures &&
        renderer.mEditorSelectedCreature == &creature)
        setBoth(0, 1, 0, 0);
    else if (context.mNetworkGame && renderer.mCreatureUnderMouse == &creature)
    {
        Creature* player = context.mPlayer;
        if (player != nullptr && player->IsAlly(&creature))
            setBoth(0.9f, 0.9f, 0.9f, 1.0f);
        else
            setBoth(1.2f, 0.9f, 0.9f, 1.0f);
    }
}

// The reflection's and the scene's states, programs and light: per pixel
// with the cloud shadows and the shadow map above quality 0, per vertex at 0.
void SetLitPassState(Creature& creature, const RenderContext& context)
{
    Device3D* device = context.mDevice;
    const RendererState& renderer = context.Renderer();
    device->ZRead(true);
    device->ZWrite(true);
    // A mirror image reverses the winding of the triangles, so the back-face mode passes through
    // MirrorCullMode.
    device->SetCullMode(renderer.mCullWorkaround ? CullMode::None : MirrorCullMode(renderer, CullMode::Back));
    // A translucent creature is blended with an alpha compare value of 0; an opaque one is drawn
    // without blending and with 1.
    device->Alpha(creature.mIsTranslucent);
    device->SetAlphaCompare(creature.mIsTranslucent ? 0 : 1);
    device->SetBlendMode(BlendMode::Default);
    Matrix identity;
    MatrixIdentity(&identity);
    device->SetTransformationWorld(identity);

    float light[4], ambient[4];
    LitColours(creature, context, light, ambient);
    // A copy is normalised, so the shared context keeps its own vector. The position serves as a
    // direction from the origin.
    Vector3 lightDirection = context.mLightPosition;
    Vec3Normalize(&lightDirection, &lightDirection);

    // No program of the quality keeps the one bound before.
    const unsigned quality = context.mShaderQuality;
    const int lit = ShaderSetIndex(context, quality);
    if (lit >= 0)
        device->SetPixelShader(renderer.mCreaturePixelShaders[lit]);
    device->SetVertexShader(renderer.mCreatureVertexShader);
    SetPixelFloatConstant(device, 2, creature.mFade);
    // Lighting is worked out per vertex here, so its constants go to the vertex program and none
    // of the shadow inputs below are needed.
    if (quality == 0)
    {
        device->SetVertexShaderConstant(11, ambient, 1);
        SetVertexFloatConstant(device, 12, lightDirection.x, lightDirection.y, lightDirection.z, 0.0f);
        device->SetVertexShaderConstant(13, light, 1);
        return;
    }
    SetVertexFloatConstant(device, 10, renderer.mVertexValues[0], renderer.mVertexValues[1]);
    SetVertexMatrixConstant(device, 20, renderer.mShadowMatrix);
    device->SetPixelShaderConstant(0, light, 1);
    device->SetPixelShaderConstant(1, ambient, 1);
    const Vector3& camera = renderer.mCameraPosition;
    SetPixelFloatConstant(device, 9, camera.x, camera.y, camera.z, 1.0f);
    SetPixelFloatConstant(device, 10, lightDirection.x, lightDirection.y, lightDirection.z, 0.0f);
    device->SetTexture(2, renderer.mCloudShadowTexture);
    device->SetTextureWrap(2, false);
    // Without a shadow map, texture stage 3 and its sampler settings stay as they were.
    if (renderer.mSceneShadowMap != nullptr)
    {
        device->SetTexture(3, renderer.mSceneShadowMap);
        device->SetTextureFilterMode(3, TextureFilter::Point);
        // Coordinates outside the map read the border colour, which is 1.0 in every channel,
        // instead of repeating or stretching the map's edge.
        device->SetD3DSamplerState(3, SamplerState::AddressU, SamplerState::AddressBorder);
        device->SetD3DSamplerState(3, SamplerState::AddressV, SamplerState::AddressBorder);
        device->SetD3DSamplerState(3, SamplerState::BorderColour, 0xffffffffu);
    }
}

// The states and programs the pass's parts share.
void SetPassState(Creature& creature, const RenderContext& context, int pass)
{
    Device3D* device = context.mDevice;
    const RendererState& renderer = context.Renderer();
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
        SetLitPassState(creature, context);
        break;
    default:
        break;
    }
}

// Skinning on the card: one rotate-then-move matrix per bone, from
// register 36 on.
void SetBoneConstants(Device3D* device, Model* model)
{
    // Each matrix takes four registers, so bone n starts at 36 + 4n: bone 0 fills 36 to 39 and
    // bone 5 starts at 56. The first is directly behind the full matrix at 32 to 35, so neither
    // can grow without moving the other.
    unsigned reg = 36;
    for (Bone* bone : model->GetSkeleton()->GetVectorBone())
    {
        Matrix translation;
        const Vector3& t = bone->GetTranslationBoneSpace();
        MatrixTranslation(&translation, t.x, t.y, t.z);
        SetVertexMatrixConstant(device, reg, Times(bone->GetRotationMatrix(), translation));
        reg += 4;
    }
}

// A part's matrices as the pass has them: where the part stands, that
// seen from the eye, and that projected.
struct PartMatrices
{
    // Already mirrored in the reflection pass, so the two matrices below carry the mirror as well.
    Matrix mWorld;
    Matrix mWorldView;
    Matrix mFull;
};

// The programs and matrices of a skinned part (its bones move its
// vertices) in the pass.
void SetSkinnedPartPrograms(const RenderContext& context, int pass, const PartMatrices& m)
{
    Device3D* device = context.mDevice;
    const RendererState& renderer = context.Renderer();
    switch (pass)
    {
    case RENDER_PASS_DEPTH:
    case RENDER_PASS_CREATURE_SHADOW_CASTERS:
    case RENDER_PASS_REFLECTION:
    case RENDER_PASS_SCENE:
        device->SetVertexShader(renderer.mCreatureSkinVertexShader);
        // The skinned creature program reads its matrices at 4 and 32, while the programs of the
        // next two cases take theirs from register 0 on.
        SetVertexMatrixConstant(device, 4, m.mWorld);
        SetVertexMatrixConstant(device, 32, m.mFull);
        break;
    case RENDER_PASS_SHADOW_MAP:
        device->SetPixelShader(renderer.mDepthMapPixelShader);
        device->SetVertexShader(renderer.mDepthMapCreatureVertexShader);
        SetVertexMatrixConstant(device, 0, m.mFull);
        // The bias sits at register 12 for skinned parts and at 4 for rigid ones; each place
        // belongs to its own program.
        SetVertexFloatConstant(device, 12, ShadowDepthBias(renderer));
        break;
    case RENDER_PASS_DEPTH_OF_FIELD:
        device->SetPixelShader(renderer.mDofPixelShader);
        device->SetVertexShader(renderer.mDofCreatureVertexShader);
        SetVertexMatrixConstant(device, 0, m.mFull);
        SetVertexMatrixConstant(device, 4, m.mWorldView);
        break;
    default:
        break;
    }
}

// The programs and matrices of a rigid part (one that rides a bone, or
// the whole creature) in the pass.
void SetRigidPartPrograms(const RenderContext& context, int pass, const PartMatrices& m)
{
    Device3D* device = context.mDevice;
    const RendererState& renderer = context.Renderer();
    switch (pass)
    {
    case RENDER_PASS_REFLECTION:
    case RENDER_PASS_SCENE:
        device->SetVertexShader(renderer.mCreatureVertexShader);
        SetVertexMatrixConstant(device, 4, m.mWorld);
        SetVertexMatrixConstant(device, 32, m.mFull);
        break;
    case RENDER_PASS_DEPTH:
    case RENDER_PASS_CREATURE_SHADOW_CASTERS:
        // SetPassState sets nothing for RENDER_PASS_DEPTH, so culling and the pixel program are
        // set with the part. They stay in force for the parts that follow.
        device->SetCullMode(CullMode::None);
        device->SetPixelShader(renderer.mNullPixelShader);
        device->SetVertexShader(renderer.mZVertexShader);
        SetVertexMatrixConstant(device, 0, m.mFull);
        break;
    case RENDER_PASS_SHADOW_MAP:
        device->SetVertexShader(renderer.mDepthMapVertexShader);
        SetVertexMatrixConstant(device, 0, m.mFull);
        SetVertexFloatConstant(device, 4, ShadowDepthBias(renderer));
        break;
    case RENDER_PASS_DEPTH_OF_FIELD:
        device->SetVertexShader(renderer.mDofVertexShader);
        SetVertexMatrixConstant(device, 0, m.mFull);
        SetVertexMatrixConstant(device, 4, m.mWorldView);
        break;
    default:
        break;
    }
}

// Each part of the body with its textures, matrices and programs.
void DrawBodyParts(Creature& creature, const RenderContext& context, int pass)
{
    Device3D* device = context.mDevice;
    // Without an instance a rigid part cannot follow its bone and is placed by the creature's own
    // matrix.
    Model* model = creature.mModel != nullptr ? creature.mModel->mModel : nullptr;
    const Matrix& view = device->GetViewMatrix();
    const Matrix& projection = device->GetProjectionMatrix();
    for (BodyPart* part : creature.mCurrentBody->mParts)
    {
        device->SetTexture(0, part->mDiffuse);
        device->SetTextureWrap(0, false);
        // At quality 0 stage 1 is left alone, since the parts load no such texture then.
        if (context.mShaderQuality > 0)
        {
            device->SetTexture(1, part->mNormalSpecular);
            device->SetTextureWrap(1, false);
        }
        PartMatrices m;
        m.mWorld = *creature.mPosition3D.ComputeWorldMatrix();
        // The bone's matrix acts before the creature's: with no rotation or scale, a bone 2 up on
        // a creature at x = 10 puts the part at x = 10, 2 above it. Skinned parts are left out
        // because the vertex program applies their bones, and doing it here would move them twice.
        if (!part->mSkinned && part->mBone != nullptr && model != nullptr)
            m.mWorld = Times(Creature::GetBoneWorldMatrix(model, part->mBone), m.mWorld);
        // The mirror acts on the placed part, so it comes after the world matrix and before the
        // view.
        if (pass == RENDER_PASS_REFLECTION)
            m.mWorld = Times(m.mWorld, context.Renderer().mReflectionMatrix);
        m.mWorldView = Times(m.mWorld, view);
        m.mFull = Times(m.mWorldView, projection);
        if (part->mSkinned)
            SetSkinnedPartPrograms(context, pass, m);
        else
            SetRigidPartPrograms(context, pass, m);
        // A part without a mesh still sets its textures and programs but draws nothing.
        if (part->mMesh != nullptr)
            device->Render(part->mMesh);
    }
}
} // namespace

void Creature::Render(const RenderContext& context, int pass)
{
    if (!IsDrawn(*this, context, pass))
        return;
    // Decals set all the state they need themselves, so they leave before the pass state and bones
    // are loaded.
    if (pass == RENDER_PASS_GROUND_DECALS)
    {
        RenderGroundDecals(context);
        return;
    }
    // Only the scene pass records the position and the count, so a creature also drawn into
    // shadows or reflections is counted once.
    if (pass == RENDER_PASS_SCENE)
    {
        mLastRenderedPosition = mPosition;
        ++context.Renderer().mDrawnCreatures;
    }
    SetPassState(*this, context, pass);
    // Loaded once for the whole body: every skinned part reads the same pose.
    if (mModel != nullptr && mModel->mModel != nullptr)
        SetBoneConstants(context.mDevice, mModel->mModel);
    if (mCurrentBody != nullptr)
        DrawBodyParts(*this, context, pass);
}

// Draws up to two decals on the terrain, first a shadow and then a target or enemy marker. Both
// are built in the shared mesh, one after the other, so the first must be rendered before the
// second is built.
void Creature::RenderGroundDecals(const RenderContext& context)
{
    Device3D* device = context.mDevice;
    if (mWorld == nullptr || mWorld->mTerrain == nullptr)
        return;
    DecalResources& decals = GetDecalResources(device);
    TriangleList* mesh = decals.mesh;
    Matrix identity;
    MatrixIdentity(&identity);
    // The decal is built in world coordinates, so view and projection are all it needs.
    const Matrix viewProjection = Times(device->GetViewMatrix(), device->GetProjectionMatrix());
    const float r = GetRadius();
    const float height = mAttributes[ATTRIBUTE_HEIGHT];
    const RendererState& renderer = context.Renderer();

    // This shadow stands in for the shadow map, so it is skipped when shadow mapping is on and the
    // quality is above 0.
    if ((!context.mShadowMapping || context.mShaderQuality == 0) && mFade != 0.0f)
    {
        // Reaches one and a half radii to each side: radius 2 at x = 10 covers 7 to 13.
        BoundingBox box(Vector3(mPosition.x - 1.5f * r, mPosition.y, mPosition.z - 1.5f * r),
                        Vector3(mPosition.x + 1.5f * r, mPosition.y + height, mPosition.z + 1.5f * r));
        if (context.mHighQualityCreatureShadows)
        {
            box = mBoundingBox;
            const float centreY = (mBoundingBox.min.y + mBoundingBox.max.y) * 0.5f;
            // Lengthens the box along z for the slant of the light; the test avoids a division by
            // zero. With a light y of -0.5 and a centre 1 above the position, min z moves by 1 /
            // -0.5 = -2.
            if (mWorld->mLightDirection.y != 0.0f)
                box.min.z += std::fabs(mPosition.y - centreY) / mWorld->mLightDirection.y;
        }
        // The mesh still holds the last decal, perhaps another creature's, so its counts are
        // cleared before building.
        mesh->mNumTriangles = 0;
        mesh->mNumVertices = 0;
        Decal::Build(mWorld->mTerrain, box, mesh);
        if (mesh->mNumVertices > 0)
        {
            device->SetTransformationWorld(identity);
            device->SetVertexShader(renderer.mDecalVertexShader);
            SetVertexMatrixConstant(device, 0, viewProjection);
            uint32_t colour = 0x99ffffff;
            // 153 is 0x99, the alpha of an unfaded shadow. A fade of 0.5 gives 76 after
            // truncation, or 0x4c, and so the colour 0x4cffffff.
            if (mFade != 1.0f)
                colour = (colour & 0x00ffffffu) | (uint32_t(int(mFade * 153.0f)) & 0xffu) << 24;
            // A second value of -1 marks a creature with no place in the shared creature shadow
            // map; it gets the stock shadow texture instead.
            const bool projected = mShadowMapRegion[1] != -1.0f;
            for (unsigned i = 0; i < mesh->mNumVertices; ++i)
            {
                DecalVertex vertex;
                uint8_t* at = mesh->mVertices + size_t(i) * mesh->mVertexStride;
                // Vertices are copied out and back because the mesh stores plain bytes with its
                // own stride, which need not match the structure's size or alignment.
                std::memcpy(&vertex, at, sizeof(vertex));
                vertex.mColor = colour;
                if (projected)
                {
                    // Flips the coordinate and shrinks it to a quarter of the map, then shifts it
                    // to the creature's region. With a region start of 0.5, u = 0.2 becomes 0.8 *
                    // 0.25 + 0.5 = 0.7.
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
                // With no pixel program the fixed texture stages do the work, so the stage
                // operations set below decide the result.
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
    // The player's target is marked even when dead or invisible. Other creatures get a marker only
    // as enemies that are alive and not invisible.
    if (player->mTarget.Get() == this)
        texture = player->IsAlly(this) ? decals.targetFriend : decals.target;
    else if (player->IsEnemy(this) && mInvisible == 0 && IsAlive())
        texture = decals.enemy;
    else
        return;
    // One radius to each side, a tighter box than the plain shadow's.
    const BoundingBox box(Vector3(mPosition.x - r, mPosition.y, mPosition.z - r),
                          Vector3(mPosition.x + r, mPosition.y + height, mPosition.z + r));
    mesh->mNumTriangles = 0;
    mesh->mNumVertices = 0;
    Decal::Build(mWorld->mTerrain, box, mesh);
    if (mesh->mNumVertices == 0)
        return;
    // The whole state is set again, as the shadow part may have been skipped or may have left its
    // own programs and sampler modes.
    device->SetTransformationWorld(identity);
    device->SetPixelShader(renderer.mDecalPixelShader);
    device->SetVertexShader(renderer.mDecalVertexShader);
    SetVertexMatrixConstant(device, 0, viewProjection);
    device->SetTexture(0, texture);
    // Outside the texture the border colour 0 is read, which is fully transparent, so the marker
    // ends at its edge where clamping would smear the outer texels.
    device->SetD3DSamplerState(0, SamplerState::AddressU, SamplerState::AddressBorder);
    device->SetD3DSamplerState(0, SamplerState::AddressV, SamplerState::AddressBorder);
    device->SetD3DSamplerState(0, SamplerState::BorderColour, 0);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    device->SetBlendMode(BlendMode::Default);
    device->Render(mesh);
}
