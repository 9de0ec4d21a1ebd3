#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The launcher draws with its own code into a frame in memory: 400 x 300
// pixels 0xAARRGGBB, row 0 at the top. A colour's alpha says how much of it is
// laid over the pixel below; the frame's own alpha is kept as it is.
constexpr unsigned kLauncherFrameWidth = 400;
constexpr unsigned kLauncherFrameHeight = 300;

using LauncherFrame = std::vector<uint32_t>;

// Lays colour over pixel: an alpha of 255 replaces all four bytes; otherwise
// blue, green and red become colour * a + pixel * (1 - a) with a = alpha / 255
// (cut to whole numbers), and the pixel's alpha stays.
uint32_t BlendPixel(uint32_t colour, uint32_t pixel);

// Both ends inclusive; nothing when x0 > x1 or y0 > y1. Coordinates outside
// the frame are left out.
void FillRectangle(LauncherFrame& frame, unsigned x0, unsigned y0, unsigned x1, unsigned y1, uint32_t colour);
// The rectangle's border, each corner blended once.
void DrawRectangleOutline(LauncherFrame& frame, unsigned x0, unsigned y0, unsigned x1, unsigned y1, uint32_t colour);

// The progress display for a fraction 0..1 (outside that range it is held
// there): two frames and a bar of 1 + 316 * fraction pixels from x 42.
void DrawProgressDisplay(LauncherFrame& frame, double fraction);

// Reads a picture stored as a BMP: optionally the 14-byte file header, then a
// 40-byte (or longer) information header, then uncompressed 24-bit rows, bottom
// up, each padded to four bytes. The picture must be exactly the frame's size.
// False, with background untouched, for anything else or data cut short.
bool LoadBackground(const unsigned char* data, size_t size, LauncherFrame& background);

// The launcher's background picture as such a BMP (file header included),
// painted by code: a night sky over a lake with the moon reflected in it.
std::vector<unsigned char> MakeBackgroundBitmap();

// The window's icon, kLauncherIconSize squared pixels 0xAARRGGBB: the moon of
// the picture on a transparent ground.
constexpr unsigned kLauncherIconSize = 32;
std::vector<uint32_t> MakeLauncherIcon();
