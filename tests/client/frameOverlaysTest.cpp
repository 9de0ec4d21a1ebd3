/*
 * Checks what is laid over a finished frame: the damage frame, the death fade, floating combat
 * texts and the debug text. Some tests look only at what a builder produces, the vertices or the
 * string, and need no device. Others draw on a window, read the pixels back and compare single
 * pixels or the box around the red ones. The code under test reads its input from globals such as
 * gHudHooks, gClient, gApplication and gGlobalState, so a test points them at its own locals and
 * has to put them back before those locals die.
 */
#include "client/frameOverlays.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/floatingTextOverlay.h"
#include "client/hudHooks.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/graphics/triangleList.h"

#include "client/client.h"
#include "client/recording.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/geometry.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/protocolMessages.h"
#include "support/testPaths.h"
#include "util/math/matrix.h"
#include "world/globalState.h"
#include "world/levelEditor.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The hooks call functions without arguments, so the strengths travel through these two variables;
// the draw lambda sets both before it renders.
float gFlash = 0.0f;
float gFade = 0.0f;
float Flash()
{
    return gFlash;
}
float Fade()
{
    return gFade;
}

// Finds the colour by stride and component offset, not by a vertex struct, so it follows whatever
// layout the list was made with. The copy by memcpy avoids reading a uint32_t through a pointer
// that may not be aligned for it.
uint32_t ColourOf(const TriangleList& list, unsigned vertex)
{
    uint32_t colour = 0;
    std::memcpy(&colour,
                list.mVertices + size_t(vertex) * list.mVertexStride + list.GetVertexComponentOffset("diffuse"),
                sizeof colour);
    return colour;
}
} // namespace

// Eight triangles along the edges, a seventeenth of the width deep: red in
// the flash's strength at the screen's edge, clear inside.
TEST(DamageFrame, EdgesCarryTheFlashAndTheInsideIsClear)
{
    TriangleList list(64, 192, 0x144);
    BuildDamageFrame(&list, 850.0f, 600.0f, 0.5f);
    ASSERT_EQ(list.mNumTriangles, 8u);
    ASSERT_EQ(list.mNumVertices, 24u);
    // 850 / 17 is exactly 50, so the inner corners lie at x 50 or 800 and y 50 or 550. These are
    // whole numbers a float holds exactly, which is why the comparisons below can use == without a
    // tolerance.
    const float b = 850.0f / 17.0f;
    for (unsigned v = 0; v < list.mNumVertices; ++v)
    {
        float p[4];
        std::memcpy(p, list.mVertices + size_t(v) * list.mVertexStride, sizeof p);
        const bool onEdge = p[0] == 0.0f || p[0] == 850.0f || p[1] == 0.0f || p[1] == 600.0f;
        const bool inside = (p[0] == b || p[0] == 850.0f - b) && (p[1] == b || p[1] == 600.0f - b);
        // A vertex must be on the screen's edge or on an inner corner, and not both; one anywhere
        // else makes the two flags equal and stops the test.
        ASSERT_TRUE(onEdge != inside) << v << ": " << p[0] << ", " << p[1];
        // Half strength shows in the alpha byte: 0.5 * 255 = 127.5, cut to 127, which is 0x7F. The
        // red byte is 0x88.
        EXPECT_EQ(ColourOf(list, v), onEdge ? 0x7F880000u : 0u) << v;
        EXPECT_FLOAT_EQ(p[3], 1.0f) << "pre-transformed";
    }
}

TEST(FloatingTexts, FadeOutOverTheirTwoSeconds)
{
    EXPECT_EQ(FloatingTextOverlay::AlphaAtAge(0.0f), 255u);
    // The fade is not a straight line, which would be near 128 at half time. A quarter is lost in
    // the first second and the remaining three quarters in the next.
    EXPECT_EQ(FloatingTextOverlay::AlphaAtAge(1.0f), 192u);
    EXPECT_EQ(FloatingTextOverlay::AlphaAtAge(2.0f), 0u);
}

TEST(DebugText, ModeTwoShowsNothingAndModeZeroTheFrameRate)
{
    gApplication.mFramesPerSecond = 59.7f;
    const RenderStatistics none;
    // Starts with old text so that mode 2 is seen to empty the string and not merely to leave it
    // alone.
    std::string text = "old";
    BuildDebugText(text, 2, none);
    EXPECT_EQ(text, "");
    BuildDebugText(text, 0, none);
    // 59.7 shows as 59: the rate is cut to a whole number, not rounded.
    EXPECT_EQ(text, "59 |cFFFFCC00fps|r\n\n");

    // A playback names its clock and speed after the frame rate; the editor
    // its cursor's place on the ground.
    GameRecorder playback(static_cast<File*>(nullptr), GameRecorder::kPlayback);
    playback.mClock = 12.5f;
    playback.mSpeed = 1.4f;
    gGameRecorder = &playback;
    BuildDebugText(text, 0, none);
    EXPECT_EQ(text, "59 |cFFFFCC00fps|r - Playback @ |cFFFFCC0012.50|r, Speed: 1.4\n\n");
    playback.mPaused = true;
    BuildDebugText(text, 0, none);
    EXPECT_NE(text.find(" - Paused @ "), std::string::npos);
    // The recorder is a local, so the global must let go of it before the test ends. It also has
    // to be gone before the editor's text is built, which is expected without the playback part.
    gGameRecorder = nullptr;
    const int mode = gGlobalState.clientMode;
    gGlobalState.clientMode = GlobalState::kEditing;
    gLevelEditor.mCursorPoint = Vector3(1, 2, 3);
    BuildDebugText(text, 0, none);
    gGlobalState.clientMode = mode;
    EXPECT_EQ(text, "59 |cFFFFCC00fps|r\nx: |cFFFFCC001.00|r y: |cFFFFCC002.00|r z: |cFFFFCC003.00|r\n\n");
}

// The extended figures, block by block in their order, from a frame's
// device counters, the renderer's counts and a world.
TEST(DebugText, ModeOneListsTheFramesFiguresInOrder)
{
    gApplication.mFramesPerSecond = 30.0f;
    gApplication.mLastFrameTime = 0.0f; // no shares to compute
    RenderStatistics frame;
    // The parts add up to the totals, as in a real frame: 3 + 4 = 7 draws, 100 + 800 = 900
    // triangles and 300 + 1000 = 1300 vertices. Nearly all the figures differ, so two swapped ones
    // would show.
    frame.mDraws = 7;
    frame.mTriangles = 900;
    frame.mVertices = 1300;
    frame.mDynamicDraws = 3;
    frame.mDynamicTriangles = 100;
    frame.mDynamicVertices = 300;
    frame.mStaticDraws = 4;
    frame.mStaticTriangles = 800;
    frame.mStaticVertices = 1000;
    frame.mTextureSwitches = 11;
    frame.mStateSwitches = 12;
    frame.mShaderSwitches = 13;
    frame.mShaderConstantSwitches = 14;
    RendererState& r = gRendererState;
    // r refers to the global itself, so this copy is what brings the renderer's counts back after
    // the text is built.
    const RendererState saved = r;
    r.mDrawnVegetation = 5;
    r.mDrawnMeshes = 6;
    r.mDrawnParticleSystems = 9;
    r.mDrawnCreatures = 8;
    r.mCulledCreatures = 1;
    r.mCulledReflections = 2;
    r.mCulledMeshShadows = 3;
    r.mCulledMeshReflections = 4;
    r.mCulledVegetationShadows = 5;
    r.mCulledVegetationReflections = 6;
    World world(World::kClient);
    world.mTime = 2.0;
    // The last figure of the world's line is the raw time less the time: 2.25 - 2.0 = 0.250.
    world.mRawTime = 2.25;
    Creature* creature = new Creature(&world);
    world.AddObject(creature);
    // Gives up the test's own reference; the world keeps the creature, which the text then counts
    // under C and not under O.
    creature->Release();
    gClient.mWorld = &world;

    std::string text;
    BuildDebugText(text, 1, frame);
    gClient.mWorld = nullptr;
    r = saved;

    // Only the fixed text and the figures set above are listed. The measured times between them
    // vary from run to run and are left out.
    const char* const blocks[] = {
        "30 |cFFFFCC00fps|r\n\nAvailable texture memory:\n ~0 MB\n\n",
        "Total (obj/tri/vx):   7/900/1300\nDynamic (obj/tri/vx): 3/100/300\nStatic (obj/tri/vx):  4/800/1000\n"
        "Renderer (v/m/sv/ps/c): 5/6/0/9/8\n\n",
        "Index: ",
        "%)\nVertex: ",
        "%)\nPresent: ",
        "%)\nFrame: ",
        "Time spent doing VFC: ",
        "Time spent doing sound: ",
        "Time spent animating: ",
        "Time spent doing particles: ",
        "Time spent decaling: ",
        "%)\n\nTime unaccounted for: ",
        "%)\n\nSwitches (T/S/SH/SHC):\n11/12/13/14\n\n",
        "Culls (CEF/CR/MEF/MR/VEF/VR):\n1/2/3/4/5/6\n\n",
        "World (O/C/T/AT/DT):\n0/1/2.00/2.25/0.250\n\n"};
    size_t at = 0;
    for (const char* block : blocks)
    {
        // The search begins where the last block ended, so a block in the wrong place counts as
        // missing, while the unlisted times in between are skipped.
        const size_t found = text.find(block, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << block << "\nin:\n" << text;
        at = found + std::strlen(block);
    }
    EXPECT_EQ(at, text.size()) << "nothing after the world's line without a network game";
}

// A frame's figures are the difference of two readings of the device's
// counters, which count draws by where their vertices come from and
// states only when they change.
TEST(DebugText, TheDeviceCountsDrawsBySourceAndOnlyRealSwitches)
{
    DeviceOnWindow screen;
    ASSERT_TRUE(screen.Open(false, 32, 32));
    Device3D& device = *screen.mDevice;
    // The counters run on from the device's creation, so a first reading is taken here and
    // subtracted below; what opening the device counted drops out.
    const RenderStatistics before = device.GetStatistics();
    TriangleList list(8, 8, 0x144);
    AddScreenTriangle(&list, 0, 0, 1, 0, 0, 1, 0, 0, 0);
    device.Render(&list);
    device.SetCullMode(CullMode::None);
    device.SetCullMode(CullMode::None);
    // Asks for the opposite of the present state, so this is a real change whatever the device
    // started with. With the first cull mode it makes the two state switches expected below.
    device.ZWrite(!device.GetState().mZWrite);
    device.SetTexture(0, nullptr);
    const float value[4] = {1, 2, 3, 4};
    device.SetPixelShaderConstant(0, value);
    const RenderStatistics frame = FrameStatistics(device.GetStatistics(), before);
    EXPECT_EQ(frame.mDraws, 1u);
    EXPECT_EQ(frame.mDynamicDraws, 1u);
    EXPECT_EQ(frame.mDynamicTriangles, 1u);
    EXPECT_EQ(frame.mStaticDraws, 0u);
    EXPECT_EQ(frame.mStateSwitches, 2u) << "the second cull mode changes nothing";
    EXPECT_EQ(frame.mTextureSwitches, 0u) << "stage 0 had no texture already";
    EXPECT_EQ(frame.mShaderConstantSwitches, 1u);
}

// On a real window: the damage frame reddens the edges and leaves the
// middle; the death fade covers everything, even with the frame switched
// off in the settings.
TEST(FrameOverlays, TheDamageFrameAndTheDeathFadeAreDrawn)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 170, 100))
        GTEST_SKIP() << "no display";
    Device3D* device = screen.mDevice.get();
    gHudHooks.mDamageFlash = Flash;
    gHudHooks.mDeathFade = Fade;
    // Draws one frame over opaque black, so any red comes from the overlays. The pixels are read
    // before ScenePresent, because a back buffer's contents are not certain to survive being
    // presented.
    auto draw = [&](float flash, float fade, bool setting)
    {
        gFlash = flash;
        gFade = fade;
        gSettings.mRenderDamageFade = setting;
        EXPECT_TRUE(device->SceneBegin());
        device->SceneClear(0xFF000000);
        RenderFrameOverlays(device);
        device->SceneEnd();
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(device->ReadPixels(pixels, width, height));
        device->ScenePresent();
        return pixels;
    };
    auto red = [](uint32_t c) { return int((c >> 16) & 0xFF); };
    const std::vector<uint32_t> hit = draw(1.0f, 0.0f, true);
    ASSERT_EQ(hit.size(), 170u * 100u);
    // Index 50 * 170 + 1 is row 50, column 1. At a seventeenth of 170 the frame is 10 pixels deep,
    // so column 1 lies well inside it and column 85, the middle, far outside.
    EXPECT_GT(red(hit[50 * 170 + 1]), 60) << "the left edge is red";
    EXPECT_EQ(red(hit[50 * 170 + 85]), 0) << "the middle is clear";

    const std::vector<uint32_t> off = draw(1.0f, 0.0f, false);
    EXPECT_EQ(red(off[50 * 170 + 1]), 0) << "the setting turns the frame off";

    const std::vector<uint32_t> dead = draw(0.0f, 1.0f, false);
    // 51 is a fifth of 255: even at full strength the fade only tints the black picture. The 3
    // leaves room for rounding.
    EXPECT_NEAR(red(dead[50 * 170 + 85]), 51, 3) << "the death fade covers the middle";
    gHudHooks.mDamageFlash = nullptr;
    gHudHooks.mDeathFade = nullptr;
    gSettings.mRenderDamageFade = true;
}

namespace
{
// The box of the pixels lit red by a combat text of kind 1 over a black
// frame, and the brightest red among them.
struct RedText
{
    // An empty box is inside out, so the first pixel found replaces all four sides. A right side
    // still at -1 means nothing was found, and CentreX has no meaning then.
    int mLeft = 1 << 30, mTop = 1 << 30, mRight = -1, mBottom = -1;
    int mBrightest = 0;
    bool Found() const { return mRight >= 0; }
    float CentreX() const { return 0.5f * float(mLeft + mRight); }
};

RedText FindRedText(const std::vector<uint32_t>& pixels, int width, int height)
{
    RedText found;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF);
            // Keeps pixels that are not too dark and at least twice as red as green: red 200 with
            // green 40 counts, red 200 with green 120 does not. Blue is not looked at.
            if (r < 16 || r < 2 * g)
                continue;
            found.mLeft = std::min(found.mLeft, x);
            found.mRight = std::max(found.mRight, x);
            found.mTop = std::min(found.mTop, y);
            found.mBottom = std::max(found.mBottom, y);
            found.mBrightest = std::max(found.mBrightest, r);
        }
    return found;
}
} // namespace

// A damage text the server sends for a creature appears above its head
// where the camera sees it, then rises and fades frame by frame until it
// is gone after two seconds.
TEST(FloatingTexts, ADamageTextRisesAboveItsCreatureAndFadesOnTheScreen)
{
    constexpr int kWidth = 320, kHeight = 240;
    DeviceOnWindow screen;
    if (!screen.Open(true, kWidth, kHeight))
        GTEST_SKIP() << "no display";
    Device3D* device = screen.mDevice.get();
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font_chat.xml", device));
    FloatingTextOverlay overlay(&font);
    // HandlePacket is given only the packet, so this global is how the text reaches the overlay.
    gFloatingTextOverlay = &overlay;
    World world(World::kClient);
    gClient.mWorld = &world;
    Creature* creature = new Creature(&world);
    // Must equal the id in the message below, which names the creature the text belongs to.
    creature->mWorldId = WorldId(0x43000006);
    creature->SetPosition(Vector3(10.0f, 0.0f, -10.0f));
    creature->mAttributes[ATTRIBUTE_HEIGHT] = 2.0f;
    world.AddObject(creature);
    creature->Release();

    // The camera ten units in front of the creature's head, level with it.
    const Vector3 eye(10.0f, 2.0f, -20.0f), at(10.0f, 2.0f, -10.0f), up(0.0f, 1.0f, 0.0f);
    Matrix view, projection;
    MatrixLookAtLH(&view, &eye, &at, &up);
    // 1.0471976 is 60 degrees. Ten units away the view is 2 * 10 * tan(30°), about 11.5 units
    // high, so 240 rows give nearly 21 pixels to a unit.
    MatrixPerspectiveFovLH(&projection, 1.0471976f, float(kWidth) / float(kHeight), 0.5f, 500.0f);
    device->SetTransformationView(view);
    device->SetTransformationProjection(projection);

    NetPacket message;
    CombatTextMessage{0x43000006, 1, "-42", 1}.Write(message);
    NetPacket received;
    // Passes the message on as plain bytes into a second packet, so the client reads it from the
    // start as it would one that came over the network.
    received.SetBytes(message.GetMessageBytes(), message.GetSize());
    gClient.HandlePacket(received);
    ASSERT_EQ(overlay.GetTexts().size(), 1u);
    EXPECT_EQ(overlay.GetTexts()[0].mText, "-42");

    auto draw = [&]
    {
        EXPECT_TRUE(device->SceneBegin());
        device->SceneClear(0xFF000000);
        overlay.Render(device);
        device->SceneEnd();
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(device->ReadPixels(pixels, width, height));
        // A failed read does not stop the test here, and FindRedText indexes the full picture.
        // Resizing keeps it within bounds, with missing pixels counted as black.
        pixels.resize(size_t(kWidth) * kHeight);
        return FindRedText(pixels, kWidth, kHeight);
    };
    Vector3 head;
    ASSERT_TRUE(Point3DToScreenSpace(device, Vector3(10.0f, 2.0f, -10.0f), &head));
    const RedText fresh = draw();
    ASSERT_TRUE(fresh.Found()) << "the text is drawn";
    EXPECT_NEAR(fresh.CentreX(), head.x, 3.0f) << "centred over the creature";
    EXPECT_GE(fresh.mTop, int(head.y) - 2) << "it starts at the head";
    EXPECT_LT(fresh.mTop, int(head.y) + 20);

    // Half a second on: half a unit higher, about ten pixels at this range,
    // and still nearly opaque; a second later far fainter.
    overlay.Update(0.5f);
    const RedText risen = draw();
    ASSERT_TRUE(risen.Found());
    EXPECT_LT(risen.mTop, fresh.mTop - 5);
    EXPECT_NEAR(risen.CentreX(), fresh.CentreX(), 1.0f);
    overlay.Update(1.0f);
    const RedText faded = draw();
    ASSERT_TRUE(faded.Found());
    EXPECT_LT(faded.mTop, risen.mTop - 5);
    // The text is now 0.5 + 1.0 = 1.5 seconds old. A fade in a straight line would leave a quarter
    // of the brightness, below the lower bound of 0.3.
    EXPECT_LT(float(faded.mBrightest), 0.6f * float(fresh.mBrightest));
    EXPECT_GT(float(faded.mBrightest), 0.3f * float(fresh.mBrightest));

    // Brings the age to 2.1 seconds, just past the end, where the text must leave the list and not
    // only turn invisible.
    overlay.Update(0.6f);
    EXPECT_TRUE(overlay.GetTexts().empty()) << "gone after two seconds";
    EXPECT_FALSE(draw().Found());

    // World and overlay are locals, so both globals are cleared before they are destroyed.
    gClient.mWorld = nullptr;
    gFloatingTextOverlay = nullptr;
    GetStorage()->SetRoot("");
}
