#pragma once

#include "util/math/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class FontDescription2;

// The short-lived texts that rise over creatures (combat texts): each rises
// one unit a second and is gone after two seconds.
class FloatingTextOverlay
{
public:
    static constexpr float kLifetime = 2.0f;

    struct FloatingText
    {
        Vector3 mPosition;
        // Drawn as a number when the entry has no text.
        uint32_t mValue = 0;
        bool mHasText = false;
        std::string mText;
        uint32_t mColour = 0xFFFFFFFF;
        float mAge = 0.0f;
        bool mLarge = false;
    };

    explicit FloatingTextOverlay(FontDescription2* font) : mFont(font) {}

    // text may be null.
    void Add(const Vector3& position, uint32_t value, uint32_t colour, const char* text, bool large);
    void Update(float seconds);

    const std::vector<FloatingText>& GetTexts() const { return mTexts; }
    FontDescription2* GetFont() const { return mFont; }

private:
    FontDescription2* mFont;
    std::vector<FloatingText> mTexts;
};

// Made by the client's start-up on the chat font; null before.
extern FloatingTextOverlay* gFloatingTextOverlay;
