#pragma once

class Texture;

// The pictures start-up loads for the screens: the title and the publisher
// logo (chosen by the "publisher" setting). Null without a device.
struct ClientTextures
{
    Texture* mTitle = nullptr;
    Texture* mPublisherLogo = nullptr;
};
extern ClientTextures gClientTextures;

// The logo file of a publisher setting: its own for the two publishers the
// game knows, the default one for any other.
const char* PublisherLogoFile(const char* publisher);

// Draw the two pictures into the frame being built, where every screen
// shows them: the title above the middle, the logo at the bottom.
void DrawTitleLogo();
void DrawPublisherLogo();
