#pragma once

#include <string>
#include <vector>

class CharacterPreview;
class GUIElement2;
class GUIInput;
struct FloatRect;
struct Screen;

// The three-page wizard that makes a character: its class, its build (one
// the class offers, or "Custom" to spend the points oneself) and its name.
// The master server makes the character; the screen then reads the account's
// new character list and goes to the start screen, or to the skills screen
// for a custom build.
namespace CreateCharacterScreen
{
void Enter();
void Frame();
void Leave();

// A class of system/playableClasses.xml: its skills and its builds' names.
struct PlayableClass
{
    std::string mName;
    std::vector<std::string> mSkills;
    std::vector<std::string> mBuilds;
    // Each build's skills as "id" and level, in build order.
    std::vector<std::vector<std::pair<std::string, int>>> mBuildSkills;
};
// Reads the classes file's text; classes without a name are left out.
std::vector<PlayableClass> ReadPlayableClasses(const char* text);
// The master server's answer to a new character: its id, the reply's whole
// text as a decimal number below 2^32. False (id untouched) for anything
// else.
bool ReadNewCharacterId(const char* text, unsigned& id);
const std::vector<PlayableClass>& GetClasses();

int GetPage();
const std::string& GetClassName();
const std::string& GetBuildName();
const std::string& GetErrorText();
GUIInput* GetNameInput();
// The class or build buttons of the page, in order, and the next button.
const std::vector<GUIElement2*>& GetChoiceButtons();
GUIElement2* GetNextButton();
// The page's skill lines as they read beside their icons: the class's
// skills on the first page, every build's skills with their levels on the
// second.
std::vector<std::string> GetSkillLines();
// The class page's figures, one per class that loads (null without a
// device); the chosen class's figure turns in the rectangle beside the
// class buttons' description.
CharacterPreview* GetPreview();
FloatRect GetPreviewRect();
// The preview's figure of the chosen class, or -1.
int GetChosenFigure();

void SelectClass(const std::string& name);
void SelectBuild(const std::string& name);
// Next: the next page, or on the last page the request.
void OnNext();
void OnPrevious();
void OnBack();
// A name the player typed may go to the master server: 1 to 15 letters and
// digits, with single blanks between words.
bool IsAcceptableName(const char* name);
// The back button, fading in from half a second after Enter.
GUIElement2* GetBackButton();
} // namespace CreateCharacterScreen

extern const Screen kCreateCharacterScreen;
