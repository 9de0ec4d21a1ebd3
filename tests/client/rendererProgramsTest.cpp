#include "client/renderer.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/vertexShader.h"
#include "platform/graphics/window.h"

#include <gtest/gtest.h>

#include <string>

TEST(RendererPrograms, LoadSetsEveryRoleByQualityAndReleaseClearsThem)
{
    Window* window = CreateProgramWindow("programs", 0, 0, 16, 16, true);
    ASSERT_NE(window, nullptr);
    {
        Device3D device(window, true);
        const RendererState& r = gRendererState;
        struct Case
        {
            bool lowQuality;
            const char* creatureVertex;
        };
        const Case cases[] = {{true, "system/shaders/creatureVertexShaderLowQuality.asm"},
                              {false, "system/shaders/creatureVertexShader.asm"}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.lowQuality);
            // The null device makes no GPU programs: the objects stand in.
            EXPECT_FALSE(LoadRendererPrograms(&device, c.lowQuality));
            ASSERT_NE(r.mCreatureVertexShader, nullptr);
            EXPECT_EQ(r.mCreatureVertexShader->GetFileName(), c.creatureVertex);
            for (PixelShader* shader : r.mCreaturePixelShaders)
                EXPECT_NE(shader, nullptr);
            const void* roles[] = {
                r.mCreatureSkinVertexShader, r.mZVertexShader,        r.mNullPixelShader,
                r.mDepthMapPixelShader,      r.mDepthMapVertexShader, r.mDepthMapCreatureVertexShader,
                r.mDofPixelShader,           r.mDofVertexShader,      r.mDofCreatureVertexShader,
                r.mDecalVertexShader,        r.mDecalPixelShader,     r.mCreatureShadowPixelShader,
                r.mParticleVertexShader,     r.mParticlePixelShader,  r.mPointPixelShader};
            for (const void* role : roles)
                EXPECT_NE(role, nullptr);
            EXPECT_EQ(r.mParticleVertexShader->GetFileName(), "system/shaders/particleSystemVertexShader.asm");
            EXPECT_EQ(r.mPointPixelShader->GetFileName(), "system/shaders/pointPixelShader.asm");
        }
        ReleaseRendererPrograms();
        EXPECT_EQ(r.mCreatureVertexShader, nullptr);
        EXPECT_EQ(r.mCreaturePixelShaders[8], nullptr);
        EXPECT_EQ(r.mParticlePixelShader, nullptr);
        EXPECT_EQ(r.mDecalVertexShader, nullptr);
    }
    DestroyProgramWindow(window);
}
