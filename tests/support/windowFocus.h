#pragma once

#include "app/application.h"

// Other programs' windows on the same display (tests run side by side) take
// the focus away, and an inactive program neither draws nor reads its input,
// so that a key or click put in meanwhile would be lost. A test that plays
// the program keeps it in front before each of its frames. The flag is set
// as it stands: the activation's own handling reads the devices afresh,
// which would drop the input this frame has already taken in.
inline void KeepWindowActive()
{
    gApplication.mActive = true;
}
