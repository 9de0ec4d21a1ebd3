#pragma once

#include "client/screen.h"

class GUIListBox;

// The first screen of a program started for editing ("Mirelune edit"): the
// levels of the levels folder, with "New level..." first. A double click
// on a level edits it; on "New level..." it opens the new-level window.
// Escape ends the program.
extern const Screen kEditorLevelListScreen;

namespace EditorLevelList
{
void Enter();
void Frame();
void Leave();
// The list while the screen is up (null otherwise), for the tests.
GUIListBox* GetList();
// Does what a double click on the entry of that text does; false when the
// list has no such entry.
bool Choose(const char* text);
} // namespace EditorLevelList
