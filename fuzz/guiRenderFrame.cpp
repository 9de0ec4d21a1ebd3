// Reads arbitrary bytes as an inline interface frame and queues it over a few
// rectangles, as a window, button or input would.
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiManager2.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
struct Probe : GUIElement2
{
    const GUIRenderFrame* mFrame;
    Probe(GUIManager2* m, Rect r, const GUIRenderFrame* f) : GUIElement2(m, "probe", r, nullptr), mFrame(f) {}
    void Render() override { GUIRenderFrame::Render(mFrame, mManager, mRect, 0xFFFFFFFF, 4, nullptr); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    GUIRenderFrame frame(nullptr);
    if (!frame.FromXML(text.c_str()))
        return 0;
    GUIManager2 manager;
    const Rect rects[] = {Rect(0, 0, 800, 600), Rect(10, 10, 12, 11), Rect(5, 5, 5, 5), Rect(0, 0, 1e6f, 1e6f)};
    for (const Rect& r : rects)
    {
        Probe* probe = new Probe(&manager, r, &frame);
        manager.Render(nullptr);
        probe->Destroy();
        probe->Release();
    }
    return manager.GetRenderItems().size() > 100000 ? 1 : 0;
}
