#pragma once

#include "util/math/matrix.h"
#include "util/math/plane.h"
#include "util/math/vector3.h"

#include <cstdint>

// What the world's objects share with the renderer that draws them: the
// context every draw is handed (the renderer's state, the quality, what the
// client shows), the sky resources and status lines a level load sets. The
// types are declared here, below the client, so that the game's code needs
// nothing of the client; the client's renderer holds its state and builds
// the context. A process without a renderer (a dedicated server) never
// draws, and keeps the initial values of the rest.

class Texture;
class TriangleList;

// The renderer's sky resources, shared by the client's and the editor's
// worlds: a level load gives back the previous ones and takes its own.
extern Texture* gSkyDomeTexture;
extern Texture* gCloudTexture;
extern TriangleList* gSkyDomeMesh;

// The renderer's answer to a level load of a drawing world: it makes or
// drops its off-screen render targets to match the render settings, and
// tells through changed (when given) whether anything changed. The client's
// renderer sets it while its programs are loaded; null skips the step.
extern void (*gRecreateRenderTargets)(bool* changed);

// Stores each given line of the status screen for its next drawing; a null
// line keeps the stored one.
void DrawStatusScreen(const char* firstLine, const char* secondLine);
// The stored lines ("" when none was given yet).
const char* GetStatusScreenLine(int line);

// Time-stamp-counter ticks spent since the statistics display last read
// them, by what spent them.
struct RendererStatistics
{
    uint64_t mParticleTicks = 0;
    uint64_t mSoundTicks = 0;
    // Building ground decals, and posing the client's creatures.
    uint64_t mDecalTicks = 0;
    uint64_t mAnimationTicks = 0;
};
extern RendererStatistics gRendererStatistics;

class Creature;
class Device3D;
class Frustum;
class PixelShader;
class VertexShader;

// The nine pixel programs of one kind of drawn object: index 0 for shader
// quality 0, then quality 1 and quality 2 each with no extra, cloud
// shadows, cloud shadows and the shadow map, the shadow map.
struct ShaderSet
{
    PixelShader* mShaders[9] = {};
};
// The index of the set's program for a quality and what is to be drawn with
// it; -1 for a quality the sets do not serve (the caller then sets none).
int ShaderSetIndex(unsigned quality, bool shadowMap, bool cloudShadows);

// Render passes, in the renderer's numbering.
enum RenderPass
{
    RENDER_PASS_DEPTH = 1,
    RENDER_PASS_CREATURE_SHADOW_CASTERS = 3,
    RENDER_PASS_SHADOW_MAP = 4,
    RENDER_PASS_REFLECTION = 5,
    RENDER_PASS_SCENE = 6,
    RENDER_PASS_DEPTH_OF_FIELD = 7,
    RENDER_PASS_GROUND_DECALS = 8,
};

// What the world's objects read of the renderer while it draws them,
// through their context: its programs (null until it loads them), frusta,
// targets and counters. Until the renderer runs nothing is set: no frusta,
// no targets, no programs.
struct RendererState
{
    // Previews draw without culling.
    bool mPreview = false;
    bool mHasViewFrustum = false;
    Plane mViewFrustum[6];
    bool mHasReflectionFrustum = false;
    Plane mReflectionFrustum[6];
    Matrix mReflectionMatrix;
    // The device's culling order is wrong for mirrored scenes on some cards.
    bool mCullWorkaround = false;
    bool mDebugDraw = false;
    // Set while a pass draws mirrored (front faces turn).
    bool mMirrored = false;
    Vector3 mCameraPosition = Vector3(0, 0, 0);
    float mVertexValues[2] = {0, 0};
    Matrix mShadowMatrix;
    Texture* mCloudShadowTexture = nullptr;
    Texture* mSceneShadowMap = nullptr;
    Texture* mCreatureShadowMap = nullptr;
    // The creature the in-game interface shows under the mouse pointer, and
    // the one the level editor selected.
    Creature* mCreatureUnderMouse = nullptr;
    Creature* mEditorSelectedCreature = nullptr;
    int mEditorMode = 0;

    int mCulledCreatures = 0;
    int mCulledReflections = 0;
    int mDrawnCreatures = 0;

    // Lit creature pixel programs, in the order of ShaderSetIndex.
    PixelShader* mCreaturePixelShaders[9] = {};
    VertexShader* mCreatureVertexShader = nullptr;
    VertexShader* mCreatureSkinVertexShader = nullptr;
    VertexShader* mZVertexShader = nullptr;
    PixelShader* mNullPixelShader = nullptr;
    PixelShader* mDepthMapPixelShader = nullptr;
    VertexShader* mDepthMapVertexShader = nullptr;
    VertexShader* mDepthMapCreatureVertexShader = nullptr;
    PixelShader* mDofPixelShader = nullptr;
    VertexShader* mDofVertexShader = nullptr;
    VertexShader* mDofCreatureVertexShader = nullptr;
    // Ground decals: the decal pair, and the pixel program of shadows
    // projected from the creature shadow map.
    VertexShader* mDecalVertexShader = nullptr;
    PixelShader* mDecalPixelShader = nullptr;
    PixelShader* mCreatureShadowPixelShader = nullptr;
    // Particle systems: the programs of billboards and meshes, and the pixel
    // program that keeps decal particles inside their frame rectangle.
    VertexShader* mParticleVertexShader = nullptr;
    PixelShader* mParticlePixelShader = nullptr;
    PixelShader* mPointPixelShader = nullptr;

    // What the debug lines show of the scene's bounds: 0 nothing, 1 the
    // boxes of the objects' parts, 2 the boxes of objects of several parts,
    // 3 the spheres and 4 the boxes of the terrain's patches.
    int mBoundingVolumeDebugMode = 0;
    // Which of their meshes the objects' parts draw: 0 what they look like,
    // 1 where one may walk, 2 what stands in the way.
    int mRenderLayer = 0;

    // The pass being drawn, one of RenderPass.
    int mRenderPass = RENDER_PASS_SCENE;
    // The light's matrices of the range being drawn (the whole view range,
    // or one depth slice while the slices are drawn).
    Matrix mLightView;
    Matrix mLightProjection;
    Matrix mLightViewProjection;
    // The frustum of the objects' culling, and the light frustum of the
    // depth slice being drawn (null outside the slices).
    const Frustum* mCullFrustum = nullptr;
    const Frustum* mShadowFrustum = nullptr;
    bool mNoCulling = false;
    // The grass tufts' atlas (the renderer loads it with its programs).
    Texture* mGrassTexture = nullptr;
    // The water's picture of the mirrored scene; null before the first.
    Texture* mReflectionTexture = nullptr;
    // Texels along a side of the shadow map (0 while there is none).
    unsigned mShadowMapSize = 0;
    // Moves the cloud shadows across the ground; the game frame advances it.
    Vector3 mCloudOffset = Vector3(0, 0, 0);
    // Set while the level map is drawn from above: the eye is the origin.
    bool mOrthographicView = false;

    // Programs of the terrain, the grass, meshes and vegetation.
    ShaderSet mHeightMapSet;
    ShaderSet mGrassSet;
    ShaderSet mDefaultSet;
    ShaderSet mVegetationSet;
    VertexShader* mHeightMapVertexShader = nullptr;
    VertexShader* mHeightMapNoWaterVertexShader = nullptr;
    VertexShader* mGrassVertexShader = nullptr;
    VertexShader* mDefaultVertexShader = nullptr;
    VertexShader* mVegetationVertexShader = nullptr;
    VertexShader* mDepthMapVegetationVertexShader = nullptr;
    PixelShader* mDepthMapTexturedPixelShader = nullptr;
    VertexShader* mDofVegetationVertexShader = nullptr;
    PixelShader* mDofTexturedPixelShader = nullptr;
    VertexShader* mDofCompositeVertexShader = nullptr;
    PixelShader* mDofCompositePixelShader = nullptr;
    PixelShader* mVegetationZPixelShader = nullptr;

    // Objects refused by the culling of the reflection and of the light
    // frustum, and parts drawn in the reflection and the scene.
    int mCulledMeshReflections = 0;
    int mCulledMeshShadows = 0;
    int mCulledVegetationReflections = 0;
    int mCulledVegetationShadows = 0;
    int mDrawnMeshes = 0;
    int mDrawnVegetation = 0;
    int mDrawnParticleSystems = 0;
};

// What one draw reads of the frame it belongs to. The client's renderer
// builds one a frame and hands it down through every Render, so that the
// world's objects and the creatures read nothing of the client, and no
// settings, while they draw. A caller that draws outside a frame (a
// preview, a warm-up, a test) builds one the same way.
struct RenderContext
{
    Device3D* mDevice = nullptr;
    // The renderer's state: programs, frusta, targets, the pass's matrices
    // and the counters the draws add to. Never null while drawing; the
    // renderer changes its pass fields between the passes of the frame.
    RendererState* mRenderer = nullptr;

    // The quality asked for: the shader quality (0 to 2), whether shadow
    // maps and cloud shadows are on, and whether creatures cast their shape
    // rather than a round shadow.
    unsigned mShaderQuality = 0;
    bool mShadowMapping = false;
    bool mCloudShadows = false;
    bool mHighQualityCreatureShadows = false;
    // Where the light stands (towards it, not normalised), and the light
    // and ambience of what is drawn outside any world.
    Vector3 mLightPosition = Vector3(0, 0, 0);
    float mLightColor[4] = {0, 0, 0, 1};
    float mAmbience[4] = {0, 0, 0, 1};

    // What the client shows: the player's creature (null: none), whether a
    // networked game or the level editor is on screen, and the fog.
    Creature* mPlayer = nullptr;
    bool mNetworkGame = false;
    bool mEditing = false;
    bool mFog = false;

    RendererState& Renderer() const { return *mRenderer; }
    // Whether the pass's pixel programs read a scene shadow map: asked for,
    // and the renderer has one this pass.
    bool HasShadowMap() const { return mShadowMapping && mRenderer->mSceneShadowMap != nullptr; }
};

// The index of the set's program for the quality with the context's shadow
// map and cloud shadows; -1 for a quality the sets do not serve.
int ShaderSetIndex(const RenderContext& context, unsigned quality);

// The cull mode for the pass being drawn: 1 and 2 swap while it is mirrored.
int MirrorCullMode(const RendererState& renderer, int mode);

// Fog on in a networked game and while the editor shows it, off otherwise.
void ApplyFog(const RenderContext& context);
// The distance bands the depth-of-field programs read (pixel registers 1 to 4).
void SetDistanceConstants(Device3D* device);
// Binds the shadow map to stage 3 (point-sampled, white beyond its border)
// and its size to pixel register 15, when there is one.
void BindShadowMap(const RenderContext& context);
// What the light's depth is pushed back by as it goes into the shadow map:
// the depth a surface facing the light at up to some 60 degrees spans over
// two of the map's texels, plus a little, for the light matrices being
// drawn. A bias of one fixed depth would leave a surface shadowing itself in
// stripes wherever the map's texels are coarser than the bias, as in a small
// map or a wide slice.
float ShadowDepthBias(const RendererState& renderer);
// A matrix into four vertex registers in the layout the programs read.
void SetVertexMatrixConstant(Device3D* device, unsigned reg, const Matrix& matrix);
// One float, or three, into a register (the rest zero).
void SetVertexFloatConstant(Device3D* device, unsigned reg, float x, float y = 0, float z = 0, float w = 0);
void SetPixelFloatConstant(Device3D* device, unsigned reg, float x, float y = 0, float z = 0, float w = 0);
// The context's light direction (towards the light), normalised; straight
// up when it has none.
Vector3 LightDirection(const RenderContext& context);

// The wind the renderer sways vegetation with: a direction, and a strength
// its per-frame update keeps between 0.3 and 0.6.
extern Vector3 gWindDirection;
extern float gWindStrength;
