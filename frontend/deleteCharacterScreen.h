#pragma once

#include <string>

class GUIElement2;
class GUIInput;
struct Screen;

// Deletes the character the sheet showed once the player has typed its name
// exactly; back leads to the sheet.
namespace DeleteCharacterScreen
{
void Enter();
void Frame();
void Leave();
// OK and Enter: sends the deletion when the typed name matches.
void Delete();
void OnBack();
GUIInput* GetNameInput();
GUIElement2* GetOkButton();
const std::string& GetCharacterName();
} // namespace DeleteCharacterScreen

extern const Screen kDeleteCharacterScreen;
