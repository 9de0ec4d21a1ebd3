#include "client/developerKeys.h"

#include "app/application.h"
#include "app/settings.h"
#include "audio/audioManager3.h"
#include "client/chatInputLine.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/device3DResource.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/graphics/texture.h"
#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "util/string.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr int kKeyN = 49;
constexpr int kKeyO = 24;
const char* const kRule = "----------------------------------------\nTotal: ";

// A resource of a made-up kind and size, registered with its device.
class ProbeResource : public Device3DResource
{
public:
    ProbeResource(Device3D* device, const char* kind, unsigned size) : Device3DResource(device, 0)
    {
        mTypeName = kind;
        mSize = size;
    }
    bool AcquireDevice3DResource() override { return true; }
    bool ReleaseDevice3DResource() override { return true; }
};

std::string Listing(Device3D* device)
{
    String out;
    DescribeDeviceResources(device, out);
    return out.GetText();
}

// One press of a key in the next keyboard update.
void Press(Keyboard& keyboard, int key)
{
    keyboard.OnKeyEvent(key, true, false);
    keyboard.Update();
    keyboard.OnKeyEvent(key, false, false);
}
} // namespace

// Every registered resource by its kind and size, a texture with its file
// as well, and the sizes added up under a rule.
TEST(DeveloperListings, TheDevicesResourcesWithTheirSizesAndTheirTotal)
{
    EXPECT_EQ(Listing(nullptr), std::string(kRule) + "0\n");

    DeviceOnWindow screen;
    ASSERT_TRUE(screen.Open(false));
    Device3D* device = screen.mDevice.get();
    uint64_t before = 0;
    for (const Device3DResourceInfo& resource : device->ListResources())
        before += resource.mSize;

    // A picture of 16 x 8 pixels of 32 bits, one level: 512 bytes.
    MakeScratchGameFolder("system/textures");
    {
        Texture made(16, 8, device, TextureFlags::Lockable | TextureFlags::SingleLevel | TextureFlags::ThirtyTwoBit);
        ASSERT_TRUE(made.Save("system/textures/probe.dds"));
    }
    ProbeResource buffer(device, "VertexBuffer", 4096);
    Texture* probe = device->GetTexture("system/textures/probe.dds", TextureFlags::SingleLevel);
    ASSERT_NE(probe, nullptr);
    const std::string text = Listing(device);
    EXPECT_NE(text.find("VertexBuffer ::: 4096\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Texture ::: 512 ::: system/textures/probe.dds\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(kRule) + std::to_string(before + 4096 + 512) + "\n"), std::string::npos) << text;

    device->Release(probe);
    EXPECT_EQ(Listing(device).find("probe.dds"), std::string::npos) << "a texture given back is gone";
    GetStorage()->SetRoot("");
}

// The keys list only in a game started with the editor switch, and not
// while the chat line takes the keys.
TEST(DeveloperListings, TheKeysWriteTheListingsOnlyForTheEditorSwitchAndOutsideTheChat)
{
    DeviceOnWindow screen;
    ASSERT_TRUE(screen.Open(false));
    Device3D* previousDevice = gApplication.mDevice;
    gApplication.mDevice = screen.mDevice.get();
    ProbeResource probe(screen.mDevice.get(), "Probe", 77);
    const bool previousEdit = gSettings.mEditMode;
    Keyboard keyboard;

    const struct
    {
        bool edit;
        bool chatOpen;
        int key;
        const char* expected; // null: nothing is written
    } cases[] = {
        {true, false, kKeyO, "Probe ::: 77\n"},
        {true, false, kKeyN, kRule},
        {false, false, kKeyO, nullptr},
        {true, true, kKeyO, nullptr},
    };
    for (const auto& c : cases)
    {
        gSettings.mEditMode = c.edit;
        gChatInputLine.mOpen = c.chatOpen;
        Press(keyboard, c.key);
        testing::internal::CaptureStderr();
        HandleDeveloperKeys(&keyboard);
        const std::string written = testing::internal::GetCapturedStderr();
        if (c.expected == nullptr)
        {
            EXPECT_EQ(written.find(kRule), std::string::npos) << c.key << ": " << written;
        }
        else
        {
            EXPECT_NE(written.find(c.expected), std::string::npos) << c.key << ": " << written;
        }
        if (c.key == kKeyO && c.expected != nullptr)
        {
            EXPECT_EQ(written.find(" sec ::: "), std::string::npos) << "O lists no samples";
        }
    }
    gChatInputLine.mOpen = false;
    gSettings.mEditMode = previousEdit;
    gApplication.mDevice = previousDevice;
}

// A sample's line: its name, length, size and rate, and its size in the
// total. Needs a playback device to load a sample at all.
TEST(DeveloperListings, TheLoadedSamplesWithLengthSizeAndRate)
{
    AudioManager3 audio(nullptr);
    if (!audio.HasDevice())
        GTEST_SKIP() << "no playback device";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    AudioSample* sample = audio.LoadSample("data/audio/creatures/bite_1.ogg", 12);
    GetStorage()->SetRoot("");
    if (sample == nullptr)
        GTEST_SKIP() << "the sample could not be loaded";
    String length;
    length.AppendFloat(sample->GetLength());
    String out;
    DescribeAudioSamples(&audio, out);
    const std::string line = std::string("data/audio/creatures/bite_1.ogg ::: ") + length.GetText() +
                             " sec ::: " + std::to_string(sample->GetSize()) + " bytes (" +
                             std::to_string(sample->GetBytesPerSecond()) + " bps)\n";
    EXPECT_EQ(std::string(out.GetText()), line + kRule + std::to_string(sample->GetSize()) + "\n");
    sample->Release();
}
