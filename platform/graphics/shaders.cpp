/*
 * Turns the name a program is asked for by into a GLSL file name, reads that file with its
 * includes expanded, and compiles the text through the device's backend. The constructors read the
 * source once into mCode and then acquire; a later acquire compiles the same text again, so a
 * released program comes back without its file. Vertex and pixel programs share these helpers and
 * differ in a flag and a name for the log.
 */
#include "platform/graphics/device3D.h"
#include "platform/graphics/device3DBackend.h"
#include "platform/graphics/direct3DDevice.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/vertexShader.h"
#include "platform/system/debug.h"

#include <cstring>
#include <string>
#include <vector>

// Replaces the extension, or adds one. Only a dot after the last slash counts: "fx/glow.vsh" gives
// "fx/glow.glsl", and "fx.1/glow" gives "fx.1/glow.glsl".
std::string ShaderSourceFileName(const char* fileName)
{
    std::string name = fileName != nullptr ? fileName : "";
    size_t dot = name.rfind('.');
    size_t slash = name.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name + ".glsl";
}

// Appends the file to code, with each include replaced by the text it names. The first file has
// depth 0, so a chain of five files is read and a sixth fails the whole load. After a failure code
// may hold a part of the text, which the caller has to drop.
bool ReadShaderSource(const char* path, std::string& code, int depth)
{
    std::vector<uint8_t> bytes;
    // Content may include itself; a short chain is all any program needs.
    if (depth > 4 || !ReadGameFile(path, bytes, 1 << 20))
        return false;
    const std::string text(bytes.begin(), bytes.end());
    const std::string folder = [&]
    {
        // The folder keeps its trailing slash, so an include's name can be appended directly; a
        // path without a slash gives an empty folder.
        const std::string whole = path;
        const size_t slash = whole.find_last_of("/\\");
        return slash == std::string::npos ? std::string() : whole.substr(0, slash + 1);
    }();
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const char* directive = "#include \"";
        // The directive must start in the first column and match exactly; a line written otherwise
        // passes through as source.
        if (line.compare(0, std::strlen(directive), directive) == 0)
        {
            // Programs that differ only in the textures they are given share
            // one source: the variant names its base, a file of the same folder.
            const size_t open = std::strlen(directive);
            const size_t close = line.find('"', open);
            const std::string name = close == std::string::npos ? std::string() : line.substr(open, close - open);
            // A missing closing quote leaves the name empty and fails as well. From "fx/a.glsl",
            // including "b.glsl" reads "fx/b.glsl".
            if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
                !ReadShaderSource((folder + name).c_str(), code, depth + 1))
                return false;
        }
        else
        {
            code.append(line);
            // Also ends a last line that had no newline, so that an included text cannot run into
            // the line after the include.
            code.push_back('\n');
        }
        start = end + 1;
    }
    return true;
}

namespace
{
// Reads the program's source. The log names the file read, which is the
// one to look for, not the name the game asks for.
bool LoadShaderSource(const std::string& fileName, const char* kindName, std::string& code)
{
    code.clear();
    const std::string source = ShaderSourceFileName(fileName.c_str());
    if (!ReadShaderSource(source.c_str(), code, 0))
    {
        code.clear();
        GraphicsLog(2, (std::string("Failed to load ") + kindName + " from file \"" + source + "\"").c_str());
        return false;
    }
    return true;
}

bool AcquireShader(Device3DResource& resource, bool vertex, const std::string& code, const std::string& fileName,
                   unsigned& shader)
{
    const char* kind = vertex ? "VertexShader" : "PixelShader";
    if (resource.mDevice == nullptr || resource.mDevice->GetDirect3DDevice() == nullptr)
    {
        OutputDebugText(vertex ? "Failed to create VertexShader, no device\n"
                               : "Failed to create PixelShader, no device\n");
        resource.mAcquired = false;
        shader = 0;
        return false;
    }
    // The source could not be read, which the log already tells, so this fails without another
    // message.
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
    // A flat figure for every program, not measured.
    resource.mSize = 16384;
    return true;
}

void ReleaseShader(Device3DResource& resource, unsigned& shader)
{
    if (shader != 0 && resource.mDevice != nullptr)
        resource.mDevice->GetBackend()->ReleaseShaderObject(shader);
    // Acquiring returns early while the handle is not zero, so it must be cleared here for the
    // program to be compiled again.
    shader = 0;
    resource.mAcquired = false;
}
} // namespace

VertexShader::VertexShader(const char* fileName, Device3D* device) : Device3DResource(device, 1)
{
    mTypeName = "VertexShader";
    mFileName = fileName != nullptr ? fileName : "";
    // When the source cannot be read the object still exists, but without a program.
    if (LoadShaderSource(mFileName, "VertexShader", mCode))
        AcquireDevice3DResource();
}

VertexShader::~VertexShader()
{
    // Called here because the base class's destructor can no longer reach this class's override.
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
    // Without source no compile is tried, and HasProgram stays false.
    if (LoadShaderSource(mFileName, "PixelShader", mCode))
        AcquireDevice3DResource();
}

PixelShader::~PixelShader()
{
    ReleaseDevice3DResource();
}

bool PixelShader::AcquireDevice3DResource()
{
    // Compiling again would overwrite a live handle that nothing could release afterwards.
    if (mShader != 0)
        return true;
    return AcquireShader(*this, false, mCode, mFileName, mShader);
}

bool PixelShader::ReleaseDevice3DResource()
{
    ReleaseShader(*this, mShader);
    return true;
}
