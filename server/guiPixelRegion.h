#pragma once

// A rectangle of an interface texture in pixels, as the modes name the
// pieces their windows draw. The window turns it into texture coordinates
// once it has loaded the texture.
struct GUIPixelRegion
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The texture the mode windows draw their backgrounds from, and the two
// pieces every mode window uses.
constexpr const char* kGameGUITexture = "system/textures/gameGUI.dds";
constexpr GUIPixelRegion kModeWindowBackgroundTop = {628.0f, 630.0f, 396.0f, 216.0f};
constexpr GUIPixelRegion kModeWindowBackgroundBottom = {628.0f, 400.0f, 396.0f, 216.0f};

// The mode's window from the maker the interface installed, told its mode,
// the texture and the two background pieces; null when no maker is
// installed (a server process) or it makes none.
template <typename Window, typename Mode>
Window* MakeModeWindow(Window* (*maker)(const char* name), const char* name, Mode* mode)
{
    Window* window = maker != nullptr ? maker(name) : nullptr;
    if (window != nullptr)
    {
        window->mMode = mode;
        window->mTextureFile = kGameGUITexture;
        window->mBackgrounds[0] = kModeWindowBackgroundTop;
        window->mBackgrounds[1] = kModeWindowBackgroundBottom;
    }
    return window;
}
