/*
 * Checks what is decided from an adapter's description text alone: whether the adapter is refused,
 * and which quality settings are written to the global settings when it is known.
 */
#include "client/graphicsDetection.h"
#include "app/settings.h"

#include <gtest/gtest.h>

TEST(GraphicsDetection, OldAndVendorlessAdaptersAreRefused)
{
    // The texts come in differing case, and an empty or null description is not refused.
    const struct
    {
        const char* description;
        bool refused;
    } cases[] = {
        {"Direct3D HAL", true},
        {"nvidia geforce4 mx 440", true},
        {"ATI RADEON 9200 SE Family", true},
        {"NVIDIA GeForce 8800 GTX", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUnsupportedAdapter(c.description), c.refused) << (c.description ? c.description : "null");
}

TEST(GraphicsDetection, KnownAdaptersGetTheirSettingsAndOthersKeepTheirs)
{
    // The settings are global, so they are kept here and put back at the end.
    const unsigned antiAliasing = gSettings.mAntiAliasing;
    const unsigned shaderQuality = gSettings.mShaderQuality;
    const unsigned worldReflection = gSettings.mWorldReflection;
    // These start values differ from what the first known adapter sets, so a write shows, and an
    // unknown adapter must leave them alone.
    gSettings.mAntiAliasing = 1;
    gSettings.mShaderQuality = 0;
    gSettings.mWorldReflection = 0;
    EXPECT_FALSE(AutoDetectGraphicsSettings("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_EQ(gSettings.mAntiAliasing, 1u);
    EXPECT_EQ(gSettings.mWorldReflection, 0u);

    EXPECT_TRUE(AutoDetectGraphicsSettings("NVIDIA GEFORCE 7900 GT"));
    EXPECT_EQ(gSettings.mAntiAliasing, 3u);
    EXPECT_EQ(gSettings.mShaderQuality, 2u);
    EXPECT_EQ(gSettings.mWorldReflection, 2u);

    EXPECT_TRUE(AutoDetectGraphicsSettings("ATI Radeon X700 Pro"));
    EXPECT_EQ(gSettings.mAntiAliasing, 0u);
    EXPECT_EQ(gSettings.mShaderQuality, 1u);
    // The first row that matches decides.
    EXPECT_TRUE(AutoDetectGraphicsSettings("NVIDIA GeForce 6800 LE"));
    // The adapter before left 0 here, so the 1 comes from this call.
    EXPECT_EQ(gSettings.mAntiAliasing, 1u);
    gSettings.mAntiAliasing = antiAliasing;
    gSettings.mShaderQuality = shaderQuality;
    gSettings.mWorldReflection = worldReflection;
}
