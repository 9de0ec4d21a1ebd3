#pragma once

#include <string>

class CharacterPreview;
struct FloatRect;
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

// The character's figure (null before the reply, without a device, or when
// its class does not load) and the screen rectangle of its picture.
CharacterPreview* GetPreview();
FloatRect GetPreviewRect();

void OnBack();
void OnSkillsAndAttributes();
void OnEditQuickslots();
void OnDeleteCharacter();
} // namespace ViewCharacterScreen

extern const Screen kViewCharacterScreen;
