/*
 * Passes the launcher's display calls straight to the window and message box functions, and
 * composes each picture shown. LauncherView keeps the background untouched and copies it into
 * mFrame before drawing, so a translucent bar never piles up over the one shown before.
 */
#include "launcher/launcherDisplay.h"

#include <cmath>

#include "platform/graphics/messageBox.h"
#include "util/log.h"

void WindowLauncherDisplay::SetTitle(const char* title)
{
    LauncherWindowSetTitle(title);
}

void WindowLauncherDisplay::Present(const LauncherFrame& frame)
{
    LauncherWindowUpdate(frame.data());
}

bool WindowLauncherDisplay::QuitRequested()
{
    return LauncherWindowCloseRequested();
}

QuestionAnswer WindowLauncherDisplay::Ask(const char* caption, const char* text, const char* first, const char* second,
                                          bool warning)
{
    return AskQuestionBox(caption, text, first, second, warning);
}

void WindowLauncherDisplay::ShowError(const char* text)
{
    ShowMessageBox("ERROR", text);
}

bool WindowLauncherDisplay::CanAsk()
{
    return MessageBoxesPossible();
}

LauncherView::LauncherView(LauncherDisplay& display, LauncherFrame background)
    : mDisplay(display), mBackground(std::move(background))
{
    // A background that came in short or empty is filled up with black; Blend draws nothing into a
    // frame that is too small.
    mBackground.resize(size_t(kLauncherFrameWidth) * kLauncherFrameHeight, 0);
}

void LauncherView::ShowBackground()
{
    mFrame = mBackground;
    mDisplay.Present(mFrame);
}

void LauncherView::ShowProgress(double fraction)
{
    // Negated because a NaN fails the comparison and so becomes 1 too.
    if (!(fraction < 1.0))
        fraction = 1.0;
    mFrame = mBackground;
    DrawProgressDisplay(mFrame, fraction);
    mDisplay.Present(mFrame);
}
