#pragma once

#include "graphics/textureRect.h"
#include "interface/layoutText.h"
#include "platform/gui/guiElement2.h"
#include "util/string.h"

#include <cstdint>
#include <vector>

class FontDescription2;
class GUIScrollbar;

// The HUD's chat window in the bottom left corner. It keeps the last lines
// of chat and system messages, each wrapped and coloured by its kind. While
// the chat input line is closed it shows only the lines of the last twenty
// seconds, fading each out in its last second; while it is open it shows
// every kept line in a scrollable view above the line being typed.
class GUIChat : public GUIElement2
{
public:
    static constexpr int kMaxLines = 100;
    static constexpr float kWrapWidth = 410.0f;
    static constexpr float kViewHeight = 110.0f;
    static constexpr float kLineLifetime = 20.0f;

    struct Line
    {
        int mKind = 3;
        String mText;
        String mWrapped;
        float mTime = 0.0f;
        float mHeight = 0.0f;
        // 0xFFFFFFFF stands for none: the line takes the font's own colour.
        uint32_t mColour = 0xFFFFFFFF;
        bool mHasColour = false;
    };

    GUIChat(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIChat() override;

    // Kinds: 1 green, 2 orange, 4 red, 5 purple (whispers); anything else
    // (3 for plain lines) draws in the font's colour.
    void AddLine(const char* text, int kind);

    void Update(float dt) override;
    void Render() override;

    const std::vector<Line*>& GetLines() const { return mLines; }
    float GetTotalHeight() const { return mTotalHeight; }
    GUIScrollbar* GetScrollbar() const { return mScrollbar; }
    // The text the last Render drew in the view.
    const String& GetVisibleText() const { return mVisibleText; }
    const String& GetInputText() const { return mInputText; }

private:
    static FontDescription2* ChooseFont();

    std::vector<Line*> mLines;
    GUIScrollbar* mScrollbar = nullptr;
    TextureRect mBackground;
    TextureRect mInputBox;
    float mClock = 0.0f;
    String mVisibleText;
    String mInputText;
    float mTotalHeight = 0.0f;
    Rect mViewRect;
    Rect mInputClip;
    std::vector<LayoutWord> mWords;
};

// The HUD's chat window while a game runs; null otherwise.
extern GUIChat* gGUIChat;
