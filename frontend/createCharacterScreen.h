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
// The page's choices, in order: the class buttons (one per class) or the
// build check boxes (the class's builds, then the custom build); and the
// next button.
const std::vector<GUIElement2*>& GetChoiceButtons();
GUIElement2* GetNextButton();
// The frame the page's content stands in.
GUIElement2* GetPageBox();
// The page's skill lines as they read beside their icons: the class's
// skills on the first page, every build's skills with their levels on the
// second.
std::vector<std::string> GetSkillLines();
// The class page's models, one per class that loads (null without a
// device), standing side by side in class order, each over its class
// button: the chosen class's solid, and the one under the pointer, the
// others a little faded.
CharacterPreview* GetPreview();
FloatRect GetPreviewRect();
// The preview's model of the class (its index in the classes), or -1.
int GetFigure(size_t classIndex);
// The model of the chosen class, or -1.
int GetChosenFigure();

// Chooses a class; a click on a class button does it with a click sound.
void SelectClass(const std::string& name);
void OnClassClick(const std::string& name);
// Chooses a build; a build's check box reports its click with the state the
// click gave it (a click on the checked box leaves it checked and says no).
void SelectBuild(const std::string& name);
void OnBuildChecked(const std::string& name, bool checked);
// Next: the next page, or on the last page the request.
void OnNext();
void OnPrevious();
void OnBack();
// The back button, fading in from half a second after Enter.
GUIElement2* GetBackButton();
} // namespace CreateCharacterScreen

extern const Screen kCreateCharacterScreen;
