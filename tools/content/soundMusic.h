#pragma once

// The game's music: short tunes written as chord progressions, each bar
// filled by pad, bass, arpeggio, melody and percussion patterns, rendered into
// a loop of exactly the tune's length. Notes that ring past the end wrap
// round into the start and the reverb runs round the loop twice, so that a
// tune played again and again never jumps.

#include <vector>

namespace SoundMusic
{
// The menu: a minor-key walk at 90 beats a minute, twelve bars ending on the
// dominant so the loop turns back home.
std::vector<float> MenuMusic();

// Calm level music: a major-key pastoral at 76 beats a minute, chimes and a
// breathy lead over a soft pad and a shaker.
std::vector<float> LevelCalm();

// Battle music: a driving minor-key ostinato at 140 beats a minute, with
// brass-like stabs, running plucks and drums with tom fills.
std::vector<float> LevelBattle();
} // namespace SoundMusic
