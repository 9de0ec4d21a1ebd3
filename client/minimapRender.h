#pragma once

#include <cstdint>
#include <vector>

// The level's map picture, levels/<name>/map.dds, which the in-game map
// window shows: the level drawn from straight above, tile by tile (a tile
// is 64 x 64 world units, 4 x 4 terrain patches), each tile read back from
// the screen and shrunk to 64 x 64 pixels, then all of them put together at
// 64 pixels per 64 units with a full chain of smaller levels. Patches beyond
// the last whole tile are left out.
constexpr unsigned kMinimapTileSize = 64;

// Renders the map of the client world (the level being edited); false,
// with a log line, when there is no level or the screen cannot be read
// (then no map is written). The camera, the render distances, the view and
// the cloud shadows are as before afterwards.
bool RenderMinimap();

// One 64 x 64 tile from a screen picture (0xAARRGGBB, top row first): only
// the centred square as high as the picture is sampled, each tile pixel the
// mean colour of the screen pixels it covers, alpha 255.
void ShrinkScreenToTile(const std::vector<uint32_t>& pixels, unsigned width, unsigned height,
                        std::vector<uint32_t>& tile);
