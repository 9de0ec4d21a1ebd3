/*
 * Keeps a queue of named countdowns and draws the front one as centred text with its time left.
 * Entries stand in the order they were added, not by end time, and Update fades every one of them,
 * including those still waiting. An entry leaves in one of two ways: RemoveTimer marks it and
 * Update deletes it once it has faded, or Render deletes it when it is at the front and its time
 * is over. The list owns its entries, so whoever erases one must also delete it.
 */
#include "interface/guiTimers.h"

#include "app/application.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "util/format.h"
#include "world/world.h"

#include <algorithm>
#include <cstring>

GUITimers* gGUITimers = nullptr;

namespace
{
// The countdown stays up half a second past its end, so that "00:00" shows.
constexpr float kGrace = 0.5f;

float WorldTime()
{
    return gClient.mWorld != nullptr ? float(gClient.mWorld->mTime) : 0.0f;
}
} // namespace

GUITimers::GUITimers(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, true, false);
    // A private copy: the countdown fades by the font's own alpha.
    if (gClientFonts.mChatFont != nullptr)
        mFont = new FontDescription2(*gClientFonts.mChatFont);
}

GUITimers::~GUITimers()
{
    for (Entry* entry : mEntries)
        delete entry;
    mEntries.clear();
    delete mFont;
    mFont = nullptr;
}

void GUITimers::AddTimer(const char* name, const char* text, float endTime)
{
    Entry* entry = new Entry;
    entry->mName = name != nullptr ? name : "";
    entry->mText = text != nullptr ? text : "";
    entry->mEndTime = endTime;
    mEntries.push_back(entry);
}

void GUITimers::RemoveTimer(const char* name)
{
    if (name == nullptr)
        return;
    for (Entry* entry : mEntries)
    {
        // Only marks the entry, and does so for each one of that name. Until Update has faded it
        // out, HasTimer still finds it.
        if (std::strcmp(entry->mName.GetText(), name) == 0)
            entry->mEnding = true;
    }
}

bool GUITimers::HasTimer(const char* name) const
{
    if (name == nullptr)
        return false;
    for (const Entry* entry : mEntries)
    {
        if (std::strcmp(entry->mName.GetText(), name) == 0)
            return true;
    }
    return false;
}

void GUITimers::Update(float dt)
{
    for (auto it = mEntries.begin(); it != mEntries.end();)
    {
        Entry* entry = *it;
        if (entry->mEnding)
        {
            entry->mAlpha -= dt;
            if (entry->mAlpha < 0.0f)
            {
                delete entry;
                it = mEntries.erase(it);
                continue;
            }
        }
        else
        {
            entry->mAlpha = std::min(entry->mAlpha + dt, 1.0f);
        }
        ++it;
    }
}

void GUITimers::Render()
{
    if (mEntries.empty())
        return;
    Entry* entry = mEntries.front();
    // With mEndTime 100 and the clock at 99.8 this is 0.7, which shows "00:00". Below 1 the value
    // also serves as the alpha, so the last second fades out.
    const float remaining = entry->mEndTime - WorldTime() + kGrace;
    if (remaining < 0.0f)
    {
        // The next entry is first drawn in the following call. This runs before the font test, so
        // countdowns expire without a font too.
        delete entry;
        mEntries.erase(mEntries.begin());
        return;
    }
    const float alpha = remaining < 1.0f ? remaining : entry->mAlpha;

    // The formatter writes hh:mm:ss.mmm; the countdown shows mm:ss.
    String time;
    FormatTime(remaining, time);
    const char* text = time.GetText();
    const char* firstColon = std::strchr(text, ':');
    const char* point = std::strchr(text, '.');
    entry->mDisplay = entry->mText;
    if (firstColon != nullptr)
    {
        const char* end = point != nullptr ? point : text + time.GetLength();
        // In "00:01:05.250" the first colon is at 2 and the point at 8, so characters 3 to 7 are
        // appended: "01:05".
        entry->mDisplay.AppendRange(text, unsigned(firstColon + 1 - text), unsigned(end - text));
    }
    else
    {
        entry->mDisplay.Append(time);
    }

    if (mFont == nullptr)
        return;
    mFont->mColour = (mFont->mColour & 0x00FFFFFFu) | (uint32_t(alpha * 255.0f) << 24);
    const float width = mFont->GetStringSize(entry->mDisplay.GetText()).x;
    const float x = (float(gApplication.mClientWidth) - width) * 0.5f;
    const float y = float(gApplication.mClientHeight) * 0.5f;
    GetManager()->AddRenderItem(mFont, entry->mDisplay.GetText(), x, y, mFont->mColour, nullptr);
}
