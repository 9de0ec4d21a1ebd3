#include "client/characterPreview.h"

#include "app/application.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "creatures/shippedGameFolder.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/renderTarget.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr unsigned kPicture = 128;
const FloatRect kWhole{0.0f, 0.0f, float(kPicture), float(kPicture)};

// A standing figure at the origin seen from the front, a little from above.
PreviewView FrontView()
{
    PreviewView view;
    view.mEye = Vector3(0.0f, 1.1f, 4.2f);
    view.mTarget = Vector3(0.0f, 1.0f, 0.0f);
    view.mFieldOfView = 0.62f;
    return view;
}

// In front of the breastbone, where no arm or weapon hangs.
const Vector3 kChest(0.0f, 1.3f, 0.1f);

uint32_t PixelAt(const CharacterPreview& preview, const Vector3& point)
{
    float x = 0.0f, y = 0.0f;
    EXPECT_TRUE(preview.Project(point, kWhole, x, y));
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(preview.GetTarget() != nullptr && preview.GetTarget()->ReadPixels(pixels));
    if (pixels.size() != size_t(kPicture) * kPicture || x < 0 || y < 0 || x >= kPicture || y >= kPicture)
        return 0;
    return pixels[size_t(y) * kPicture + size_t(x)];
}

unsigned Brightness(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
}

// The shipped game folder, a window and a device with the renderer's
// programs, as the front end has them.
class CharacterPreviewDrawing : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!WindowSystemAvailable())
            GTEST_SKIP() << "no display";
        MakeShippedGameFolder();
        mWindow = CreateProgramWindow("preview", 0, 0, 64, 64, false);
        ASSERT_NE(mWindow, nullptr);
        OpenDevice();
    }
    void TearDown() override
    {
        CloseDevice();
        if (mWindow != nullptr)
            DestroyProgramWindow(mWindow);
        GetStorage()->SetRoot("");
    }
    void OpenDevice()
    {
        mDevice = std::make_unique<Device3D>(mWindow, false);
        gApplication.mDevice = mDevice.get();
        LoadRendererPrograms(mDevice.get());
        // The program has drawn a frame before any screen draws a preview.
        ASSERT_TRUE(mDevice->SceneBegin());
        mDevice->SceneEnd();
    }
    void CloseDevice()
    {
        ReleaseRendererPrograms();
        gApplication.mDevice = nullptr;
        mDevice.reset();
    }
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};
} // namespace

TEST_F(CharacterPreviewDrawing, AFigureDrawsLitWhereItStandsAndNowhereElse)
{
    CharacterPreview preview(kPicture);
    // Class names come from replies: only plain words name a file.
    for (const char* refused : {"../templar", "templar.xml", "", "Nobody"})
        EXPECT_EQ(preview.AddClass(refused, "X", "Light"), -1) << refused;
    ASSERT_EQ(preview.AddClass("Templar", "Wren", "Light"), 0);
    ASSERT_NE(preview.GetCreature(0), nullptr);
    EXPECT_STREQ(preview.GetCreature(0)->mName, "Wren");

    preview.Place(0, Vector3(0, 0, 0), 0.0f);
    preview.Update(0.05f);
    ASSERT_TRUE(preview.Render(mDevice.get(), FrontView()));
    const uint32_t chest = PixelAt(preview, kChest);
    EXPECT_EQ(chest >> 24, 0xFFu) << std::hex << chest;
    EXPECT_GT(Brightness(chest), 12u) << "the figure is drawn unlit";
    // Beside it and above it the picture stays clear, to show the screen behind.
    for (const Vector3& beside : {Vector3(0.9f, 1.2f, 0), Vector3(-0.9f, 1.2f, 0), Vector3(0, 2.4f, 0)})
        EXPECT_EQ(PixelAt(preview, beside), 0u);
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(preview.Project(kChest, kWhole, x, y));
    EXPECT_EQ(preview.Pick(kWhole, x, y), 0);
    EXPECT_EQ(preview.Pick(kWhole, 2.0f, 2.0f), -1);

    // Its shadow on the ground darkens the picture beside its feet, in part.
    const Vector3 ground(0.45f, 0.0f, 0.45f);
    EXPECT_EQ(PixelAt(preview, ground), 0u);
    preview.SetGroundShadow(Vector3(0, 0, 0), 1.0f);
    ASSERT_TRUE(preview.Render(mDevice.get(), FrontView()));
    const uint32_t shaded = PixelAt(preview, ground);
    EXPECT_GT(shaded >> 24, 0u) << std::hex << shaded;
    EXPECT_LT(shaded >> 24, 0xFFu) << std::hex << shaded;
    EXPECT_EQ(shaded & 0xFFFFFFu, 0u) << std::hex << shaded;
    EXPECT_EQ(PixelAt(preview, kChest), chest) << "the shadow covers the figure";

    // Highlighted, it is lit otherwise; fully see-through, it is not drawn.
    preview.SetHighlighted(0, true);
    ASSERT_TRUE(preview.Render(mDevice.get(), FrontView()));
    EXPECT_NE(PixelAt(preview, kChest), chest);
    preview.SetOpacity(0, 0.0f);
    ASSERT_TRUE(preview.Render(mDevice.get(), FrontView()));
    EXPECT_EQ(PixelAt(preview, kChest), 0u);
}

// The device goes while the preview holds the figure's meshes and textures
// (the settings make a new one): nothing is given back to the new device
// that the old one held, and the figure draws again with the new one's.
TEST_F(CharacterPreviewDrawing, ANewDeviceGetsTheFiguresLoadedAgain)
{
    CharacterPreview preview(kPicture);
    ASSERT_EQ(preview.AddClass("Reaver", "Ash", "Dark"), 0);
    ASSERT_TRUE(preview.Render(mDevice.get(), FrontView()));
    const uint32_t before = PixelAt(preview, kChest);
    EXPECT_EQ(before >> 24, 0xFFu);

    CloseDevice();
    OpenDevice();
    ASSERT_TRUE(preview.Render(mDevice.get(), FrontView()));
    ASSERT_EQ(preview.GetCount(), 1u);
    ASSERT_NE(preview.GetCreature(0), nullptr);
    EXPECT_EQ(PixelAt(preview, kChest), before);
    preview.Release();
    EXPECT_EQ(preview.GetCount(), 0u);
    EXPECT_EQ(preview.GetTarget(), nullptr);
}
