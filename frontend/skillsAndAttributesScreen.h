#pragma once

#include <string>
#include <vector>

class GUIButton;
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
    GUIButton* mButton = nullptr;
};
const std::vector<Row>& GetRows();
// The row shown in the edit box, or -1.
int GetSelectedRow();
const std::string& GetPointsText();

// The row's level as its button shows it: a skill not learned shows none,
// an attribute its 0.
std::string LevelText(const Row& row);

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
} // namespace SkillsAndAttributesScreen

extern const Screen kSkillsAndAttributesScreen;
