// DDS files from levels and downloads: parsing, decoding every level and
// writing the image again must never crash or read out of bounds.
#include "platform/graphics/ddsImage.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DdsImage image;
    std::string error;
    if (!ParseDds(data, size, image, error))
        return 0;
    std::vector<uint32_t> pixels;
    for (unsigned level = 0; level < image.mLevels.size(); ++level)
    {
        unsigned width = image.GetLevelWidth(level), height = image.GetLevelHeight(level);
        // Big levels are fine to parse; decoding a few is enough to check them.
        if (size_t(width) * height > (size_t(1) << 20))
            break;
        pixels.resize(size_t(width) * height);
        DecodeToArgb(image.mFormat, width, height, image.mLevels[level].data(), pixels.data());
        EncodeFromArgb(image.mFormat, width, height, pixels.data(), image.mLevels[level].data());
    }
    std::vector<uint8_t> written = WriteDds(image);
    DdsImage again;
    if (!ParseDds(written.data(), written.size(), again, error))
        __builtin_trap();
    return 0;
}
