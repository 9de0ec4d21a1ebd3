/*
 * Times named loading steps and estimates the progress of a running one from its previous
 * duration. Begin selects an entry and starts the clock, GetProgress compares the clock with the
 * entry, and End stores the new duration and saves the whole list. mCurrent, an index into
 * mEntries, links these calls and is -1 between steps.
 */
#include "client/loadMonitor.h"

#include "platform/storage/storage.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <cstdio>
#include <memory>

LoadMonitor& GetLoadMonitor()
{
    static LoadMonitor monitor;
    return monitor;
}

LoadMonitor::LoadMonitor()
{
    mTimer.Start();
    Load();
}

void LoadMonitor::Clear()
{
    mEntries.clear();
    // The index goes with the list, or it would point into entries that no longer exist.
    mCurrent = -1;
}

void LoadMonitor::Load()
{
    Clear();
    XMLDocument document;
    if (!document.Load(kFileName))
        return;
    XMLNodeList* list = document.GetChildren("entry");
    for (int i = 0; i < list->Length(); ++i)
    {
        XMLNode* node = list->Get(i);
        Entry entry;
        // The parser leaves references as written; names are saved escaped.
        String name;
        XMLDecodeText(node->GetAttribute("name"), name);
        entry.mName = name.GetText();
        entry.mLoadTime = node->GetAttributeFloat("loadTime");
        mEntries.push_back(std::move(entry));
    }
    while (mEntries.size() > kMaxEntries)
        mEntries.erase(mEntries.begin());
}

void LoadMonitor::Save() const
{
    String text("<loadMonitor>");
    char number[64];
    for (const Entry& entry : mEntries)
    {
        text.Append("\t<entry name=\"");
        XMLEscapeText(entry.mName.c_str(), text);
        // The buffer fits the widest float: 39 digits, a point and 6 decimals make 46 characters,
        // and the text around them adds 16.
        snprintf(number, sizeof number, "\" loadTime=\"%f\" />", double(entry.mLoadTime));
        text.Append(number);
    }
    text.Append("</loadMonitor>");
    std::unique_ptr<File> file(GetStorage()->OpenFile(kFileName, "wb"));
    if (!file)
        return;
    file->Write(text.GetText(), text.GetLength());
}

void LoadMonitor::Begin(const char* name)
{
    const std::string wanted = name != nullptr ? name : "";
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        if (mEntries[i].mName == wanted)
        {
            mCurrent = int(i);
            break;
        }
    }
    if (mCurrent < 0)
    {
        // The oldest entry goes before the new one is added, so the index taken afterwards is
        // right.
        if (mEntries.size() >= kMaxEntries)
            mEntries.erase(mEntries.begin());
        mEntries.push_back(Entry{wanted, kNewStepSeconds});
        mCurrent = int(mEntries.size()) - 1;
    }
    mTimer.Start();
}

float LoadMonitor::GetProgressAfter(float elapsed) const
{
    if (mCurrent < 0)
        return 0.0f;
    const float expected = mEntries[size_t(mCurrent)].mLoadTime;
    // A remembered time of 0 (a broken file) counts as already over.
    if (!(elapsed < expected))
        return kMaxProgress;
    // Only an elapsed time below the expected one gets here, so a NaN or a zero divisor does not.
    // 15 seconds into a step remembered at 60 gives 0.25.
    return elapsed / expected;
}

float LoadMonitor::GetProgress()
{
    if (mCurrent < 0)
        return 0.0f;
    return GetProgressAfter(mTimer.GetElapsed());
}

void LoadMonitor::EndWith(float seconds)
{
    // Ending without a current step changes no entry and leaves the file unwritten.
    if (mCurrent < 0)
        return;
    mEntries[size_t(mCurrent)].mLoadTime = seconds;
    mCurrent = -1;
    Save();
}

void LoadMonitor::End()
{
    EndWith(mTimer.GetElapsed());
}
