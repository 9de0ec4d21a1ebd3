#include "platform/graphics/device3D.h"
#include "platform/graphics/device3DBackend.h"
#include "platform/graphics/direct3DDevice.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/vertexShader.h"
#include "platform/system/debug.h"

#include <string>
#include <vector>

std::string ShaderSourceFileName(const char* fileName)
{
    std::string name = fileName != nullptr ? fileName : "";
    size_t dot = name.rfind('.');
    size_t slash = name.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name + ".glsl";
}

namespace
{
// Reads the program's source; the log texts are the ones of the assembler
// files the game names.
bool LoadShaderSource(const std::string& fileName, const char* kindName, std::string& code)
{
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(ShaderSourceFileName(fileName.c_str()).c_str(), bytes, 1 << 20))
    {
        GraphicsLog(2, (std::string("Failed to load ") + kindName + " from file \"" + fileName + "\"").c_str());
        return false;
    }
    code.assign(bytes.begin(), bytes.end());
    return true;
}

bool AcquireShader(Device3DResource& resource, bool vertex, const std::string& code, const std::string& fileName,
                   unsigned& shader)
{
    const char* kind = vertex ? "VertexShader" : "PixelShader";
    if (resource.mDevice == nullptr || resource.mDevice->GetDirect3DDevice() == nullptr)
    {
        OutputDebugText(vertex ? "Failed to create VertexShader, no device\n" : "Failed to create PixelShader, no device\n");
        resource.mAcquired = false;
        shader = 0;
        return false;
    }
    if (code.empty())
    {
        shader = 0;
        return false;
    }
    std::string errors;
    shader = resource.mDevice->GetBackend()->CompileShader(vertex, code, errors);
    if (shader == 0)
    {
        OutputDebugText("Failed to create shader from file\n");
        OutputDebugText(errors.c_str());
        GraphicsLog(2, (std::string("Failed to create shader from file \"") + fileName + "\" (" + kind + ")").c_str());
        GraphicsLog(2, errors.c_str());
        resource.mAcquired = false;
        return false;
    }
    resource.mAcquired = true;
    resource.mSize = 16384;
    return true;
}

void ReleaseShader(Device3DResource& resource, unsigned& shader)
{
    if (shader != 0 && resource.mDevice != nullptr)
        resource.mDevice->GetBackend()->ReleaseShaderObject(shader);
    shader = 0;
    resource.mAcquired = false;
}
} // namespace

VertexShader::VertexShader(const char* fileName, Device3D* device) : Device3DResource(device, 1)
{
    mTypeName = "VertexShader";
    mFileName = fileName != nullptr ? fileName : "";
    if (LoadShaderSource(mFileName, "VertexShader", mCode))
        AcquireDevice3DResource();
}

VertexShader::~VertexShader()
{
    ReleaseDevice3DResource();
}

bool VertexShader::AcquireDevice3DResource()
{
    if (mShader != 0)
        return true;
    return AcquireShader(*this, true, mCode, mFileName, mShader);
}

bool VertexShader::ReleaseDevice3DResource()
{
    ReleaseShader(*this, mShader);
    return true;
}

PixelShader::PixelShader(const char* fileName, Device3D* device) : Device3DResource(device, 1)
{
    mTypeName = "PixelShader";
    mFileName = fileName != nullptr ? fileName : "";
    if (LoadShaderSource(mFileName, "PixelShader", mCode))
        AcquireDevice3DResource();
}

PixelShader::~PixelShader()
{
    ReleaseDevice3DResource();
}

bool PixelShader::AcquireDevice3DResource()
{
    if (mShader != 0)
        return true;
    return AcquireShader(*this, false, mCode, mFileName, mShader);
}

bool PixelShader::ReleaseDevice3DResource()
{
    ReleaseShader(*this, mShader);
    return true;
}
