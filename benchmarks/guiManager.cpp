/*
 * Times two parts of a GUI frame without a device: routing the mouse, and updating the elements
 * and queuing them for drawing. Both benchmarks build a Screen first and then drive its manager,
 * so creating the elements is not timed. A window brings four buttons and four captions, so 16
 * windows make 144 elements and 64 make 576. Rates are given per element, which lets the two sizes
 * be compared directly.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"

namespace
{
// A screen of windows, each with buttons and captions, like a busy front end.
struct Screen
{
    GUIManager2 mManager;
    // Windows precede their own buttons and captions here, and the destructor gives up one
    // reference for each entry while mManager is still alive.
    std::vector<GUIElement2*> mElements;

    explicit Screen(int windows)
    {
        for (int w = 0; w < windows; ++w)
        {
            // Eight windows to a row: w = 10 lands at x = 200, y = 80. The 100 by 80 spacing
            // leaves a gap of 4 between windows.
            float x = float(w % 8) * 100.0f, y = float(w / 8) * 80.0f;
            GUIWindow* window = new GUIWindow(&mManager, "window", Rect(x, y, x + 96, y + 76), nullptr);
            mElements.push_back(window);
            for (int b = 0; b < 4; ++b)
            {
                // Rows are 18 apart and 16 high, so the fourth ends at y + 74, inside the 76-high
                // window. Its caption lies within the button, so the two overlap under the
                // pointer.
                GUIButton* button =
                    new GUIButton(&mManager, "button", Rect(x + 4, y + 4 + 18 * b, x + 92, y + 20 + 18 * b), window);
                button->SetText("Button");
                mElements.push_back(button);
                GUIText* text =
                    new GUIText(&mManager, "text", Rect(x + 6, y + 6 + 18 * b, x + 90, y + 20 + 18 * b), window);
                text->SetText("|cFFFFCC00Caption|r text");
                mElements.push_back(text);
            }
        }
    }
    ~Screen()
    {
        for (GUIElement2* e : mElements)
        {
            // Destroy has to come first, as the pointer must not be used after Release.
            e->Destroy();
            e->Release();
        }
    }
};
} // namespace

// One frame's input routing with the pointer moving over the screen.
static void BM_GUIUpdateInput(benchmark::State& state)
{
    Screen screen(int(state.range(0)));
    float x = 0;
    for (auto _ : state)
    {
        // The pointer runs down a diagonal to x = 805 and starts again at 0. With 16 windows the
        // lowest edge is y = 156, so beyond x = 312 it is below them all.
        x = x > 800 ? 0 : x + 7;
        screen.mManager.SetMousePosition(x, x * 0.5f);
        screen.mManager.UpdateInput();
        benchmark::DoNotOptimize(screen.mManager.GetHovered());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(screen.mElements.size()));
}
BENCHMARK(BM_GUIUpdateInput)->Arg(16)->Arg(64);

// Update and the render queue of a frame (no device: the queue only).
static void BM_GUIUpdateAndQueue(benchmark::State& state)
{
    Screen screen(int(state.range(0)));
    for (auto _ : state)
    {
        screen.mManager.Update(0.016f);
        screen.mManager.Render(nullptr);
        benchmark::DoNotOptimize(screen.mManager.GetRenderItems().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(screen.mElements.size()));
}
BENCHMARK(BM_GUIUpdateAndQueue)->Arg(16)->Arg(64);
