/*
 * Backend for running without drawing: the scene calls succeed and do nothing, while the size and
 * pixel queries still answer, so the caller can run its usual frame.
 */
#include "platform/graphics/device3DBackend.h"
#include "platform/graphics/window.h"

namespace
{
// Draws nothing; the device above it keeps every state and resource.
class NullBackend : public Device3DBackend
{
public:
    explicit NullBackend(Window* window) : mWindow(window) {}

    const char* GetDescription() const override { return "null"; }

    void GetViewportSize(unsigned& width, unsigned& height) const override
    {
        GetWindowClientSize(mWindow, width, height);
        if (mWindow == nullptr)
        {
            // Set after the query, so a missing window counts as 800 x 600 whatever the query
            // left.
            width = 800;
            height = 600;
        }
    }

    bool BeginScene() override { return true; }
    void Clear(uint32_t, bool, bool, bool, const int*) override {}
    void EndScene() override {}
    void Present() override {}

    bool ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height) override
    {
        GetViewportSize(width, height);
        // Opaque black: 800 x 600 gives 480000 words.
        pixels.assign(size_t(width) * height, 0xFF000000u);
        return width > 0 && height > 0;
    }

private:
    Window* mWindow;
};
} // namespace

std::unique_ptr<Device3DBackend> CreateNullBackend(Window* window)
{
    return std::make_unique<NullBackend>(window);
}
