#pragma once

#include "platform/gui/guiElement2.h"
#include "server/guiTutorialBoxInterface.h"
#include "util/string.h"

class GUIButton;
class GUIRenderFrame;
class GUIText;

// The Tutorial mode's framed instruction panel: a line in the small font,
// the step's longer text below it in the chat font, and the button that
// continues or skips the step.
class GUITutorialBox : public GUIElement2
{
public:
    static constexpr float kWidth = 490.0f;
    static constexpr float kTextWidth = 450.0f;

    GUITutorialBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUITutorialBox() override;

    void SetButton(const char* caption);
    // Translates both keys, lays them out and places the box: "top",
    // "center" (any case) or the bottom of the screen.
    void SetText(const char* upperKey, const char* lowerKey, const char* position);

    void Render(GUIRenderContext* context) override;
    void Render() override;

    GUIText* GetUpperText() const { return mUpperText; }
    GUIText* GetLowerText() const { return mLowerText; }
    GUIButton* GetButton() const { return mButton; }

    std::function<void()> mOnContinue;

private:
    GUIText* mUpperText = nullptr;
    GUIText* mLowerText = nullptr;
    GUIRenderFrame* mFrame = nullptr;
    GUIButton* mButton = nullptr;
};

// The box as the mode holds it.
class GUITutorialBoxWindow : public GUITutorialBoxInterface
{
public:
    explicit GUITutorialBoxWindow(GUIManager2* manager, const char* name);

    void SetButton(const char* caption) override;
    void SetText(const char* upperKey, const char* lowerKey, const char* position) override;
    void Destroy() override;

    GUITutorialBox* GetBox() const { return mBox; }

    // The maker the mode calls on a client: null without a GUI manager.
    static GUITutorialBoxInterface* Create(const char* name);

private:
    ~GUITutorialBoxWindow() override = default;

    GUITutorialBox* mBox = nullptr;
};
