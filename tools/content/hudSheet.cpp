#include "tools/content/hudSheet.h"

#include "platform/graphics/ddsImage.h"
#include "tools/content/textureSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace ContentHud
{
const Cell kHudCells[] = {
    // Player bars: background, then the fills by pool and condition.
    {"barBackground", 384, 262, 156, 34},
    {"staminaFill", 384, 302, 140, 18},
    {"manaFill", 384, 326, 140, 18},
    {"healthFill", 384, 350, 140, 18},
    {"allyHealthFill", 531, 302, 140, 18},
    {"poisonedHealthFill", 531, 326, 140, 18},
    {"bleedingHealthFill", 531, 350, 140, 18},
    // Name plates and their thin pool lines.
    {"plate", 544, 262, 156, 34},
    {"targetPlate", 384, 643, 158, 52},
    {"plateManaFill", 701, 262, 70, 3},
    {"plateStaminaFill", 701, 267, 70, 3},
    {"dropTargetButton", 339, 262, 35, 35},
    // Allies list.
    {"allyRow", 384, 374, 156, 34},
    {"allyRowHealthFill", 384, 414, 118, 18},
    // Slot and effect frames.
    {"iconFrame", 384, 192, 64, 64},
    {"beneficialRing", 236, 192, 64, 64},
    {"harmfulRing", 310, 192, 64, 64},
    {"activeTab", 294, 9, 54, 30},
    {"orderTargetValid", 448, 454, 48, 48},
    {"orderTargetInvalid", 384, 454, 48, 48},
    // The slots' key numbers 1 to 9, ten pixels apart.
    {"keyNumbers", 384, 438, 90, 10},
    // Buttons.
    {"chatButton", 35, 823, 26, 22},
    {"menuButton", 222, 11, 64, 33},
    {"clock", 492, 23, 56, 56},
    {"closeSmall", 232, 84, 15, 15},
    {"closeLarge", 480, 518, 34, 34},
    // The quick-slot editor's swap arrow, laid over the gap between two
    // slot frames.
    {"swapArrow", 225, 103, 25, 55},
    // Cost icons of a skill's tool tip.
    {"manaCost", 232, 64, 14, 14},
    {"staminaCost", 252, 64, 14, 14},
    {"range", 272, 64, 14, 14},
    {"cooldown", 312, 64, 14, 14},
    {"castingTime", 332, 64, 14, 14},
    // Chat panel.
    {"chatBackground", 34, 850, 426, 125},
    {"chatInput", 34, 986, 426, 28},
    // Score panels of the game modes.
    {"upperPanel", 628, 400, 396, 216},
    {"lowerPanel", 628, 630, 396, 216},
    // Frames read by system/castingBarBehind.xml, castingBar.xml and
    // frontEndBox.xml.
    {"castingBarBehind", 10, 100, 48, 32},
    {"castingBar", 70, 100, 24, 16},
    {"frontEndBox", 10, 140, 48, 48},
    // The map: the minimap's frame, the creature markers, the compass marks
    // (+z, -z, +x, -x) and the ping ring.
    {"mapFrame", 9, 366, 172, 162},
    {"mapTeam", 200, 425, 32, 32},
    {"mapEnemy", 264, 425, 32, 32},
    {"mapInanimate", 296, 425, 32, 32},
    {"mapAlly", 264, 457, 32, 32},
    {"mapInanimateAlly", 296, 457, 32, 32},
    {"compassNorth", 274, 496, 16, 16},
    {"compassSouth", 210, 496, 16, 16},
    {"compassEast", 306, 496, 16, 16},
    {"compassWest", 242, 496, 16, 16},
    {"mapPing", 210, 570, 32, 32},
    // The modes' map markers: an outpost with no owner, the other team's,
    // the own team's, the Light and the Dark emblem; a relic's places.
    {"outpostFree", 303, 528, 24, 24},
    {"outpostOther", 303, 560, 24, 24},
    {"outpostOwn", 303, 592, 24, 24},
    {"emblemLight", 303, 624, 24, 24},
    {"emblemDark", 303, 656, 24, 24},
    // The mode reads it 24 wide; its last two columns are the next cell's.
    {"relicDropped", 281, 528, 22, 24},
    {"relicFriendCarrier", 206, 528, 24, 24},
    {"relicEnemyCarrier", 231, 528, 24, 24},
    {"relicSpawnPoint", 256, 528, 24, 24},
    {"dropPoint", 332, 560, 24, 24},
    // The relic track: open, carried and captured, Dark above Light.
    {"darkRelicOpen", 976, 256, 48, 48},
    {"darkRelicCarried", 880, 256, 48, 48},
    {"darkRelicCaptured", 928, 256, 48, 48},
    {"lightRelicOpen", 976, 304, 48, 48},
    {"lightRelicCarried", 880, 304, 48, 48},
    {"lightRelicCaptured", 928, 304, 48, 48},
    // Domination's blessing slots: background, frames and level bars of the
    // own and the other team, and the four gods.
    {"blessingSlot", 702, 976, 38, 46},
    {"blessingFrameOwn", 869, 992, 27, 24},
    {"blessingFrameOther", 900, 992, 27, 24},
    {"blessingBarOwn", 780, 981, 24, 5},
    {"blessingBarOther", 750, 981, 24, 5},
    {"godOshtar", 750, 992, 24, 24},
    {"godVulmek", 780, 992, 24, 24},
    {"godSelAurin", 810, 992, 24, 24},
    {"godThamra", 840, 992, 24, 24},
    // The 25 rank icons, 16 x 16 from x 694: ranks 1 to 7 on y 358, 8 to 15
    // on 342, 16 to 23 on 326, 24 at the start of 310 and 25 at (808, 326).
    {"rankIcons", 678, 310, 146, 64},
    // The allies list's class icons, by the creature file's id.
    {"classTemplar", 478, 192, 18, 18},
    {"classReaver", 454, 216, 18, 18},
    {"classWitch", 454, 192, 18, 18},
    {"classShadowblade", 478, 216, 18, 18},
    {"classSeeker", 502, 192, 18, 18},
    {"classProwler", 502, 216, 18, 18},
    // The front end: the bottom bar's emblem, the server list's row icon
    // and refresh button, and the two big buttons over the character ring.
    {"emblem", 909, 914, 85, 24},
    {"serverIcon", 515, 872, 16, 16},
    {"refreshButton", 496, 872, 15, 15},
    {"playNowButton", 769, 848, 240, 50},
    {"createCharacterButton", 10, 700, 240, 50},
    {nullptr, 0, 0, 0, 0},
};
} // namespace ContentHud

namespace
{
using ContentHud::kSheetSize;

struct Sheet
{
    ContentTextures::Canvas mCanvas{kSheetSize, kSheetSize, 0};

    void Put(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < int(kSheetSize) && y < int(kSheetSize))
            mCanvas.At(unsigned(x), unsigned(y)) = c;
    }
    void Fill(int x, int y, int w, int h, uint32_t c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Put(i, j, c);
    }
    // A box with a border, its inside running from the top colour down to
    // the bottom one.
    void Framed(int x, int y, int w, int h, int border, uint32_t edge, uint32_t top, uint32_t bottom)
    {
        Fill(x, y, w, h, edge);
        for (int j = border; j < h - border; ++j)
        {
            const float t = h > 2 * border + 1 ? float(j - border) / float(h - 2 * border - 1) : 0.0f;
            Fill(x + border, y + j, w - 2 * border, 1, Blend(top, bottom, t));
        }
    }
    // A bar fill: lighter along its upper third so that it reads as rounded.
    void Bar(int x, int y, int w, int h, uint32_t colour)
    {
        for (int j = 0; j < h; ++j)
        {
            const float t = h > 1 ? float(j) / float(h - 1) : 0.0f;
            const float light = t < 0.35f ? 1.25f - 0.7f * t : 1.0f - 0.35f * (t - 0.35f);
            Fill(x, y + j, w, 1, Shade(colour, light));
        }
    }
    // A ring of a width inside a square cell; the middle stays clear.
    void Ring(int x, int y, int size, int width, uint32_t colour)
    {
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
            {
                const int d = std::min(std::min(i, j), std::min(size - 1 - i, size - 1 - j));
                if (d < width)
                    Put(x + i, y + j, d == 0 ? Shade(colour, 0.6f) : colour);
            }
    }
    void Disc(float cx, float cy, float radius, uint32_t colour)
    {
        for (int j = int(cy - radius) - 1; j <= int(cy + radius) + 1; ++j)
            for (int i = int(cx - radius) - 1; i <= int(cx + radius) + 1; ++i)
                if ((float(i) + 0.5f - cx) * (float(i) + 0.5f - cx) + (float(j) + 0.5f - cy) * (float(j) + 0.5f - cy) <=
                    radius * radius)
                    Put(i, j, colour);
    }
    void Line(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2) + 1;
        for (int s = 0; s <= steps; ++s)
        {
            const float t = float(s) / float(steps);
            Put(int(x0 + (x1 - x0) * t), int(y0 + (y1 - y0) * t), colour);
        }
    }

    static uint32_t Blend(uint32_t a, uint32_t b, float t)
    {
        uint32_t c = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const float x = float((a >> shift) & 0xFF), y = float((b >> shift) & 0xFF);
            c |= uint32_t(x + (y - x) * t + 0.5f) << shift;
        }
        return c;
    }
    static uint32_t Shade(uint32_t c, float k)
    {
        uint32_t out = c & 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const float v = std::min(255.0f, float((c >> shift) & 0xFF) * k);
            out |= uint32_t(v + 0.5f) << shift;
        }
        return out;
    }
};

const ContentHud::Cell& CellNamed(const char* name)
{
    for (const ContentHud::Cell* c = ContentHud::kHudCells; c->mName != nullptr; ++c)
        if (std::string(c->mName) == name)
            return *c;
    // The table above names every cell painted below.
    static const ContentHud::Cell kNone = {"", 0, 0, 0, 0};
    return kNone;
}

// Digits 1 to 9 in a 3 x 5 grid, one bit a pixel, rows top first.
const uint16_t kDigits[9] = {
    0b010110010010111, 0b111001111100111, 0b111001111001111, 0b101101111001001, 0b111100111001111,
    0b111100111101111, 0b111001001001001, 0b111101111101111, 0b111101111001111,
};

void PaintDigit(Sheet& s, int x, int y, int digit)
{
    s.Framed(x, y, 10, 10, 1, 0xFF202430, 0xE0101418, 0xE0101418);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kDigits[digit - 1] >> (14 - (row * 3 + col)) & 1)
                s.Put(x + 3 + col, y + 2 + row, 0xFFF0E8C8);
}

void PaintClock(Sheet& s, const ContentHud::Cell& c)
{
    const float cx = float(c.mX) + c.mWidth * 0.5f, cy = float(c.mY) + c.mHeight * 0.5f;
    s.Disc(cx, cy, 27.0f, 0xFF8A7440);
    s.Disc(cx, cy, 24.0f, 0xFF1A1E2A);
    for (int hour = 0; hour < 12; ++hour)
    {
        const float a = float(hour) * 3.14159265f / 6.0f;
        s.Disc(cx + std::sin(a) * 20.0f, cy - std::cos(a) * 20.0f, hour % 3 == 0 ? 2.0f : 1.0f, 0xFFE0D0A0);
    }
    s.Line(cx, cy, cx, cy - 16.0f, 0xFFF0F0F0);
    s.Line(cx, cy, cx + 10.0f, cy + 4.0f, 0xFFF0F0F0);
    s.Disc(cx, cy, 2.0f, 0xFFF0D060);
}

void PaintChatButton(Sheet& s, const ContentHud::Cell& c)
{
    s.Framed(c.mX, c.mY, c.mWidth, c.mHeight, 1, 0xFF9AA8C8, 0xFF3A4868, 0xFF1E2638);
    // A speech bubble with a tail at its lower left.
    s.Fill(c.mX + 5, c.mY + 4, 16, 10, 0xFFF0F0F0);
    s.Fill(c.mX + 7, c.mY + 14, 3, 2, 0xFFF0F0F0);
    s.Fill(c.mX + 6, c.mY + 16, 2, 2, 0xFFF0F0F0);
    for (int dot = 0; dot < 3; ++dot)
        s.Fill(c.mX + 8 + 4 * dot, c.mY + 8, 2, 2, 0xFF3A4868);
}

void PaintClose(Sheet& s, const ContentHud::Cell& c)
{
    s.Framed(c.mX, c.mY, c.mWidth, c.mHeight, 1, 0xFFB0A080, 0xFF6A2020, 0xFF401010);
    const float m = float(c.mWidth) * 0.25f;
    for (int k = 0; k < 2; ++k)
    {
        s.Line(float(c.mX) + m + float(k), float(c.mY) + m, float(c.mX + c.mWidth) - m + float(k) - 1,
               float(c.mY + c.mHeight) - m - 1, 0xFFF0F0F0);
        s.Line(float(c.mX + c.mWidth) - m + float(k) - 1, float(c.mY) + m, float(c.mX) + m + float(k),
               float(c.mY + c.mHeight) - m - 1, 0xFFF0F0F0);
    }
}

void PaintCostIcons(Sheet& s)
{
    const ContentHud::Cell& mana = CellNamed("manaCost");
    s.Disc(float(mana.mX) + 7.0f, float(mana.mY) + 8.0f, 5.0f, 0xFF3070F0); // a drop
    s.Fill(mana.mX + 6, mana.mY + 1, 2, 3, 0xFF3070F0);
    const ContentHud::Cell& stamina = CellNamed("staminaCost");
    for (int j = 0; j < 14; ++j) // a bolt
        s.Fill(stamina.mX + (j < 7 ? 8 - j / 2 : 11 - j / 2), stamina.mY + j, 3, 1, 0xFFF0C830);
    const ContentHud::Cell& range = CellNamed("range");
    s.Line(float(range.mX) + 1, float(range.mY) + 12, float(range.mX) + 12, float(range.mY) + 1, 0xFFE0E0E0);
    s.Fill(range.mX + 8, range.mY + 1, 5, 2, 0xFFE0E0E0);
    s.Fill(range.mX + 11, range.mY + 1, 2, 5, 0xFFE0E0E0);
    const ContentHud::Cell& cooldown = CellNamed("cooldown");
    s.Disc(float(cooldown.mX) + 7.0f, float(cooldown.mY) + 7.0f, 6.0f, 0xFFC0C8D8);
    s.Disc(float(cooldown.mX) + 7.0f, float(cooldown.mY) + 7.0f, 4.5f, 0xFF202838);
    s.Fill(cooldown.mX + 7, cooldown.mY + 3, 1, 5, 0xFFC0C8D8);
    s.Fill(cooldown.mX + 7, cooldown.mY + 7, 3, 1, 0xFFC0C8D8);
    const ContentHud::Cell& cast = CellNamed("castingTime");
    for (int j = 1; j < 13; ++j) // an hourglass: wide at the ends, narrow in the middle
    {
        const int half = std::abs(2 * j - 13) / 2;
        s.Fill(cast.mX + 7 - half, cast.mY + j, 2 * half + 1, 1, 0xFFE8C070);
    }
}

// Two arrows, the upper one pointing right and the lower one left, light on
// a dark outline so that they read over any frame or picture; the rest of
// the cell stays clear.
void PaintSwapArrow(Sheet& s, const ContentHud::Cell& c)
{
    const float rows[2] = {17.0f, 38.0f};
    auto inside = [&](float x, float y, float grow)
    {
        for (int a = 0; a < 2; ++a)
        {
            // Measured along the arrow from its tail: the lower one is the
            // upper one mirrored.
            const float along = a == 0 ? x : float(c.mWidth) - x;
            const float across = std::fabs(y - rows[a]);
            if (along >= 3.0f - grow && along <= 14.5f && across <= 1.5f + grow)
                return true;
            if (along >= 12.5f - grow && along <= 22.5f + grow && across <= (22.5f + grow - along) * 0.75f)
                return true;
        }
        return false;
    };
    for (int j = 0; j < c.mHeight; ++j)
        for (int i = 0; i < c.mWidth; ++i)
        {
            const float x = float(i) + 0.5f;
            const float y = float(j) + 0.5f;
            if (inside(x, y, 0.0f))
                s.Put(c.mX + i, c.mY + j, Sheet::Blend(0xFFF4ECC8, 0xFFC8B078, y / float(c.mHeight)));
            else if (inside(x, y, 1.5f))
                s.Put(c.mX + i, c.mY + j, 0xFF101420);
        }
}

// A filled diamond centred in a cell.
void Diamond(Sheet& s, const ContentHud::Cell& c, int inset, uint32_t colour)
{
    const float cx = float(c.mX) + float(c.mWidth) * 0.5f;
    const float cy = float(c.mY) + float(c.mHeight) * 0.5f;
    const float r = float(std::min(c.mWidth, c.mHeight)) * 0.5f - float(inset);
    for (int j = c.mY; j < c.mY + c.mHeight; ++j)
        for (int i = c.mX; i < c.mX + c.mWidth; ++i)
            if (std::fabs(float(i) + 0.5f - cx) + std::fabs(float(j) + 0.5f - cy) <= r)
                s.Put(i, j, colour);
}

// A disc with a darker rim centred in a cell.
void Dot(Sheet& s, const ContentHud::Cell& c, float radius, uint32_t colour)
{
    const float cx = float(c.mX) + float(c.mWidth) * 0.5f;
    const float cy = float(c.mY) + float(c.mHeight) * 0.5f;
    s.Disc(cx, cy, radius, Sheet::Shade(colour, 0.45f));
    s.Disc(cx, cy, radius - 2.0f, colour);
}

// The pieces the map, the mode windows and the score tables draw.
void PaintWindowCells(Sheet& s)
{
    // The minimap frame: a ring round the disc at (84, 79) from the frame's
    // corner less its 10-pixel overhang, and a plate under it.
    const ContentHud::Cell& frame = CellNamed("mapFrame");
    const float cx = float(frame.mX) + 94.0f;
    const float cy = float(frame.mY) + 89.0f;
    for (int j = frame.mY; j < frame.mY + frame.mHeight; ++j)
        for (int i = frame.mX; i < frame.mX + frame.mWidth; ++i)
        {
            const float d = std::sqrt((float(i) + 0.5f - cx) * (float(i) + 0.5f - cx) +
                                      (float(j) + 0.5f - cy) * (float(j) + 0.5f - cy));
            if (d >= 54.0f && d < 58.0f)
                s.Put(i, j, 0xFF2A2418);
            else if (d >= 58.0f && d < 64.0f)
                s.Put(i, j, Sheet::Blend(0xFFD8C078, 0xFF8A7038, (d - 58.0f) / 6.0f));
            else if (d >= 64.0f && d < 66.0f)
                s.Put(i, j, 0xFF3A3020);
        }
    Dot(s, CellNamed("mapTeam"), 9.0f, 0xFF50A0FF);
    Dot(s, CellNamed("mapEnemy"), 8.0f, 0xFFE04030);
    Diamond(s, CellNamed("mapInanimate"), 8, 0xFFC07050);
    Dot(s, CellNamed("mapAlly"), 8.0f, 0xFF40D060);
    Diamond(s, CellNamed("mapInanimateAlly"), 8, 0xFF60B070);
    for (const char* mark : {"compassNorth", "compassSouth", "compassEast", "compassWest"})
        Diamond(s, CellNamed(mark), 2, 0xFFE8DCB0);
    // North carries a dark notch so that it reads apart from the others.
    const ContentHud::Cell& north = CellNamed("compassNorth");
    s.Fill(north.mX + 7, north.mY + 4, 2, 8, 0xFF402010);
    const ContentHud::Cell& ping = CellNamed("mapPing");
    // A round ring, clear inside, round a dot: the map tints it by kind.
    const float px = float(ping.mX) + 16.0f;
    const float py = float(ping.mY) + 16.0f;
    s.Disc(px, py, 15.0f, 0xFFFFFFFF);
    s.Disc(px, py, 12.0f, 0x00000000);
    s.Disc(px, py, 4.0f, 0xFFFFFFFF);

    Diamond(s, CellNamed("outpostFree"), 2, 0xFFB0B0B0);
    Diamond(s, CellNamed("outpostOther"), 2, 0xFFE04030);
    Diamond(s, CellNamed("outpostOwn"), 2, 0xFF40A0F0);
    Dot(s, CellNamed("emblemLight"), 10.0f, 0xFFF0E0A0);
    Dot(s, CellNamed("emblemDark"), 10.0f, 0xFF6A3C8A);
    Diamond(s, CellNamed("relicDropped"), 4, 0xFFF0C040);
    Dot(s, CellNamed("relicFriendCarrier"), 9.0f, 0xFF40D060);
    Dot(s, CellNamed("relicEnemyCarrier"), 9.0f, 0xFFE04030);
    Diamond(s, CellNamed("relicSpawnPoint"), 3, 0xFFA0A0C0);
    Diamond(s, CellNamed("dropPoint"), 2, 0xFF50C0C0);

    // Relics: a gem, dim while open, ringed while carried, bright once taken.
    const struct
    {
        const char* name;
        uint32_t colour;
        float light;
        bool ring;
    } relics[] = {
        {"darkRelicOpen", 0xFF8A5CB0, 0.45f, false},    {"darkRelicCarried", 0xFF8A5CB0, 0.8f, true},
        {"darkRelicCaptured", 0xFF8A5CB0, 1.2f, false}, {"lightRelicOpen", 0xFFE8C060, 0.45f, false},
        {"lightRelicCarried", 0xFFE8C060, 0.8f, true},  {"lightRelicCaptured", 0xFFE8C060, 1.2f, false},
    };
    for (const auto& relic : relics)
    {
        const ContentHud::Cell& c = CellNamed(relic.name);
        if (relic.ring)
            s.Ring(c.mX + 2, c.mY + 2, c.mWidth - 4, 3, 0xFFF0F0F0);
        Diamond(s, c, 8, Sheet::Shade(relic.colour, relic.light));
        Diamond(s, c, 16, Sheet::Shade(relic.colour, relic.light * 1.3f));
    }

    const ContentHud::Cell& slot = CellNamed("blessingSlot");
    s.Framed(slot.mX, slot.mY, slot.mWidth, slot.mHeight, 2, 0xFF8A8470, 0xE0202430, 0xE0101218);
    const ContentHud::Cell& own = CellNamed("blessingFrameOwn");
    s.Ring(own.mX, own.mY, std::min(own.mWidth, own.mHeight), 2, 0xFF40A0F0);
    const ContentHud::Cell& other = CellNamed("blessingFrameOther");
    s.Ring(other.mX, other.mY, std::min(other.mWidth, other.mHeight), 2, 0xFFE04030);
    s.Bar(CellNamed("blessingBarOwn").mX, CellNamed("blessingBarOwn").mY, 24, 5, 0xFF40A0F0);
    s.Bar(CellNamed("blessingBarOther").mX, CellNamed("blessingBarOther").mY, 24, 5, 0xFFE04030);
    const struct
    {
        const char* name;
        uint32_t colour;
    } gods[] = {
        {"godOshtar", 0xFFE0A040}, {"godVulmek", 0xFFD04030}, {"godSelAurin", 0xFF60B0E0}, {"godThamra", 0xFF60C060}};
    for (const auto& god : gods)
        Dot(s, CellNamed(god.name), 10.0f, god.colour);

    // Ranks: chevrons that gain a stripe every rank and turn from bronze
    // through silver to gold by row.
    const ContentHud::Cell& ranks = CellNamed("rankIcons");
    for (int n = 1; n <= 25; ++n)
    {
        int x = 0;
        int y = 0;
        if (n == 25)
        {
            x = 808;
            y = 326;
        }
        else if (n < 8)
        {
            x = 678 + 16 * n;
            y = 358;
        }
        else
        {
            const int r = (n - 8) / 8 + 1;
            x = 678 + 16 * (n - 8 * r);
            y = 358 - 16 * r;
        }
        if (x < ranks.mX || y < ranks.mY)
            continue;
        const uint32_t metal = n < 8 ? 0xFFB07840 : n < 16 ? 0xFFC8C8D0 : n < 24 ? 0xFFE8C040 : 0xFFFFE890;
        s.Framed(x, y, 16, 16, 1, Sheet::Shade(metal, 0.5f), 0xC0181820, 0xC0101014);
        const int stripes = 1 + (n - 1) % 8;
        for (int k = 0; k < stripes && k < 6; ++k)
            s.Fill(x + 3, y + 12 - 2 * k, 10, 1, metal);
        if (stripes > 6)
            s.Disc(float(x) + 8.0f, float(y) + 3.5f, 1.5f, metal);
    }
}

// The class icons: a dark tile in the class's colour with a light sign of
// its own, so that the six read apart at 18 pixels.
void PaintClassIcons(Sheet& s)
{
    const struct
    {
        const char* name;
        uint32_t colour;
        // Rows of the 10 x 10 sign, one bit a pixel, leftmost pixel first.
        uint16_t sign[10];
    } kIcons[] = {
        // A cross.
        {"classTemplar", 0xFFC8A040, {0x030, 0x030, 0x030, 0x3FF, 0x3FF, 0x030, 0x030, 0x030, 0x030, 0x030}},
        // An axe: a blade on a haft.
        {"classReaver", 0xFFB83020, {0x0F8, 0x1FC, 0x1FE, 0x1FE, 0x0FF, 0x03C, 0x060, 0x0C0, 0x180, 0x300}},
        // A crescent moon.
        {"classWitch", 0xFF8A40C0, {0x078, 0x00E, 0x007, 0x003, 0x003, 0x003, 0x003, 0x007, 0x00E, 0x078}},
        // A dagger, point up.
        {"classShadowblade", 0xFF505868, {0x020, 0x070, 0x070, 0x070, 0x070, 0x070, 0x1FC, 0x020, 0x070, 0x020}},
        // An eye.
        {"classSeeker", 0xFF2090A0, {0x000, 0x078, 0x186, 0x231, 0x27B, 0x27B, 0x231, 0x186, 0x078, 0x000}},
        // An arrow, point to the upper right.
        {"classProwler", 0xFF40902C, {0x3E0, 0x300, 0x280, 0x240, 0x020, 0x010, 0x008, 0x004, 0x002, 0x001}},
    };
    for (const auto& icon : kIcons)
    {
        const ContentHud::Cell& c = CellNamed(icon.name);
        s.Framed(c.mX, c.mY, c.mWidth, c.mHeight, 1, 0xFFE8E0C8, Sheet::Shade(icon.colour, 1.1f),
                 Sheet::Shade(icon.colour, 0.55f));
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 10; ++col)
                if (icon.sign[row] >> col & 1)
                    s.Put(c.mX + 4 + col, c.mY + 4 + row, 0xFFF8F4E8);
    }
}

// Capital letters in a 3 x 5 grid like the digits, for the emblem's name.
uint16_t Letter(char letter)
{
    switch (letter)
    {
    case 'M':
        return 0b101111111101101;
    case 'I':
        return 0b111010010010111;
    case 'R':
        return 0b110101110101101;
    case 'E':
        return 0b111100110100111;
    case 'L':
        return 0b100100100100111;
    case 'U':
        return 0b101101101101111;
    case 'N':
        return 0b110101101101101;
    default:
        return 0;
    }
}

// The bottom bar's emblem: the game's name in doubled pixel letters on a
// dark plate with a gold rim and a moon at each end.
void PaintEmblem(Sheet& s, const ContentHud::Cell& c)
{
    s.Framed(c.mX, c.mY, c.mWidth, c.mHeight, 1, 0xFFC0A050, 0xE0202838, 0xE00C1018);
    const char* name = "MIRELUNE";
    const int letters = 8, width = letters * 6 + (letters - 1) * 2;
    const int x0 = c.mX + (c.mWidth - width) / 2, y0 = c.mY + 7;
    for (int k = 0; k < letters; ++k)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (Letter(name[k]) >> (14 - (row * 3 + col)) & 1)
                    s.Fill(x0 + k * 8 + col * 2, y0 + row * 2, 2, 2, 0xFFF0E0A8);
    for (int side = 0; side < 2; ++side)
    {
        const float cx = side == 0 ? float(c.mX) + 6.5f : float(c.mX + c.mWidth) - 6.5f;
        s.Disc(cx, float(c.mY) + 12.0f, 3.5f, 0xFFF0E0A8);
        s.Disc(cx + (side == 0 ? 1.5f : -1.5f), float(c.mY) + 11.0f, 3.0f, 0xE0202838);
    }
}

// A server in the list: a globe with its meridian and two parallels.
void PaintServerIcon(Sheet& s, const ContentHud::Cell& c)
{
    const float cx = float(c.mX) + 8.0f, cy = float(c.mY) + 8.0f;
    s.Disc(cx, cy, 7.0f, 0xFF90B8E0);
    s.Disc(cx, cy, 6.0f, 0xFF2C5C98);
    s.Fill(c.mX + 2, c.mY + 8, 12, 1, 0xFF90B8E0);
    s.Fill(c.mX + 3, c.mY + 5, 10, 1, 0xFF90B8E0);
    s.Fill(c.mX + 3, c.mY + 11, 10, 1, 0xFF90B8E0);
    for (int j = 2; j < 14; ++j)
    {
        const int half = std::abs(j - 8) < 4 ? 3 : 2;
        s.Put(c.mX + 8 - half, c.mY + j, 0xFF90B8E0);
        s.Put(c.mX + 7 + half, c.mY + j, 0xFF90B8E0);
        s.Put(c.mX + 8, c.mY + j, 0xFF90B8E0);
    }
}

// Refreshing: a ring that is open at the top right, where an arrow head
// points on round it.
void PaintRefresh(Sheet& s, const ContentHud::Cell& c)
{
    s.Framed(c.mX, c.mY, c.mWidth, c.mHeight, 1, 0xFF8A96B0, 0xFF3A4868, 0xFF1E2638);
    const float cx = float(c.mX) + 7.5f, cy = float(c.mY) + 7.5f;
    for (int j = 0; j < c.mHeight; ++j)
        for (int i = 0; i < c.mWidth; ++i)
        {
            const float dx = float(i) + 0.5f - 7.5f, dy = float(j) + 0.5f - 7.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const bool gap = dx > 0.0f && dy < 0.0f && -dy > dx * 0.4f;
            if (d >= 3.0f && d <= 5.0f && !gap)
                s.Put(c.mX + i, c.mY + j, 0xFFF0F0F0);
        }
    // The head, at the ring's open end, pointing right.
    for (int k = 0; k < 4; ++k)
        s.Fill(int(cx) + 1 + k, int(cy) - 6 + k, 1, 7 - 2 * k, 0xFFF0F0F0);
}

// A big button: a bevelled plate, lighter at the top, with a rim and rounded
// corners; its ends stay clear by the margin so that the captions of the
// buttons it overlaps show.
void PaintBigButton(Sheet& s, const ContentHud::Cell& c, uint32_t rim, uint32_t top, uint32_t bottom)
{
    constexpr int kMargin = 12;
    const int x = c.mX + kMargin, w = c.mWidth - 2 * kMargin, y = c.mY + 3, h = c.mHeight - 6;
    constexpr int kCorner = 6;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            // Rounded corners: the pixels outside a quarter circle stay clear.
            const int cxd = i < kCorner ? kCorner - i : (i >= w - kCorner ? i - (w - kCorner - 1) : 0);
            const int cyd = j < kCorner ? kCorner - j : (j >= h - kCorner ? j - (h - kCorner - 1) : 0);
            const int d2 = cxd * cxd + cyd * cyd;
            if (d2 > kCorner * kCorner)
                continue;
            const bool edge = i < 2 || j < 2 || i >= w - 2 || j >= h - 2 || d2 > (kCorner - 2) * (kCorner - 2);
            const float t = float(j) / float(h - 1);
            uint32_t colour = edge ? rim : Sheet::Blend(top, bottom, t);
            // A light line under the upper rim reads as a bevel.
            if (!edge && j < 5)
                colour = Sheet::Shade(colour, 1.25f);
            s.Put(x + i, y + j, colour);
        }
}

// A nine-cell frame over a sheet cell with square corners of a size.
ContentFiles::OutputFile FrameFile(const char* path, const ContentHud::Cell& c, int corner)
{
    const int xs[3] = {c.mX, c.mX + corner, c.mX + c.mWidth - corner};
    const int ys[3] = {c.mY, c.mY + corner, c.mY + c.mHeight - corner};
    const int ws[3] = {corner, c.mWidth - 2 * corner, corner};
    const int hs[3] = {corner, c.mHeight - 2 * corner, corner};
    const char* rows[3] = {"top", "middle", "bottom"};
    const char* cols[3] = {"Left", "Middle", "Right"};
    std::string text = "<guiRenderFrame texture=\"system/textures/gameGUI.dds\"";
    for (int j = 0; j < 3; ++j)
    {
        text += "\n\t";
        for (int i = 0; i < 3; ++i)
            text += std::string(i ? " " : "") + rows[j] + cols[i] + "=\"" + std::to_string(xs[i]) + "," +
                    std::to_string(ys[j]) + "," + std::to_string(ws[i]) + "," + std::to_string(hs[j]) + "\"";
    }
    text += "/>\n";
    return {path, ContentFiles::TextBytes(text)};
}
} // namespace

namespace ContentHud
{
std::vector<ContentFiles::OutputFile> MakeAll()
{
    Sheet s;
    auto framed = [&](const char* name, int border, uint32_t edge, uint32_t top, uint32_t bottom)
    {
        const Cell& c = CellNamed(name);
        s.Framed(c.mX, c.mY, c.mWidth, c.mHeight, border, edge, top, bottom);
    };
    auto bar = [&](const char* name, uint32_t colour)
    {
        const Cell& c = CellNamed(name);
        s.Bar(c.mX, c.mY, c.mWidth, c.mHeight, colour);
    };

    // Bars and plates: dark troughs with a light rim; the fills are drawn
    // over their inside, 7 pixels in.
    framed("barBackground", 2, 0xFF7A8096, 0xE0181C28, 0xE00C0E16);
    framed("allyRow", 2, 0xFF7A8096, 0xE0181C28, 0xE00C0E16);
    framed("plate", 2, 0xFF8A8470, 0xD0141418, 0xD00A0A0E);
    framed("targetPlate", 3, 0xFFC0A050, 0xE0181820, 0xE00C0C10);
    bar("healthFill", 0xFFC82828);
    bar("allyRowHealthFill", 0xFF28B040);
    bar("allyHealthFill", 0xFF30C048);
    bar("poisonedHealthFill", 0xFF78B020);
    bar("bleedingHealthFill", 0xFF801018);
    bar("manaFill", 0xFF2C58D0);
    bar("staminaFill", 0xFFD8A820);
    bar("plateManaFill", 0xFF3C70F0);
    bar("plateStaminaFill", 0xFFF0C030);

    // Frames of icons: a gold frame for slots and effects, the coloured
    // rings that tell a good effect from a bad one, clear in the middle.
    const Cell& frame = CellNamed("iconFrame");
    s.Ring(frame.mX, frame.mY, frame.mWidth, 6, 0xFFB89848);
    s.Ring(CellNamed("beneficialRing").mX, CellNamed("beneficialRing").mY, 64, 6, 0xFF40D060);
    s.Ring(CellNamed("harmfulRing").mX, CellNamed("harmfulRing").mY, 64, 6, 0xFFE03030);
    framed("activeTab", 2, 0xFFFFE080, 0xC0F0C040, 0x40F0C040);
    framed("orderTargetValid", 2, 0xFF60F070, 0x6030C040, 0x6030C040);
    framed("orderTargetInvalid", 2, 0xFFF06060, 0x80C03030, 0x80C03030);
    framed("dropTargetButton", 2, 0xFFB0A080, 0xFF5A2020, 0xFF301010);
    const Cell& drop = CellNamed("dropTargetButton");
    s.Fill(drop.mX + 9, drop.mY + 16, 17, 3, 0xFFF0F0F0);

    // Buttons.
    framed("menuButton", 2, 0xFF9AA8C8, 0xFF4A5878, 0xFF262E44);
    PaintChatButton(s, CellNamed("chatButton"));
    PaintClock(s, CellNamed("clock"));
    PaintClose(s, CellNamed("closeSmall"));
    PaintClose(s, CellNamed("closeLarge"));
    PaintSwapArrow(s, CellNamed("swapArrow"));
    PaintCostIcons(s);
    for (int digit = 1; digit <= 9; ++digit)
        PaintDigit(s, CellNamed("keyNumbers").mX + 10 * (digit - 1), CellNamed("keyNumbers").mY, digit);

    // Panels.
    framed("chatBackground", 1, 0x80606878, 0x90101420, 0xA0080A10);
    framed("chatInput", 1, 0xFF8A96B0, 0xE00C1018, 0xE00C1018);
    framed("upperPanel", 3, 0xFFD8D0B0, 0xD0283450, 0xD0141C30);
    framed("lowerPanel", 3, 0xFF9890A0, 0xD0382030, 0xD01C1018);
    framed("castingBarBehind", 3, 0xFFA0A8B8, 0xE0101420, 0xE0101420);
    framed("castingBar", 2, 0xFFFFE8A0, 0xFFF0C040, 0xFFB07810);
    framed("frontEndBox", 3, 0xFF8A96B0, 0xF0202838, 0xF0101420);

    PaintWindowCells(s);
    PaintClassIcons(s);
    PaintEmblem(s, CellNamed("emblem"));
    PaintServerIcon(s, CellNamed("serverIcon"));
    PaintRefresh(s, CellNamed("refreshButton"));
    PaintBigButton(s, CellNamed("playNowButton"), 0xFFF0D070, 0xFF5A9A38, 0xFF1E4A18);
    PaintBigButton(s, CellNamed("createCharacterButton"), 0xFFF0D070, 0xFF3A6AB0, 0xFF162C5A);

    return {ContentTextures::DdsFile("system/textures/gameGUI.dds", TextureFormat::A8R8G8B8, s.mCanvas, false),
            FrameFile("system/castingBarBehind.xml", CellNamed("castingBarBehind"), 4),
            FrameFile("system/castingBar.xml", CellNamed("castingBar"), 3),
            FrameFile("system/frontEndBox.xml", CellNamed("frontEndBox"), 6)};
}
} // namespace ContentHud
