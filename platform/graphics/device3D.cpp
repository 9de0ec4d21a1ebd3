#include "platform/graphics/device3D.h"

#include "platform/graphics/device3DBackend.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "util/exception.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

Device3D::Device3D(Window* window, bool noDevice) : mKind(Kind::Null), mWindow(window)
{
    if (window != nullptr)
    {
        unsigned width = 0, height = 0;
        GetWindowClientSize(window, width, height);
        if (width > 0 && height > 0)
        {
            mRenderSettings.mWidth = float(width);
            mRenderSettings.mHeight = float(height);
        }
    }
    if (noDevice || IsHeadlessWindow(window))
    {
        mBackend = CreateNullBackend(window);
        return;
    }
    std::string error;
    int code = kErrorNoContext;
    mBackend = CreateOpenGLBackend(window, error, code);
    if (!mBackend)
        throw Exception(code, error.c_str(), "", "Device3D");
    mKind = Kind::OpenGL;
}

Device3D::~Device3D() = default;

void Device3D::SetLastError(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    mLastError = text;
}

unsigned Device3D::GetViewportWidth() const
{
    unsigned width = 0, height = 0;
    mBackend->GetViewportSize(width, height);
    return width;
}

unsigned Device3D::GetViewportHeight() const
{
    unsigned width = 0, height = 0;
    mBackend->GetViewportSize(width, height);
    return height;
}

bool Device3D::HasDeviceAccess() const
{
    return !IsWindowMinimized(mWindow);
}

const char* Device3D::GetDeviceDescription() const
{
    return mBackend->GetDescription();
}

bool Device3D::SceneBegin()
{
    if (!mBackend->BeginScene())
    {
        SetLastError("The scene could not begin");
        return false;
    }
    mInScene = true;
    return true;
}

void Device3D::SceneClear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil)
{
    mBackend->Clear(colour, clearColour, clearDepth, clearStencil);
}

void Device3D::SceneEnd()
{
    mBackend->EndScene();
    mInScene = false;
}

void Device3D::ScenePresent()
{
    mBackend->Present();
}

bool Device3D::ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height)
{
    return mBackend->ReadPixels(pixels, width, height);
}

namespace
{
bool FileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::string ReplaceAll(std::string text, const char* what, const std::string& with)
{
    size_t length = strlen(what);
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, length, with);
    return text;
}
} // namespace

std::string Device3D::ExpandScreenshotName(const char* pattern)
{
    std::string name = pattern != nullptr ? pattern : "";
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::string resolved;
    if (name.find("%date%") != std::string::npos)
    {
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        char date[32];
        strftime(date, sizeof date, "%Y-%m-%d_%H-%M-%S", &local);
        name = ReplaceAll(name, "%date%", date);
    }
    if (name.find("%num3%") != std::string::npos)
    {
        std::string candidate;
        for (int number = 0; number < 1000; ++number)
        {
            char digits[16];
            snprintf(digits, sizeof digits, "%03d", number);
            candidate = ReplaceAll(name, "%num3%", digits);
            if (!GetStorage()->ResolvePath(candidate.c_str(), resolved) || !FileExists(resolved))
                break;
        }
        name = candidate;
    }
    return name;
}

bool Device3D::SaveScreenshot(const char* pattern)
{
    std::string name;
    if (!GetStorage()->ResolvePath(ExpandScreenshotName(pattern).c_str(), name))
    {
        SetLastError("The screenshot name \"%s\" is outside the game folder", pattern != nullptr ? pattern : "");
        return false;
    }
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    if (!ReadPixels(pixels, width, height))
    {
        SetLastError("Could not read the scene for the screenshot \"%s\"", name.c_str());
        return false;
    }
    // The folder of the screenshots may not exist yet.
    size_t slash = name.rfind('/');
    if (slash != std::string::npos && slash > 0)
    {
        std::string folder = name.substr(0, slash);
        for (size_t at = folder.find('/'); ; at = folder.find('/', at + 1))
        {
            mkdir(folder.substr(0, at).c_str(), 0755);
            if (at == std::string::npos)
                break;
        }
    }
    if (!WriteBmpFile(name.c_str(), pixels.data(), width, height))
    {
        SetLastError("Could not write the screenshot \"%s\"", name.c_str());
        return false;
    }
    return true;
}

bool WriteBmpFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height)
{
    if (path == nullptr || width == 0 || height == 0 || width > 65536 || height > 65536)
        return false;
    unsigned rowBytes = (width * 3 + 3) & ~3u;
    unsigned imageBytes = rowBytes * height;
    unsigned char header[54] = {};
    auto put16 = [&](int at, unsigned value) {
        header[at] = uint8_t(value);
        header[at + 1] = uint8_t(value >> 8);
    };
    auto put32 = [&](int at, unsigned value) {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height); // positive: the bottom row comes first
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    put32(38, 2835);
    put32(42, 2835);

    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    bool written = fwrite(header, 1, sizeof header, file) == sizeof header;
    std::vector<unsigned char> row(rowBytes, 0);
    for (unsigned y = 0; written && y < height; ++y)
    {
        const uint32_t* source = pixels + size_t(height - 1 - y) * width;
        for (unsigned x = 0; x < width; ++x)
        {
            row[x * 3 + 0] = uint8_t(source[x]);
            row[x * 3 + 1] = uint8_t(source[x] >> 8);
            row[x * 3 + 2] = uint8_t(source[x] >> 16);
        }
        written = fwrite(row.data(), 1, rowBytes, file) == rowBytes;
    }
    if (fclose(file) != 0)
        written = false;
    return written;
}
