#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Window;
class Device3DBackend;

// What the shell and the screens read and write of the display mode. The
// shell writes the width and height (the client size) right after it made
// the device.
struct RenderSettings
{
    bool mFullScreen = false;
    float mWidth = 800.0f;
    float mHeight = 600.0f;
};

// The game's one 3D device, on the program window. Two backends stand behind
// it: OpenGL 3.3 core on an SDL window, and the null backend for "noDevice",
// servers and headless runs. The null backend keeps every state and loads
// every resource into memory like the other; it only puts nothing on screen.
//
// A frame is SceneBegin, drawing, SceneEnd, ScenePresent. SceneEnd and a
// second SceneBegin inside one frame keep what was drawn (the renderer ends
// the scene to draw into a render target and comes back to it).
class Device3D
{
public:
    enum class Kind
    {
        OpenGL,
        Null,
    };

    // Codes of the exception thrown when no device can be made.
    static constexpr int kErrorNoContext = 1;
    static constexpr int kErrorVersion = 2;

    // Makes the OpenGL device on a window with a display, the null device on
    // a headless window or when noDevice is set. Throws Exception when a
    // device was wanted and none can be made.
    explicit Device3D(Window* window, bool noDevice = false);
    ~Device3D();
    Device3D(const Device3D&) = delete;
    Device3D& operator=(const Device3D&) = delete;

    Kind GetKind() const { return mKind; }
    bool IsNullDevice() const { return mKind == Kind::Null; }
    Window* GetWindow() const { return mWindow; }

    RenderSettings& GetRenderSettings() { return mRenderSettings; }
    const RenderSettings& GetRenderSettings() const { return mRenderSettings; }

    // The text of the last failure, for log lines ("" when none).
    const char* GetLastError() const { return mLastError.c_str(); }
    void SetLastError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Size in pixels of what the scene draws into: the window's client area.
    unsigned GetViewportWidth() const;
    unsigned GetViewportHeight() const;
    // False while nothing can be drawn (the window is minimised).
    bool HasDeviceAccess() const;
    // The renderer's name ("null" for the null device).
    const char* GetDeviceDescription() const;

    bool SceneBegin();
    // Clears what the flags name to the colour (0xAARRGGBB), depth 1 and stencil 0.
    void SceneClear(uint32_t colour, bool clearColour = true, bool clearDepth = true, bool clearStencil = true);
    void SceneEnd();
    // Shows the frame in the window.
    void ScenePresent();
    bool IsInScene() const { return mInScene; }

    // Reads the scene's pixels as 0xAARRGGBB, the top row first. The null
    // device reads an all-black image of the viewport's size.
    bool ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height);
    // Writes the scene to a 24-bit BMP file. In the name, "%date%" becomes
    // the date and time (YYYY-MM-DD_HH-MM-SS) and "%num3%" the first
    // three-digit number for which no file exists yet.
    bool SaveScreenshot(const char* pattern);
    // The file name SaveScreenshot would write for a pattern.
    static std::string ExpandScreenshotName(const char* pattern);

    Device3DBackend* GetBackend() const { return mBackend.get(); }

private:
    Kind mKind;
    Window* mWindow;
    RenderSettings mRenderSettings;
    std::string mLastError;
    bool mInScene = false;
    std::unique_ptr<Device3DBackend> mBackend;
};

// Writes 0xAARRGGBB pixels (top row first) as a 24-bit BMP file.
bool WriteBmpFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height);
