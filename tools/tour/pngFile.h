#pragma once

#include <cstdint>
#include <vector>

// Writes pixels (0xAARRGGBB, rows top down, no padding) as an RGB PNG file.
// The image data is stored without compression: the writer needs no outside
// library, and any viewer reads it. False when the file cannot be written.
bool WritePngFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height);

// True when every pixel has the colour of the first one (alpha ignored): a
// frame that nothing was drawn into.
bool IsBlankPicture(const std::vector<uint32_t>& pixels);
