/*
 * Turns a vertex format code into byte offsets by walking its components in their fixed order and
 * adding up their sizes, then answers lookups by component name from the result. A code that is
 * refused keeps a stride of 0, which makes the layout invalid and its lookups return -1.
 */
#include "platform/graphics/vertexFormat.h"

#include <cstdlib>
#include <cstring>

VertexLayout DecodeVertexFormat(uint32_t format)
{
    VertexLayout layout;
    layout.mFormat = format;
    unsigned position = format & 0xE;
    if (position != 0x2 && position != 0x4)
        return layout;
    unsigned offset = 0;
    layout.mPosition = 0;
    offset = 12;
    if (position == 0x4)
    {
        layout.mPreTransformed = true;
        layout.mRhw = 12;
        offset = 16;
    }
    if (format & 0x10)
    {
        layout.mNormal = int(offset);
        offset += 12;
    }
    if (format & 0x20)
    {
        layout.mPointSize = int(offset);
        offset += 4;
    }
    if (format & 0x40)
    {
        layout.mDiffuse = int(offset);
        offset += 4;
    }
    if (format & 0x80)
    {
        layout.mSpecular = int(offset);
        offset += 4;
    }
    int sets = int((format >> 8) & 0xF);
    // Leaves with the stride still 0, so the layout is invalid although some offsets are already
    // filled in.
    if (sets > VertexLayout::kMaximumSets)
        return layout;
    // Raises the count to the last set with size bits. For 0x310252 the stated count is 2, but set
    // 2 has size bits 3, so three sets result; their 12 + 8 + 4 bytes follow the 28 before them.
    // Sets skipped on the way count as two floats.
    for (int i = sets; i < VertexLayout::kMaximumSets; ++i)
        if ((format >> (16 + 2 * i)) & 3)
            sets = i + 1;
    static const int kFloats[4] = {2, 3, 4, 1};
    for (int i = 0; i < sets; ++i)
    {
        layout.mSetOffset[i] = int(offset);
        layout.mSetFloats[i] = kFloats[(format >> (16 + 2 * i)) & 3];
        offset += unsigned(layout.mSetFloats[i]) * 4;
    }
    layout.mSetCount = sets;
    if (sets >= 2 && layout.mSetFloats[0] >= 3 && layout.mSetFloats[1] == 2)
    {
        layout.mTangentSet = 0;
        layout.mTextureSet = 1;
        if (sets >= 3 && layout.mSetFloats[2] == 3)
            layout.mWeightSet = 2;
    }
    else if (sets >= 1 && layout.mSetFloats[0] == 2)
        layout.mTextureSet = 0;
    // The stride is stored last because it is what marks the decoding as complete.
    layout.mStride = offset;
    return layout;
}

int VertexLayout::GetComponentOffset(const char* name) const
{
    if (name == nullptr || !IsValid())
        return -1;
    if (strcmp(name, "position") == 0)
        return mPosition;
    if (strcmp(name, "normal") == 0)
        return mNormal;
    if (strcmp(name, "diffuse") == 0 || strcmp(name, "colour") == 0 || strcmp(name, "color") == 0)
        return mDiffuse;
    if (strcmp(name, "specular") == 0)
        return mSpecular;
    if (strcmp(name, "tangent") == 0)
        return mTangentSet >= 0 ? mSetOffset[mTangentSet] : -1;
    if (strcmp(name, "textureCoordinate") == 0)
        return mTextureSet >= 0 ? mSetOffset[mTextureSet] : -1;
    if (strcmp(name, "weights") == 0)
        return mWeightSet >= 0 ? mSetOffset[mWeightSet] : -1;
    // 17 is the length of the name without its digit; the test of name[18] refuses anything after
    // that digit.
    if (strncmp(name, "textureCoordinate", 17) == 0 && name[17] >= '0' && name[17] <= '7' && name[18] == 0)
    {
        int set = name[17] - '0';
        return set < mSetCount ? mSetOffset[set] : -1;
    }
    return -1;
}
