/*
 * Checks how shader sources are read, how includes are expanded and how programs are built from
 * them. Sources are read by game-relative names, either directly through ReadShaderSource or by
 * the VertexShader and PixelShader constructors. The storage is shared by the whole process, so
 * the tests that follow the first one set its root again before they end.
 */
#include "platform/graphics/vertexShader.h"

#include "graphicsTestSupport.h"
#include "platform/graphics/pixelShader.h"
#include "platform/storage/storage.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
void Write(const std::filesystem::path& path, const char* text)
{
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace

TEST(ShaderSource, IncludesComeFromTheSameFolderAndNestOnlySoDeep)
{
    const std::filesystem::path root = MakeScratchGameFolder("system/shaders");
    const std::filesystem::path shaders = root / "system/shaders";
    Write(shaders / "base.glsl", "void main()\n{\n}\n");
    Write(shaders / "variant.glsl", "// shared\n#include \"base.glsl\"\n");
    // This file includes itself, so expansion would never end without a limit on the depth.
    Write(shaders / "loop.glsl", "#include \"loop.glsl\"\n");
    Write(shaders / "climb.glsl", "#include \"../secret.glsl\"\n");
    Write(shaders / "absent.glsl", "#include \"nothere.glsl\"\n");

    std::string code;
    ASSERT_TRUE(ReadShaderSource("system/shaders/variant.glsl", code));
    // The include line gives way to the text of base.glsl together with its own line break, so no
    // empty line is left at the end.
    EXPECT_EQ(code, "// shared\nvoid main()\n{\n}\n");

    for (const char* refused : {"system/shaders/loop.glsl", "system/shaders/climb.glsl", "system/shaders/absent.glsl",
                                "system/shaders/missing.glsl"})
    {
        std::string ignored;
        EXPECT_FALSE(ReadShaderSource(refused, ignored)) << refused;
    }
}

// The game asks for a program by its old name; the log names the file that
// was looked for, so that whoever reads it knows what is missing.
TEST(ShaderSource, AMissingProgramIsLoggedByTheFileItWasReadFrom)
{
    MakeScratchGameFolder("system/shaders");
    // Text left by an earlier run could satisfy the first search below or spoil the second.
    std::filesystem::remove("application.log");
    VertexShader shader("system/shaders/creatureVertexShaderLowQuality.asm", nullptr);
    EXPECT_FALSE(shader.HasProgram());
    std::ifstream file("application.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Failed to load VertexShader from file \"system/shaders/creatureVertexShaderLowQuality.glsl\""),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(".asm"), std::string::npos) << log;
    GetStorage()->SetRoot("");
}

// Every program the game ships compiles on the GPU, the shared variants
// included; sources without a main are pieces that programs include.
TEST(ShaderSource, ShippedProgramsCompile)
{
    DeviceOnWindow open;
    if (!open.Open(true))
        GTEST_SKIP() << "no display";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    int programs = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(MIRELUNE_TEST_GAME_DIR) / "system/shaders"))
    {
        const std::string stem = entry.path().stem().string();
        // The constructors take the .asm name and read the .glsl file beside it, so both names are
        // built from one stem.
        const std::string asmName = "system/shaders/" + stem + ".asm";
        std::string code;
        ASSERT_TRUE(ReadShaderSource(("system/shaders/" + stem + ".glsl").c_str(), code)) << stem;
        // The search runs on the expanded text, so a variant that gets its main from an include
        // still counts as a program.
        if (code.find("void main()") == std::string::npos)
            continue;
        // The file name alone picks the stage: a stem without "VertexShader" is compiled as a
        // pixel shader.
        if (stem.find("VertexShader") != std::string::npos)
        {
            VertexShader shader(asmName.c_str(), open.mDevice.get());
            EXPECT_TRUE(shader.HasProgram()) << stem;
        }
        else
        {
            PixelShader shader(asmName.c_str(), open.mDevice.get());
            EXPECT_TRUE(shader.HasProgram()) << stem;
        }
        ++programs;
    }
    // With no program found, the loop would pass without having compiled anything.
    EXPECT_GT(programs, 0);
    GetStorage()->SetRoot("");
}
