#pragma once

// What the client asks of the front end, which sits above it: the front end
// installs these when the program starts; while a hook is null the client
// only logs what it would have shown.
struct FrontEndHooks
{
    // Sets the text of the message screen; the caller then asks for that screen.
    void (*mShowMessage)(const char* text) = nullptr;
    // Frees the front end's background picture (a game or editing session
    // is entered).
    void (*mUnloadBackground)() = nullptr;
};
extern FrontEndHooks gFrontEndHooks;
