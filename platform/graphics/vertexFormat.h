#pragma once

#include <cstdint>

// A vertex format code as the game passes it (the flexible-vertex-format
// bits): position (0x2, or 0x4 for a pre-transformed screen position with a
// reciprocal w), normal 0x10, point size 0x20, diffuse colour 0x40, specular
// colour 0x80, the number of texture-coordinate sets in bits 8 to 11 and the
// size of set i in bits 16 + 2i (0: two floats, 1: three, 2: four, 3: one).
// A set whose size bits are not zero counts even above the stated number:
// 0x310252 is position, normal, colour, a three-float tangent, a two-float
// texture coordinate and one float of terrain shadow, 52 bytes.
//
// Component names: "position", "normal", "diffuse", "specular"; "tangent"
// is the first set when it has three or four floats and another set
// follows, "textureCoordinate" the first set of two floats; "weights" is
// the third set of three floats of the skinned formats; "textureCoordinate0"
// to "textureCoordinate7" name the sets by number.
struct VertexLayout
{
    static constexpr int kMaximumSets = 8;

    uint32_t mFormat = 0;
    unsigned mStride = 0;
    bool mPreTransformed = false;
    int mPosition = -1;
    int mRhw = -1;
    int mNormal = -1;
    int mPointSize = -1;
    int mDiffuse = -1;
    int mSpecular = -1;
    int mSetCount = 0;
    int mSetOffset[kMaximumSets] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int mSetFloats[kMaximumSets] = {};
    // Set indices of the named components, -1 when absent.
    int mTangentSet = -1;
    int mTextureSet = -1;
    int mWeightSet = -1;

    // False for codes that are no vertex format (no position, blended
    // positions, more than eight sets).
    bool IsValid() const { return mStride > 0; }
    int GetComponentOffset(const char* name) const;
};

VertexLayout DecodeVertexFormat(uint32_t format);
