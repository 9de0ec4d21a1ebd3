/*
 * Turns an icon's text into a texture and a rectangle on it. Both constructors end in Parse, which
 * splits the text at its commas, asks the device for the named texture and scales the pixel edges
 * by its size. A text that is empty, too short or names no texture leaves the null texture and
 * zero edges the constructor began with.
 */
#include "creatures/icon.h"

#include "app/application.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
    {
        return std::string();
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
} // namespace

Icon::Icon(const char* text) : Icon(text, gApplication.mDevice) {}

Icon::Icon(const char* text, Device3D* device) : mTexture(nullptr), mLeft(0.0f), mTop(0.0f), mRight(0.0f), mBottom(0.0f)
{
    Parse(text, device);
}

void Icon::Parse(const char* text, Device3D* device)
{
    if (text == nullptr || text[0] == '\0' || device == nullptr)
    {
        return;
    }
    std::vector<std::string> fields;
    std::string field;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c == ',')
        {
            fields.push_back(field);
            field.clear();
        }
        else
        {
            field += *c;
        }
    }
    // The last field has no comma after it, so it is stored here.
    fields.push_back(field);
    // Without its whole rectangle the text names no usable part of a texture.
    if (fields.size() < 5)
    {
        return;
    }

    mTexture = device->GetTexture(Trimmed(fields[0]).c_str(), 4);
    if (mTexture == nullptr)
    {
        return;
    }
    // atof skips leading blanks and gives 0 for text that is no number.
    float x = float(atof(fields[1].c_str()));
    float y = float(atof(fields[2].c_str()));
    float w = float(atof(fields[3].c_str()));
    float h = float(atof(fields[4].c_str()));
    mLeft = x;
    mTop = y;
    mRight = x + w;
    mBottom = y + h;
    // With x 64 and width 32 on a texture 256 wide, the edges become 0.25 and 0.375.
    const unsigned width = mTexture->GetWidth();
    const unsigned height = mTexture->GetHeight();
    if (width != 0)
    {
        mLeft /= float(width);
        mRight /= float(width);
    }
    if (height != 0)
    {
        mTop /= float(height);
        mBottom /= float(height);
    }
}

void Icon::ReleaseTexture()
{
    if (mTexture != nullptr)
    {
        // The icon does not keep its device, so the texture is asked for it.
        Device3D* device = mTexture->GetDevice();
        if (device != nullptr)
        {
            device->Release(mTexture);
        }
        mTexture = nullptr;
    }
}
