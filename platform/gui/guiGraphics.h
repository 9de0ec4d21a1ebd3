#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/rect.h"

class Device3D;
class Texture;
class FontDescription2;
class TriangleList;
struct GUIRenderItem;

// What the interface needs of the graphics layer, in one place: textures by
// name, text measuring and the drawing of the queued render items.

// A shared interface texture of the game folder (null without a device or
// when the file does not load).
Texture* GUIAcquireTexture(Device3D* device, const char* path);
// Gives one use back to the device that made the texture and clears the pointer.
void GUIReleaseTexture(Texture*& texture);
// Takes one more use of a texture of the device's cache (the same texture
// again), for a holder that outlives its giver's reference.
Texture* GUIShareTexture(Texture* texture);
// The texture's size in pixels; false (and 1 x 1) without a texture.
bool GUITextureSize(const Texture* texture, float& width, float& height);

// The width and height in pixels of one line of plain text (no colour codes);
// 0 x 0 without a font.
void GUIMeasureText(FontDescription2* font, const char* text, float& width, float& height);
// The font's own colour 0xAARRGGBB (white without a font).
uint32_t GUIFontColour(const FontDescription2* font);
void GUIDeleteFont(FontDescription2* font);
// The product of two colours, channel by channel.
uint32_t GUIModulateColour(uint32_t a, uint32_t b);
// The distance between two lines of the font (0 without a font).
float GUILineHeight(FontDescription2* font);

// Draws rectangle and text items (element items are drawn by the manager).
void GUIDrawRectangle(Device3D* device, const GUIRenderItem& item);
void GUIDrawText(Device3D* device, const GUIRenderItem& item);

// The emptied glyph list handed to element render items (null without a device).
TriangleList* GUIGlyphList(Device3D* device);
