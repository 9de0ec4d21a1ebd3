/*
 * Draws the flat layers that lie over the scene: the hit and death effects, and the debug text.
 * The damage frame is built as coloured triangles in the device's 2D list, which the drawing step
 * then empties, while the death fade is a single rectangle. The debug text is put together afresh
 * on each call from the counters of the application, the renderer, the world and the network. The
 * device's running totals are first turned into one frame's figures by subtracting the previous
 * reading, which is kept between calls.
 */
#include "client/frameOverlays.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/frameDebugModes.h"
#include "client/hudHooks.h"
#include "client/recording.h"
#include "client/renderer.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/triangleList.h"
#include "platform/net/netClientInterface.h"
#include "util/timer.h"
#include "world/globalState.h"
#include "world/levelEditor.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

namespace
{
// The frame's red, as strong as the flash.
constexpr uint32_t kDamageRed = 0x880000;

// The format must take exactly one double, which is why callers cast their values. Output longer
// than 63 characters is cut by snprintf instead of running past the buffer.
void Append(std::string& text, const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

double Seconds(uint64_t ticks)
{
    // Calibration happens on demand, because the conversion from ticks below depends on it.
    if (!Timer::IsCalibrated())
        Timer::Calibrate(10);
    return Timer::TicksToSeconds(ticks);
}

} // namespace

void AddScreenTriangle(TriangleList* list, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour0,
                       uint32_t colour1, uint32_t colour2)
{
    // A triangle that does not fit whole is dropped silently and leaves the list unchanged: with 6
    // vertices in a list of at most 8, 6 + 3 > 8 returns here.
    if (list == nullptr || list->mNumVertices + 3 > list->mMaxVertices || list->mNumTriangles + 1 > list->mMaxTriangles)
        return;
    // The colour's place is looked up because it depends on the list's vertex format; a negative
    // offset means there is none, and only positions are written.
    const int colourAt = list->GetVertexComponentOffset("diffuse");
    const float xs[3] = {x0, x1, x2};
    const float ys[3] = {y0, y1, y2};
    const uint32_t colours[3] = {colour0, colour1, colour2};
    const unsigned first = list->mNumVertices;
    for (int i = 0; i < 3; ++i)
    {
        uint8_t* vertex = list->mVertices + size_t(first + i) * list->mVertexStride;
        // The position is taken to be the first 16 bytes of a vertex. With z 0 and w 1 the x and y
        // stay plain pixel coordinates.
        const float position[4] = {xs[i], ys[i], 0.0f, 1.0f};
        std::memcpy(vertex, position, sizeof position);
        if (colourAt >= 0)
            std::memcpy(vertex + colourAt, &colours[i], sizeof colours[i]);
        // Corners are not shared between triangles: the second one added gets the indices 3, 4 and
        // 5. An index has 16 bits, so the list must hold no more than 65536 vertices.
        list->mTriangles[list->mNumTriangles * 3 + i] = uint16_t(first + i);
    }
    // The counts move only after the loop, which uses the old triangle count to place its indices.
    list->mNumVertices += 3;
    ++list->mNumTriangles;
}

void RenderScreenTriangles(Device3D* device, TriangleList* list)
{
    if (device == nullptr || list == nullptr || list->mNumTriangles == 0)
        return;
    // This copy must be taken before the first state change below, since it is what gets put back
    // after the draw.
    DeviceState saved = device->GetState();
    // The damage frame mixes both windings (its top triangles turn one way, its right ones the
    // other), so culling either side would lose part of it.
    device->SetCullMode(CullMode::None);
    device->Alpha(true);
    device->ZRead(false);
    device->ZWrite(false);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetBlendMode(BlendMode::Default);
    device->SetTexture(0, nullptr);
    device->Render(list);
    device->GetMutableState() = saved;
    list->mNumTriangles = list->mNumVertices = 0;
}

void BuildDamageFrame(TriangleList* list, float w, float h, float flash)
{
    if (list == nullptr)
        return;
    // Anything still in the list is discarded, so that the eight triangles need room for just 24
    // vertices.
    list->mNumTriangles = list->mNumVertices = 0;
    // The width sets the depth on all four sides, which makes the corners square: at 1700 by 1000
    // pixels the band is 100 deep everywhere.
    const float b = w / 17.0f;
    // The clamp keeps the scaled level within the 0 to 255 that the top byte can hold. A flash of
    // 0.5 gives 127, so the colour becomes 0x7F880000.
    float level = flash < 0.0f ? 0.0f : (flash > 1.0f ? 1.0f : flash);
    const uint32_t c = (uint32_t(level * 255.0f) << 24) | kDamageRed;
    // The inner corners have zero alpha, so interpolation thins the red out across the band.
    const uint32_t o = 0;
    // Each side is a four-cornered strip cut into two triangles, in the order top, left, right,
    // bottom. Corners on the screen's edge take c and those on the inner rectangle take o.
    AddScreenTriangle(list, 0, 0, w, 0, b, b, c, c, o);
    AddScreenTriangle(list, w, 0, w - b, b, b, b, c, o, o);
    AddScreenTriangle(list, 0, 0, b, b, 0, h, c, o, c);
    AddScreenTriangle(list, b, b, b, h - b, 0, h, o, o, c);
    AddScreenTriangle(list, w, 0, w - b, b, w, h, c, o, c);
    AddScreenTriangle(list, w - b, b, w - b, h - b, w, h, o, o, c);
    AddScreenTriangle(list, 0, h, w, h, b, h - b, c, c, o);
    AddScreenTriangle(list, w, h, w - b, h - b, b, h - b, c, o, o);
}

void RenderFrameOverlays(Device3D* device)
{
    if (device == nullptr)
        return;
    const float w = float(device->GetViewportWidth());
    const float h = float(device->GetViewportHeight());
    // A missing hook counts as level 0, so the frame can be drawn before any HUD has installed its
    // functions.
    const float flash = gHudHooks.mDamageFlash != nullptr ? gHudHooks.mDamageFlash() : 0.0f;
    if (gSettings.mRenderDamageFade && flash > 0.0f)
    {
        TriangleList* list = device->Get2DTriangleList();
        BuildDamageFrame(list, w, h, flash);
        RenderScreenTriangles(device, list);
    }
    // The death fade darkens whatever the settings say of the damage frame.
    const float fade = gHudHooks.mDeathFade != nullptr ? gHudHooks.mDeathFade() : 0.0f;
    // Drawn after the damage frame, so the fade covers that too.
    if (fade != 0.0f)
    {
        ColourARGB colour;
        // The level is used as the alpha alone, over a fixed dark red, so a full fade ends in that
        // red and not in black.
        colour.mA = fade;
        colour.mR = 0.2f;
        colour.mG = 0.0f;
        colour.mB = 0.0f;
        device->DrawRect(FloatRect{0.0f, 0.0f, w, h}, colour, FloatRect{0.0f, 0.0f, 1.0f, 1.0f}, BlendMode::Default,
                         nullptr);
    }
}

RenderStatistics FrameStatistics(const RenderStatistics& now, const RenderStatistics& before)
{
    // Each counter is subtracted by name. A field added to RenderStatistics needs its own line
    // here, or the result keeps that field's initial value.
    RenderStatistics d;
    d.mDraws = now.mDraws - before.mDraws;
    d.mTriangles = now.mTriangles - before.mTriangles;
    d.mVertices = now.mVertices - before.mVertices;
    d.mDynamicDraws = now.mDynamicDraws - before.mDynamicDraws;
    d.mDynamicTriangles = now.mDynamicTriangles - before.mDynamicTriangles;
    d.mDynamicVertices = now.mDynamicVertices - before.mDynamicVertices;
    d.mStaticDraws = now.mStaticDraws - before.mStaticDraws;
    d.mStaticTriangles = now.mStaticTriangles - before.mStaticTriangles;
    d.mStaticVertices = now.mStaticVertices - before.mStaticVertices;
    d.mIndexTicks = now.mIndexTicks - before.mIndexTicks;
    d.mVertexTicks = now.mVertexTicks - before.mVertexTicks;
    d.mPresentTicks = now.mPresentTicks - before.mPresentTicks;
    d.mTextureSwitches = now.mTextureSwitches - before.mTextureSwitches;
    d.mStateSwitches = now.mStateSwitches - before.mStateSwitches;
    d.mShaderSwitches = now.mShaderSwitches - before.mShaderSwitches;
    d.mShaderConstantSwitches = now.mShaderConstantSwitches - before.mShaderConstantSwitches;
    return d;
}

namespace
{
// The separator goes in front of a value unless the line is still empty, so {3, 20, 60} gives
// 3/20/60 and an empty list gives an empty string.
std::string Slashed(std::initializer_list<uint64_t> values)
{
    std::string line;
    for (uint64_t value : values)
        line += (line.empty() ? "" : "/") + std::to_string(value);
    return line;
}
} // namespace

void BuildDebugText(std::string& text, int mode, const RenderStatistics& frame)
{
    text.clear();
    // The text has already been cleared, so other modes leave it empty, which RenderDebugText
    // takes as nothing to draw.
    if (mode != 0 && mode != 1)
        return;
    Append(text, "%.0f", double(unsigned(gApplication.mFramesPerSecond)));
    text += " |cFFFFCC00fps|r";
    const GameRecorder* recorder = gGameRecorder;
    if (recorder != nullptr && recorder->mMode == GameRecorder::kPlayback)
    {
        // Either text opens a colour run, which the |r appended after the clock closes.
        text += recorder->mPaused ? " - Paused @ |cFFFFCC00" : " - Playback @ |cFFFFCC00";
        Append(text, "%.2f", double(recorder->mClock));
        text += "|r, Speed: ";
        Append(text, "%.1f", double(recorder->mSpeed));
    }
    if (gGlobalState.clientMode == GlobalState::kEditing)
    {
        const Vector3& at = gLevelEditor.mCursorPoint;
        text += "\nx: |cFFFFCC00";
        Append(text, "%.2f", double(at.x));
        text += "|r y: |cFFFFCC00";
        Append(text, "%.2f", double(at.y));
        text += "|r z: |cFFFFCC00";
        Append(text, "%.2f", double(at.z));
        text += "|r";
    }
    text += "\n\n";
    if (mode != 1)
        return;
    Device3D* device = gApplication.mDevice;
    const double dt = gApplication.mLastFrameTime;
    text += "Available texture memory:\n ~";
    // Shifting by 20 divides by 1048576, so 268435456 bytes show as 256. Without a device the
    // figure is 0.
    text += std::to_string(device != nullptr ? device->GetAvailableTextureMemory() >> 20 : 0);
    text += " MB\n\n";
    const RenderStatistics& f = frame;
    text += "Total (obj/tri/vx):   " + Slashed({f.mDraws, f.mTriangles, f.mVertices}) + "\n";
    text += "Dynamic (obj/tri/vx): " + Slashed({f.mDynamicDraws, f.mDynamicTriangles, f.mDynamicVertices}) + "\n";
    text += "Static (obj/tri/vx):  " + Slashed({f.mStaticDraws, f.mStaticTriangles, f.mStaticVertices}) + "\n";
    const RendererState& r = gRendererState;
    // Nothing counts static vertex buffers ("sv"); it stays 0.
    text += "Renderer (v/m/sv/ps/c): " +
            Slashed({uint64_t(r.mDrawnVegetation), uint64_t(r.mDrawnMeshes), 0, uint64_t(r.mDrawnParticleSystems),
                     uint64_t(r.mDrawnCreatures)}) +
            "\n\n";

    double sum = 0.0;
    // Prints one line and also adds its time to the sum, so whatever goes through here is taken
    // off the unaccounted time below. With a dt of 0.02, a reading of 0.005 seconds prints as
    // 0.0050s (25.0%); a dt of zero prints 0.0 instead of dividing by it.
    auto share = [&](const char* label, uint64_t ticks)
    {
        const double seconds = Seconds(ticks);
        sum += seconds;
        text += label;
        Append(text, "%.4f", seconds);
        text += "s (";
        Append(text, "%.1f", dt > 0.0 ? seconds / dt * 100.0 : 0.0);
        text += "%)\n";
    };
    share("Index: ", f.mIndexTicks);
    share("Vertex: ", f.mVertexTicks);
    share("Present: ", f.mPresentTicks);
    text += "Frame: ";
    Append(text, "%.4f", dt);
    text += "s \n\n";
    // What the world's own drawing and updating spent since the last reading.
    RendererStatistics& spent = gRendererStatistics;
    // This time comes from gPassTimes, which the reset after these lines does not touch.
    share("Time spent doing VFC: ", gPassTimes.mVisibleSet);
    share("Time spent doing sound: ", spent.mSoundTicks);
    share("Time spent animating: ", spent.mAnimationTicks);
    share("Time spent doing particles: ", spent.mParticleTicks);
    share("Time spent decaling: ", spent.mDecalTicks);
    // The name is a reference, so this puts the global counters themselves back to their initial
    // values. It has to stay below the four reads above.
    spent = RendererStatistics();
    text += "\n";
    text += "Time unaccounted for: ";
    // With a dt of 0.02 and a sum of 0.015 this shows 0.0050s (25.0%). It turns negative when the
    // shares add up to more than dt.
    Append(text, "%.4f", dt - sum);
    text += "s (";
    Append(text, "%.1f", dt > 0.0 ? (1.0 - sum / dt) * 100.0 : 0.0);
    text += "%)\n\n";

    text += "Switches (T/S/SH/SHC):\n" +
            Slashed({f.mTextureSwitches, f.mStateSwitches, f.mShaderSwitches, f.mShaderConstantSwitches}) + "\n\n";
    text += "Culls (CEF/CR/MEF/MR/VEF/VR):\n" +
            Slashed({uint64_t(r.mCulledCreatures), uint64_t(r.mCulledReflections), uint64_t(r.mCulledMeshShadows),
                     uint64_t(r.mCulledMeshReflections), uint64_t(r.mCulledVegetationShadows),
                     uint64_t(r.mCulledVegetationReflections)}) +
            "\n\n";
    if (World* world = gClient.mWorld)
    {
        text += "World (O/C/T/AT/DT):\n";
        text += std::to_string(world->mObjects.Size()) + "/" + std::to_string(world->mCreatures.Size()) + "/";
        Append(text, "%.2f", world->mTime);
        text += "/";
        Append(text, "%.2f", world->mRawTime);
        text += "/";
        Append(text, "%.3f", world->mRawTime - world->mTime);
        text += "\n\n";
        NetClientInterface* net = gClient.mNet;
        if (gGlobalState.clientMode == GlobalState::kNetworkGame && net != nullptr)
        {
            net->UpdateConnectionStatistics();
            // The rates are averages over the world's whole time, not current speeds: 30000 bytes
            // after 60 seconds show as 500 Bps. Until the clock passes 0 the divisor is 1, which
            // avoids a division by zero.
            const double time = world->mTime > 0.0 ? world->mTime : 1.0;
            text += "Net (Ping/Sent/Recieved):\n";
            text += std::to_string(net->GetPing()) + " ms/" + std::to_string(net->GetBytesSent()) + " (" +
                    std::to_string(unsigned(net->GetBytesSent() / time)) + " Bps)/" +
                    std::to_string(net->GetBytesReceived()) + " (" +
                    std::to_string(unsigned(net->GetBytesReceived() / time)) + " Bps)\n";
        }
    }
}

void RenderDebugText(Device3D* device)
{
    FontDescription2* font = gClientFonts.mFont;
    if (device == nullptr || font == nullptr)
        return;
    // The device counts from its start; a frame's figures run from the last
    // frame's text to this one, the last frame's present among them. The
    // reading is taken in every mode, so that turning the figures on shows
    // one frame, not all since they were last on.
    static RenderStatistics lastReading;
    static uint64_t lastDevice = 0;
    // Another serial means another device with counters of its own, from which the old device's
    // totals must not be subtracted.
    if (device->GetSerial() != lastDevice)
        lastReading = RenderStatistics();
    lastDevice = device->GetSerial();
    const RenderStatistics& reading = device->GetStatistics();
    const RenderStatistics frame = FrameStatistics(reading, lastReading);
    // Saved before the text is drawn, so whatever that drawing adds to the counters falls into the
    // next frame's figures.
    lastReading = reading;
    std::string text;
    BuildDebugText(text, gRenderInfoMode, frame);
    if (text.empty())
        return;
    device->Alpha(true);
    device->SetBlendMode(BlendMode::Default);
    RenderString2(device, font, float(device->GetViewportWidth()) * 0.5f, 10.0f, text.c_str(), 0, 0, true);
}
