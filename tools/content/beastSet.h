#pragma once

// The four-legged creatures and the traps, made from code: a quadruped
// skeleton with its animations, the skinned bodies of the Prowler's pet (a
// lean big cat, one coat per team) and of the wolf (grey and shaggy), and the
// two traps (a spiked mine disc and a toothed jaw trap) with tiny skeletons
// of their own. Every file is a function of fixed numbers and seeds, so
// making them again gives the same bytes; makeBeasts writes them into the
// game folder and the tests check the shipped copies against them.

#include "tools/content/contentFiles.h"
#include "tools/content/textureSet.h"

#include <vector>

namespace ContentBeasts
{
using ContentFiles::OutputFile;

using ContentTextures::Colour;

struct Coat
{
    Colour mBack, mBelly, mMarking;
    float mStripes; // how strongly stripes show (0: none)
    float mStreaks; // long fur streaks along the body
    Colour mEye, mNose, mIvory, mInnerEar;
    uint32_t mSeed;
};

// A tawny big cat with darker bands for the Light, a near-black violet one
// with bright violet bands and red eyes for the Dark, and the grey wolf with
// a dark saddle and pale belly. Bands and saddles keep the hue of the back,
// only lighter or darker.
inline const Coat kLightPetCoat{{0.72f, 0.52f, 0.26f, 1},
                                {0.93f, 0.85f, 0.68f, 1},
                                {0.27f, 0.195f, 0.0975f, 1},
                                0.8f,
                                0.15f,
                                {1.0f, 0.82f, 0.2f, 1},
                                {0.18f, 0.12f, 0.1f, 1},
                                {0.95f, 0.92f, 0.82f, 1},
                                {0.85f, 0.6f, 0.55f, 1},
                                101};

inline const Coat kDarkPetCoat{
    {0.14f, 0.1f, 0.18f, 1},  {0.3f, 0.27f, 0.32f, 1}, {0.42f, 0.3f, 0.54f, 1}, 0.7f, 0.15f, {1.0f, 0.22f, 0.12f, 1},
    {0.05f, 0.05f, 0.05f, 1}, {0.9f, 0.88f, 0.8f, 1},  {0.4f, 0.25f, 0.3f, 1},  202};

inline const Coat kWolfCoat{
    {0.36f, 0.35f, 0.34f, 1}, {0.78f, 0.76f, 0.72f, 1}, {0.18f, 0.17f, 0.17f, 1}, 0.0f, 0.6f, {0.85f, 0.7f, 0.25f, 1},
    {0.06f, 0.06f, 0.06f, 1}, {0.9f, 0.88f, 0.78f, 1},  {0.5f, 0.38f, 0.36f, 1},  303};

// The two shades of each trap's metal: dark iron, pale blue-silver mithral.
inline const Colour kMineMetal[2] = {{0.16f, 0.16f, 0.15f, 1}, {0.42f, 0.4f, 0.36f, 1}};

inline const Colour kJawsMetal[2] = {{0.5f, 0.56f, 0.64f, 1}, {0.86f, 0.91f, 0.98f, 1}};

std::vector<OutputFile> MakeAll();
} // namespace ContentBeasts
