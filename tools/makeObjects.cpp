// makeObjects <game folder>: makes the level objects (their textures, meshes
// and object files) and the grass texture into the game folder. Everything
// comes from code and fixed seeds, so running it again gives the same bytes;
// see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/objectSet.h"

#include <cstdio>

namespace
{
// Tells where the shared files the objects name and the ones the game folder
// holds disagree, before the objects are made.
bool MakeObjects(const std::filesystem::path& gameFolder, std::vector<ContentFiles::OutputFile>& files,
                 std::string& error)
{
    const ContentObjects::SharedFiles used = ContentObjects::kShippedSharedFiles;
    const ContentObjects::SharedFiles found = ContentObjects::FindSharedFiles(gameFolder);
    const struct
    {
        bool used, found;
        const char* name;
    } shared[] = {{used.mTorchFire, found.mTorchFire, "data/particles/torch_fire.xml"},
                  {used.mChimneySmoke, found.mChimneySmoke, "data/particles/chimney_smoke.xml"},
                  {used.mLeafFall, found.mLeafFall, "data/particles/leaf_fall.xml"},
                  {used.mFireLoop, found.mFireLoop, "data/audio/ambient/fire_loop.ogg"},
                  {used.mWindLoop, found.mWindLoop, "data/audio/ambient/wind_loop.ogg"},
                  {used.mWaterLoop, found.mWaterLoop, "data/audio/ambient/water_loop.ogg"},
                  {used.mBirds, found.mBirds, "data/audio/ambient/birds_1.ogg"}};
    for (const auto& file : shared)
    {
        if (file.found && !file.used)
            printf("note: %s is shipped but no object uses it yet (kShippedSharedFiles)\n", file.name);
        if (file.used && !file.found)
            printf("warning: the objects name %s, which is not in the game folder\n", file.name);
    }
    return ContentObjects::MakeAll(used, files, error);
}
} // namespace

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(
        argc, argv, "makeObjects",
        [](const std::vector<ContentFiles::OutputFile>& files)
        { return std::to_string(files.size()) + " object files"; },
        MakeObjects);
}
