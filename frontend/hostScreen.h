#pragma once

class GUIListBox;
struct GUIListBoxElement;
struct Screen;

// Choosing the level rotation of a hosted server: the levels of levels/
// on one side, the chosen ones on the other, a server name and the
// "Advertise Server" choice. No route leads here yet (the start screen's
// host button opens the servers screen) and "Host" does nothing until one
// does.
namespace HostScreen
{
void Enter();
void Frame();
void Leave();
// The level folders, without "new" and without version-control folders.
void FillLevelList(const char* folder);
// Double clicks: a level joins the rotation, or leaves it.
void OnAddLevel(GUIListBox& list, GUIListBoxElement& element);
void OnRemoveLevel(GUIListBox& list, GUIListBoxElement& element);
void OnBack();
void OnHost();

GUIListBox* GetAvailableList();
GUIListBox* GetSelectedList();
} // namespace HostScreen

extern const Screen kHostScreen;
