/*
 * Draws the client's start picture, logos, cursors and loading bar pixel by pixel, and writes the
 * small XML files that go with them. MakeAll calls one picture function per texture, passes the
 * canvas to DdsFile and collects the results in a list. The picture functions start from a clear
 * canvas and either set pixels outright or go through Blend, which FillRect, FillDisc and DrawWord
 * build on. What is drawn later covers what came before, so the order of the steps in a picture
 * matters. Shapes, colours and hash seeds are fixed numbers, so nothing varies between runs.
 */
#include "tools/content/clientScreens.h"

#include "tools/content/textureSet.h"

#include <cmath>
#include <cstring>
#include <string>

namespace ContentClientScreens
{
// The order is fixed by MakeAll, which picks files by index: 0 to 2 get the arrow, 3 to 5 the
// cross and 6 the hand. The select files are numbered 0, 1 and 3, so an index is not always the
// number in the name.
const char* const kCursorFiles[7] = {
    "system/textures/cursor_select_0.dds", "system/textures/cursor_select_1.dds", "system/textures/cursor_select_3.dds",
    "system/textures/cursor_target_0.dds", "system/textures/cursor_target_1.dds", "system/textures/cursor_target_2.dds",
    "system/textures/cursor_interact.dds",
};

namespace
{
using ContentFiles::OutputFile;
using ContentTextures::Canvas;
using ContentTextures::Colour;
using ContentTextures::ToArgb;

// Capital letters five pixels wide and seven high, one row per byte (the
// top row first, the high bit of the five on the left).
struct Glyph
{
    char mLetter;
    // The top row of A is 0x0E, binary 01110: the three middle pixels are set and the outer two
    // are clear.
    uint8_t mRows[7];
};
// Only these letters can be drawn. A new word with another letter needs a glyph here first, or
// DrawWord leaves a gap in its place.
const Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
};

// Gives null for a letter without a glyph, lower case included, so the caller must test the
// result.
const Glyph* FindGlyph(char letter)
{
    for (const Glyph& glyph : kGlyphs)
    {
        if (glyph.mLetter == letter)
            return &glyph;
    }
    return nullptr;
}

void Blend(Canvas& canvas, int x, int y, const Colour& colour)
{
    // Pixels off the canvas are dropped before the casts to unsigned, which would turn a negative
    // position into a huge one. Shapes may therefore hang over the edge.
    if (x < 0 || y < 0 || x >= int(canvas.mWidth) || y >= int(canvas.mHeight))
        return;
    uint32_t& pixel = canvas.At(unsigned(x), unsigned(y));
    const float a = colour.a;
    const float oldA = float(pixel >> 24) / 255.0f;
    const Colour old{float((pixel >> 16) & 0xFF) / 255.0f, float((pixel >> 8) & 0xFF) / 255.0f,
                     float(pixel & 0xFF) / 255.0f, oldA};
    const Colour mixed{old.r + (colour.r - old.r) * a, old.g + (colour.g - old.g) * a, old.b + (colour.b - old.b) * a,
                       oldA + (1.0f - oldA) * a};
    pixel = ToArgb(mixed);
}

// Right and bottom are not included, so rectangles that share an edge do not overlap, and an empty
// or reversed range draws nothing.
void FillRect(Canvas& canvas, int left, int top, int right, int bottom, const Colour& colour)
{
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
            Blend(canvas, x, y, colour);
    }
}

// The word in blocky letters of scale pixels per glyph pixel, centred on x,
// with a darker copy one step down and right as its shadow.
void DrawWord(Canvas& canvas, const char* word, int centreX, int top, int scale, const Colour& colour)
{
    // Five pixels of letter and one of gap.
    const int advance = 6 * scale;
    // The gap after the last letter is taken off so that the word centres on what is seen:
    // MIRELUNE at scale 8 is 8 * 48 - 8 = 376 wide and starts at 256 - 188 = 68.
    const int width = int(strlen(word)) * advance - scale;
    const int left = centreX - width / 2;
    const Colour shadow{0.0f, 0.0f, 0.0f, 0.6f};
    // The whole shadow is laid first and the letters second. Done pixel by pixel, the shadow of
    // one glyph pixel would darken neighbours already drawn.
    for (int pass = 0; pass < 2; ++pass)
    {
        // At scale 8 the shadow is moved by 5 pixels, at scale 6 by 4.
        const int offset = pass == 0 ? scale / 2 + 1 : 0;
        for (size_t i = 0; word[i] != 0; ++i)
        {
            const Glyph* glyph = FindGlyph(word[i]);
            if (glyph == nullptr)
                continue;
            for (int row = 0; row < 7; ++row)
            {
                for (int column = 0; column < 5; ++column)
                {
                    // Column 0 reads bit 4, the leftmost pixel, and column 4 reads bit 0.
                    if ((glyph->mRows[row] >> (4 - column) & 1) == 0)
                        continue;
                    const int x = left + int(i) * advance + column * scale + offset;
                    const int y = top + row * scale + offset;
                    FillRect(canvas, x, y, x + scale, y + scale, pass == 0 ? shadow : colour);
                }
            }
        }
    }
}

// Fills a disc with a soft edge about one pixel wide, so that it does not look jagged. The centre
// may lie between pixels.
void FillDisc(Canvas& canvas, float cx, float cy, float radius, const Colour& colour)
{
    // One more pixel on each side leaves room for the soft edge, which reaches half a pixel past
    // the radius.
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
    {
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x)
        {
            // Measured from the middle of the pixel, hence the added halves.
            const float d = std::sqrt((float(x) + 0.5f - cx) * (float(x) + 0.5f - cx) +
                                      (float(y) + 0.5f - cy) * (float(y) + 0.5f - cy));
            // With radius 20, a pixel 19.5 away is fully covered, one 20 away is half covered and
            // one 20.5 away is left alone.
            const float cover = ContentTextures::Clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0.0f)
                Blend(canvas, x, y, Colour{colour.r, colour.g, colour.b, colour.a * cover});
        }
    }
}

// The title banner fills the pixels 5 to 507 across and 5 to 145 down: a
// night sky with a crescent moon over a marsh line, and the name.
Canvas TitlePicture()
{
    // The picture is square, but the banner takes only the top part; the rest stays at zero, fully
    // clear.
    Canvas canvas(512, 512, 0);
    for (int y = 5; y < 145; ++y)
    {
        // Runs from 0 at the top row to almost 1 at the last, blending the blue of the upper sky
        // into violet.
        const float t = float(y - 5) / 140.0f;
        const Colour sky =
            ContentTextures::MixColour(Colour{0.05f, 0.07f, 0.18f, 1.0f}, Colour{0.20f, 0.16f, 0.30f, 1.0f}, t);
        for (int x = 5; x < 507; ++x)
        {
            const float grain = ContentTextures::ValueNoise(float(x) * 0.08f, float(y) * 0.08f, 64, 11) * 0.05f;
            canvas.At(unsigned(x), unsigned(y)) = ToArgb(ContentTextures::Scale(sky, 0.95f + grain));
        }
    }
    // Stars.
    for (uint32_t i = 0; i < 60; ++i)
    {
        // A hash of the star's number stands in for a random generator, so the stars fall in the
        // same places each time. Different bits choose across, down and brightness.
        const uint32_t h = ContentTextures::HashLattice(int32_t(i), 3, 29);
        const int x = 8 + int(h % 496);
        // Rows 8 to 77 keep the stars above the marsh, whose edge lies no higher than about row
        // 117.
        const int y = 8 + int((h >> 12) % 70);
        Blend(canvas, x, y, Colour{1.0f, 1.0f, 0.9f, 0.4f + float((h >> 24) & 0x7F) / 255.0f});
    }
    // The moon: a bright disc with a sky-coloured disc cut out of it.
    FillDisc(canvas, 478.0f, 34.0f, 20.0f, Colour{0.98f, 0.93f, 0.72f, 1.0f});
    // The cut is painted, because Blend cannot remove what is there. Its colour is that of the sky
    // near the disc's centre: at row 29 the gradient is at 24 / 140 = 0.17, about 0.076, 0.085,
    // 0.20. Change the sky and this must follow.
    FillDisc(canvas, 487.0f, 29.0f, 17.0f, Colour{0.07f, 0.08f, 0.20f, 1.0f});
    // The marsh: a dark band with a wavy top edge and reflections.
    for (int x = 5; x < 507; ++x)
    {
        // Two waves of different length keep the edge from looking regular. Together they stay
        // within 6 pixels of row 122, so the reflections 6 rows lower still fall inside the
        // banner.
        const int edge = 122 + int(4.0f * std::sin(float(x) * 0.05f) + 2.0f * std::sin(float(x) * 0.13f));
        for (int y = edge; y < 145; ++y)
            canvas.At(unsigned(x), unsigned(y)) = ToArgb(Colour{0.04f, 0.10f, 0.09f, 1.0f});
        // Three columns in every seven, which makes a row of short dashes that follows the edge.
        if (x % 7 < 3)
            Blend(canvas, x, edge + 6, Colour{0.9f, 0.85f, 0.6f, 0.25f});
    }
    // The letters cover rows 40 to 95 and end at column 444, left of the moon, which begins at
    // 458.
    DrawWord(canvas, "MIRELUNE", 256, 40, 8, Colour{0.92f, 0.80f, 0.45f, 1.0f});
    return canvas;
}

// A publisher logo: a 512 x 128 picture with a sign and the name on a clear
// ground, so it stands on any background.
Canvas LogoPicture(const char* name, int sign)
{
    // Sign 0 is the quill, 1 the amber drop, and any other value the ring.
    Canvas canvas(512, 128, 0);
    const Colour ink{0.93f, 0.90f, 0.82f, 1.0f};
    if (sign == 0)
    {
        // A quill: a long slanted vane with a dark stem.
        for (int i = 0; i < 70; ++i)
        {
            // Each step moves about 1.3 pixels, so the discs run together into one stroke from
            // (60, 100) up to about (99, 21).
            const float t = float(i) / 70.0f;
            const float x = 60.0f + t * 40.0f;
            const float y = 100.0f - t * 80.0f;
            // The sine makes the vane 2 pixels in radius at the ends and 11 in the middle.
            FillDisc(canvas, x, y, 2.0f + 9.0f * std::sin(t * 3.14159f), Colour{0.85f, 0.82f, 0.75f, 0.9f});
            FillDisc(canvas, x, y, 1.2f, Colour{0.2f, 0.2f, 0.25f, 1.0f});
        }
    }
    else if (sign == 1)
    {
        // A drop of amber with a light on it.
        FillDisc(canvas, 80.0f, 70.0f, 34.0f, Colour{0.85f, 0.52f, 0.10f, 1.0f});
        // Set 2 pixels lower than the disc behind it, which leaves a dark rim of 10 pixels at the
        // top and 6 at the bottom.
        FillDisc(canvas, 80.0f, 72.0f, 26.0f, Colour{0.95f, 0.68f, 0.20f, 1.0f});
        FillDisc(canvas, 70.0f, 58.0f, 7.0f, Colour{1.0f, 0.95f, 0.80f, 0.8f});
    }
    else
    {
        // A ring of the moon's colour.
        FillDisc(canvas, 80.0f, 64.0f, 36.0f, Colour{0.92f, 0.80f, 0.45f, 1.0f});
        FillDisc(canvas, 80.0f, 64.0f, 26.0f, Colour{0.0f, 0.0f, 0.0f, 0.0f});
        // The hole is cut by writing zero straight to the canvas, since blending cannot lower a
        // pixel's alpha.
        for (int y = 0; y < 128; ++y)
        {
            for (int x = 40; x < 120; ++x)
            {
                const float d = std::sqrt(float((x - 80) * (x - 80) + (y - 64) * (y - 64)));
                if (d < 26.0f)
                    canvas.At(unsigned(x), unsigned(y)) = 0;
            }
        }
    }
    // At scale 6 the letters are 42 high, so row 43 centres them in 128. A name of nine letters is
    // 318 wide and starts at 151, clear of the sign.
    DrawWord(canvas, name, 310, 43, 6, ink);
    return canvas;
}

// Cursors are 32 x 32 with the hot spot at their centre (15, 15).
Canvas ArrowCursor(const Colour& fill)
{
    Canvas canvas(32, 32, 0);
    // Only the lower right quarter is drawn, because the tip has to lie on the hot spot. The arrow
    // widens by a pixel per row up to 12, and its last row is canvas row 30.
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x <= y && x < 12; ++x)
        {
            // Left side, slanted side, bottom row and the cut-off right side make a dark outline
            // that shows up on light ground.
            const bool edge = x == 0 || x == y || y == 15 || x == 11;
            canvas.At(unsigned(15 + x), unsigned(15 + y)) = ToArgb(edge ? Colour{0.05f, 0.05f, 0.05f, 1.0f} : fill);
        }
    }
    return canvas;
}

Canvas CrossCursor(const Colour& colour)
{
    Canvas canvas(32, 32, 0);
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            const float d = std::sqrt(float((x - 15) * (x - 15) + (y - 15) * (y - 15)));
            const bool ring = d > 9.0f && d < 12.0f;
            // The hairs leave a gap on both sides of the ring. The limit of 15.5 drops column and
            // row 31, which lie 16 away, so all four arms are equally long.
            const bool hair = (x == 15 || y == 15) && (d < 6.0f || d > 13.0f) && d < 15.5f;
            if (ring || hair)
                canvas.At(unsigned(x), unsigned(y)) = ToArgb(colour);
        }
    }
    return canvas;
}

Canvas HandCursor()
{
    Canvas canvas(32, 32, 0);
    FillDisc(canvas, 15.5f, 18.0f, 8.0f, Colour{0.95f, 0.85f, 0.65f, 1.0f});
    // Fingers are 3 pixels wide with a gap of 1, and the second is 2 pixels longer. They run down
    // to row 16, into the palm; both are opaque and of one colour, so no seam shows.
    for (int finger = 0; finger < 4; ++finger)
        FillRect(canvas, 9 + finger * 4, 4 + (finger == 1 ? -2 : 0), 12 + finger * 4, 16,
                 Colour{0.95f, 0.85f, 0.65f, 1.0f});
    return canvas;
}

// The loading bar's sheet (64 x 32): the frame behind the bar in the top
// half (a dark well with a light rim, 8-pixel corners), the bar below (a
// gold gradient with 4-pixel ends).
Canvas LoadingBarSheet()
{
    Canvas canvas(64, 32, 0);
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            // A rim of 2 pixels fits inside the 4-pixel corners that MakeAll cuts, so stretching
            // the middle cells leaves its thickness alone at the corners.
            const bool rim = x < 2 || x > 61 || y < 2 || y > 13;
            canvas.At(unsigned(x), unsigned(y)) =
                ToArgb(rim ? Colour{0.55f, 0.48f, 0.35f, 1.0f} : Colour{0.08f, 0.07f, 0.06f, 0.9f});
        }
    }
    for (int y = 16; y < 32; ++y)
    {
        // Divided by 15 and not 16, so that row 31 gets the full dark gold.
        const float t = float(y - 16) / 15.0f;
        const Colour gold =
            ContentTextures::MixColour(Colour{1.0f, 0.86f, 0.45f, 1.0f}, Colour{0.70f, 0.45f, 0.10f, 1.0f}, t);
        for (int x = 0; x < 64; ++x)
            canvas.At(unsigned(x), unsigned(y)) = ToArgb(gold);
    }
    return canvas;
}

OutputFile Text(const char* path, const std::string& text)
{
    return OutputFile{path, ContentFiles::TextBytes(text)};
}

// Describes a frame cut into nine cells, each written as x, y, width and height. The sheet must be
// 64 pixels wide, and twice the corner must be less than both 64 and the height, or the middle
// cells vanish.
std::string FrameFile(const char* texture, int top, int height, int corner)
{
    // For top 16, height 16 and corner 4 the middle is 8 high and 56 wide: the centre cell is
    // 4,20,56,8 and the bottom right one 60,28,4,4.
    const int middle = height - 2 * corner;
    const int innerWidth = 64 - 2 * corner;
    auto cell = [](int x, int y, int w, int h)
    { return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h); };
    return std::string("<guiRenderFrame texture=\"") + texture + "\"\n\ttopLeft=\"" + cell(0, top, corner, corner) +
           "\" topMiddle=\"" + cell(corner, top, innerWidth, corner) + "\" topRight=\"" +
           cell(64 - corner, top, corner, corner) + "\"\n\tmiddleLeft=\"" + cell(0, top + corner, corner, middle) +
           "\" middleMiddle=\"" + cell(corner, top + corner, innerWidth, middle) + "\" middleRight=\"" +
           cell(64 - corner, top + corner, corner, middle) + "\"\n\tbottomLeft=\"" +
           cell(0, top + corner + middle, corner, corner) + "\" bottomMiddle=\"" +
           cell(corner, top + corner + middle, innerWidth, corner) + "\" bottomRight=\"" +
           cell(64 - corner, top + corner + middle, corner, corner) +
           "\"\n\ttopRepeatX=\"stretch\" middleRepeatX=\"stretch\" bottomRepeatX=\"stretch\" "
           "middleRepeatY=\"stretch\"/>\n";
}
} // namespace

// Builds the list afresh on each call. Nothing is written to disk here.
std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> files;
    const uint32_t argb = TextureFormat::A8R8G8B8;
    files.push_back(ContentTextures::DdsFile("system/textures/start.dds", argb, TitlePicture(), false));
    files.push_back(
        ContentTextures::DdsFile("system/textures/logos_default.dds", argb, LogoPicture("MIRELUNE", 2), false));
    files.push_back(
        ContentTextures::DdsFile("system/textures/logos_quillmark.dds", argb, LogoPicture("QUILLMARK", 0), false));
    files.push_back(
        ContentTextures::DdsFile("system/textures/logos_ambervale.dds", argb, LogoPicture("AMBERVALE", 1), false));

    // Colours follow the order of kCursorFiles, so the third arrow colour, a grey, goes to
    // cursor_select_3.
    const Colour select[3] = {{0.95f, 0.95f, 0.95f, 1.0f}, {0.55f, 0.85f, 0.55f, 1.0f}, {0.6f, 0.6f, 0.6f, 1.0f}};
    const Colour target[3] = {{0.95f, 0.25f, 0.2f, 1.0f}, {0.35f, 0.9f, 0.35f, 1.0f}, {0.65f, 0.65f, 0.65f, 1.0f}};
    for (int i = 0; i < 3; ++i)
        files.push_back(ContentTextures::DdsFile(kCursorFiles[i], argb, ArrowCursor(select[i]), false));
    for (int i = 0; i < 3; ++i)
        files.push_back(ContentTextures::DdsFile(kCursorFiles[3 + i], argb, CrossCursor(target[i]), false));
    files.push_back(ContentTextures::DdsFile(kCursorFiles[6], argb, HandCursor(), false));

    files.push_back(ContentTextures::DdsFile("system/textures/loadingBar.dds", argb, LoadingBarSheet(), false));
    // Both frames cut from the one sheet made above: rows 0 to 15 for the frame behind, rows 16 to
    // 31 for the bar. Moving either half in LoadingBarSheet means changing these numbers too.
    files.push_back(Text("system/loadingProgressBehind.xml", FrameFile("system/textures/loadingBar.dds", 0, 16, 4)));
    files.push_back(Text("system/loadingProgressBar.xml", FrameFile("system/textures/loadingBar.dds", 16, 16, 4)));

    files.push_back(Text("system/hints.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                             "<!-- Each hint is a language key; the loading screen shows one. -->\n"
                                             "<hints>\n"
                                             "\t<hint>hint.targetAlly</hint>\n"
                                             "\t<hint>hint.queueAction</hint>\n"
                                             "\t<hint>hint.chat</hint>\n"
                                             "\t<hint>hint.map</hint>\n"
                                             "\t<hint>hint.weaponSet</hint>\n"
                                             "</hints>\n"));
    // The starting values must lie within their limits: pitch 34 between 12 and 75, distance 24
    // between 6 and 42.
    files.push_back(Text("system/cameraGame.xml",
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<!-- The game camera: angles in degrees, distances in world units. It starts far and\n"
                         "     flat enough to show the fight some forty units ahead of the creature, and zooms\n"
                         "     in close or out to survey the field. -->\n"
                         "<camera pitch=\"34\" minPitch=\"12\" maxPitch=\"75\" rotation=\"0\" distance=\"24\" "
                         "minDistance=\"6\" maxDistance=\"42\" mouseZoomSpeed=\"3\" mousePitchSpeed=\"0.005\" "
                         "mouseRotationSpeed=\"0.008\" keyboardZoomSpeed=\"20\" keyboardPitchSpeed=\"1\" "
                         "keyboardRotationSpeed=\"2\" />\n"));
    // These paths are plain text that no code here checks, so a renamed file has to be renamed in
    // this list as well.
    files.push_back(Text("system/preload.xml",
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<!-- Loaded once when the client starts, so the first game finds them cached. -->\n"
                         "<preload>\n"
                         "\t<creature src=\"data/creatures/reaver.xml\" />\n"
                         "\t<creature src=\"data/creatures/prowler.xml\" />\n"
                         "\t<particleSystem src=\"data/particles/blood_hit.xml\" />\n"
                         "\t<particleSystem src=\"data/particles/cast_dark.xml\" />\n"
                         "\t<sound src=\"data/audio/interface_generic_click.ogg\" />\n"
                         "\t<sound src=\"data/audio/interface_map_ping.ogg\" />\n"
                         "</preload>\n"));
    return files;
}
} // namespace ContentClientScreens
