#pragma once

#include "util/math/matrix.h"
#include "util/math/plane.h"
#include "util/math/vector3.h"

#include <cstdint>

// What the world's objects share with the renderer that draws them: the
// render state they read while they draw, the counters they add to, the sky
// resources and status lines a level load sets. It is declared and held
// here, below the client, so that the game's code needs nothing of the
// client: the client's renderer fills it in. A process without a renderer
// (a dedicated server, the tests) keeps the initial values.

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
};
extern RendererStatistics gRendererStatistics;

class Creature;
class PixelShader;
class VertexShader;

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

// What the world's objects read of the renderer while it draws them: its
// programs (null until it loads them), frusta, targets and counters. Until
// the renderer runs nothing is set: no frusta, no targets, no programs.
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

    // Lit creature pixel programs: basic, then quality 1 and quality 2 with
    // (clouds and shadow map, shadow map, clouds, none).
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

    // 1 draws the boxes of the objects into the debug lines.
    int mBoundingVolumeDebugMode = 0;
};

extern RendererState gRendererState;

// The cull mode for the pass being drawn: 1 and 2 swap while it is mirrored.
int MirrorCullMode(int mode);

// The wind the renderer sways vegetation with: a direction, and a strength
// its per-frame update keeps between 0.3 and 0.6.
extern Vector3 gWindDirection;
extern float gWindStrength;
