#include "client/frameOverlays.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameScreen.h"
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

void Append(std::string& text, const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

double Seconds(uint64_t ticks)
{
    if (!Timer::IsCalibrated())
        Timer::Calibrate(10);
    return Timer::TicksToSeconds(ticks);
}

void AppendShare(std::string& text, const char* label, double seconds, double dt)
{
    text += label;
    Append(text, "%.4f", seconds);
    text += "s (";
    Append(text, "%.1f", dt > 0.0 ? seconds / dt * 100.0 : 0.0);
    text += "%)\n";
}
} // namespace

void AddScreenTriangle(TriangleList* list, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour0,
                       uint32_t colour1, uint32_t colour2)
{
    if (list == nullptr || list->mNumVertices + 3 > list->mMaxVertices || list->mNumTriangles + 1 > list->mMaxTriangles)
        return;
    const int colourAt = list->GetVertexComponentOffset("diffuse");
    const float xs[3] = {x0, x1, x2};
    const float ys[3] = {y0, y1, y2};
    const uint32_t colours[3] = {colour0, colour1, colour2};
    const unsigned first = list->mNumVertices;
    for (int i = 0; i < 3; ++i)
    {
        uint8_t* vertex = list->mVertices + size_t(first + i) * list->mVertexStride;
        const float position[4] = {xs[i], ys[i], 0.0f, 1.0f};
        std::memcpy(vertex, position, sizeof position);
        if (colourAt >= 0)
            std::memcpy(vertex + colourAt, &colours[i], sizeof colours[i]);
        list->mTriangles[list->mNumTriangles * 3 + i] = uint16_t(first + i);
    }
    list->mNumVertices += 3;
    ++list->mNumTriangles;
}

void RenderScreenTriangles(Device3D* device, TriangleList* list)
{
    if (device == nullptr || list == nullptr || list->mNumTriangles == 0)
        return;
    DeviceState saved = device->GetState();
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
    list->mNumTriangles = list->mNumVertices = 0;
    const float b = w / 17.0f;
    float level = flash < 0.0f ? 0.0f : (flash > 1.0f ? 1.0f : flash);
    const uint32_t c = (uint32_t(level * 255.0f) << 24) | kDamageRed;
    const uint32_t o = 0;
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
    const float flash = gHudHooks.mDamageFlash != nullptr ? gHudHooks.mDamageFlash() : 0.0f;
    if (gSettings.mRenderDamageFade && flash > 0.0f)
    {
        TriangleList* list = device->Get2DTriangleList();
        BuildDamageFrame(list, w, h, flash);
        RenderScreenTriangles(device, list);
    }
    // The death fade darkens whatever the settings say of the damage frame.
    const float fade = gHudHooks.mDeathFade != nullptr ? gHudHooks.mDeathFade() : 0.0f;
    if (fade != 0.0f)
    {
        ColourARGB colour;
        colour.mA = fade;
        colour.mR = 0.2f;
        colour.mG = 0.0f;
        colour.mB = 0.0f;
        device->DrawRect(FloatRect{0.0f, 0.0f, w, h}, colour, FloatRect{0.0f, 0.0f, 1.0f, 1.0f}, BlendMode::Default,
                         nullptr);
    }
}

void BuildDebugText(std::string& text, int mode)
{
    text.clear();
    if (mode != 0 && mode != 1)
        return;
    Append(text, "%.0f", double(unsigned(gApplication.mFramesPerSecond)));
    text += " |cFFFFCC00fps|r";
    const GameRecorder* recorder = gGameRecorder;
    if (recorder != nullptr && recorder->mMode == GameRecorder::kPlayback)
    {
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
    if (device != nullptr)
    {
        const TextureMemory memory = device->GetTextureMemory();
        text += "Texture memory:\n ~";
        Append(text, "%.0f", double((memory.mTextureBytes + memory.mRenderTargetBytes) >> 20));
        text += " MB\n\n";
        const RenderStatistics& s = device->GetStatistics();
        text += "Total (obj/tri/vx):   ";
        text += std::to_string(s.mDraws) + "/" + std::to_string(s.mTriangles) + "/" + std::to_string(s.mVertices);
        text += "\n\n";
    }
    const PassTimes& p = gPassTimes;
    const uint64_t passes[] = {p.mVisibleSet, p.mShadowMaps,    p.mReflection, p.mDepthOfField,
                               p.mScene,      p.mWaterAndGrass, p.mComposite,  p.mOverlays};
    static const char* const kLabels[] = {"Visible set: ", "Shadow maps: ",     "Reflection: ", "Depth of field: ",
                                          "Scene: ",       "Water and grass: ", "Composite: ",  "Overlays: "};
    double sum = 0.0;
    for (size_t i = 0; i < sizeof passes / sizeof passes[0]; ++i)
    {
        const double seconds = Seconds(passes[i]);
        sum += seconds;
        AppendShare(text, kLabels[i], seconds, dt);
    }
    // What the world's own drawing and updating spent since the last reading.
    RendererStatistics& spent = gRendererStatistics;
    const uint64_t worldTicks[] = {spent.mSoundTicks, spent.mAnimationTicks, spent.mParticleTicks, spent.mDecalTicks};
    static const char* const kWorldLabels[] = {
        "Time spent doing sound: ", "Time spent animating: ", "Time spent doing particles: ", "Time spent decaling: "};
    for (size_t i = 0; i < sizeof worldTicks / sizeof worldTicks[0]; ++i)
        AppendShare(text, kWorldLabels[i], Seconds(worldTicks[i]), dt);
    spent = RendererStatistics();
    AppendShare(text, "Time unaccounted for: ", dt - sum, dt);
    text += "Frame: ";
    Append(text, "%.4f", dt);
    text += "s \n\n";
    const RendererState& r = gRendererState;
    // Nothing counts static vertex buffers ("sv"); it stays 0.
    text += "Renderer (v/m/sv/ps/c): " + std::to_string(r.mDrawnVegetation) + "/" + std::to_string(r.mDrawnMeshes) +
            "/0/" + std::to_string(r.mDrawnParticleSystems) + "/" + std::to_string(r.mDrawnCreatures) + "\n\n";
    text += "Culls (C/CR/MR/MS/VR/VS):\n";
    for (int count : {r.mCulledCreatures, r.mCulledReflections, r.mCulledMeshReflections, r.mCulledMeshShadows,
                      r.mCulledVegetationReflections, r.mCulledVegetationShadows})
        text += std::to_string(count) + "/";
    text.back() = '\n';
    text += "\n";
    if (World* world = gClient.mWorld)
    {
        text += "World (O/C/T/RT/DT):\n";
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
            const double time = world->mTime > 0.0 ? world->mTime : 1.0;
            text += "Net (Ping/Sent/Received):\n";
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
    std::string text;
    BuildDebugText(text, gRenderInfoMode);
    if (text.empty())
        return;
    device->Alpha(true);
    device->SetBlendMode(BlendMode::Default);
    RenderString2(device, font, float(device->GetViewportWidth()) * 0.5f, 10.0f, text.c_str(), 0, 0, true);
}
