/*
 * Shared helpers for the graphics tests: a window with a device on it, a reader for screenshots
 * and a colour comparison with tolerance. Tests open a DeviceOnWindow for the backend they want
 * and skip or fail when Open returns false. Pictures come back as 0xFFRRGGBB with the top row
 * first, so expected colours can be written the same way everywhere.
 */
#pragma once

#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A 24-bit BMP as the device writes it, read back as 0xFFRRGGBB, top row first.
inline bool ReadBmpFile(const char* path, std::vector<uint32_t>& pixels, unsigned& width, unsigned& height)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    // The file and info headers take 14 + 40 bytes, and the pixels are read straight after them.
    // Width, height and bit depth are little-endian at offsets 18, 22 and 28.
    unsigned char header[54];
    bool ok = fread(header, 1, 54, file) == 54 && header[0] == 'B' && header[1] == 'M';
    auto get32 = [&](int at)
    {
        return unsigned(header[at]) | unsigned(header[at + 1]) << 8 | unsigned(header[at + 2]) << 16 |
               unsigned(header[at + 3]) << 24;
    };
    if (ok)
    {
        width = get32(18);
        height = get32(22);
        // The limits are checked before the pixel array is sized from these values. A negative
        // height, which marks a top-down picture, becomes a huge unsigned number and is refused.
        ok = (header[28] | header[29] << 8) == 24 && width > 0 && height > 0 && width < 10000 && height < 10000;
    }
    if (ok)
    {
        // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and are stored as
        // 12.
        unsigned rowBytes = (width * 3 + 3) & ~3u;
        std::vector<unsigned char> row(rowBytes);
        pixels.assign(size_t(width) * height, 0);
        for (unsigned y = 0; ok && y < height; ++y)
        {
            ok = fread(row.data(), 1, rowBytes, file) == rowBytes;
            for (unsigned x = 0; ok && x < width; ++x)
                pixels[size_t(height - 1 - y) * width + x] =
                    0xFF000000u | unsigned(row[x * 3 + 2]) << 16 | unsigned(row[x * 3 + 1]) << 8 | row[x * 3];
        }
    }
    fclose(file);
    return ok;
}

// A window and device of either backend; the OpenGL one is skipped where no
// display exists.
struct DeviceOnWindow
{
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;

    // Returns false with the window still null if no window could be made. Without OpenGL both the
    // window is headless and the null device is asked for.
    bool Open(bool openGL, unsigned width = 64, unsigned height = 48)
    {
        if (openGL && !WindowSystemAvailable())
            return false;
        mWindow = CreateProgramWindow("test", 0, 0, width, height, !openGL);
        if (mWindow == nullptr)
            return false;
        mDevice = std::make_unique<Device3D>(mWindow, !openGL);
        return true;
    }

    ~DeviceOnWindow()
    {
        // The device was made on the window, so it has to go before the window does.
        mDevice.reset();
        DestroyProgramWindow(mWindow);
    }
};

// Channels within a small tolerance (software rasterisers round differently).
inline bool NearColour(uint32_t actual, uint32_t expected, int tolerance = 3)
{
    // Shifts 0, 8 and 16 cover blue, green and red; alpha is not compared.
    for (int shift = 0; shift < 24; shift += 8)
    {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance)
            return false;
    }
    return true;
}

// The predicate form prints both values when the comparison fails.
#define EXPECT_COLOUR_NEAR(actual, expected)                                                                           \
    EXPECT_PRED2([](uint32_t a, uint32_t e) { return NearColour(a, e); }, actual, expected)
