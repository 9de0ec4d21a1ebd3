/*
 * Owns the shader programs and the off-screen targets the passes draw into, and gathers settings
 * and game state into a context for drawing. Loading creates the programs, points the shared
 * renderer state at them, remembers the device and installs the hook that rebuilds the targets.
 * The targets depend on that device, so programs have to be loaded before targets can be made.
 * Releasing works backwards: borrowed pointers are cleared before the programs they refer to are
 * destroyed.
 */
#include "client/renderer.h"

#include "app/settings.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/renderTarget.h"
#include "platform/graphics/vertexShader.h"
#include "world/globalState.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// What LoadRendererPrograms made; RendererState only points into these.
std::vector<std::unique_ptr<VertexShader>> gVertexPrograms;
// Holding programs through unique_ptr keeps their addresses fixed, so pointers handed out earlier
// survive when the vector grows.
std::vector<std::unique_ptr<PixelShader>> gPixelPrograms;
// The device the programs and the grass texture were made on.
Device3D* gRendererDevice = nullptr;
} // namespace

// Holds owning raw pointers: MatchTarget replaces them one at a time and ReleaseRenderTargets
// deletes them all.
FrameTargets gFrameTargets;
RendererState gRendererState;
// Switches fog on outside network games, whether or not the client is editing.
bool gEditorFog = false;

// Settings are copied by value, so a context shows them as they were at this call and has to be
// made again to pick up a change.
RenderContext MakeRenderContext(Device3D* device)
{
    RenderContext context;
    context.mDevice = device;
    // A pointer to the shared state, not a copy: programs loaded later are visible through
    // contexts that already exist.
    context.mRenderer = &gRendererState;
    context.mShaderQuality = gSettings.mShaderQuality;
    context.mShadowMapping = gSettings.mUseShadowMapping;
    context.mCloudShadows = gSettings.mRenderCloudShadows;
    context.mHighQualityCreatureShadows = gSettings.mRenderHighQualityCreatureShadows;
    context.mLightPosition =
        Vector3(gSettings.mLightPosition[0], gSettings.mLightPosition[1], gSettings.mLightPosition[2]);
    for (int i = 0; i < 4; ++i)
    {
        context.mLightColor[i] = gSettings.mLightColor[i];
        context.mAmbience[i] = gSettings.mAmbience[i];
    }
    context.mPlayer = gGlobalState.playerCharacter;
    context.mNetworkGame = gGlobalState.clientMode == GlobalState::kNetworkGame;
    context.mEditing = gGlobalState.clientMode == GlobalState::kEditing;
    context.mFog = context.mNetworkGame || gEditorFog;
    return context;
}

namespace
{
// Makes, keeps or drops one target; true when it changed.
bool MatchTarget(RenderTarget*& target, bool wanted, unsigned width, unsigned height, int format)
{
    // A wanted target of the right size is kept with its contents. The format is not compared,
    // because the calls below all ask for kColour.
    if (target != nullptr && wanted && target->GetWidth() == width && target->GetHeight() == height)
        return false;
    // Tells a dropped target from one that was not there: going from a target to none is a change,
    // from none to none is not.
    const bool had = target != nullptr;
    // The old target goes before the new one is made, so the two do not take up graphics memory
    // together.
    delete target;
    target = nullptr;
    // The null device (a program without a display, such as a dedicated
    // host) has no GPU to draw into: asking it would only log failures.
    if (!wanted || gRendererDevice == nullptr || gRendererDevice->IsNullDevice() || width == 0 || height == 0)
        return had;
    target = new RenderTarget(gRendererDevice, width, height, format);
    if (!target->IsValid())
    {
        // The device makes none (or no more): the passes that need it are skipped.
        delete target;
        target = nullptr;
        // Failing to make a first target changes nothing for the caller, while losing an old one
        // does.
        return had;
    }
    return true;
}
} // namespace

void RecreateRenderTargets(bool* changed)
{
    bool any = false;
    FrameTargets& t = gFrameTargets;
    // Without a device the size is 0 by 0, which MatchTarget treats as no target.
    const unsigned width = gRendererDevice != nullptr ? gRendererDevice->GetViewportWidth() : 0;
    const unsigned height = gRendererDevice != nullptr ? gRendererDevice->GetViewportHeight() : 0;
    const unsigned shadowSize = gSettings.mShadowMapResolution;
    // The results are joined with |=, which evaluates its right side even when the flag is already
    // true. A short-circuiting || would leave later targets unmatched after the first change.
    any |= MatchTarget(t.mReflection, true, 512, 512, RenderTarget::kColour);
    // This target and the scene copy follow the viewport, so a resized window replaces both.
    any |= MatchTarget(t.mDepthOfField, gSettings.mRenderDOF, width, height, RenderTarget::kColour);
    any |= MatchTarget(t.mSceneCopy, gSettings.mRenderDOF, width, height, RenderTarget::kColour);
    // A resolution outside 16 to 8192 means no shadow map instead of a clamped one: 4096 gives a
    // 4096 by 4096 map, 8 gives none.
    any |= MatchTarget(t.mShadowMap, gSettings.mUseShadowMapping && shadowSize >= 16 && shadowSize <= 8192, shadowSize,
                       shadowSize, RenderTarget::kColour);
    // Wanted only while shadow mapping is off, so at most one of the two shadow targets is asked
    // for at a time.
    any |= MatchTarget(t.mCreatureShadows, gSettings.mRenderHighQualityCreatureShadows && !gSettings.mUseShadowMapping,
                       1024, 1024, RenderTarget::kColour);
    // Fetched again after matching, since MatchTarget may have deleted the target that the old
    // texture pointer came from.
    gRendererState.mCreatureShadowMap = t.mCreatureShadows != nullptr ? t.mCreatureShadows->GetTexture() : nullptr;
    if (changed != nullptr)
        *changed = any;
}

void ReleaseRenderTargets()
{
    FrameTargets& t = gFrameTargets;
    // Iterates over the addresses of the members, so the null is written into gFrameTargets and a
    // second call deletes nothing.
    for (RenderTarget** target : {&t.mReflection, &t.mDepthOfField, &t.mSceneCopy, &t.mShadowMap, &t.mCreatureShadows})
    {
        delete *target;
        *target = nullptr;
    }
    gRendererState.mSceneShadowMap = nullptr;
    // This texture belonged to a target deleted above, so the pointer must not outlive the loop.
    gRendererState.mCreatureShadowMap = nullptr;
    gRendererState.mReflectionTexture = nullptr;
}

bool LoadRendererPrograms(Device3D* device, bool lowQuality)
{
    // Starts from an empty state, so a reload, for instance at another quality, does not pile new
    // programs on top of the old. It also clears the stored device, which is why that is set again
    // at the end.
    ReleaseRendererPrograms();
    RendererState& r = gRendererState;
    bool complete = true;
    auto vs = [&](const char* name)
    {
        // The vector owns the program and the caller gets a plain pointer. That pointer is not
        // null even when the program failed to load, so success has to be judged by HasProgram.
        gVertexPrograms.push_back(std::make_unique<VertexShader>(name, device));
        // Once false it stays false, yet loading goes on, so one missing program does not stop the
        // rest.
        complete = complete && gVertexPrograms.back()->HasProgram();
        return gVertexPrograms.back().get();
    };
    auto ps = [&](const char* name)
    {
        gPixelPrograms.push_back(std::make_unique<PixelShader>(name, device));
        complete = complete && gPixelPrograms.back()->HasProgram();
        return gPixelPrograms.back().get();
    };
    // Slot i takes suffix i in the creature array and in the four sets filled further down, so
    // reordering this list moves the variants in all five.
    static const char* const kCreatureSuffixes[9] = {"",
                                                     "Normal",
                                                     "NormalClouds",
                                                     "NormalCloudsShadowMap",
                                                     "NormalShadowMap",
                                                     "NormalSpecular",
                                                     "NormalSpecularClouds",
                                                     "NormalSpecularCloudsShadowMap",
                                                     "NormalSpecularShadowMap"};
    for (int i = 0; i < 9; ++i)
        r.mCreaturePixelShaders[i] =
            ps((std::string("system/shaders/creaturePixelShader") + kCreatureSuffixes[i] + ".asm").c_str());
    // Programs with a low quality twin choose their file here, at load time; the others load the
    // same file at either quality.
    r.mCreatureVertexShader = vs(lowQuality ? "system/shaders/creatureVertexShaderLowQuality.asm"
                                            : "system/shaders/creatureVertexShader.asm");
    r.mCreatureSkinVertexShader = vs(lowQuality ? "system/shaders/creatureVertexShaderSkinLowQuality.asm"
                                                : "system/shaders/creatureVertexShaderSkin.asm");
    r.mZVertexShader = vs("system/shaders/zVertexShader.asm");
    r.mNullPixelShader = ps("system/shaders/nullShader.asm");
    r.mDepthMapPixelShader = ps("system/shaders/depthMapPixelShader.asm");
    r.mDepthMapVertexShader = vs("system/shaders/depthMapVertexShader.asm");
    r.mDepthMapCreatureVertexShader = vs("system/shaders/depthMapCreatureVertexShader.asm");
    r.mDofPixelShader = ps("system/shaders/dofPixelShader.asm");
    r.mDofVertexShader = vs("system/shaders/dofVertexShader.asm");
    r.mDofCreatureVertexShader = vs("system/shaders/dofCreatureVertexShader.asm");
    r.mDecalPixelShader = ps("system/shaders/decalPixelShader.asm");
    r.mPointPixelShader = ps("system/shaders/pointPixelShader.asm");
    r.mParticlePixelShader = ps("system/shaders/particleSystemPixelShader.asm");
    r.mParticleVertexShader = vs("system/shaders/particleSystemVertexShader.asm");
    // Creature ground decals are drawn like particles: positions through one
    // world x view x projection matrix, texture times vertex colour.
    r.mDecalVertexShader = r.mParticleVertexShader;
    // This and the decal vertex shader above borrow the particle programs, so those must be loaded
    // first. The vectors hold them once, and no second owner arises.
    r.mCreatureShadowPixelShader = r.mParticlePixelShader;

    r.mDofCompositePixelShader = ps("system/shaders/dofCompositPixelShader.asm");
    r.mDofCompositeVertexShader = vs("system/shaders/dofCompositVertexShader.asm");
    r.mVegetationZPixelShader = ps("system/shaders/vegetationZPixelShader.asm");
    r.mDefaultVertexShader =
        vs(lowQuality ? "system/shaders/defaultVertexShaderLowQuality.asm" : "system/shaders/defaultVertexShader.asm");
    r.mHeightMapNoWaterVertexShader = vs(lowQuality ? "system/shaders/heightMapVertexShaderLowQuality_noWater.asm"
                                                    : "system/shaders/heightMapVertexShader_noWater.asm");
    r.mHeightMapVertexShader = vs(lowQuality ? "system/shaders/heightMapVertexShaderLowQuality.asm"
                                             : "system/shaders/heightMapVertexShader.asm");
    r.mVegetationVertexShader = vs(lowQuality ? "system/shaders/vegetationVertexShaderLowQuality.asm"
                                              : "system/shaders/vegetationVertexShader.asm");
    r.mGrassVertexShader = vs("system/shaders/grassVertexShader.asm");
    r.mDepthMapTexturedPixelShader = ps("system/shaders/depthMapTexturedPixelShader.asm");
    r.mDepthMapVegetationVertexShader = vs("system/shaders/depthMapVegetationVertexShader.asm");
    r.mDofTexturedPixelShader = ps("system/shaders/dofTexturedPixelShader.asm");
    r.mDofVegetationVertexShader = vs("system/shaders/dofVegetationVertexShader.asm");
    struct NamedSet
    {
        const char* mName;
        ShaderSet* mSet;
    };
    // The names are file name prefixes and are case-sensitive where the file system is.
    const NamedSet sets[] = {{"default", &r.mDefaultSet},
                             {"grass", &r.mGrassSet},
                             {"heightMap", &r.mHeightMapSet},
                             {"vegetation", &r.mVegetationSet}};
    // Loads four times nine programs. For "grass" and i = 5 the file is
    // system/shaders/grassPixelShaderNormalSpecular.asm.
    for (const NamedSet& set : sets)
        for (int i = 0; i < 9; ++i)
            set.mSet->mShaders[i] = ps(
                (std::string("system/shaders/") + set.mName + "PixelShader" + kCreatureSuffixes[i] + ".asm").c_str());
    // Without a device the texture stays null, as the release at the top left it.
    if (device != nullptr)
        r.mGrassTexture = device->GetTexture("data/textures/grass.dds", 0);
    // Kept for later calls: targets are made on this device, and the grass texture has to be given
    // back to it.
    gRendererDevice = device;
    // Installed after the device is stored, so a call through the hook finds the device that
    // belongs to these programs.
    gRecreateRenderTargets = &RecreateRenderTargets;
    // False means that at least one program is missing; everything else has been set up all the
    // same.
    return complete;
}

bool LoadRendererPrograms(Device3D* device)
{
    // Quality 0 selects the simpler vertex programs. A change of this setting reaches them only
    // through another load.
    return LoadRendererPrograms(device, gSettings.mShaderQuality == 0);
}

// May be called before anything was loaded or twice in a row, since it then finds null pointers
// and empty vectors. Render targets are left alone; ReleaseRenderTargets deals with those.
void ReleaseRendererPrograms()
{
    RendererState& r = gRendererState;
    // Taken by reference so that the array slot itself is cleared, not a copy of the pointer.
    for (PixelShader*& shader : r.mCreaturePixelShaders)
        shader = nullptr;
    r.mCreatureVertexShader = r.mCreatureSkinVertexShader = r.mZVertexShader = nullptr;
    r.mDepthMapVertexShader = r.mDepthMapCreatureVertexShader = nullptr;
    r.mDofVertexShader = r.mDofCreatureVertexShader = r.mDecalVertexShader = r.mParticleVertexShader = nullptr;
    r.mNullPixelShader = r.mDepthMapPixelShader = r.mDofPixelShader = r.mDecalPixelShader = nullptr;
    r.mCreatureShadowPixelShader = r.mPointPixelShader = r.mParticlePixelShader = nullptr;
    for (ShaderSet* set : {&r.mDefaultSet, &r.mGrassSet, &r.mHeightMapSet, &r.mVegetationSet})
        *set = ShaderSet();
    r.mHeightMapVertexShader = r.mHeightMapNoWaterVertexShader = r.mGrassVertexShader = nullptr;
    r.mDefaultVertexShader = r.mVegetationVertexShader = r.mDepthMapVegetationVertexShader = nullptr;
    r.mDofVegetationVertexShader = r.mDofCompositeVertexShader = nullptr;
    r.mDepthMapTexturedPixelShader = r.mDofTexturedPixelShader = r.mDofCompositePixelShader = nullptr;
    r.mVegetationZPixelShader = nullptr;
    // Has to come before the device pointer is cleared, as the texture goes back to the device
    // that supplied it.
    if (r.mGrassTexture != nullptr && gRendererDevice != nullptr)
        gRendererDevice->Release(r.mGrassTexture);
    r.mGrassTexture = nullptr;
    gRendererDevice = nullptr;
    // Destroys the programs only now that the renderer state no longer points at them.
    gVertexPrograms.clear();
    gPixelPrograms.clear();
    // Takes the hook away, so no rebuild is started through it until programs are loaded again.
    gRecreateRenderTargets = nullptr;
}
