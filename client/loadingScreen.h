#pragma once

#include <string>

// One frame of the loading screen: the level's name, a bar at percent (0 to
// 100) and a hint picked when a loading sequence starts. The first call of a
// sequence sets the screen up; the call with 100 closes it.
void ShowLoadingScreen(const char* levelName, const char* picture, int percent);

// The state of the loading screen between frames, for what draws over it
// and for tests.
struct LoadingScreenState
{
    bool mOpen = false;
    // The language key of the chosen hint ("" when hints.xml has none).
    std::string mHintKey;
    // The hint line as shown, its heading included.
    std::string mHintText;
    // The status line of the last frame.
    std::string mStatusLine;
    // The bar's right edge of the last frame, in pixels from its left edge.
    float mBarWidth = 0.0f;
};
extern LoadingScreenState gLoadingScreen;

// Called with the percent after each loading frame is drawn and before it
// is presented (a recorder of the frames, a test); null by default.
extern void (*gLoadingFrameObserver)(int percent);

// Picks one of count hints from a draw of 0 to 32767; 0 hints pick none
// (-1) instead of dividing by zero.
int PickHintIndex(int draw, int count);
