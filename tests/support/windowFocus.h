#pragma once

#include "app/application.h"
#include "platform/input/windowMessage.h"

// Other programs' windows on the same display (tests run side by side) take
// the focus away, and an inactive program neither draws nor reads its input.
// A test that plays the program clicks its window back to the front, as a
// person would, before the next frame.
inline void KeepWindowActive()
{
    if (gApplication.mActive)
        return;
    WindowMessage click;
    click.mType = WindowMessageType::Activate;
    click.mParam = 2;
    PostWindowMessage(click);
}
