#pragma once

#include <string>
#include <vector>

class GUIElement2;
struct Screen;

// Reorders one character's quick slots: its learned skills in a row by
// quick-slot number, an arrow between each and its right-hand neighbour. An
// arrow asks the master server to swap the two; the row is rebuilt from
// every reply, never changed here.
namespace EditQuickslotsScreen
{
void Enter();
void Frame();
void Leave();

// The skills of the row, left to right.
const std::vector<std::string>& GetRow();
// The arrows between the row's entries, left to right.
const std::vector<GUIElement2*>& GetArrows();
// Arrow index swaps the entries index and index + 1; false when nothing was
// sent (out of range, or a request under way).
bool OnSwapArrow(size_t index);
void OnBack();
} // namespace EditQuickslotsScreen

extern const Screen kEditQuickslotsScreen;
