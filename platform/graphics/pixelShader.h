/*
 * Declares a pixel program as a device resource that keeps its source text beside the compiled
 * handle, so that it can be released and compiled again without reading the file.
 */
#pragma once

#include "platform/graphics/device3DResource.h"

#include <string>

// A pixel program; see VertexShader for how its source is found.
class PixelShader : public Device3DResource
{
public:
    PixelShader(const char* fileName, Device3D* device);
    ~PixelShader() override;
    bool AcquireDevice3DResource() override;
    bool ReleaseDevice3DResource() override;

    bool HasProgram() const { return mShader != 0; }
    const std::string& GetFileName() const { return mFileName; }
    const std::string& GetSource() const { return mCode; }

    unsigned mShader = 0;
    std::string mCode;
    std::string mFileName;
};
