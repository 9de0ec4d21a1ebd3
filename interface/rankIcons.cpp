#include "interface/rankIcons.h"

#include "platform/gui/rect.h"

#include <iterator>

namespace
{
// The experience each rank starts at, lowest first.
constexpr uint32_t kRankThresholds[] = {5000,   10000,  15000,  25000,  35000,  50000,  65000,  85000,  105000,
                                        130000, 155000, 185000, 215000, 253000, 291000, 337000, 383000, 438000,
                                        493000, 558000, 623000, 698000, 773000, 858000, 1000000};
constexpr int kRankCount = int(std::size(kRankThresholds));
constexpr float kSheetSize = 1024.0f;
constexpr float kCell = 16.0f;

Rect CellAt(float x, float y)
{
    return Rect(x / kSheetSize, y / kSheetSize, (x + kCell) / kSheetSize, (y + kCell) / kSheetSize);
}
} // namespace

Rect GetRankIconRect(uint32_t experience)
{
    int rank = 0;
    for (uint32_t threshold : kRankThresholds)
        rank += experience >= threshold ? 1 : 0;
    if (rank == 0)
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    // The highest rank has a cell of its own; the others fill rows of eight
    // from the bottom row up, the bottom row starting at its second column.
    if (rank == kRankCount)
        return CellAt(808.0f, 326.0f);
    int column = rank;
    float y = 358.0f;
    if (rank >= 8)
    {
        const int row = (rank - 8) / 8 + 1;
        column = rank - 8 * row;
        y = 358.0f - kCell * float(row);
    }
    return CellAt(678.0f + kCell * float(column), y);
}
