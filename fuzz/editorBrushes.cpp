// Reads the level editor's terrain brushes from outside bytes: the first
// byte chooses between the brush list (system/hmBrushes.xml, read against the
// shipped stamp texture's size) and the stamp texture's texels (any size and
// layout, read with the shipped list). Whatever they hold, the editor keeps
// at most its table of stamps, every stamp it keeps lies inside the texture,
// and each can be chosen in every size.
#include "fuzz/fuzzSupport.h"
#include "platform/graphics/ddsImage.h"
#include "platform/graphics/texture.h"
#include "util/log.h"
#include "util/xmlDocument.h"
#include "world/levelEditor.h"

#include "mireluneSourcePaths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using FuzzSupport::Check;

namespace
{
// The shipped texture's size: eight stamps across, four down.
constexpr unsigned kShippedWidth = 256;
constexpr unsigned kShippedHeight = 512;

void Quiet(const char*) {}

bool ParseShippedList(XMLDocument& document)
{
    std::ifstream in(MIRELUNE_GAME_DIR "/system/hmBrushes.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return document.ParseText(text.c_str());
}

void CheckStamps(LevelEditor& editor)
{
    Check(editor.mStampCount <= LevelEditor::kMaxStamps);
    for (uint32_t i = 0; i < editor.mStampCount + 1; ++i)
    {
        editor.SelectStamp(i);
        Check(editor.mStampIndex < LevelEditor::kMaxStamps);
        for (uint32_t size = 0; size < 5; ++size)
        {
            editor.SelectStampSize(size);
            Check(editor.mStampSize < 4);
        }
    }
    for (uint32_t i = 0; i < editor.mStampCount; ++i)
        Check(editor.mStamps[i].mName != nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetLogSink(Quiet), true);
    if (!quiet || size < 1 || size > (256u << 10))
        return 0;
    LevelEditor editor;
    if ((data[0] & 1) == 0)
    {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        XMLDocument document;
        if (!document.ParseText(text.c_str()))
            return 0;
        std::vector<uint8_t> texels(size_t(kShippedWidth) * kShippedHeight, 0x80);
        TextureData texture;
        texture.mWidth = kShippedWidth;
        texture.mHeight = kShippedHeight;
        texture.mPitch = kShippedWidth;
        texture.mFormat = TextureFormat::L8;
        texture.mBits = texels.data();
        if (editor.LoadBrushStamps(document, texture))
            CheckStamps(editor);
        return 0;
    }
    // Texels: a width and height in stamps' cells and a layout, then the
    // bytes, repeated to fill the rows.
    if (size < 5)
        return 0;
    static XMLDocument shipped;
    static const bool loaded = ParseShippedList(shipped);
    Check(loaded);
    const unsigned width = 1u + data[1] % 512u;
    const unsigned height = 1u + (unsigned(data[2]) | unsigned(data[3] & 3) << 8);
    const bool grey = (data[4] & 1) != 0;
    const unsigned texelBytes = grey ? 1 : 4;
    // A lock may pad its rows, or (in a broken driver) hand rows too short.
    const unsigned pitch = width * texelBytes + (data[4] >> 1) % 8 - ((data[4] & 0x80) != 0 ? 1 : 0);
    std::vector<uint8_t> texels(size_t(pitch) * height);
    const uint8_t* bytes = data + 5;
    const size_t count = size - 5;
    for (size_t at = 0; count != 0 && at < texels.size(); at += count)
        std::memcpy(texels.data() + at, bytes, std::min(count, texels.size() - at));
    TextureData texture;
    texture.mWidth = width;
    texture.mHeight = height;
    texture.mPitch = pitch;
    texture.mFormat = grey ? TextureFormat::L8 : TextureFormat::A8R8G8B8;
    texture.mBits = texels.data();
    if (editor.LoadBrushStamps(shipped, texture))
    {
        CheckStamps(editor);
        Check(editor.mStampCount <= (width / 32) * (height / 128));
    }
    return 0;
}
