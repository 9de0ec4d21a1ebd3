#pragma once

#include "app/application.h"
#include "platform/input/windowMessage.h"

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

// For as long as a test plays the program, the program takes its input only
// from the test: the display's own pointer, keys and focus changes (other
// programs' windows opening under the pointer) are dropped.
class DisplayInputIgnored
{
public:
    DisplayInputIgnored() { SetDisplayInputIgnored(true); }
    ~DisplayInputIgnored() { SetDisplayInputIgnored(false); }
    DisplayInputIgnored(const DisplayInputIgnored&) = delete;
    DisplayInputIgnored& operator=(const DisplayInputIgnored&) = delete;
};
