#pragma once

// A rectangle in float pixels: left and top inside, right and bottom just
// outside. An element whose rectangle has no width or no height (the
// interface parks closed widgets at (-1, -1, -1, -1)) contains no point.
struct Rect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    Rect() = default;
    Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    float GetWidth() const { return right - left; }
    float GetHeight() const { return bottom - top; }
    bool IsEmpty() const { return !(right > left) || !(bottom > top); }
    bool Contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
    void Move(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    bool operator==(const Rect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// The overlap of two rectangles; empty (right = left or bottom = top) when
// they do not meet.
Rect IntersectRects(const Rect& a, const Rect& b);
