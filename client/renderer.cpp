#include "client/renderer.h"

#include "app/settings.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/vertexShader.h"

#include <memory>
#include <string>
#include <vector>

void RecreateRenderTargets(bool* changed)
{
    // No off-screen targets are made by this renderer, so there is nothing to
    // bring in line with the settings.
    if (changed != nullptr)
    {
        *changed = false;
    }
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
    gRecreateRenderTargets = &RecreateRenderTargets;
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
    gRecreateRenderTargets = nullptr;
}
