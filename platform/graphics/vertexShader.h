#pragma once

#include "platform/graphics/device3DResource.h"

#include <string>

// A vertex program. The game names it by its assembler file
// (system/shaders/x.asm); the program itself is the GLSL 3.30 source beside
// it, the same path with ".glsl" in place of ".asm" (see the folder's README
// for what the source is given and must do). A shader whose file is missing
// or does not compile is still a valid object without a program; the device
// then draws as if no vertex shader were set.
class VertexShader : public Device3DResource
{
public:
    VertexShader(const char* fileName, Device3D* device);
    ~VertexShader() override;
    bool AcquireDevice3DResource() override;
    bool ReleaseDevice3DResource() override;

    // True while the GPU program exists.
    bool HasProgram() const { return mShader != 0; }
    const std::string& GetFileName() const { return mFileName; }
    const std::string& GetSource() const { return mCode; }

    unsigned mShader = 0; // the backend's shader object
    std::string mCode;    // the source, kept to make the program again
    std::string mFileName;
};

// The GLSL file that stands for an assembler file name.
std::string ShaderSourceFileName(const char* fileName);
// Reads a GLSL file through the storage layer into code (appended). A line
// `#include "name.glsl"` stands for that file of the same folder, so program
// variants can share one source. False when a file is missing or the
// includes nest too deep.
bool ReadShaderSource(const char* path, std::string& code, int depth = 0);
