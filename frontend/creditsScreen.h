#pragma once

#include <string>
#include <vector>

class XMLDocument;
struct Screen;

// The people who make the game, scrolling up over the front end's backdrop.
// The screen returns to the start screen by itself when the list has passed,
// or at once by its back button, Escape or F10.
namespace CreditsScreen
{
void Enter();
void Frame();
void Leave();

struct Category
{
    std::string mTitle; // translated
    std::vector<std::string> mPersons;
};
struct Company
{
    std::string mName;
    std::vector<Category> mCategories;
};
// Appends the document's companies to the list.
void ReadCredits(XMLDocument& document, std::vector<Company>& companies);
const std::vector<Company>& GetCompanies();
// The height the list takes on the screen.
float ListHeight(const std::vector<Company>& companies);
float GetScrollY();
// The logo's blur, 0 (sharp) to pi / 2 (spread 3 pixels each way).
float GetBlurPhase();
void OnBack();
} // namespace CreditsScreen

extern const Screen kCreditsScreen;
