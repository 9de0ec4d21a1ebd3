#pragma once

#include <string>

class World;

// One frame of the loading screen: the level's name, a bar at percent (0 to
// 100) and a hint picked when a loading sequence starts. The first call of a
// sequence sets the screen up; the call with 100 closes it. Calls may come
// far more often than frames are worth drawing: the state below follows
// every call, but a frame is drawn and presented (and the screenshot key
// read) only for the first call, the last, and when the percent has moved
// into the next step of five since the frame drawn before.
void ShowLoadingScreen(const char* levelName, const char* picture, int percent);

// The level load's progress callback: the loading screen at the load
// monitor's estimate.
void LoadingProgressCallback(World* world);

// The state of the loading screen between frames, for what draws over it
// and for tests.
struct LoadingScreenState
{
    bool mOpen = false;
    // The language key of the chosen hint ("" when hints.xml has none).
    std::string mHintKey;
    // The hint line as shown, its heading included.
    std::string mHintText;
    // The status line of the last call.
    std::string mStatusLine;
    // The bar's right edge of the last call, in pixels from its left edge.
    float mBarWidth = 0.0f;
    // The percent of the last frame drawn (-1 before the first of a
    // sequence).
    int mDrawnPercent = -1;
};
extern LoadingScreenState gLoadingScreen;

// Called with the percent after each loading frame is drawn and before it
// is presented (a recorder of the frames, a test); null by default.
extern void (*gLoadingFrameObserver)(int percent);

// Picks one of count hints from a draw of 0 to 32767; 0 hints pick none
// (-1) instead of dividing by zero.
int PickHintIndex(int draw, int count);
