// makeSounds <game folder>: synthesises the game's own sounds and music
// (combat, creatures, spells, objects, ambient loops, interface signals and
// the music) into data/audio/ of the game folder. Every sound comes
// from fixed seeds, so running it again gives the same bytes; see
// tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/soundSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(
        argc, argv, "makeSounds",
        [](const std::vector<ContentFiles::OutputFile>& files) { return std::to_string(files.size()) + " sounds"; },
        [](const std::filesystem::path&, std::vector<ContentFiles::OutputFile>& files, std::string& error)
        { return ContentSounds::MakeFiles(files, error); });
}
