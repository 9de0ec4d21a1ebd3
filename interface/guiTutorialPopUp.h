#pragma once

#include "platform/gui/guiElement2.h"
#include "util/string.h"

#include <memory>
#include <vector>

class FontDescription2;
class GUIButton;
class GUIRenderFrame;
class Texture;

// One hint of system/tutorialPopups.xml: shown at most once per run of
// the program.
struct TutorialPopup
{
    String id;
    String headline;
    String content;
    bool shown = false;
    // Seconds to show it; -1 until it is queued.
    float duration = -1.0f;
};

// The hints in file order (a repeated id keeps its first entry for
// lookups) and the queue of those waiting or showing, the head on screen.
extern std::vector<std::unique_ptr<TutorialPopup>> gTutorialPopups;
extern std::vector<TutorialPopup*> gTutorialPopupQueue;

// Reads the table once; later calls keep it. Entries without an id, a
// headline or a content are skipped with a warning.
void LoadTutorialPopups();
void UnloadTutorialPopups();
// Queues a hint by id for some seconds, unless it is unknown, was shown
// already or hints are switched off; an empty pop-up shows it at once.
void ShowTutorialPopUp(const char* id, float seconds);
// The HUD's per-frame step: counts the head down, drops it when its time
// is over and shows the next.
void UpdateTutorialPopups(float dt);

// The hint box in the lower right corner, with a close button and a link
// that switches hints off for good.
class GUITutorialPopUp : public GUIElement2
{
public:
    GUITutorialPopUp(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUITutorialPopUp() override;
    void Destroy() override;

    void Show(const char* headline, const char* content);
    void Clear() { mText.Set(""); }
    bool IsEmpty() const { return mText.GetLength() == 0; }
    const char* GetText() const { return mText.GetText(); }

    void Render() override;

    GUIButton* GetCloseButton() const { return mCloseButton; }
    GUIButton* GetNoMoreButton() const { return mNoMoreButton; }

private:
    void EndChildren();

    String mText;
    float mTextWidth = 0.0f;
    float mTextHeight = 0.0f;
    GUIRenderFrame* mFrame = nullptr;
    FontDescription2* mFont = nullptr;
    Texture* mTexture = nullptr;
    GUIButton* mCloseButton = nullptr;
    GUIButton* mNoMoreButton = nullptr;
};

extern GUITutorialPopUp* gGUITutorialPopUp;

// The pop-up's two buttons: both drop the hint on screen; the second also
// switches hints off (those already queued still follow).
void OnTutorialPopUpClose();
void OnNoMoreTutorial();
