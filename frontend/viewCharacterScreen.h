#pragma once

#include <string>

struct Screen;

// One character of the account: its name, its main values, its learned
// skills in quick-slot order and its attributes, with the ways on to the
// skills screen, the quick-slot editor and the delete screen.
namespace ViewCharacterScreen
{
void Enter();
void Frame();
void Leave();

// What the sheet shows now (empty while the character is loading).
const std::string& GetValueText();
const std::string& GetSkillsText();
const std::string& GetAttributesText();

void OnBack();
void OnSkillsAndAttributes();
void OnEditQuickslots();
void OnDeleteCharacter();
} // namespace ViewCharacterScreen

extern const Screen kViewCharacterScreen;
