#pragma once

class Device3D;
class Texture;

// A rectangle of a texture, made from a text of five comma-separated fields:
// the texture's name, then left x, top y, width and height in pixels. The
// edges are kept normalised by the texture's size. Whoever makes an icon owns
// it, and gives its texture back before deleting it.
class Icon
{
public:
    // Takes the texture from the program's device.
    explicit Icon(const char* text);
    // Takes the texture from the given device (null: no texture).
    Icon(const char* text, Device3D* device);
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;

    // Gives the texture back to its device; the icon has none afterwards.
    void ReleaseTexture();

    // Null when the text named no texture the device has.
    Texture* mTexture;
    float mLeft;
    float mTop;
    float mRight;
    float mBottom;

private:
    void Parse(const char* text, Device3D* device);
};
