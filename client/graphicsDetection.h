#pragma once

// The adapters the game refuses to start on, and the settings it picks for
// known ones, by the adapter's description (compared without regard to
// case).
bool IsUnsupportedAdapter(const char* description);

// Sets anti-aliasing, shader quality, reflections and the high-quality
// creature shadows for a known adapter; true when it knew the adapter. Other
// adapters keep the settings as they are.
bool AutoDetectGraphicsSettings(const char* description);
