// Loads outside bytes as a font description (system/font*.xml), the way a
// mod's font reaches the program, on a null device, and lays out texts with
// the font. Loading either fails or gives a font whose measures are finite and
// whose layout stays inside the triangle list it is given.
#include "app/application.h"
#include "fuzz/fuzzSupport.h"
#include "fuzz/nullDevice.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

using FuzzSupport::Check;

namespace
{
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("fontDescription"))
    {
        return false;
    }
    std::filesystem::create_directories("system/fonts");
    FuzzSupport::OpenNullDevice();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (16u << 10) || !FuzzSupport::WriteFile("system/fuzz.xml", data, size))
    {
        return 0;
    }
    FontDescription2 font;
    if (!font.Load("system/fuzz.xml", gApplication.mDevice))
    {
        return 0;
    }
    const char* texts[] = {"", "Mirelune", "|cFF00FF00green|r and\nnew line", "|c|r|", "\xe9\xff\x01 tab\t"};
    for (const char* text : texts)
    {
        const Vector2 measured = font.GetStringSize(text);
        Check(std::isfinite(measured.x) && std::isfinite(measured.y) && measured.x >= 0.0f && measured.y >= 0.0f);
        TriangleList list(16, 48, 0x144);
        const unsigned glyphs = font.GenerateTriangleData(&list, 3.0f, 5.0f, text, nullptr, 0, -1);
        Check(glyphs <= 8);
    }
    FontDescription2 copy(font);
    Check(copy.IsLoaded());
    return 0;
}
