#pragma once

#include "heightMapBytes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Writes a text file, making its folders.
inline void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::path file(path);
    if (file.has_parent_path())
    {
        std::filesystem::create_directories(file.parent_path());
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A flat 16 x 16-sample terrain (2 x 2 patches, world x 0 to 32, z 0 to
// -32) at the given height, as levels/<level>/heightMap.hm.
inline void WriteFlatTerrain(const std::string& level, float height)
{
    std::vector<int16_t> heights(16 * 16, int16_t(height * 100.0f));
    WriteLevel(level, HeightMapBytes().Header(2, 2, 1).Chunk(0, heights.data(), 2 * 16 * 16).mBytes);
}

// A walkability image as the level tools write it: the DDS header with the
// height at byte 12 and the width at 16, then four bytes per pixel with the
// value in the second.
inline std::vector<uint8_t> WalkabilityImage(uint32_t width, uint32_t height, uint8_t (*value)(uint32_t, uint32_t))
{
    std::vector<uint8_t> bytes(128, 0);
    memcpy(bytes.data(), "DDS ", 4);
    for (int i = 0; i < 4; ++i)
    {
        bytes[12 + i] = uint8_t(height >> (8 * i));
        bytes[16 + i] = uint8_t(width >> (8 * i));
    }
    for (uint32_t r = 0; r < height; ++r)
    {
        for (uint32_t c = 0; c < width; ++c)
        {
            const uint8_t pixel[4] = {0x11, value(c, r), 0x22, 0xFF};
            bytes.insert(bytes.end(), pixel, pixel + 4);
        }
    }
    return bytes;
}

// An object of two interaction boxes, one of them interactive.
inline const char* GateObjectText()
{
    return R"(<compoundObject name="Gate">
  <object type="interactionBox" id="frame" positionX="0" positionY="1" positionZ="0" />
  <object type="interactionBox" id="lever" isInteractive="true" positionX="1" positionY="0" positionZ="0"
          interactionBoxOffsetX="0" interactionBoxOffsetY="0.5" interactionBoxOffsetZ="0"
          interactionBoxSizeX="1" interactionBoxSizeY="1" interactionBoxSizeZ="1"
          interactionBoxRotationX="0" interactionBoxRotationY="45" interactionBoxRotationZ="0" />
</compoundObject>)";
}
