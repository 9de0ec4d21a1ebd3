/*
 * Each step chooses the alpha from the elapsed time: mFrom before the window, a blend inside it,
 * and mTo once past its end, after which later steps leave the colour alone.
 */
#include "frontend/alphaFade.h"

namespace
{
float Clamp01(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}
} // namespace

void AlphaFade::Step(float frameTime)
{
    if (mDone || mColour == nullptr)
        return;
    if (mCurrent < 0.0f)
        mCurrent = float(*mColour >> 24) / 255.0f;
    mElapsed += frameTime;
    if (mElapsed < mStart)
        mCurrent = mFrom;
    else if (mElapsed > mEnd)
    {
        mCurrent = mTo;
        mDone = true;
    }
    else
    {
        // A window of no length is passed only once elapsed is beyond its end.
        const float span = mEnd - mStart;
        // The share of the window still left: from 2 to 4 seconds, an elapsed 3.5 gives 0.25, so
        // mTo weighs 0.75.
        const float f = span > 0.0f ? Clamp01((mEnd - mElapsed) / span) : 0.0f;
        mCurrent = Clamp01((1.0f - f) * mTo + f * mFrom);
    }
    const uint32_t alpha = uint32_t(mCurrent * 255.0f);
    *mColour = (*mColour & 0x00FFFFFFu) | (alpha << 24);
}
