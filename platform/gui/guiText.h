#pragma once

#include "platform/gui/guiElement2.h"

class FontDescription2;

// A text in a font, drawn from the element's top-left corner. It may hold
// line feeds and colour codes ("|cAARRGGBB" ... "|r"); it is drawn in the
// element's colour tinted by the font's own colour. Texts let the pointer
// through to what lies below.
class GUIText : public GUIElement2
{
public:
    GUIText(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIText() override;

    void SetText(const char* text) { mText.Set(text ? text : ""); }
    const char* GetText() const { return mText.GetText(); }
    void SetFont(FontDescription2* font) { mFont = font; }
    FontDescription2* GetFont() const { return mFont; }

    // The size of the text in its font: the widest line and the lines' height.
    float GetTextWidth() const;
    float GetTextHeight() const;

    void Render() override;

    FontDescription2* mFont = nullptr;
    // Set: the font is the text's own private copy (a big message fades it),
    // deleted with the element.
    bool mFontFlag = false;

protected:
    String mText;
};

// Queues a text with colour codes and line feeds at (x, y); shared by the widgets.
void QueueColouredText(GUIManager2* manager, FontDescription2* font, const char* text, float x, float y,
                       uint32_t colour, const Rect* clip);
// The size of such a text.
void MeasureColouredText(FontDescription2* font, const char* text, float& width, float& height);
