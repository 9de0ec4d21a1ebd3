#pragma once

// What the level editor draws and reads, made from code: the brush stamps
// (system/hmBrushes.xml naming the 64 cells of system/textures/hmBrushes.dds),
// the pictures of its windows (the bottom bar's buttons system/textures/gui.dds,
// the brush window hmBrushesGUI.dds, the material window material.dds and
// the two selection markers guiSelect16x16.dds and guiSelect32x32.dds) and
// the editor camera's settings system/cameraEdit.xml.

#include "tools/content/contentFiles.h"

#include <cstdint>
#include <vector>

namespace ContentEditor
{
constexpr unsigned kStampCount = 64;
// Brush strength of stamp index in size 0..3 at cell (row, column) of its
// 32 x 32 grid; the stroke's centre is cell (15, 15).
uint8_t StampStrength(unsigned index, unsigned size, unsigned row, unsigned column);

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentEditor
