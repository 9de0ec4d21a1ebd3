#pragma once

#include <string>
#include <vector>

class GUIButton;
class GUICheckBox;
class GUIInput;
class GUIListBox;
struct GUIListBoxElement;
struct Screen;

// The list of the game recordings in recordedGames/, newest first. A double
// click plays one back in the game screen; the check box beside the list
// turns the benchmark on for the playbacks. Back or Escape return to the
// start screen.
namespace PlayRecordedScreen
{
constexpr const char* kFolder = "recordedGames";

void Enter();
void Frame();
void Leave();

// Whether a name read from the recordings folder may be offered: a plain
// file name (no folder part, no leading dot, printable characters only)
// that ends in ".mlr".
bool IsListableRecordingName(const char* name);
// The listable recording names of the folder, the newest (the last in name
// order, as names begin with their date and running number) first.
std::vector<std::string> ReadRecordingNames(const char* folder);

// The list's double-click: plays that recording back from the time in the
// play-from field (paused there when it is above 0). A recording that
// cannot be played ends on the message screen.
void StartPlayback(GUIListBox& list, GUIListBoxElement& element);
void OnBenchmarkToggled(bool checked);
void OnBack();

GUIListBox* GetList();
GUIButton* GetBackButton();
GUICheckBox* GetBenchmarkCheckBox();
GUIInput* GetPlayFromInput();
} // namespace PlayRecordedScreen

extern const Screen kPlayRecordedScreen;
