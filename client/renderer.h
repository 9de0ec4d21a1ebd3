#pragma once

#include "world/renderContext.h"

// The renderer's state: what it loads, the frusta and targets of the frame,
// the pass being drawn, the counters the draws add to. The draws read it
// only through the context they are handed.
extern RendererState gRendererState;
// Set by the level editor while its fog toggle is on.
extern bool gEditorFog;

class Device3D;

// The context a draw on the device is handed: the renderer's state, the
// quality and the light of the settings, what the client shows (its mode
// and player character, the editor's fog). RenderScene builds one at the
// start of each frame; a preview or a warm-up that draws outside a frame
// builds its own.
RenderContext MakeRenderContext(Device3D* device);

// Makes or drops the off-screen render targets to match the render
// settings; tells through changed (when given) whether anything changed.
void RecreateRenderTargets(bool* changed);

// Creates every program RendererState names on the device (the low-quality
// vertex programs for shader quality 0) and sets the fields; programs loaded
// before are released first. A program whose file is missing or does not
// compile is still set, and draws as no program would. False when any
// program is without its GPU side (always so on the null device).
bool LoadRendererPrograms(Device3D* device, bool lowQuality);
// The same with the quality of the settings.
bool LoadRendererPrograms(Device3D* device);
// Deletes what LoadRendererPrograms made and clears the fields; call it
// before the device goes.
void ReleaseRendererPrograms();

#include "util/boundingBox.h"
#include "util/math/matrix.h"
#include "util/math/vector3.h"
#include "world/sortedRenderList.h"

#include <cstdint>

class RenderTarget;
class TerrainPatch;
class World;

// The off-screen targets of the frame, made by RecreateRenderTargets to
// match the settings; null while off, after a failure, or on a device that
// makes none.
struct FrameTargets
{
    RenderTarget* mReflection = nullptr;
    RenderTarget* mDepthOfField = nullptr;
    RenderTarget* mSceneCopy = nullptr;
    RenderTarget* mShadowMap = nullptr;
    RenderTarget* mCreatureShadows = nullptr;
};
extern FrameTargets gFrameTargets;
// Deletes every target; call it before the device goes.
void ReleaseRenderTargets();

// The client's render list: what the visible set queued this frame.
extern SortedRenderList gRenderList;

// What the frame computes for the shadows and reads back for the debug
// text and the tests.
struct ShadowState
{
    // Slices of the view depth with a shadow map each, at most 3.
    unsigned mSplitCount = 3;
    float mSplitEnds[4] = {};
    Matrix mSliceView[4];
    Matrix mSliceProjection[4];
    Matrix mSliceViewProjection[4];
    // Save every shadow map of the next frame (screenshots/shadowMapN.dds).
    bool mSaveShadowMaps = false;
};
extern ShadowState gShadowState;

// The box of what the visible patches hold and of what may cast a shadow
// into the view, rebuilt by every frame.
struct VisibleSet
{
    BoundingBox mTerrainBox;
    BoundingBox mShadowCasterBox;
    // The visible patches of the frame, nearest first (squared distance).
    struct Patch
    {
        float mDistance;
        TerrainPatch* mPatch;
    };
    Array<Patch> mPatches;
    // Patches that found no free slot in the last rebuild.
    unsigned mOutOfSlots = 0;
};
extern VisibleSet gVisibleSet;

// Time-stamp ticks the last frame spent on the processor per pass, for the
// statistics and the frame benchmark (the GPU's work is not in them, except
// where a software rasteriser draws on the calling thread).
struct PassTimes
{
    uint64_t mVisibleSet = 0;
    uint64_t mShadowMaps = 0;
    uint64_t mReflection = 0;
    uint64_t mDepthOfField = 0;
    uint64_t mScene = 0;
    uint64_t mWaterAndGrass = 0;
    uint64_t mComposite = 0;
    uint64_t mOverlays = 0;
};
extern PassTimes gPassTimes;

// The eye of the frame and where it looks; the frame render reads it from
// the client camera when there is one.
struct FrameCamera
{
    Vector3 mEye = Vector3(0, 10, 0);
    Vector3 mTarget = Vector3(0, 0, -10);
    Vector3 mUp = Vector3(0, 1, 0);
};

// Draws and presents one frame of the world seen from the camera: the
// shadow maps, the reflection, the depth-of-field depth, the scene, water,
// grass, the list once more, the composite, the debug lines. With
// clearRenderList the list is emptied after the present. The interface is
// the caller's: it draws between RenderScene and PresentFrame (RenderFrame
// does both with no interface).
void RenderFrame(Device3D* device, World* world, const FrameCamera& camera, bool clearRenderList);
// RenderFrame's parts: the scene into the back buffer, still in the scene...
void RenderScene(Device3D* device, World* world, const FrameCamera& camera, float frameTime);
// ...and the end of the frame, its present, the screenshot without interface.
void PresentFrame(Device3D* device, bool clearRenderList);
// Set to save the next presented frame (screenShots/noUI_...) and skip the
// interface; cleared when saved.
extern bool gScreenshotWithoutInterface;
// Installed while a level is edited: queues what waits to be placed, which
// is in no world, after the visible set (null: nothing).
extern void (*gAddEditorPreviews)(SortedRenderList& list);

// Clip plane index from a world-space point and normal, or a view-space one,
// into the clip space the programs clip in.
void SetClipPlaneWorld(Device3D* device, int index, const Vector3& point, const Vector3& normal);
void SetClipPlaneView(Device3D* device, int index, const Vector3& point, const Vector3& normal);
// The constants of the depth-of-field composite.
void SetDepthOfFieldConstants(Device3D* device);

// The ends of four view-depth slices between near and far: each the mean of
// the logarithmic and the even split at 1/4, 1/2, 3/4 (the last is far).
void ComputeShadowSplits(float out[4], float nearDepth, float farDepth);
// The view-space corners of a slice, the near four first (top left, top
// right, bottom right, bottom left). Wider than the camera's own view, so
// that casters just beside it still shadow into it.
void GetFrustumSliceCorners(float fov, float aspect, float nearDepth, float farDepth, Vector3 out[8]);
void ExpandBoxByPoint(BoundingBox& box, const Vector3& point);
void ExpandBoxByBox(BoundingBox& box, const BoundingBox& other);
// An empty box for the Expand functions to grow.
BoundingBox EmptyBox();
// The light's view and orthographic projection for a view-depth slice of
// the camera (inverseView takes view space to the world), fitted in x and y
// to the slice and the casters' box together and in depth to both at once.
void ComputeLightMatrices(const Matrix& inverseView, const BoundingBox& casters, float nearDepth, float farDepth,
                          Matrix* view, Matrix* projection, Matrix* viewProjection);

// Builds the list's frustum, queues the objects of the visible terrain
// patches, gathers the casters' box and picks the patches to draw (at most
// the terrain's slot count, nearest first).
void UpdateVisibleSet(World* world, const Matrix& cullViewProjection, const Matrix& inverseView, const Vector3& eye);
// Gives newly visible patches their slots, rebuilds the terrain, blend and
// grass geometry of the slotted patches and uploads it; nothing is done in a
// frame without a newly visible patch.
void UpdateTerrainBuffers(World* world, const Vector3& eye);

// The terrain of the slotted patches, the sky dome and the grass in the
// current pass.
void RenderTerrain(const RenderContext& context, World* world, const Vector3& eye);
void RenderSky(const RenderContext& context, World* world, const Vector3& eye);
void RenderGrass(const RenderContext& context, World* world, const Vector3& eye);
// Turns the wind and walks the sway strength; frame times above 0.25 s count
// as none.
void UpdateWind(float dt);

// Draws the frame's debug lines (world space, unlit, wireframe) and empties
// the list.
void RenderDebugLines(Device3D* device);

class Creature;
// The creatures of the last shadow atlas, nearest first.
extern Array<Creature*> gShadowAtlasCreatures;
// Draws the nearest 16 visible creatures seen from the world's light into the
// cells of the creature shadow target (while shadow mapping is off), and
// tells each creature its cell (top -1: none).
void RenderCreatureShadowAtlas(const RenderContext& context, World* world, const Vector3& eye);
