// Loads outside text as a level's world.xml, the way a downloaded or
// hand-edited level reaches the program, over a small level of our own. The
// level always loads (its terrain is fine); what it places stays finite and
// on record, and a saved level reads back to the very same text.
#include "fuzz/fuzzSupport.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using FuzzSupport::Append32;

namespace
{
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

void WriteBytes(const char* path, const void* data, size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), std::streamsize(size));
}

std::string ReadText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A scratch game folder with a flat 8 x 8-sample level and one object file.
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("worldXml"))
    {
        return false;
    }
    std::filesystem::create_directories("levels/fuzz");
    std::filesystem::create_directories("data/objects");
    std::vector<uint8_t> heightMap = {'M', 'L', 'H', 'M'};
    Append32(heightMap, 0);
    Append32(heightMap, 1);
    Append32(heightMap, 1);
    Append32(heightMap, 1);
    Append32(heightMap, 0);
    Append32(heightMap, 2 * 64);
    for (int i = 0; i < 64; ++i)
    {
        heightMap.push_back(uint8_t(i * 20));
        heightMap.push_back(0);
    }
    WriteBytes("levels/fuzz/heightMap.hm", heightMap.data(), heightMap.size());
    const char* gate = "<compoundObject><object type=\"interactionBox\" isInteractive=\"true\" positionX=\"1\" "
                       "interactionBoxSizeX=\"1\" interactionBoxSizeY=\"1\" interactionBoxSizeZ=\"1\" />"
                       "<animationScript id=\"Idle\"><event time=\"1\" /></animationScript></compoundObject>";
    WriteBytes("data/objects/gate.cmp", gate, strlen(gate));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (64u << 10))
    {
        return 0;
    }
    WriteBytes("levels/fuzz/world.xml", data, size);
    const int mode = int(size % 3);

    std::string saved;
    {
        World world(mode);
        Check(world.Load("fuzz", nullptr));
        Check(world.mWalkableGrid != nullptr);
        Check(world.mTerrain->mDiffuseTextureName != nullptr && world.mTerrain->mDiffuseTextureName[0] != '\0');
        for (WorldObject* object : world.mObjects)
        {
            const CompoundObject* placed = static_cast<const CompoundObject*>(object);
            Check(std::isfinite(placed->mPosition.x) && std::isfinite(placed->mPosition.y) &&
                  std::isfinite(placed->mPosition.z));
            Check(std::isfinite(placed->mBoundingBox.min.x) && std::isfinite(placed->mBoundingBox.max.z));
            world.Update(0.25f);
        }
        Check(world.SaveWorldXml());
        saved = ReadText("levels/fuzz/world.xml");
    }
    World again(mode);
    Check(again.Load("fuzz", nullptr));
    String text;
    again.BuildWorldXml(text);
    Check(saved == text.GetText());
    return 0;
}
