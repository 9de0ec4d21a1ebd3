#pragma once

// The game's own sounds and music, synthesised from code: every sound is a
// short function of fixed seeds over the kit in tools/soundKit.h, encoded as
// Ogg Vorbis with fixed settings, so making them again gives the same bytes.
// makeSounds writes them into the game folder; the tests make them to check
// that the shipped files are current and that the game can play them.

#include "tools/content/contentFiles.h"

#include <string>
#include <vector>

namespace ContentSounds
{
struct Recipe
{
    const char* mPath; // relative to the game folder
    int mChannels;
    // Loops are made to join their own start without a seam.
    bool mLoop;
    float mQuality;                // Vorbis quality
    std::vector<float> (*mMake)(); // interleaved samples at kRate
};

const std::vector<Recipe>& Recipes();

// Every sound encoded, in the order of the recipes; false with the reason in
// error when one does not encode.
bool MakeFiles(std::vector<ContentFiles::OutputFile>& files, std::string& error);
} // namespace ContentSounds
