#pragma once

#include "platform/gui/guiElement2.h"
#include "util/string.h"

#include <vector>

class FontDescription2;

// The game's countdowns (respawn and the like): the oldest running one is
// shown in the middle of the screen as its text and the minutes and seconds
// left; the next shows when it is done.
class GUITimers : public GUIElement2
{
public:
    struct Entry
    {
        String mName;
        String mText;
        String mDisplay;
        // Client world time at which the countdown reaches 0.
        float mEndTime = 0.0f;
        bool mEnding = false;
        float mAlpha = 0.0f;
    };

    GUITimers(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUITimers() override;

    void AddTimer(const char* name, const char* text, float endTime);
    // The countdown fades out.
    void RemoveTimer(const char* name);
    bool HasTimer(const char* name) const;

    void Update(float dt) override;
    void Render() override;

    const std::vector<Entry*>& GetEntries() const { return mEntries; }

private:
    FontDescription2* mFont = nullptr;
    std::vector<Entry*> mEntries;
};

// The HUD's countdowns while a game runs; null otherwise.
extern GUITimers* gGUITimers;
