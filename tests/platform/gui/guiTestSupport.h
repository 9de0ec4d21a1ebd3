/*
 * Feeds a GUI manager scripted input, with no real mouse or keyboard. Moves, presses, wheel turns
 * and typing each run one frame and a click runs two, so time passes by mFrameTime with each
 * frame.
 */
#pragma once

#include "platform/gui/guiManager2.h"

// Drives a manager the way a frame does: pointer position, the frame's
// button edges, UpdateInput, then Update with the frame time.
struct GUIDriver
{
    GUIManager2& mManager;
    float mFrameTime = 0.05f;

    void Frame(float x, float y, bool press = false, bool release = false, bool down = false, int wheel = 0,
               int button = 0)
    {
        GUIManager2Input& in = mManager.GetInput();
        // Edges last one frame, so all buttons are cleared first and an earlier press isn't seen
        // again.
        for (int b = 0; b < GUIManager2Input::kButtonCount; ++b)
        {
            in.mPressed[b] = false;
            in.mReleased[b] = false;
            in.mDown[b] = false;
        }
        in.mPressed[button] = press;
        in.mReleased[button] = release;
        in.mDown[button] = down || (press && !release);
        in.mWheel = wheel;
        mManager.SetMousePosition(x, y);
        mManager.UpdateInput();
        mManager.Update(mFrameTime);
    }
    void Move(float x, float y, bool held = false) { Frame(x, y, false, false, held); }
    void Press(float x, float y) { Frame(x, y, true, false, true); }
    void Release(float x, float y) { Frame(x, y, false, true, false); }
    // Press and release in two frames.
    void Click(float x, float y)
    {
        Press(x, y);
        Release(x, y);
    }
    void RightClick(float x, float y) { Frame(x, y, true, false, true, 0, 1); }
    void Wheel(float x, float y, int amount) { Frame(x, y, false, false, false, amount); }
    void Type(const char* text)
    {
        // The cast keeps a byte such as 0xE9 at 233; a signed char would make it negative.
        for (const char* p = text; *p; ++p)
            mManager.GetInput().AddEnteredCharacter(static_cast<unsigned char>(*p));
        Frame(mManager.GetMouseX(), mManager.GetMouseY());
    }
};
