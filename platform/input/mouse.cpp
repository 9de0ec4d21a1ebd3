/*
 * Gathers motion, wheel and button events into pending values, which Update publishes for the
 * delta, press and release queries. The position and the held buttons skip that step and change as
 * soon as an event arrives. The newest mouse is the one that receives events.
 */
#include "platform/input/mouse.h"

#include <algorithm>
#include <cstring>

namespace
{
Mouse* gActiveMouse = nullptr;

bool ValidButton(int button)
{
    return button >= 0 && button < Mouse::kButtonCount;
}
} // namespace

Mouse::Mouse(MouseMode mode)
    : mMode(mode), mAreaWidth(800.0f), mAreaHeight(600.0f), mFactor(1.0f), mX(0.0f), mY(0.0f), mPendingDeltaX(0.0f),
      mPendingDeltaY(0.0f), mPendingWheel(0), mDeltaX(0.0f), mDeltaY(0.0f), mWheel(0)
{
    memset(mDown, 0, sizeof(mDown));
    memset(mPendingPresses, 0, sizeof(mPendingPresses));
    memset(mPendingReleases, 0, sizeof(mPendingReleases));
    memset(mPresses, 0, sizeof(mPresses));
    memset(mReleases, 0, sizeof(mReleases));
    gActiveMouse = this;
}

Mouse::~Mouse()
{
    // Leaves the pointer alone when a newer mouse has already taken over.
    if (gActiveMouse == this)
        gActiveMouse = nullptr;
}

Mouse* Mouse::GetActive()
{
    return gActiveMouse;
}

void Mouse::SetArea(float width, float height, float factor)
{
    // Negative sizes become 0 because std::clamp requires its lower bound not to exceed its upper
    // one.
    mAreaWidth = std::max(width, 0.0f);
    mAreaHeight = std::max(height, 0.0f);
    mFactor = factor;
    mX = std::clamp(mX, 0.0f, mAreaWidth);
    mY = std::clamp(mY, 0.0f, mAreaHeight);
}

void Mouse::Update()
{
    mDeltaX = mPendingDeltaX;
    mDeltaY = mPendingDeltaY;
    mWheel = mPendingWheel;
    mPendingDeltaX = mPendingDeltaY = 0.0f;
    mPendingWheel = 0;
    memcpy(mPresses, mPendingPresses, sizeof(mPresses));
    memcpy(mReleases, mPendingReleases, sizeof(mReleases));
    memset(mPendingPresses, 0, sizeof(mPendingPresses));
    memset(mPendingReleases, 0, sizeof(mPendingReleases));
}

// Position, area and factor survive; only motion, wheel and buttons are reset.
void Mouse::Acquire()
{
    mPendingDeltaX = mPendingDeltaY = mDeltaX = mDeltaY = 0.0f;
    mPendingWheel = mWheel = 0;
    memset(mDown, 0, sizeof(mDown));
    memset(mPendingPresses, 0, sizeof(mPendingPresses));
    memset(mPendingReleases, 0, sizeof(mPendingReleases));
    memset(mPresses, 0, sizeof(mPresses));
    memset(mReleases, 0, sizeof(mReleases));
}

bool Mouse::IsButtonDown(int button) const
{
    return ValidButton(button) && mDown[button];
}

bool Mouse::WasButtonPressed(int button) const
{
    return ValidButton(button) && mPresses[button] > 0;
}

bool Mouse::WasButtonReleased(int button) const
{
    return ValidButton(button) && mReleases[button] > 0;
}

void Mouse::OnMotion(int x, int y, int dx, int dy)
{
    // The upper bound is included: in an area 800 wide, x = 900 becomes 800, not 799.
    mX = std::clamp(float(x), 0.0f, mAreaWidth);
    mY = std::clamp(float(y), 0.0f, mAreaHeight);
    // Movement uses the unclamped relative values, so it goes on accumulating while the position
    // rests at an edge. The factor is applied on arrival; a later SetArea does not rescale what is
    // already pending.
    mPendingDeltaX += float(dx) * mFactor;
    mPendingDeltaY += float(dy) * mFactor;
}

void Mouse::OnButton(int button, bool down)
{
    if (!ValidButton(button))
        return;
    if (down)
    {
        // Stops at 65535 so that the count cannot wrap to 0 and hide a press.
        if (mPendingPresses[button] < 0xFFFF)
            ++mPendingPresses[button];
    }
    else if (mDown[button] && mPendingReleases[button] < 0xFFFF)
        ++mPendingReleases[button];
    mDown[button] = down;
}

void Mouse::OnWheel(int notches)
{
    // Notches add up until Update: 2 up and then 1 down leave 240 - 120 = 120.
    mPendingWheel += notches * kWheelNotch;
}
