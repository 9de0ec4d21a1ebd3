/*
 * Picks the logo file for a publisher and draws the title and logo centred across the viewport.
 * Both draw functions take the device from gApplication and their picture from gClientTextures,
 * and do nothing if either is missing. Positions are worked out from the viewport on each call, so
 * they follow a change of size.
 */
#include "client/clientTextures.h"

#include "app/application.h"
#include "platform/graphics/device3D.h"

#include <cstring>

ClientTextures gClientTextures;

// The match is exact, including case; null gets the default file.
const char* PublisherLogoFile(const char* publisher)
{
    if (publisher != nullptr && strcmp(publisher, "quillmark") == 0)
        return "system/textures/logos_quillmark.dds";
    if (publisher != nullptr && strcmp(publisher, "ambervale") == 0)
        return "system/textures/logos_ambervale.dds";
    return "system/textures/logos_default.dds";
}

void DrawTitleLogo()
{
    Device3D* device = gApplication.mDevice;
    if (device == nullptr || gClientTextures.mTitle == nullptr)
        return;
    const float w = float(device->GetViewportWidth());
    const float h = float(device->GetViewportHeight());
    // At a height of 768 the banner runs from 194 to 334, which leaves 50 pixels above the middle.
    const float y = h * 0.5f - 190.0f;
    device->SetTextureFilterMode(0, 1);
    // The banner is the pixels 5 to 507 across and 5 to 145 down of the
    // 512 x 512 picture.
    device->DrawRect(FloatRect{w * 0.5f - 256.0f, y, w * 0.5f - 256.0f + 502.0f, y + 140.0f}, ColourARGB{},
                     FloatRect{0.009765625f, 0.009765625f, 0.990234375f, 0.283203125f}, BlendMode::Default,
                     gClientTextures.mTitle);
}

void DrawPublisherLogo()
{
    Device3D* device = gApplication.mDevice;
    if (device == nullptr || gClientTextures.mPublisherLogo == nullptr)
        return;
    const float w = float(device->GetViewportWidth());
    // The logo is 128 high, so 47 pixels stay free below it: at a height of 768 it covers 593 to
    // 721.
    const float y = float(device->GetViewportHeight()) - 175.0f;
    device->SetTextureFilterMode(0, 1);
    device->DrawRect(FloatRect{w * 0.5f - 256.0f, y, w * 0.5f + 256.0f, y + 128.0f}, ColourARGB{},
                     FloatRect{0.0f, 0.0f, 1.0f, 1.0f}, BlendMode::Default, gClientTextures.mPublisherLogo);
}
