#pragma once

#include "util/math/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class Device3D;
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
    // Draws every text over the scene where its place falls on the screen,
    // fading out over its life; large ones half as big again.
    void Render(Device3D* device);
    // The alpha a text of an age is drawn with: opaque when new, gone at
    // the end of its life.
    static uint32_t AlphaAtAge(float age);

    const std::vector<FloatingText>& GetTexts() const { return mTexts; }
    FontDescription2* GetFont() const { return mFont; }

private:
    FontDescription2* mFont;
    std::vector<FloatingText> mTexts;
};

// Made by the client's start-up on the chat font; null before.
extern FloatingTextOverlay* gFloatingTextOverlay;
