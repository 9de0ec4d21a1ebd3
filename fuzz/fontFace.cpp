// Loads outside bytes as a font face, the way a mod's system/fonts/ file
// reaches the program, at the sizes the descriptions ask for, on a null
// device, and lays out texts with it. Loading either fails or gives a font
// whose measures are finite and whose layout stays inside its triangle list.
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

using FuzzSupport::Check;

namespace
{
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("fontFace"))
    {
        return false;
    }
    FuzzSupport::OpenNullDevice();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (256u << 10) || !FuzzSupport::WriteFile("face.bin", data, size))
    {
        return 0;
    }
    const unsigned sizes[] = {16, 4 + unsigned(size % 125)};
    for (unsigned pixels : sizes)
    {
        FontDescription2 font;
        if (!font.LoadFace("face.bin", pixels, gApplication.mDevice))
        {
            continue;
        }
        const char* texts[] = {"Wi", "|cFF00FF00green|r and\nnew line", "\xe9\xff\x01 tab\t"};
        for (const char* text : texts)
        {
            const Vector2 measured = font.GetStringSize(text);
            Check(std::isfinite(measured.x) && std::isfinite(measured.y));
            TriangleList list(16, 48, 0x144);
            Check(font.GenerateTriangleData(&list, 3.0f, 5.0f, text, nullptr, 0, -1) <= 8);
        }
    }
    return 0;
}
