/*
 * Turns a benchmark run into an XML text, and such a text back into figures. The recorder appends
 * one line per measured frame to a string; FinishBenchmark has it written, deletes the recorder
 * and clears the global pointer. Later the statistics load the file, leave out frames that cannot
 * count, and gather sums and extremes from the rest for Format to print.
 */
#include "client/benchmarkRecorder.h"

#include "app/application.h"
#include "platform/graphics/device3D.h"
#include "platform/storage/storage.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

BenchmarkStatistics gBenchmarkStatistics;
BenchmarkRecorder* gBenchmarkRecorder = nullptr;

namespace
{
// The adapter's name goes into the file as element text; a name with markup
// characters must not break the document.
std::string EscapeText(const char* text)
{
    String out;
    XMLEscapeText(text, out);
    return out.GetText();
}

// A missing attribute gives 0, as does text without a number, and FromDocument then leaves the
// frame out.
unsigned UnsignedAttribute(XMLNode& node, const char* name)
{
    const char* text = node.GetAttribute(name);
    return text != nullptr ? unsigned(strtoul(text, nullptr, 10)) : 0u;
}

// A figure as the screen writes it: whole, and within what it can hold.
unsigned Whole(float value)
{
    // The negated comparison also catches NaN, which would pass a plain test for zero or less.
    if (!(value > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32; converting a larger one to unsigned is
    // undefined. So 59.9 becomes 59 and 5e9 becomes 4294967040.
    return value >= 4294967040.0f ? 4294967040u : unsigned(value);
}

// Two separate tests, because the first value has to set both ends: from 1e9 and 0, a value of 60
// makes both 60.
void Extremes(float value, float& minimum, float& maximum)
{
    if (value > maximum)
        maximum = value;
    if (value < minimum)
        minimum = value;
}
} // namespace

BenchmarkRecorder::BenchmarkRecorder(const char* fileName, const char* adapter)
    : mFileName(fileName), mHeader("<graphics>" + EscapeText(adapter != nullptr ? adapter : "") + "</graphics>")
{
}

void BenchmarkRecorder::RecordFrame(float time, unsigned objects, unsigned triangles, unsigned vertices)
{
    ++mFrameCount;
    // Room for the longest line: 60 characters of markup, four numbers of up to 10 digits and a
    // time of up to 47 characters.
    char line[256];
    snprintf(line, sizeof(line), "<frame id=\"%u\" time=\"%f\" objects=\"%u\" triangles=\"%u\" vertices=\"%u\" />\n",
             mFrameCount, double(time), objects, triangles, vertices);
    mFrames += line;
}

void BenchmarkRecorder::RecordFrame(float time, Device3D* device)
{
    const RenderStatistics& statistics = device->GetStatistics();
    // Unsigned subtraction stays right when a counter wraps: from 4294967290 to 10 is 16. The
    // marks start at 0, so without an earlier SkipFrame the first line takes in all the device has
    // counted before.
    RecordFrame(time, statistics.mDraws - mLastDraws, statistics.mTriangles - mLastTriangles,
                statistics.mVertices - mLastVertices);
    mLastDraws = statistics.mDraws;
    mLastTriangles = statistics.mTriangles;
    mLastVertices = statistics.mVertices;
}

// Moves the marks without adding a line or raising mFrameCount, so the ids in the file stay
// consecutive.
void BenchmarkRecorder::SkipFrame(Device3D* device)
{
    const RenderStatistics& statistics = device->GetStatistics();
    mLastDraws = statistics.mDraws;
    mLastTriangles = statistics.mTriangles;
    mLastVertices = statistics.mVertices;
}

std::string BenchmarkRecorder::GetText() const
{
    // The closing tags are added here and not stored, so the text is complete at any moment and
    // more frames can still follow.
    return "<benchmark>" + mHeader + "<frames>" + mFrames + "</frames></benchmark>";
}

bool BenchmarkRecorder::Write() const
{
    const std::string text = GetText();
    File* file = GetStorage()->OpenFile(mFileName.c_str(), "wb");
    // A failed open and a short write both count as failure; deleting the null file afterwards
    // does nothing.
    const bool written = file != nullptr && file->Write(text.data(), unsigned(text.size())) == text.size();
    delete file;
    if (!written)
        LogError("Could not write the benchmark result \"%s\"", mFileName.c_str());
    return written;
}

bool BenchmarkStatistics::FromDocument(XMLDocument& document)
{
    XMLNodeList* list = document.GetChildren("frames");
    XMLNodeList* frames = document.GetChildren("frame");
    if (list == nullptr || list->Length() == 0 || frames == nullptr)
        return false;
    unsigned objectsSum = 0;
    unsigned trianglesSum = 0;
    unsigned verticesSum = 0;
    float timeSum = 0.0f;
    unsigned counted = 0;
    // Index 100 is the frame with id 101. A run of 100 frames or fewer counts none, yet the result
    // is still true, with averages of 0.
    for (int i = kSkippedFrames; i < frames->Length(); ++i)
    {
        XMLNode* frame = frames->Get(i);
        const float time = frame->GetAttributeFloat("time");
        const unsigned objects = UnsignedAttribute(*frame, "objects");
        const unsigned triangles = UnsignedAttribute(*frame, "triangles");
        const unsigned vertices = UnsignedAttribute(*frame, "vertices");
        // A frame without drawing or without a time says nothing of speed.
        if (objects == 0 || triangles == 0 || vertices == 0 || !(time > 0.0f) || !std::isfinite(time))
            continue;
        // The other rates are counts times this one: 3000 triangles in 0.02 seconds are 50 frames
        // and 150000 triangles per second.
        const float fps = 1.0f / time;
        Extremes(fps, minFramesPerSecond, maxFramesPerSecond);
        Extremes(float(triangles) * fps, minTrianglesPerSecond, maxTrianglesPerSecond);
        Extremes(float(vertices) * fps, minVerticesPerSecond, maxVerticesPerSecond);
        Extremes(float(objects) * fps, minObjectsPerSecond, maxObjectsPerSecond);
        objectsSum += objects;
        trianglesSum += triangles;
        verticesSum += vertices;
        timeSum += time;
        ++counted;
    }
    countedFrames = counted;
    totalTime = timeSum;
    // Without a counted frame there is no speed to show.
    const float r = timeSum > 0.0f ? 1.0f / timeSum : 0.0f;
    // Averages divide whole sums by the whole time and are not the mean of the rates: frames of
    // 0.01 and 0.03 seconds give 2 / 0.04 = 50, where the mean would be 66.7.
    averageFramesPerSecond = float(counted) * r;
    averageObjectsPerSecond = float(objectsSum) * r;
    averageTrianglesPerSecond = float(trianglesSum) * r;
    averageVerticesPerSecond = float(verticesSum) * r;
    return true;
}

bool BenchmarkStatistics::Load(const char* fileName)
{
    XMLDocument document;
    return document.Load(fileName) && FromDocument(document);
}

std::string BenchmarkStatistics::Format() const
{
    // With no counted frame the minima still hold their start values; the
    // screen shows 0 rather than a billion.
    auto low = [this](float minimum) { return countedFrames == 0 ? 0.0f : minimum; };
    char text[1024];
    snprintf(text, sizeof(text),
             "Benchmark rendered %u frames in ~%u seconds.\n\n"
             "|cFFFFCC00Frames Per Second:|r\n%f (Min: %f, Max: %f)\n\n"
             "|cFFFFCC00Triangles Per Second:|r\n%u (Min: %u, Max: %u)\n\n"
             "|cFFFFCC00Vertices Per Second:|r\n%u (Min: %u, Max: %u)\n\n"
             "|cFFFFCC00Objects Per Second:|r\n%u (Min: %u, Max: %u)\n\n",
             countedFrames, Whole(totalTime), double(averageFramesPerSecond), double(low(minFramesPerSecond)),
             double(maxFramesPerSecond), Whole(averageTrianglesPerSecond), Whole(low(minTrianglesPerSecond)),
             Whole(maxTrianglesPerSecond), Whole(averageVerticesPerSecond), Whole(low(minVerticesPerSecond)),
             Whole(maxVerticesPerSecond), Whole(averageObjectsPerSecond), Whole(low(minObjectsPerSecond)),
             Whole(maxObjectsPerSecond));
    return text;
}

void FinishBenchmark()
{
    if (gBenchmarkRecorder == nullptr)
        return;
    // The outcome is not needed here: a failure is already logged, and the recorder goes either
    // way.
    gBenchmarkRecorder->Write();
    delete gBenchmarkRecorder;
    gBenchmarkRecorder = nullptr;
    // Reached only when a benchmark was running, so a call without one leaves the pacing alone.
    gApplication.mUnpaced = false;
}
