/*
 * Draws and measures text that holds colour codes and line feeds. ParseColouredText splits it into
 * lines of single-colour runs; QueueColouredText places these one after another, and
 * MeasureColouredText adds up the same run widths, so measured and drawn sizes match. The text is
 * parsed again on each call and nothing is cached.
 */
#include "platform/gui/guiText.h"

#include <algorithm>

#include "platform/gui/guiColourText.h"
#include "platform/gui/guiGraphics.h"
#include "platform/gui/guiManager2.h"

GUIText::GUIText(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, false, false);
    mColourFlag = true;
}

float GUIText::GetTextWidth() const
{
    float w = 0.0f, h = 0.0f;
    MeasureColouredText(mFont, mText.GetText(), w, h);
    return w;
}

float GUIText::GetTextHeight() const
{
    float w = 0.0f, h = 0.0f;
    MeasureColouredText(mFont, mText.GetText(), w, h);
    return h;
}

GUIText::~GUIText()
{
    // A shared font is left alone; only a private copy goes with the element.
    if (mFontFlag)
        GUIDeleteFont(mFont);
}

void GUIText::Render()
{
    if (mText.IsEmpty())
        return;
    // No clip is passed, so long text runs on past the element's rectangle.
    QueueColouredText(mManager, mFont, mText.GetText(), mRect.left, mRect.top, mColour, nullptr);
}

void MeasureColouredText(FontDescription2* font, const char* text, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    // The colour is arbitrary here, as only the runs' text is measured.
    std::vector<GUITextLine> lines = ParseColouredText(text, 0xFFFFFFFF);
    float lineHeight = GUILineHeight(font);
    for (const GUITextLine& line : lines)
    {
        float lineWidth = 0.0f;
        for (const GUITextRun& run : line.mRuns)
        {
            float w = 0.0f, h = 0.0f;
            GUIMeasureText(font, run.mText.c_str(), w, h);
            lineWidth += w;
        }
        width = std::max(width, lineWidth);
    }
    // Height counts lines and not the measured runs, so a line without runs still takes its full
    // height.
    height = lineHeight * float(lines.size());
}

void QueueColouredText(GUIManager2* manager, FontDescription2* font, const char* text, float x, float y,
                       uint32_t colour, const Rect* clip)
{
    if (manager == nullptr || text == nullptr || *text == 0)
        return;
    // The font's own colour (a red copy for errors, a fading copy for big
    // messages) tints the element's.
    std::vector<GUITextLine> lines = ParseColouredText(text, GUIModulateColour(colour, GUIFontColour(font)));
    float lineHeight = GUILineHeight(font);
    float lineY = y;
    for (const GUITextLine& line : lines)
    {
        float runX = x;
        for (const GUITextRun& run : line.mRuns)
        {
            manager->AddRenderItem(font, run.mText.c_str(), runX, lineY, run.mColour, clip);
            // The next run starts where this one ends, so the pen moves by the measured width.
            float w = 0.0f, h = 0.0f;
            GUIMeasureText(font, run.mText.c_str(), w, h);
            runX += w;
        }
        // With a line height of 14, lines start at y, y + 14, y + 28.
        lineY += lineHeight;
    }
}
