#include "world/compoundObjectAnimationScript.h"

#include "util/crc32.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <algorithm>

CompoundObjectAnimationScript::CompoundObjectAnimationScript(CompoundObject* owner)
    : mId(nullptr), mHash(0), mPreviousTime(0.0f), mTime(0.0f), mLength(0.0f), mOwner(owner), mFirstUpdate(true),
      mIsLooping(false), mStopped(false), mLatestEventTime(0.0f)
{
}

CompoundObjectAnimationScript::~CompoundObjectAnimationScript()
{
    Stop();
    delete[] mId;
}

bool CompoundObjectAnimationScript::Load(XMLNode* node)
{
    delete[] mId;
    mId = StringDuplicate(node->GetAttribute("id"));
    mHash = Crc32(mId);
    mIsLooping = node->GetAttributeBool("isLooping");
    mLength = 0.0f;
    XMLNodeList* events = node->GetChildren("event");
    for (int i = 0; i < events->Length(); ++i)
    {
        mLength = std::max(mLength, events->Get(i)->GetAttributeFloat("time"));
    }
    mLatestEventTime = mLength;
    return true;
}

bool CompoundObjectAnimationScript::Update(float dt)
{
    if (mStopped)
    {
        return false;
    }
    mPreviousTime = mTime;
    mTime += dt;
    if (mFirstUpdate)
    {
        mPreviousTime = 0.0f;
        mFirstUpdate = false;
    }
    if (!mIsLooping && mTime > mLength)
    {
        Stop();
        return false;
    }
    return true;
}

void CompoundObjectAnimationScript::StartAt(float startTime)
{
    if (mStopped)
    {
        return;
    }
    mPreviousTime = startTime;
    mTime = startTime;
    mFirstUpdate = false;
}

void CompoundObjectAnimationScript::Stop()
{
    if (mStopped)
    {
        return;
    }
    mStopped = true;
    mTime = 0.0f;
    mPreviousTime = 0.0f;
    mFirstUpdate = true;
    mLength = mLatestEventTime;
}

void CompoundObjectAnimationScript::Reset()
{
    mStopped = false;
}
