/*
 * Writes a made-up level to disk as a binary height map, a walkability image and two XML files.
 * The contents come from index arithmetic, so equal arguments give equal files. The paths are
 * relative, so the current folder decides where they land.
 */
#include "benchmarks/support/benchLevel.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Low byte first whatever the machine's own order: 0x0102 becomes 02 01 00 00.
void Append32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(uint8_t(value >> (8 * i)));
    }
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

void MakeBenchLevel(const char* name, uint32_t patches, int objects, const char* objectFile)
{
    const uint32_t samples = 8 * patches;
    const std::string folder = std::string("levels/") + name;
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(std::filesystem::path(objectFile).parent_path());

    std::vector<uint8_t> heightMap = {'M', 'L', 'H', 'M'};
    Append32(heightMap, 0);
    Append32(heightMap, patches);
    Append32(heightMap, patches);
    Append32(heightMap, 1);
    Append32(heightMap, 0);
    // The size of the height data in bytes, two per sample: one patch gives 2 * 8 * 8 = 128.
    Append32(heightMap, 2 * samples * samples);
    for (uint32_t i = 0; i < samples * samples; ++i)
    {
        const int16_t height = int16_t((i * 37) % 3000);
        heightMap.push_back(uint8_t(height));
        heightMap.push_back(uint8_t(height >> 8));
    }
    WriteBytes(folder + "/heightMap.hm", heightMap);

    // The pixels follow 128 header bytes, in which the height at 12 and the width at 16 are filled
    // in, low byte first.
    std::vector<uint8_t> image(128, 0);
    image[12] = uint8_t(samples);
    image[13] = uint8_t(samples >> 8);
    image[16] = uint8_t(samples);
    image[17] = uint8_t(samples >> 8);
    for (uint32_t i = 0; i < samples * samples; ++i)
    {
        const uint8_t pixel[4] = {0, uint8_t(i % 7 == 0 ? 0 : 255), 0, 255};
        image.insert(image.end(), pixel, pixel + 4);
    }
    WriteBytes(folder + "/walkable.dds", image);

    std::ofstream(objectFile)
        << "<compoundObject><object type=\"interactionBox\" isInteractive=\"true\" interactionBoxSizeX=\"1\" "
           "interactionBoxSizeY=\"2\" interactionBoxSizeZ=\"1\" /></compoundObject>";
    std::ofstream xml(folder + "/world.xml");
    xml << "<world>\n<settings fogStart=\"10\" />\n";
    for (int i = 0; i < objects; ++i)
    {
        // Positions wrap at twice the sample count: with 512 samples a side, object 150 lands at x
        // = 1050 % 1024 = 26 and z = -926.
        xml << "<object src=\"" << objectFile << "\" positionX=\"" << (i * 7) % (2 * samples) << "\" positionZ=\"-"
            << (i * 13) % (2 * samples) << "\" rotationY=\"" << i * 0.1 << "\" />\n";
    }
    xml << "</world>";
}
