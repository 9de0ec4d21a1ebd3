#pragma once

#include <string>
#include <vector>

class GUIElement2;
class GUIButton;
class GUIImage;
class GUIText;
struct Screen;

// Spends one character's skill and attribute points. Every purchase and
// refund is the master server's decision: the screen sends it and shows the
// character the reply describes.
namespace SkillsAndAttributesScreen
{
void Enter();
void Frame();
void Leave();

// One row: a skill of the class or an attribute.
struct Row
{
    std::string mId;
    int mLevel = 0;
    bool mCanBuy = false;
    bool mCanSell = false;
    std::string mCanBuyText;
    std::string mCanSellText;
    bool mAttribute = false;
    // The row: a plain button holding the icon in its frame, the name, the
    // tiny description and the level.
    GUIButton* mButton = nullptr;
    GUIImage* mFrame = nullptr;
    GUIImage* mIcon = nullptr;
    GUIText* mNameText = nullptr;
    GUIText* mTinyText = nullptr;
    GUIText* mLevelText = nullptr;
};
const std::vector<Row>& GetRows();
// The row shown in the edit box, or -1.
int GetSelectedRow();
const std::string& GetPointsText();

// The row's level as its button shows it: a skill not learned shows none,
// an attribute its 0.
std::string LevelText(const Row& row);

// One value of a level's stats line: the level key ("manaCost",
// "staminaCost", "castingTime", "cooldown" or "range") and its text.
struct LevelStat
{
    const char* mKey;
    std::string mText;
};
// The stats line of a level (1-based) of a skill's level file: its values
// above 0, in the order of the keys above, with at most two decimals.
// Empty when the file has no such level.
std::vector<LevelStat> ReadLevelStats(const char* levelFileText, int level);
// The edit box's stats lines, the current level's first (when the skill has
// a level), then the next level's (when there is one).
const std::vector<std::vector<LevelStat>>& GetEditStats();
// The skill's descriptions of those levels, in the same order.
const std::vector<std::string>& GetEditDescriptions();

// The edit box's buttons, null while it is closed.
GUIButton* GetBuyButton();
GUIButton* GetSellButton();

void OpenEditBox(const std::string& id);
void CloseEditBox();
// Buy and Sell in the edit box: send the request when it is allowed and the
// connection is idle; otherwise the "no" sample.
void OnBuy();
void OnSell();
void OnBack();
// The back button, fading in from half a second after Enter.
GUIElement2* GetBackButton();
} // namespace SkillsAndAttributesScreen

extern const Screen kSkillsAndAttributesScreen;
