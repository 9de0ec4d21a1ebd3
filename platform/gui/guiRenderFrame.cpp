/*
 * Draws a resizable frame from up to nine cells of one texture: corners, edges and a middle.
 * FromFile and FromXML find a guiRenderFrame element and hand it to FromNode, which reads the
 * cells, the fill modes and the texture. Draw then has Layout divide the target rectangle into
 * nine pieces and queues one textured rectangle per tile on the GUIManager2. The texture is held
 * from FromNode until Clear, which starts each load and also runs in the destructor.
 */
#include "platform/gui/guiRenderFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gui/guiGraphics.h"
#include "platform/gui/guiManager2.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"

namespace
{
// Attribute names in piece order, row by row: Draw takes i / 3 as the row and i % 3 as the column,
// and Layout builds the same index.
const char* const kPieceNames[GUIRenderFrame::PieceCount] = {"topLeft",    "topMiddle",    "topRight",
                                                             "middleLeft", "middleMiddle", "middleRight",
                                                             "bottomLeft", "bottomMiddle", "bottomRight"};
const char* const kRowNames[3] = {"top", "middle", "bottom"};

// A fill word; a value listing the choices ("stretch|repeat|none") takes the first.
GUIRenderFrame::Fill ParseFill(const char* text)
{
    std::string word(text);
    size_t bar = word.find('|');
    if (bar != std::string::npos)
        word.resize(bar);
    if (String::TextEqualsNoCase(word.c_str(), "repeat"))
        return GUIRenderFrame::Fill::Repeat;
    if (String::TextEqualsNoCase(word.c_str(), "none"))
        return GUIRenderFrame::Fill::None;
    // An unknown or empty word stretches too.
    return GUIRenderFrame::Fill::Stretch;
}

// Copies the first element's text with value-less attribute names removed,
// since the reader wants a value for every attribute.
std::string DropBareAttributes(const char* text)
{
    // For example <a x="1" b y="2"/> loses only the b; the spaces on both sides of it stay.
    std::string out;
    const char* p = text;
    // Up to the element's name.
    const char* open = strchr(p, '<');
    if (open == nullptr)
        return text;
    out.append(p, open + 1);
    p = open + 1;
    while (*p && !isspace(static_cast<unsigned char>(*p)) && *p != '>' && *p != '/')
        out.push_back(*p++);
    while (*p)
    {
        // From the end of the first tag on, the text is copied untouched, so child elements keep
        // their bare names.
        if (*p == '>' || (*p == '/' && p[1] == '>'))
        {
            out.append(p);
            break;
        }
        if (isspace(static_cast<unsigned char>(*p)))
        {
            out.push_back(' ');
            ++p;
            continue;
        }
        // An attribute name, maybe followed by = "value".
        const char* nameStart = p;
        // A '/' that does not close the tag gives an empty name here; the last branch then steps
        // over it, or the loop would never advance.
        while (*p && !isspace(static_cast<unsigned char>(*p)) && *p != '=' && *p != '>' && *p != '/')
            ++p;
        const char* nameEnd = p;
        // Looks past spaces so that a name written apart from its '=' still counts as having a
        // value.
        const char* q = p;
        while (*q && isspace(static_cast<unsigned char>(*q)))
            ++q;
        if (*q == '=')
        {
            // The value is copied up to its closing double quote, so a '>' or '/' inside it does
            // not end the tag. Without a closed pair the whole text goes back unchanged.
            const char* quote = strchr(q, '"');
            const char* close = quote ? strchr(quote + 1, '"') : nullptr;
            if (close == nullptr)
                return text;
            out.append(nameStart, close + 1);
            p = close + 1;
        }
        else
        {
            // A bare name (or a stray '/'): dropped.
            if (nameEnd == nameStart)
                ++p;
        }
    }
    return out;
}
} // namespace

// Reads "x, y, width, height" and stores edges: "8, 16, 32, 4" becomes left 8, top 16, right 40,
// bottom 20. On failure cell is left as it was; a zero size is accepted.
bool ParsePixelCell(const char* text, Rect& cell)
{
    if (text == nullptr)
        return false;
    float values[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        char* end = nullptr;
        values[i] = strtof(p, &end);
        // strtof leaves end at p when it finds no number, and it accepts words such as "inf" and
        // "nan", hence the finite check.
        if (end == p || !std::isfinite(values[i]))
            return false;
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (i < 3)
        {
            if (*p != ',')
                return false;
            ++p;
        }
    }
    if (values[2] < 0.0f || values[3] < 0.0f)
        return false;
    cell = Rect(values[0], values[1], values[0] + values[2], values[1] + values[3]);
    return true;
}

GUIRenderFrame::GUIRenderFrame(Device3D* device) : mDevice(device) {}

GUIRenderFrame::~GUIRenderFrame()
{
    Clear();
}

// Returns the frame to its unloaded state. The texture pointer is nulled after the release, so
// repeated calls, as when FromFile and then FromNode clear, release it once.
void GUIRenderFrame::Clear()
{
    if (mTexture != nullptr)
        GUIReleaseTexture(mTexture);
    mTexture = nullptr;
    mTextureName.clear();
    for (int i = 0; i < PieceCount; ++i)
    {
        mHasCell[i] = false;
        mCells[i] = Rect();
    }
    for (Fill& fill : mFillX)
        fill = Fill::Stretch;
    mFillY = Fill::Stretch;
    mLoaded = false;
}

// The old contents go first, so a failed load leaves an empty frame and not the previous one.
bool GUIRenderFrame::FromFile(const char* path)
{
    Clear();
    XMLDocument document;
    if (path == nullptr || !document.Load(path))
    {
        LogError("Failed to load frame %s", path ? path : "(none)");
        return false;
    }
    XMLNodeList* frames = document.GetChildren("guiRenderFrame");
    if (frames == nullptr || frames->Length() == 0)
    {
        LogError("No guiRenderFrame element in %s", path);
        return false;
    }
    return FromNode(frames->Get(0));
}

// Unlike FromFile, this tolerates attributes without a value in the first element.
bool GUIRenderFrame::FromXML(const char* text)
{
    Clear();
    if (text == nullptr)
        return false;
    std::string cleaned = DropBareAttributes(text);
    XMLDocument document;
    if (!document.ParseText(cleaned.c_str()))
    {
        LogError("Failed to read an inline frame");
        return false;
    }
    XMLNodeList* frames = document.GetChildren("guiRenderFrame");
    if (frames == nullptr || frames->Length() == 0)
        return false;
    return FromNode(frames->Get(0));
}

// Succeeds when at least one cell is valid. An absent piece is skipped silently, a malformed one
// with a warning, and the others still load.
bool GUIRenderFrame::FromNode(XMLNode* node)
{
    Clear();
    if (node == nullptr)
        return false;
    bool any = false;
    for (int i = 0; i < PieceCount; ++i)
    {
        if (!node->AttributeExists(kPieceNames[i]))
            continue;
        Rect cell;
        if (ParsePixelCell(node->GetAttribute(kPieceNames[i]), cell))
        {
            mCells[i] = cell;
            mHasCell[i] = true;
            any = true;
        }
        else
            LogWarning("Frame piece %s has a bad cell \"%s\"", kPieceNames[i], node->GetAttribute(kPieceNames[i]));
    }
    for (int row = 0; row < 3; ++row)
    {
        std::string name = std::string(kRowNames[row]) + "RepeatX";
        if (node->AttributeExists(name.c_str()))
            mFillX[row] = ParseFill(node->GetAttribute(name.c_str()));
    }
    // Only the middle row has a vertical fill, while each row has its own horizontal one.
    if (node->AttributeExists("middleRepeatY"))
        mFillY = ParseFill(node->GetAttribute("middleRepeatY"));
    mTextureName = node->GetAttribute("texture");
    if (!mTextureName.empty())
        mTexture = GUIAcquireTexture(mDevice, mTextureName.c_str());
    // Depends on the cells alone, not on whether a texture was acquired.
    mLoaded = any;
    return any;
}

// The widest cell of a side sets that column's width and the tallest sets the row's height, so the
// pieces share straight edges. A piece without a cell gets an empty rectangle and its neighbours
// do not grow into it.
void GUIRenderFrame::Layout(const Rect& rect, Rect pieces[PieceCount]) const
{
    float leftW = std::max({mCells[TopLeft].GetWidth(), mCells[MiddleLeft].GetWidth(), mCells[BottomLeft].GetWidth()});
    float rightW =
        std::max({mCells[TopRight].GetWidth(), mCells[MiddleRight].GetWidth(), mCells[BottomRight].GetWidth()});
    float topH = std::max({mCells[TopLeft].GetHeight(), mCells[TopMiddle].GetHeight(), mCells[TopRight].GetHeight()});
    float bottomH =
        std::max({mCells[BottomLeft].GetHeight(), mCells[BottomMiddle].GetHeight(), mCells[BottomRight].GetHeight()});
    float width = std::max(0.0f, rect.GetWidth());
    float height = std::max(0.0f, rect.GetHeight());
    // Borders too wide for the rectangle shrink in proportion: 30 and 10 in a width of 20 become
    // 15 and 5, leaving no middle.
    if (leftW + rightW > width && leftW + rightW > 0.0f)
    {
        float scale = width / (leftW + rightW);
        leftW *= scale;
        rightW *= scale;
    }
    if (topH + bottomH > height && topH + bottomH > 0.0f)
    {
        float scale = height / (topH + bottomH);
        topH *= scale;
        bottomH *= scale;
    }
    // With left 100, width 200 and borders 16 and 24, the column edges are 100, 116, 276 and 300.
    float xs[4] = {rect.left, rect.left + leftW, rect.left + width - rightW, rect.left + width};
    float ys[4] = {rect.top, rect.top + topH, rect.top + height - bottomH, rect.top + height};
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            int i = row * 3 + col;
            pieces[i] = mHasCell[i] ? Rect(xs[col], ys[row], xs[col + 1], ys[row + 1]) : Rect();
        }
    }
}

void GUIRenderFrame::Draw(GUIManager2* manager, const Rect& rect, uint32_t colour, int blendMode,
                          const Rect* clip) const
{
    if (manager == nullptr || !mLoaded)
        return;
    float texW = 1.0f, texH = 1.0f;
    // Cells are in texels; the size turns them into texture fractions below.
    GUITextureSize(mTexture, texW, texH);
    Rect pieces[PieceCount];
    Layout(rect, pieces);
    for (int i = 0; i < PieceCount; ++i)
    {
        if (!mHasCell[i] || pieces[i].IsEmpty())
            continue;
        const Rect& cell = mCells[i];
        int row = i / 3;
        int col = i % 3;
        // Corners always stretch; only the middle column repeats across and only the middle row
        // repeats down.
        Fill fillX = col == 1 ? mFillX[row] : Fill::Stretch;
        Fill fillY = row == 1 ? mFillY : Fill::Stretch;
        // Tiles below a pixel, or more than a screen's worth, are stretched instead.
        if (fillX == Fill::Repeat && (cell.GetWidth() < 1.0f || pieces[i].GetWidth() / cell.GetWidth() > 1024.0f))
            fillX = Fill::Stretch;
        if (fillY == Fill::Repeat && (cell.GetHeight() < 1.0f || pieces[i].GetHeight() / cell.GetHeight() > 1024.0f))
            fillY = Fill::Stretch;
        // Each direction may pass its own limit while the product does not: 100 by 50 tiles make
        // 5000, so both stretch.
        if (fillX == Fill::Repeat && fillY == Fill::Repeat &&
            pieces[i].GetWidth() / cell.GetWidth() * pieces[i].GetHeight() / cell.GetHeight() > 4096.0f)
            fillX = fillY = Fill::Stretch;
        // Tiles: one for a stretched direction, as many cells as fit for a
        // repeated one (the last one cut), one cell-sized for "none".
        float stepX = fillX == Fill::Stretch ? pieces[i].GetWidth() : cell.GetWidth();
        float stepY = fillY == Fill::Stretch ? pieces[i].GetHeight() : cell.GetHeight();
        // A zero-sized cell with fill "none" ends here.
        if (stepX <= 0.0f || stepY <= 0.0f)
            continue;
        // A piece 70 wide with a 32 wide cell takes three tiles, the last one 6 wide.
        int countX = fillX == Fill::Repeat ? int(std::ceil(pieces[i].GetWidth() / stepX)) : 1;
        int countY = fillY == Fill::Repeat ? int(std::ceil(pieces[i].GetHeight() / stepY)) : 1;
        for (int ty = 0; ty < countY; ++ty)
        {
            for (int tx = 0; tx < countX; ++tx)
            {
                Rect tile(pieces[i].left + tx * stepX, pieces[i].top + ty * stepY, 0.0f, 0.0f);
                tile.right = std::min(tile.left + stepX, pieces[i].right);
                tile.bottom = std::min(tile.top + stepY, pieces[i].bottom);
                // A cut tile shows only as many texels as it is wide, so the pattern is cropped
                // and not squeezed.
                float u1 = fillX == Fill::Stretch ? cell.right : cell.left + (tile.right - tile.left);
                float v1 = fillY == Fill::Stretch ? cell.bottom : cell.top + (tile.bottom - tile.top);
                Rect uv(cell.left / texW, cell.top / texH, u1 / texW, v1 / texH);
                // Nearest-texel filtering keeps texels of adjoining cells from blending in at the
                // tile edges.
                manager->AddRenderItem(tile, mTexture, blendMode, uv, colour, clip, GUIFilter::Point);
            }
        }
    }
}

// Lets callers draw an optional frame without testing for null themselves.
void GUIRenderFrame::Render(const GUIRenderFrame* frame, GUIManager2* manager, const Rect& rect, uint32_t colour,
                            int blendMode, const Rect* clip)
{
    if (frame != nullptr)
        frame->Draw(manager, rect, colour, blendMode, clip);
}
