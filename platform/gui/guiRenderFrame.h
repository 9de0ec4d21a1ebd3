#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/rect.h"

class Device3D;
class Texture;
class GUIManager2;
class XMLNode;

// A nine-slice frame: four corners drawn at their size, four edges and the
// middle stretched (or tiled) to fill a rectangle. The cells are pixel
// rectangles of one texture. Frame files hold one "guiRenderFrame" element,
// described in this folder's README.
class GUIRenderFrame
{
public:
    enum Piece
    {
        TopLeft = 0,
        TopMiddle,
        TopRight,
        MiddleLeft,
        MiddleMiddle,
        MiddleRight,
        BottomLeft,
        BottomMiddle,
        BottomRight,
        PieceCount,
    };

    // How a middle piece fills its length.
    enum class Fill
    {
        Stretch,
        Repeat,
        // Drawn once at its own size.
        None,
    };

    explicit GUIRenderFrame(Device3D* device);
    ~GUIRenderFrame();
    GUIRenderFrame(const GUIRenderFrame&) = delete;
    GUIRenderFrame& operator=(const GUIRenderFrame&) = delete;

    // Reads a frame file of the game folder; false (with a log line) when it
    // is missing or not a frame. A failed load leaves the frame empty.
    bool FromFile(const char* path);
    // Reads the text of one guiRenderFrame element. Attribute names without a
    // value are passed over.
    bool FromXML(const char* text);
    bool FromNode(XMLNode* node);

    // Queues the frame over a rectangle on a manager.
    void Draw(GUIManager2* manager, const Rect& rect, uint32_t colour, int blendMode, const Rect* clip) const;
    static void Render(const GUIRenderFrame* frame, GUIManager2* manager, const Rect& rect, uint32_t colour,
                       int blendMode, const Rect* clip);

    // The nine screen rectangles of the frame drawn over a rectangle (empty
    // for missing pieces). Corners shrink evenly when the rectangle is
    // smaller than they are.
    void Layout(const Rect& rect, Rect pieces[PieceCount]) const;

    bool IsLoaded() const { return mLoaded; }
    bool HasPiece(Piece piece) const { return mHasCell[piece]; }
    // A piece's cell: x, y, width, height in texels, as a rectangle.
    const Rect& GetCell(Piece piece) const { return mCells[piece]; }
    Fill GetFillX(int row) const { return mFillX[row]; }
    Fill GetFillY() const { return mFillY; }
    const char* GetTextureName() const { return mTextureName.c_str(); }
    Texture* GetTexture() const { return mTexture; }

private:
    void Clear();

    Device3D* mDevice;
    Texture* mTexture = nullptr;
    std::string mTextureName;
    Rect mCells[PieceCount];
    bool mHasCell[PieceCount] = {};
    // Horizontal fill of the middle piece of the top, middle and bottom row;
    // vertical fill of the middle row.
    Fill mFillX[3] = {Fill::Stretch, Fill::Stretch, Fill::Stretch};
    Fill mFillY = Fill::Stretch;
    bool mLoaded = false;
};

// Reads "x,y,w,h" (pixels) into a rectangle (left, top, left + w, top + h);
// false when the text does not hold four numbers or a size is negative.
bool ParsePixelCell(const char* text, Rect& cell);
