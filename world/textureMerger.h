#pragma once

#include "util/string.h"

#include <cstdint>

class Device3D;
class Texture;
struct TextureData;

// Generated textures: a colour image and a separate single-channel image
// combined into one 32-bit texture with its full mip chain, saved once as a
// DDS file in temporary/ and loaded from there afterwards. A cached file is
// named after a digest of its source names and made again only when it is
// missing or older than one of its sources.

// "temporary/" + the digest text of the two names joined + ".dds". The
// order of the names matters.
String GeneratedTextureFileName(const char* firstName, const char* secondName = "");
// True when the cached file must be made (again): it does not exist, or a
// source that exists is newer than it. Names are game paths (any case).
bool IsGeneratedFileStale(const char* cacheFile, const char* source, const char* secondSource = nullptr);

// Builds and saves a 32-bit texture whose colour comes from rgbFile (R8G8B8,
// or A8R8G8B8 with a warning) and whose alpha from alphaFile (L8). In each
// direction the sizes must be equal, or one of them 1 (it is repeated). False,
// with a log line, when a source cannot be used or the result cannot be
// saved; no file is left then. Uses the program's device unless one is given.
bool MergeTextureRGBAlpha(const char* alphaFile, const char* rgbFile, const char* outFile);
bool MergeTextureRGBAlpha(Device3D* device, const char* alphaFile, const char* rgbFile, const char* outFile);
// The same for one source (R8G8B8 gets alpha 255, A8R8G8B8 keeps its own).
bool MergeTextureARGB(const char* sourceFile, const char* outFile);
bool MergeTextureARGB(Device3D* device, const char* sourceFile, const char* outFile);

// Fills every level below the top of a lockable 32-bit texture with the 2 x 2
// box average (truncated) of the level above; a level one pixel wide or high
// reads its missing neighbours from column or row 0.
void BuildMipChain(Texture* texture);

// One pixel of a locked level: the 32-bit pixel, or for an 8-bit image the
// byte repeated in all four bytes (grey with alpha equal to the grey). An x
// at or beyond the width reads column 0, a y at or beyond the height row 0.
uint32_t GetTexturePixel(const TextureData& data, uint32_t x, uint32_t y);
// Writes one 32-bit pixel of a locked level (ignored outside it).
void SetTexturePixel(TextureData& data, uint32_t x, uint32_t y, uint32_t value);

// 1 above 1, 0 below 0, else the value.
float Clamp01(float value);
