#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Builds height-map files byte by byte, the way a level tool or a hand edit
// would, so the reader is tested against the layout and not against itself.
struct HeightMapBytes
{
    std::vector<uint8_t> mBytes;

    HeightMapBytes& Text(const char* letters)
    {
        mBytes.insert(mBytes.end(), letters, letters + strlen(letters));
        return *this;
    }
    HeightMapBytes& UInt(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    HeightMapBytes& Bytes(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), p, p + size);
        return *this;
    }
    HeightMapBytes& Fill(uint8_t value, size_t size)
    {
        mBytes.insert(mBytes.end(), size, value);
        return *this;
    }
    HeightMapBytes& Chunk(uint32_t id, const void* data, uint32_t size)
    {
        UInt(id).UInt(size);
        return Bytes(data, size);
    }
    // The current header: magic, version, patch counts, chunk count.
    HeightMapBytes& Header(uint32_t patchesX, uint32_t patchesZ, uint32_t chunks, uint32_t version = 0)
    {
        return Text("MLHM").UInt(version).UInt(patchesX).UInt(patchesZ).UInt(chunks);
    }
};

// Writes levels/<level>/heightMap.hm under the current (scratch) folder and
// returns the level path.
inline std::string WriteLevel(const std::string& level, const std::vector<uint8_t>& bytes)
{
    const std::string folder = "levels/" + level;
    std::filesystem::create_directories(folder);
    std::ofstream file(folder + "/heightMap.hm", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return folder;
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
