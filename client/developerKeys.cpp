/*
 * Writes listings of the sound samples and the device's resources to the debugger output.
 * HandleDeveloperKeys polls the keys, lets a describer fill a fresh String and prints it in one
 * call. The describers append to the String they are given, and both finish through AppendTotal.
 */
#include "client/developerKeys.h"

#include "app/application.h"
#include "app/settings.h"
#include "audio/audioManager3.h"
#include "audio/audioSample.h"
#include "client/chatInputLine.h"
#include "platform/graphics/device3D.h"
#include "platform/input/keyboard.h"
#include "platform/system/debug.h"
#include "util/string.h"
#include "world/globalState.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Key codes as the keyboard class counts them, not character codes: 'N' as a character would be
// 78.
constexpr int kKeyN = 49;
constexpr int kKeyO = 24;

void AppendTotal(uint64_t total, String& out)
{
    out.Append("----------------------------------------\nTotal: ");
    // Sizes are counted in 32 bits where they are kept; the sum may not be.
    char digits[24];
    // The largest 64-bit value has 20 digits, so 24 characters also hold the closing zero.
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(total));
    out.Append(digits);
    out.Append("\n");
}
} // namespace

void DescribeAudioSamples(const AudioManager3* audio, String& out)
{
    uint64_t total = 0;
    const unsigned count = audio != nullptr ? audio->GetNumSamples() : 0;
    for (unsigned i = 0; i < count; ++i)
    {
        const AudioSample* sample = audio->GetSample(i);
        out.Append(sample->GetName() != nullptr ? sample->GetName() : "");
        out.Append(" ::: ");
        out.AppendFloat(sample->GetLength());
        out.Append(" sec ::: ");
        out.AppendUnsigned(sample->GetSize());
        out.Append(" bytes (");
        out.AppendUnsigned(sample->GetBytesPerSecond());
        out.Append(" bps)\n");
        // Summed in 64 bits: two samples of 3,000,000,000 bytes make 6,000,000,000, which 32 bits
        // cannot hold.
        total += sample->GetSize();
    }
    AppendTotal(total, out);
}

void DescribeDeviceResources(Device3D* device, String& out)
{
    uint64_t total = 0;
    // A missing device gives an empty list, so the output is just the rule and a total of 0.
    const std::vector<Device3DResourceInfo> resources =
        device != nullptr ? device->ListResources() : std::vector<Device3DResourceInfo>();
    for (const Device3DResourceInfo& resource : resources)
    {
        out.Append(resource.mTypeName);
        out.Append(" ::: ");
        out.AppendUnsigned(resource.mSize);
        if (std::strcmp(resource.mTypeName, "Texture") == 0)
        {
            out.Append(" ::: ");
            out.Append(resource.mFileName.c_str());
        }
        out.Append("\n");
        total += resource.mSize;
    }
    AppendTotal(total, out);
}

void HandleDeveloperKeys(Keyboard* keyboard)
{
    if (keyboard == nullptr || !gSettings.mEditMode || gChatInputLine.mOpen)
        return;
    if (keyboard->WasKeyPressed(kKeyN))
    {
        String listing;
        DescribeAudioSamples(gGlobalState.audioManager, listing);
        OutputDebugText(listing.GetText());
    }
    // Not an else branch: when both keys are pressed in one frame, both listings are written.
    if (keyboard->WasKeyPressed(kKeyO))
    {
        String listing;
        DescribeDeviceResources(gApplication.mDevice, listing);
        OutputDebugText(listing.GetText());
    }
}
