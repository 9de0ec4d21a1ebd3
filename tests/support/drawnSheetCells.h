#pragma once

#include "platform/graphics/ddsImage.h"
#include "platform/graphics/texture.h"
#include "platform/gui/guiManager2.h"
#include "support/sheetPixels.h"
#include "support/testPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The cells of a sheet that the last frame drew but that hold no pixel in
// the shipped sheet: each as "x,y,w,h" in sheet pixels. A cell the code
// names but the content never painted draws as nothing, which no look at
// the code shows. drawn counts the distinct cells of the sheet the frame
// used.
inline std::vector<std::string> EmptyDrawnSheetCells(const GUIManager2& manager, const char* sheetPath, int* drawn)
{
    std::vector<std::string> empty;
    *drawn = 0;
    DdsImage sheet;
    std::string error;
    const std::string file = std::string(MIRELUNE_TEST_GAME_DIR) + "/" + sheetPath;
    if (!LoadSheet(file.c_str(), sheet, error))
    {
        empty.push_back(error);
        return empty;
    }
    std::vector<std::string> seen;
    for (const GUIRenderItem& item : manager.GetRenderItems())
    {
        if (item.mKind != GUIRenderItem::Kind::Rectangle || item.mTexture == nullptr ||
            std::strstr(item.mTexture->GetName(), sheetPath) == nullptr)
            continue;
        // Bars are cut from their cells, so a cell is read by the part of
        // it that the frame drew; a mirrored piece reads the same cell.
        const float w = float(sheet.mWidth), h = float(sheet.mHeight);
        const Rect& uv = item.mTextureRect;
        const int left = int(std::floor(std::min(uv.left, uv.right) * w + 0.01f));
        const int top = int(std::floor(std::min(uv.top, uv.bottom) * h + 0.01f));
        const int right = int(std::ceil(std::max(uv.left, uv.right) * w - 0.01f));
        const int bottom = int(std::ceil(std::max(uv.top, uv.bottom) * h - 0.01f));
        const std::string name = std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right - left) +
                                 "," + std::to_string(bottom - top);
        bool known = false;
        for (const std::string& s : seen)
            known = known || s == name;
        if (known || right <= left || bottom <= top)
            continue;
        seen.push_back(name);
        int lit = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                ScreenColour c;
                if (SheetTexel(sheet, unsigned(x), unsigned(y), &c) && c.a > 0)
                    ++lit;
            }
        if (lit == 0)
            empty.push_back(name);
    }
    *drawn = int(seen.size());
    return empty;
}
