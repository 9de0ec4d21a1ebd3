/*
 * Draws one frame of the world as a chain of passes and presents it. RenderScene runs the chain,
 * and the passes hand results on through gRendererState, gFrameTargets, gShadowState and
 * gRenderList, so their order matters: the view comes first, then the visible set, whose caster
 * box the shadow ranges need. With shadow maps on, the scene is drawn in depth slices that share
 * one shadow target, each slice's map replacing the one before. The grass then relies on the
 * nearest slice being the last one drawn. RenderScene leaves the device's scene open so that the
 * caller can add its interface, and PresentFrame closes it.
 */
#include "app/settings.h"
#include "client/clientText.h"
#include "client/frameDebugModes.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "graphics/debugDraw.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/renderTarget.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/system/time.h"
#include "util/log.h"
#include "world/frustum.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/water.h"
#include "world/world.h"

#include <cmath>
#include <cstdio>
#include <cstring>

SortedRenderList gRenderList;
PassTimes gPassTimes;
bool gScreenshotWithoutInterface = false;
void (*gAddEditorPreviews)(SortedRenderList& list) = nullptr;

namespace
{
constexpr float kPi = 3.14159265f;

Matrix Identity()
{
    Matrix m;
    MatrixIdentity(&m);
    return m;
}

// Bit i of the mask switches on clip plane i: 1 is plane 0 alone, 3 is planes 0 and 1, 0 is none.
// The planes themselves are set separately, so a pass can turn clipping off for one draw and on
// again with the same planes.
void ClipMask(Device3D* device, unsigned mask)
{
    device->SetD3DRenderState(RenderStateId::ClipPlaneEnable, mask);
}

// Takes a plane into the space the transform leads to. Points go through the matrix itself but
// planes through its inverse transpose, so the transform has to be invertible.
void SetPlane(Device3D* device, int index, const Plane& plane, const Matrix& transform)
{
    Matrix inverse, inverseTranspose;
    float determinant = 0.0f;
    MatrixInverse(&inverse, &determinant, &transform);
    MatrixTranspose(&inverseTranspose, &inverse);
    Plane clip;
    PlaneTransform(&clip, &plane, &inverseTranspose);
    device->SetClipPlane(index, clip);
}

// A failed begin on the shadow map drops the target, and shadow mapping with
// it until the targets are made again.
void ShadowFailure()
{
    LogError("Failed to render to shadowmap");
    delete gFrameTargets.mShadowMap;
    gFrameTargets.mShadowMap = nullptr;
    // This texture was read from the target just deleted, so it is cleared with it; SetFrameView
    // reads it again once a new target exists.
    gRendererState.mSceneShadowMap = nullptr;
    gRendererState.mShadowMapSize = 0;
    // The player sees why the shadows went: in the editor's log, else in the chat.
    AddMessage("ERROR :  Failed to render to shadowmap", 0xFFFF0000);
}

// The light's depth into the shadow map with the light matrices of the
// range being drawn; false when the target failed.
bool RenderShadowMap(const RenderContext& context, int index)
{
    Device3D* device = context.mDevice;
    RenderTarget* target = gFrameTargets.mShadowMap;
    if (target == nullptr)
        return false;
    if (!target->SceneBegin())
    {
        ShadowFailure();
        return false;
    }
    RendererState& r = context.Renderer();
    device->SceneClear(0xFFFFFFFF, true, true, true);
    // Copies, because the next two calls replace what the device holds. The later passes, and
    // SetClipPlaneView with them, need the camera's matrices back on the device.
    const Matrix view = device->GetViewMatrix(), projection = device->GetProjectionMatrix();
    device->SetTransformationView(r.mLightView);
    device->SetTransformationProjection(r.mLightProjection);
    // The clip planes were worked out for the camera's projection and would cut the light's view
    // in the wrong places.
    ClipMask(device, 0);
    r.mRenderPass = RENDER_PASS_SHADOW_MAP;
    r.mMirrored = false;
    // Only the list goes into the map; RenderTerrain is not called for it.
    gRenderList.Render(context, RENDER_PASS_SHADOW_MAP);
    device->SetTransformationView(view);
    device->SetTransformationProjection(projection);
    target->SceneEnd();
    // Index 0 is the map of the whole range and k + 1 that of slice k. With three slices a frame
    // saves 0, 3, 2, 1 in that order, which is why RenderScene clears the flag only after
    // DrawScene.
    if (gShadowState.mSaveShadowMaps)
    {
        char name[64];
        snprintf(name, sizeof name, "screenshots/shadowMap%d.dds", index);
        target->Save(name);
    }
    return true;
}

// Draws the part of the scene between the clip planes the caller has set and picked by mask. The
// sky is drawn with clipping off, since it belongs to no depth slice. With shadow maps and three
// slices this runs four times a frame: once for the far part and once for each slice.
void DrawScenePass(const RenderContext& context, World* world, const Vector3& eye, unsigned mask)
{
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    r.mRenderPass = RENDER_PASS_SCENE;
    r.mMirrored = false;
    ClipMask(device, mask);
    RenderTerrain(context, world, eye);
    ClipMask(device, 0);
    RenderSky(context, world, eye);
    ClipMask(device, mask);
    gRenderList.Render(context, RENDER_PASS_SCENE);
    ClipMask(device, 0);
}

// The water lies at y = 0. Only patches that hold a slot are asked, empty slots are skipped, and a
// patch whose lowest point is exactly 0 does not count.
bool TerrainReachesBelowWater(World* world)
{
    if (world == nullptr || world->mTerrain == nullptr)
        return false;
    for (TerrainPatch* patch : world->mTerrain->mSlots)
        if (patch != nullptr && patch->mTerrainBox.min.y < 0.0f)
            return true;
    return false;
}

// The whole screen from the scene copy through the composite programs: the
// corners in clip space, the copy's texture coordinates.
void DrawComposite(Device3D* device, Texture* scene)
{
    // Made on the first call and kept for later ones; the vertices and indices are written again
    // each time.
    static TriangleList quad(2, 4, 0x152);
    // Copied byte for byte into the vertices, so the fields must keep the order and size of the
    // list's vertex format: six floats, a colour and two floats, 24 + 4 + 8 = 36 bytes a corner.
    struct Corner
    {
        float mX, mY, mZ, mNX, mNY, mNZ;
        uint32_t mColour;
        float mU, mV;
    };
    const Corner corners[4] = {{-1, 1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                               {1, 1, 0, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                               {-1, -1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                               {1, -1, 0, 0, 0, -1, 0xFFFFFFFF, 1, 1}};
    memcpy(quad.mVertices, corners, sizeof corners);
    // Corners run top left, top right, bottom left, bottom right, so the two triangles share the
    // edge from top right to bottom left.
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    memcpy(quad.mTriangles, indices, sizeof indices);
    quad.mNumVertices = 4;
    quad.mNumTriangles = 2;
    const RendererState& r = gRendererState;
    device->SetTexture(0, scene);
    device->SetVertexShader(r.mDofCompositeVertexShader);
    device->SetPixelShader(r.mDofCompositePixelShader);
    // With depth reading off, the quad covers every pixel whatever the scene left in the depth
    // buffer.
    device->ZRead(false);
    device->ZWrite(false);
    device->Alpha(false);
    device->SetAlphaCompare(0);
    device->Fog(false);
    device->SetCullMode(CullMode::None);
    device->Render(&quad);
    device->ZRead(true);
    device->ZWrite(true);
    device->SetTexture(0, nullptr);
}

// Gives the ticks since mark and moves mark to the same reading, so that consecutive calls split
// the frame without gap or overlap. With mark at 100 and the counter at 130 it gives 30 and leaves
// mark at 130.
uint64_t Since(uint64_t& mark)
{
    const uint64_t now = ReadTimeStampCounter(), spent = now - mark;
    mark = now;
    return spent;
}
} // namespace

// The side the normal points to is kept. The view and projection are read from the device at the
// time of the call, so both must be set before, and a plane set under other matrices has to be set
// again.
void SetClipPlaneWorld(Device3D* device, int index, const Vector3& point, const Vector3& normal)
{
    Plane plane;
    PlaneFromPointNormal(&plane, &point, &normal);
    Matrix viewProjection;
    MatrixMultiply(&viewProjection, &device->GetViewMatrix(), &device->GetProjectionMatrix());
    SetPlane(device, index, plane, viewProjection);
}

// Point (0, 0, 500) with normal (0, 0, -1) keeps view depths up to 500; the normal (0, 0, 1) would
// keep those beyond. Only the device's projection is used, so it must be the camera's when this is
// called.
void SetClipPlaneView(Device3D* device, int index, const Vector3& point, const Vector3& normal)
{
    Plane plane;
    PlaneFromPointNormal(&plane, &point, &normal);
    SetPlane(device, index, plane, device->GetProjectionMatrix());
}

void SetDepthOfFieldConstants(Device3D* device)
{
    static const float kTaps[12][2] = {{-0.326212f, -0.40581f}, {-0.840144f, -0.07358f}, {-0.695914f, 0.457137f},
                                       {-0.203345f, 0.620716f}, {0.96234f, -0.194983f},  {0.473434f, -0.480026f},
                                       {0.519456f, 0.767022f},  {0.185461f, -0.893124f}, {0.507431f, 0.064425f},
                                       {0.89642f, 0.412458f},   {-0.32194f, -0.932615f}, {-0.791559f, -0.59771f}};
    // An empty viewport counts as one pixel, so the divisions below stay finite.
    const float w = float(device->GetViewportWidth() > 0 ? device->GetViewportWidth() : 1);
    const float h = float(device->GetViewportHeight() > 0 ? device->GetViewportHeight() : 1);
    SetPixelFloatConstant(device, 1, 5.0f);
    SetVertexFloatConstant(device, 0, 1, 1, 1, 1);
    SetVertexFloatConstant(device, 1, 0, 0, 0, 0);
    // The twelve offsets fill pixel constants 2 to 13, scaled to half a pixel in texture
    // coordinates. On a viewport 800 wide, the fifth x offset of 0.96234 becomes 0.96234 * 0.5 /
    // 800, about 0.0006.
    for (int i = 0; i < 12; ++i)
        SetPixelFloatConstant(device, 2 + i, kTaps[i][0] * 0.5f / w, kTaps[i][1] * 0.5f / h);
}

namespace
{
// Whether the scene is drawn with shadow maps: asked for, above quality 0,
// and the target is there (a failed one is dropped within the frame).
bool ShadowMapsDrawn(const RenderContext& context)
{
    return context.mShadowMapping && context.mShaderQuality != 0 && gFrameTargets.mShadowMap != nullptr;
}

// Clears the frame's counters, sets the device's view and projection and
// the renderer's view of the frame; gives the view-projection the list
// culls with (its far plane the cull distance).
Matrix SetFrameView(const RenderContext& context, SortedRenderList& list, const FrameCamera& camera)
{
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    r.mCulledCreatures = r.mCulledReflections = 0;
    r.mCulledMeshReflections = r.mCulledMeshShadows = 0;
    r.mCulledVegetationReflections = r.mCulledVegetationShadows = 0;
    r.mDrawnMeshes = r.mDrawnVegetation = r.mDrawnParticleSystems = r.mDrawnCreatures = 0;
    r.mRenderLayer = gRenderLayerMode;

    Matrix view;
    MatrixLookAtLH(&view, &camera.mEye, &camera.mTarget, &camera.mUp);
    device->SetTransformationView(view);
    const float w = float(device->GetViewportWidth() > 0 ? device->GetViewportWidth() : 1);
    const float h = float(device->GetViewportHeight() > 0 ? device->GetViewportHeight() : 1);
    // The two projections differ only in the far plane: the device draws out to
    // mProjectionDistance, while the list culls at mCullDistance.
    Matrix projection, cullProjection, cullViewProjection;
    if (r.mOrthographicView)
    {
        MatrixOrthoLH(&projection, 85.0f, 64.0f, 1.0f, list.mProjectionDistance);
        MatrixOrthoLH(&cullProjection, 85.0f, 64.0f, 1.0f, list.mCullDistance);
    }
    else
    {
        // The vertical field of view is 45 degrees. The orthographic view above has a fixed size
        // instead and takes no account of the viewport's shape.
        MatrixPerspectiveFovLH(&projection, kPi / 4.0f, w / h, 1.0f, list.mProjectionDistance);
        MatrixPerspectiveFovLH(&cullProjection, kPi / 4.0f, w / h, 1.0f, list.mCullDistance);
    }
    device->SetTransformationProjection(projection);
    MatrixMultiply(&cullViewProjection, &view, &cullProjection);
    r.mCameraPosition = camera.mEye;
    r.mReflectionMatrix = Identity();
    r.mMirrored = false;
    // Read afresh each frame, since the target may have been dropped by ShadowFailure or made
    // again in the meantime.
    r.mSceneShadowMap = gFrameTargets.mShadowMap != nullptr ? gFrameTargets.mShadowMap->GetTexture() : nullptr;
    r.mShadowMapSize = gFrameTargets.mShadowMap != nullptr ? gFrameTargets.mShadowMap->GetWidth() : 0;
    r.mReflectionTexture =
        gFrameTargets.mReflection != nullptr ? gFrameTargets.mReflection->GetTexture() : r.mReflectionTexture;
    r.mCloudShadowTexture = gCloudTexture;
    list.SetView(view);
    return cullViewProjection;
}

// The creatures' shadow atlas, then the list of the frame: the objects of
// the visible patches, the creatures and the editor's previews, culled by
// the view; then the slotted patches' geometry.
void GatherVisibleSet(const RenderContext& context, World* world, SortedRenderList& list,
                      const Matrix& cullViewProjection, const Vector3& eye)
{
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    // The atlas is drawn only while shadow mapping is off. In the other case each creature's cell
    // is reset, so that none goes on using a cell from an earlier frame's atlas.
    if (context.mHighQualityCreatureShadows && !context.mShadowMapping)
        RenderCreatureShadowAtlas(context, world, eye);
    else if (world != nullptr)
        // Without an atlas the creatures keep to their round ground shadow.
        for (Creature* creature : world->mCreatures)
            creature->mShadowMapRegion[1] = -1.0f;
    // Has to run before the planes are copied below, because it builds the list's frustum. It also
    // gathers the caster box that ComputeShadowRanges reads.
    UpdateVisibleSet(world, cullViewProjection, device->GetInverseViewMatrix(), eye);
    // Creatures cull against the same frustum, their mirror images too.
    for (int i = 0; i < 6; ++i)
        r.mViewFrustum[i] = r.mReflectionFrustum[i] = list.mFrustum.mPlanes[i];
    r.mHasViewFrustum = r.mHasReflectionFrustum = true;
    r.mCullFrustum = &list.mFrustum;
    r.mNoCulling = list.mNoCulling;
    // A creature whose mRemovedTime is anything but -1 is left out of the list.
    if (world != nullptr)
        for (Creature* creature : world->mCreatures)
            if (creature->mRemovedTime == -1.0f)
                list.Add(creature);
    if (gAddEditorPreviews != nullptr)
        gAddEditorPreviews(list);
    // Set here but not switched on. DrawReflection turns it on with mask 3, beside the water plane
    // it sets as plane 1.
    SetClipPlaneView(device, 0, Vector3(0, 0, list.mCullDistance), Vector3(0, 0, -1));
    UpdateTerrainBuffers(world, eye);
}

// The ends of the view-depth slices and the light's matrices of the whole
// range and of each slice; gives the number of slices.
unsigned ComputeShadowRanges(const RenderContext& context, const SortedRenderList& list, const Vector3& eye)
{
    RendererState& r = context.Renderer();
    // The slices end further out when the player stands far from the camera,
    // so that the nearest slice holds the player.
    ShadowState& shadows = gShadowState;
    // At most three slices are used although ComputeShadowSplits fills four ends. What lies beyond
    // the last slice used is drawn with the map of the whole range.
    const unsigned splits = shadows.mSplitCount < 3 ? shadows.mSplitCount : 3;
    ComputeShadowSplits(shadows.mSplitEnds, 0.1f, list.mCullDistance * 0.5f);
    if (Creature* player = context.mPlayer)
    {
        // The straight distance is never less than the player's view depth, and the extra unit
        // puts the slice's end a little behind the player.
        const Vector3 d = player->mPosition - eye;
        const float distance = Vec3Length(&d) + 1.0f;
        const float ratio = distance / shadows.mSplitEnds[0];
        // The first end is moved even when this shortens the slice; the next two only ever move
        // outwards. With ends 20 and 40 and a player 29 away, the first becomes 30, the ratio is
        // 1.5, and the second grows by (1 + 1.5) / 2 = 1.25 to 50.
        shadows.mSplitEnds[0] = distance;
        if (ratio > 1.0f)
        {
            shadows.mSplitEnds[1] *= (1.0f + ratio) * 0.5f;
            shadows.mSplitEnds[2] *= (1.0f + ratio) * 0.5f;
        }
    }
    // Relies on SetFrameView having put this frame's view on the device.
    const Matrix& inverseView = context.mDevice->GetInverseViewMatrix();
    const BoundingBox& casters = gVisibleSet.mShadowCasterBox;
    ComputeLightMatrices(inverseView, casters, 0.1f, list.mCullDistance, &r.mLightView, &r.mLightProjection,
                         &r.mLightViewProjection);
    // Each slice starts where the one before ends: ends of 30, 50 and 90 give 0.1 to 30, 30 to 50
    // and 50 to 90.
    for (unsigned i = 0; i < splits; ++i)
        ComputeLightMatrices(inverseView, casters, i == 0 ? 0.1f : shadows.mSplitEnds[i - 1], shadows.mSplitEnds[i],
                             &shadows.mSliceView[i], &shadows.mSliceProjection[i], &shadows.mSliceViewProjection[i]);
    r.mShadowMatrix = r.mLightViewProjection;
    return splits;
}

// The scene mirrored in the water plane into the reflection target, drawn
// only when the water is in view; true when it is.
bool DrawReflection(const RenderContext& context, World* world, const Vector3& eye)
{
    if (world == nullptr || world->mSkyDome.mNoWater || !TerrainReachesBelowWater(world))
        return false;
    RenderTarget* target = gFrameTargets.mReflection;
    // True even without a usable target: the result says that water is in view, and
    // DrawWaterGrassAndDecals draws the water on the strength of it.
    if (target == nullptr || !target->SceneBegin())
        return true;
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    device->SceneClear(world->mSkyDome.mFogColor, true, true, true);
    r.mRenderPass = RENDER_PASS_REFLECTION;
    // Mirrors at the water plane y = 0, so (3, 5, 2) becomes (3, -5, 2). A mirror image reverses
    // the winding of triangles, which is why the cull modes below go through MirrorCullMode.
    MatrixScaling(&r.mReflectionMatrix, 1.0f, -1.0f, 1.0f);
    r.mMirrored = true;
    // Keeps what is below y = 0, where the mirrored image of everything above the water lies.
    // Without it, things under the water would be mirrored up into the reflection.
    SetClipPlaneWorld(device, 1, Vector3(0, 0, 0), Vector3(0, -1, 0));
    // Setting 0 reflects the sky alone, 1 adds the terrain, and anything higher adds the list's
    // objects too.
    if (gSettings.mWorldReflection != 0)
    {
        ClipMask(device, 3);
        device->ZRead(true);
        device->ZWrite(true);
        device->SetCullMode(MirrorCullMode(r, CullMode::Back));
        RenderTerrain(context, world, eye);
        RenderSky(context, world, eye);
        if (gSettings.mWorldReflection > 1)
        {
            // Set once more so that the list does not depend on the state the terrain and sky
            // draws leave behind.
            ClipMask(device, 3);
            device->ZRead(true);
            device->ZWrite(true);
            device->SetCullMode(MirrorCullMode(r, CullMode::Back));
            gRenderList.Render(context, RENDER_PASS_REFLECTION);
        }
    }
    else
        RenderSky(context, world, eye);
    ClipMask(device, 0);
    target->SceneEnd();
    // The depth-of-field pass that follows does not reset mMirrored itself, so it has to be put
    // back here.
    r.mMirrored = false;
    r.mReflectionMatrix = Identity();
    return true;
}

// The view depth of the terrain and the list into the depth-of-field
// target, when depth of field is on.
void DrawDepthOfFieldDepth(const RenderContext& context, World* world, const SortedRenderList& list, const Vector3& eye)
{
    // The target is begun last in the condition, so a pass that is not wanted never opens a scene
    // it would have to end.
    if (!gSettings.mRenderDOF || gFrameTargets.mDepthOfField == nullptr || !gFrameTargets.mDepthOfField->SceneBegin())
        return;
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    // No sky is drawn in this pass, so pixels without terrain or objects keep this clear value.
    device->SceneClear(0xFFFFFFFF, true, true, true);
    r.mRenderPass = RENDER_PASS_DEPTH_OF_FIELD;
    r.mReflectionMatrix = Identity();
    SetClipPlaneView(device, 0, Vector3(0, 0, list.mCullDistance), Vector3(0, 0, -1));
    ClipMask(device, 1);
    RenderTerrain(context, world, eye);
    ClipMask(device, 1);
    gRenderList.Render(context, RENDER_PASS_DEPTH_OF_FIELD);
    ClipMask(device, 0);
    gFrameTargets.mDepthOfField->SceneEnd();
}

// The scene into the back buffer. With shadow maps: beyond the last slice
// with the whole range's map, then each slice with a map of its own,
// farthest first. Gives the ticks the slices' shadow maps took.
uint64_t DrawScene(const RenderContext& context, World* world, const SortedRenderList& list, const Vector3& eye,
                   unsigned splits)
{
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    ShadowState& shadows = gShadowState;
    // This scene is still open when the function returns; the water, grass, decals and overlays
    // draw into it until PresentFrame ends it.
    device->SceneBegin();
    device->SceneClear(world != nullptr ? world->mSkyDome.mFogColor : 0xFF000000u, true, true, true);
    r.mReflectionMatrix = Identity();
    device->ZRead(true);
    device->ZWrite(true);
    device->SetCullMode(MirrorCullMode(r, CullMode::Back));
    ClipMask(device, 0);
    if (!ShadowMapsDrawn(context))
    {
        SetClipPlaneView(device, 0, Vector3(0, 0, list.mCullDistance), Vector3(0, 0, -1));
        DrawScenePass(context, world, eye, 1);
        return 0;
    }
    uint64_t shadowTicks = 0;
    // Without slices this is 0, and the pass below then covers everything up to the cull distance.
    const float farEnd = splits > 0 ? shadows.mSplitEnds[splits - 1] : 0.0f;
    SetClipPlaneView(device, 0, Vector3(0, 0, farEnd), Vector3(0, 0, 1));
    SetClipPlaneView(device, 1, Vector3(0, 0, list.mCullDistance), Vector3(0, 0, -1));
    // Must come before the loop: it reads the whole range's map, which the first slice overwrites
    // in the shared target.
    DrawScenePass(context, world, eye, 3);
    // Copies, as the loop puts each slice's matrices into the same fields; they are restored after
    // it.
    const Matrix wholeView = r.mLightView, wholeProjection = r.mLightProjection,
                 wholeViewProjection = r.mLightViewProjection;
    // Tests before it counts down, so three slices run as 2, 1, 0 and none at all skips the loop.
    // Ending on slice 0 leaves the nearest slice's map in the target for the grass.
    for (unsigned k = splits; k-- > 0;)
    {
        // The shadow target opens a scene of its own, so the back buffer's is closed first. It is
        // reopened without a clear, so the slices add to what is already drawn.
        device->SceneEnd();
        r.mLightView = shadows.mSliceView[k];
        r.mLightProjection = shadows.mSliceProjection[k];
        r.mLightViewProjection = r.mShadowMatrix = shadows.mSliceViewProjection[k];
        // Lives only for this turn of the loop, so mShadowFrustum must be null again before the
        // turn ends.
        Frustum sliceFrustum;
        sliceFrustum.Set(r.mLightViewProjection);
        r.mShadowFrustum = &sliceFrustum;
        const uint64_t before = ReadTimeStampCounter();
        // A failure in a farther slice may already have dropped the target. The slice is still
        // drawn below, without a map, since the clip planes of the other passes leave its depth
        // range empty.
        if (gFrameTargets.mShadowMap != nullptr)
            RenderShadowMap(context, int(k) + 1);
        shadowTicks += ReadTimeStampCounter() - before;
        r.mShadowFrustum = nullptr;
        r.mSceneShadowMap = gFrameTargets.mShadowMap != nullptr ? gFrameTargets.mShadowMap->GetTexture() : nullptr;
        device->SceneBegin();
        // Plane 0 cuts off what is nearer than the slice and plane 1 what is farther. This comes
        // after RenderShadowMap, when the device holds the camera's projection again.
        SetClipPlaneView(device, 0, Vector3(0, 0, k == 0 ? 0.1f : shadows.mSplitEnds[k - 1]), Vector3(0, 0, 1));
        SetClipPlaneView(device, 1, Vector3(0, 0, shadows.mSplitEnds[k]), Vector3(0, 0, -1));
        r.mShadowFrustum = &sliceFrustum;
        DrawScenePass(context, world, eye, 3);
        r.mShadowFrustum = nullptr;
    }
    r.mLightView = wholeView;
    r.mLightProjection = wholeProjection;
    r.mLightViewProjection = r.mShadowMatrix = wholeViewProjection;
    return shadowTicks;
}

// Over the scene: the water (when its reflection was drawn), the grass,
// and the list's ground decals.
void DrawWaterGrassAndDecals(const RenderContext& context, World* world, const Vector3& eye, bool reflected,
                             unsigned splits)
{
    Device3D* device = context.mDevice;
    RendererState& r = context.Renderer();
    if (world != nullptr && !world->mSkyDome.mNoWater && world->mWater != nullptr && reflected)
    {
        world->mWater->Render(context);
        RenderSky(context, world, eye);
    }
    if (gSettings.mRenderGrass)
    {
        // After the slices the map holds the nearest slice, where the grass
        // is: it is read with that slice's matrix (beyond it, outside the map,
        // the grass is lit).
        const Matrix whole = r.mLightViewProjection;
        if (ShadowMapsDrawn(context) && splits > 0)
            r.mLightViewProjection = gShadowState.mSliceViewProjection[0];
        ApplyFog(context);
        RenderGrass(context, world, eye);
        device->Fog(false);
        r.mLightViewProjection = whole;
    }
    r.mRenderPass = RENDER_PASS_GROUND_DECALS;
    // Uses plane 0 as DrawScene left it: the cull distance without shadow maps, or the near bound
    // of the last range drawn with them.
    ClipMask(device, 1);
    gRenderList.Render(context, RENDER_PASS_GROUND_DECALS);
    ClipMask(device, 0);
}

// The depth-of-field composite: the scene blurred by its view depth, when
// depth of field is on.
void ComposeDepthOfField(Device3D* device)
{
    if (!gSettings.mRenderDOF || gFrameTargets.mSceneCopy == nullptr || gFrameTargets.mDepthOfField == nullptr)
        return;
    // The copy has to be taken before the clear below wipes the back buffer.
    if (!gFrameTargets.mSceneCopy->CopyFromScene())
        LogWarning("StretchRect failed");
    device->SceneClear(0xFF888911, true, true, true);
    SetDepthOfFieldConstants(device);
    device->SetTexture(1, gFrameTargets.mDepthOfField->GetTexture());
    device->SetTextureFilterMode(0, TextureFilter::Point);
    // Filtering would mix the depths on either side of an edge into one that belongs to neither
    // surface.
    device->SetTextureFilterMode(1, TextureFilter::Point);
    device->SetTextureWrap(0, false);
    device->SetTextureWrap(1, false);
    DrawComposite(device, gFrameTargets.mSceneCopy->GetTexture());
    device->SetTextureFilterMode(0, TextureFilter::Trilinear);
    // Unbound so that the depth target is not still being read as a texture when a later frame
    // draws into it.
    device->SetTexture(1, nullptr);
}
} // namespace

void RenderScene(Device3D* device, World* world, const FrameCamera& camera, float frameTime)
{
    // Built once: nothing the draws read of the client changes in a frame.
    const RenderContext context = MakeRenderContext(device);
    SortedRenderList& list = gRenderList;
    const Vector3& eye = camera.mEye;
    uint64_t mark = ReadTimeStampCounter();
    const Matrix cullViewProjection = SetFrameView(context, list, camera);
    GatherVisibleSet(context, world, list, cullViewProjection, eye);
    const unsigned splits = ComputeShadowRanges(context, list, eye);
    gPassTimes.mVisibleSet = Since(mark);

    // Map 0 covers the whole range. If its target fails here it is dropped, and DrawScene, which
    // asks again, takes the path without shadow maps.
    if (ShadowMapsDrawn(context))
        RenderShadowMap(context, 0);
    gPassTimes.mShadowMaps = Since(mark);

    // The reflection and the depth pass draw into targets with scenes of their own, so both are
    // done before DrawScene opens the back buffer's.
    const bool reflected = DrawReflection(context, world, eye);
    gPassTimes.mReflection = Since(mark);

    DrawDepthOfFieldDepth(context, world, list, eye);
    gPassTimes.mDepthOfField = Since(mark);

    const uint64_t shadowTicks = DrawScene(context, world, list, eye, splits);
    gShadowState.mSaveShadowMaps = false;
    gPassTimes.mShadowMaps += shadowTicks;
    // The slices' maps are drawn inside DrawScene, so their ticks move to the shadow time: of 500
    // ticks with 200 spent on maps, the scene keeps 300.
    gPassTimes.mScene = Since(mark) - shadowTicks;

    DrawWaterGrassAndDecals(context, world, eye, reflected, splits);
    gPassTimes.mWaterAndGrass = Since(mark);

    ComposeDepthOfField(device);
    gPassTimes.mComposite = Since(mark);

    // The debug lines are drawn without programs, so whatever the last pass left bound is removed.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    RenderDebugLines(device);
    gPassTimes.mOverlays = Since(mark);
    (void)frameTime;
}

void PresentFrame(Device3D* device, bool clearRenderList)
{
    device->SceneEnd();
    if (clearRenderList)
        gRenderList.Clear();
    device->ScenePresent();
    // Saved after the present, and the flag is cleared at once, so one request gives one picture.
    if (gScreenshotWithoutInterface)
    {
        device->SaveScreenshot("screenShots/noUI_%date%_%num3%.bmp");
        gScreenshotWithoutInterface = false;
    }
}

void RenderFrame(Device3D* device, World* world, const FrameCamera& camera, bool clearRenderList)
{
    RenderScene(device, world, camera, world != nullptr ? world->mTimeStep : 0.0f);
    PresentFrame(device, clearRenderList);
}

void RenderDebugLines(Device3D* device)
{
    DebugDraw::Render(device);
    // A line lasts a single frame; one that should stay visible must be added again each time.
    DebugDraw::Clear();
}
