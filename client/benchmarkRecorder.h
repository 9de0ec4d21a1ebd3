#pragma once

#include <string>

class Device3D;
class XMLDocument;

// The frame lines of one benchmark run: for every drawn frame of a playback
// the frame time and what the device drew in it (draws as objects,
// triangles, vertices). Collected in memory and written once, as
// benchmarkResult.xml, when the run ends.
class BenchmarkRecorder
{
public:
    static constexpr const char* kFileName = "benchmarkResult.xml";

    // The header names the graphics adapter (null: none).
    BenchmarkRecorder(const char* fileName, const char* adapter);

    // One frame line with the counts given.
    void RecordFrame(float time, unsigned objects, unsigned triangles, unsigned vertices);
    // One frame line with what the device drew since the last one: its
    // counters grow over the whole run, so the line takes the difference.
    void RecordFrame(float time, Device3D* device);
    // A drawn frame that is not measured: the next line counts from here.
    void SkipFrame(Device3D* device);

    // The whole result text.
    std::string GetText() const;
    // Writes the result file in one piece; false, with a log line, when it
    // cannot be written.
    bool Write() const;

    std::string mFileName;
    std::string mFrames;
    std::string mHeader;
    unsigned mFrameCount = 0;
    unsigned mLastDraws = 0;
    unsigned mLastTriangles = 0;
    unsigned mLastVertices = 0;
};

// The figures of the last benchmark shown. The extremes are only reset when
// the program starts, so a second run in one program run starts from those
// the first left.
struct BenchmarkStatistics
{
    // The first frames are left out: the level is still settling.
    static constexpr int kSkippedFrames = 100;

    float totalTime = 0.0f;
    float minFramesPerSecond = 1e9f;
    float maxFramesPerSecond = 0.0f;
    float averageFramesPerSecond = 0.0f;
    float minTrianglesPerSecond = 1e9f;
    float maxTrianglesPerSecond = 0.0f;
    float averageTrianglesPerSecond = 0.0f;
    float minVerticesPerSecond = 1e9f;
    float maxVerticesPerSecond = 0.0f;
    float averageVerticesPerSecond = 0.0f;
    float minObjectsPerSecond = 1e9f;
    float maxObjectsPerSecond = 0.0f;
    float averageObjectsPerSecond = 0.0f;
    unsigned countedFrames = 0;

    // Takes the figures of a result document's frames; false (and nothing
    // changed) when it has no frames element.
    bool FromDocument(XMLDocument& document);
    // The same from the result file.
    bool Load(const char* fileName);
    // The result as the benchmark screen shows it.
    std::string Format() const;
};
extern BenchmarkStatistics gBenchmarkStatistics;

// The running benchmark (owned); null when none runs.
extern BenchmarkRecorder* gBenchmarkRecorder;

// Writes the running benchmark's result and deletes it; nothing without one.
void FinishBenchmark();
