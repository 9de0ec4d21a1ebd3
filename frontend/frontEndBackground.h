#pragma once

class GUIButton;
class GUIFrameBox;
class GUIImage;
class GUIRenderFrame;
class GUIText;
class Texture;

// The backdrop every front-end screen shares: a full-screen picture of a
// level, a bar across the top with the screen's status line and a close
// button, and a bar across the bottom with an emblem. One record for all
// screens, so the picture stays the same for one visit to the front end.
struct FrontEndBackground
{
    const char* mLevelName = nullptr;
    // "Light" or "Dark": the team that belongs to the picture.
    const char* mTeamName = nullptr;
    Texture* mBackground = nullptr;
    bool mLoaded = false;
    GUIRenderFrame* mBottomFrame = nullptr;
    GUIRenderFrame* mTopFrame = nullptr;
    // The boxes borrow the frames above.
    GUIFrameBox* mTopBox = nullptr;
    GUIFrameBox* mBottomBox = nullptr;
    GUIText* mStatusText = nullptr;
    GUIImage* mEmblem = nullptr;
    GUIButton* mCloseButton = nullptr;

    // Chooses the picture and loads it and the two bar frames; nothing when loaded.
    void Load();
    // Loads when needed and draws the picture over the whole window.
    void Draw();
    // Hides both bars and frees the picture and frames; the next Load chooses anew.
    void Unload();

    // The picture for a value of rand() (0 to 32767).
    static int PictureIndex(int randomValue);
};
extern FrontEndBackground gFrontEndBackground;

// The top bar: shown with the screen's current status text every frame, or
// taken away.
namespace FrontEndMessageBox
{
void Show(bool show, const char* text);
}

// The bottom bar with the emblem.
namespace FrontEndBottomBar
{
void Show(bool show);
}
