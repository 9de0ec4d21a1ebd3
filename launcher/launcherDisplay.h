#pragma once

#include "launcher/launcherDrawing.h"
#include "platform/graphics/launcherWindow.h"

// Where the launcher shows what it does: its window, or in tests a display
// that only records. Escape and closing the window are only noted; the flow
// asks QuitRequested where stopping leaves nothing half done.
class LauncherDisplay
{
public:
    virtual ~LauncherDisplay() = default;
    virtual void SetTitle(const char* title) = 0;
    // Shows the frame and handles the window's pending events.
    virtual void Present(const LauncherFrame& frame) = 0;
    virtual bool QuitRequested() = 0;
    // A question with two buttons.
    virtual QuestionAnswer Ask(const char* caption, const char* text, const char* first, const char* second,
                               bool warning) = 0;
    // A failure the user must see, captioned "ERROR".
    virtual void ShowError(const char* text) = 0;
    // Someone can answer a question (a box can be shown at all).
    virtual bool CanAsk() { return true; }
};

// The display of the launcher's window (platform/graphics/launcherWindow.h),
// which must be open.
class WindowLauncherDisplay : public LauncherDisplay
{
public:
    void SetTitle(const char* title) override;
    void Present(const LauncherFrame& frame) override;
    bool QuitRequested() override;
    QuestionAnswer Ask(const char* caption, const char* text, const char* first, const char* second,
                       bool warning) override;
    void ShowError(const char* text) override;
    bool CanAsk() override;
};

// The picture the launcher shows: the background with the progress display
// over it, composed afresh for each showing.
class LauncherView
{
public:
    LauncherView(LauncherDisplay& display, LauncherFrame background);

    LauncherDisplay& GetDisplay() { return mDisplay; }
    void SetTitle(const char* title) { mDisplay.SetTitle(title); }
    // The background alone.
    void ShowBackground();
    // The background and the progress display; fractions of 1 or more (and
    // anything not a number) show a full bar.
    void ShowProgress(double fraction);
    bool QuitRequested() { return mDisplay.QuitRequested(); }
    // A run nobody watches (a host restarted by itself) asks no questions,
    // even where a box could be shown.
    void SetUnattended(bool unattended) { mUnattended = unattended; }
    bool MayAsk() { return !mUnattended && mDisplay.CanAsk(); }

private:
    LauncherDisplay& mDisplay;
    LauncherFrame mBackground;
    LauncherFrame mFrame;
    bool mUnattended = false;
};
