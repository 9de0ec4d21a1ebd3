#pragma once

#include <string>

class GUIElement2;
class GUIInput;
struct PlayerAccount;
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
// The master server's answer to the deletion: true when it deleted the
// character (the answer names no error anywhere).
bool ReadDeleteReply(const std::string& text);
// The character list asked for after a deletion, read into the account:
// false (the account untouched) when the reply is not XML or an error.
bool ReadListAfterDeletion(const std::string& text, PlayerAccount& account);
GUIElement2* GetOkButton();
const std::string& GetCharacterName();
} // namespace DeleteCharacterScreen

extern const Screen kDeleteCharacterScreen;
