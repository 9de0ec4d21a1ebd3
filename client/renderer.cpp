#include "client/renderer.h"

#include "app/settings.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/vertexShader.h"
#include "platform/system/lock.h"

#include <memory>
#include <string>
#include <vector>

Texture* gSkyDomeTexture = nullptr;
Texture* gCloudTexture = nullptr;
TriangleList* gSkyDomeMesh = nullptr;
RendererStatistics gRendererStatistics;
Vector3 gWindDirection(1, 0, 1);
float gWindStrength = 0.3f;

namespace
{
// Hosted servers store their loading stages from their own threads.
RecursiveLock gStatusLock;
std::string gStatusLines[2];
} // namespace

void RecreateRenderTargets(bool* changed)
{
    // No off-screen targets are made by this renderer, so there is nothing to
    // bring in line with the settings.
    if (changed != nullptr)
    {
        *changed = false;
    }
}

void DrawStatusScreen(const char* firstLine, const char* secondLine)
{
    ScopedLock lock(gStatusLock);
    if (firstLine != nullptr)
    {
        gStatusLines[0] = firstLine;
    }
    if (secondLine != nullptr)
    {
        gStatusLines[1] = secondLine;
    }
}

const char* GetStatusScreenLine(int line)
{
    ScopedLock lock(gStatusLock);
    // Another thread may replace the text right after this returns, so the
    // caller reads a copy of its own.
    thread_local std::string copy;
    copy = gStatusLines[line == 0 ? 0 : 1];
    return copy.c_str();
}

RendererState gRendererState;

int MirrorCullMode(int mode)
{
    if (!gRendererState.mMirrored)
        return mode;
    return mode == 1 ? 2 : mode == 2 ? 1 : mode;
}

namespace
{
// What LoadRendererPrograms made; RendererState only points into these.
std::vector<std::unique_ptr<VertexShader>> gVertexPrograms;
std::vector<std::unique_ptr<PixelShader>> gPixelPrograms;
} // namespace

bool LoadRendererPrograms(Device3D* device, bool lowQuality)
{
    ReleaseRendererPrograms();
    RendererState& r = gRendererState;
    bool complete = true;
    auto vs = [&](const char* name)
    {
        gVertexPrograms.push_back(std::make_unique<VertexShader>(name, device));
        complete = complete && gVertexPrograms.back()->HasProgram();
        return gVertexPrograms.back().get();
    };
    auto ps = [&](const char* name)
    {
        gPixelPrograms.push_back(std::make_unique<PixelShader>(name, device));
        complete = complete && gPixelPrograms.back()->HasProgram();
        return gPixelPrograms.back().get();
    };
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
    r.mCreatureShadowPixelShader = r.mParticlePixelShader;
    return complete;
}

bool LoadRendererPrograms(Device3D* device)
{
    return LoadRendererPrograms(device, gSettings.mShaderQuality == 0);
}

void ReleaseRendererPrograms()
{
    RendererState& r = gRendererState;
    for (PixelShader*& shader : r.mCreaturePixelShaders)
        shader = nullptr;
    r.mCreatureVertexShader = r.mCreatureSkinVertexShader = r.mZVertexShader = nullptr;
    r.mDepthMapVertexShader = r.mDepthMapCreatureVertexShader = nullptr;
    r.mDofVertexShader = r.mDofCreatureVertexShader = r.mDecalVertexShader = r.mParticleVertexShader = nullptr;
    r.mNullPixelShader = r.mDepthMapPixelShader = r.mDofPixelShader = r.mDecalPixelShader = nullptr;
    r.mCreatureShadowPixelShader = r.mPointPixelShader = r.mParticlePixelShader = nullptr;
    gVertexPrograms.clear();
    gPixelPrograms.clear();
}
