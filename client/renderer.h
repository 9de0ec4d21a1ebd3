#pragma once

#include "util/math/matrix.h"
#include "util/math/plane.h"
#include "util/math/vector3.h"

#include <cstdint>

class Texture;
class TriangleList;

// The renderer's sky resources, shared by the client's and the editor's
// worlds: a level load gives back the previous ones and takes its own.
extern Texture* gSkyDomeTexture;
extern Texture* gCloudTexture;
extern TriangleList* gSkyDomeMesh;

// Makes or drops the off-screen render targets to match the render
// settings; tells through changed (when given) whether anything changed.
void RecreateRenderTargets(bool* changed);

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

class Device3D;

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

// The cull mode for the pass being drawn: 1 and 2 swap while it is mirrored.
int MirrorCullMode(int mode);

// The wind the renderer sways vegetation with: a direction, and a strength
// its per-frame update keeps between 0.3 and 0.6.
extern Vector3 gWindDirection;
extern float gWindStrength;
