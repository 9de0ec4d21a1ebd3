#include "client/benchmarkRecorder.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A result of frames frames, each taking time seconds with the same counts;
// the frames from last on take lastTime instead.
BenchmarkRecorder Result(unsigned frames, float time, unsigned last = 0, float lastTime = 0.0f)
{
    BenchmarkRecorder recorder(BenchmarkRecorder::kFileName, "Test adapter");
    for (unsigned id = 1; id <= frames; ++id)
        recorder.RecordFrame(last != 0 && id >= last ? lastTime : time, 10, 1000, 3000);
    return recorder;
}

BenchmarkStatistics Read(const BenchmarkRecorder& recorder, BenchmarkStatistics statistics = {})
{
    XMLDocument document;
    EXPECT_TRUE(document.ParseText(recorder.GetText().c_str()));
    EXPECT_TRUE(statistics.FromDocument(document));
    return statistics;
}
} // namespace

TEST(BenchmarkRecorder, WritesOneLinePerFrameUnderTheAdaptersName)
{
    BenchmarkRecorder recorder("benchmarkResult.xml", "Adapter <R&D> \"9\"");
    recorder.RecordFrame(0.02f, 5, 100, 300);
    recorder.RecordFrame(0.5f, 6, 200, 600);
    EXPECT_EQ(recorder.GetText(),
              "<benchmark><graphics>Adapter &lt;R&amp;D&gt; &quot;9&quot;</graphics><frames>"
              "<frame id=\"1\" time=\"0.020000\" objects=\"5\" triangles=\"100\" vertices=\"300\" />\n"
              "<frame id=\"2\" time=\"0.500000\" objects=\"6\" triangles=\"200\" vertices=\"600\" />\n"
              "</frames></benchmark>");
    ASSERT_TRUE(recorder.Write());
    BenchmarkStatistics statistics;
    // Two frames are all left out.
    ASSERT_TRUE(statistics.Load("benchmarkResult.xml"));
    EXPECT_EQ(statistics.countedFrames, 0u);
}

TEST(BenchmarkStatistics, TheFirstHundredFramesAreLeftOut)
{
    struct Case
    {
        unsigned frames;
        unsigned counted;
    };
    for (const Case c : {Case{100, 0}, Case{101, 1}, Case{150, 50}})
    {
        const BenchmarkStatistics statistics = Read(Result(c.frames, 0.02f));
        EXPECT_EQ(statistics.countedFrames, c.counted) << c.frames;
        EXPECT_NEAR(statistics.totalTime, 0.02f * float(c.counted), 1e-4f) << c.frames;
    }
    // Without a counted frame nothing is divided by zero and the screen
    // shows no minimum of a billion.
    const std::string text = Read(Result(100, 0.02f)).Format();
    EXPECT_NE(text.find("Benchmark rendered 0 frames in ~0 seconds."), std::string::npos) << text;
    EXPECT_EQ(text.find("1000000000"), std::string::npos) << text;
}

TEST(BenchmarkStatistics, RatesAreTakenOverTheTotalTimeAndExtremesOutliveARun)
{
    // 100 skipped frames, then 50 frames of 0.02 s and 50 of 0.1 s.
    const BenchmarkStatistics first = Read(Result(200, 0.02f, 151, 0.1f));
    EXPECT_EQ(first.countedFrames, 100u);
    EXPECT_NEAR(first.totalTime, 6.0f, 1e-3f);
    // Frames over their total time, not the mean of the frames' rates (30).
    EXPECT_NEAR(first.averageFramesPerSecond, 100.0f / 6.0f, 1e-2f);
    EXPECT_NEAR(first.maxFramesPerSecond, 50.0f, 1e-3f);
    EXPECT_NEAR(first.minFramesPerSecond, 10.0f, 1e-3f);
    EXPECT_NEAR(first.averageTrianglesPerSecond, 100.0f * 1000.0f / 6.0f, 1.0f);
    EXPECT_NEAR(first.maxVerticesPerSecond, 150000.0f, 1.0f);
    EXPECT_NEAR(first.minObjectsPerSecond, 100.0f, 1e-2f);

    // A slower second run keeps the first run's maximum.
    const BenchmarkStatistics second = Read(Result(200, 0.05f), first);
    EXPECT_NEAR(second.maxFramesPerSecond, 50.0f, 1e-3f);
    EXPECT_NEAR(second.averageFramesPerSecond, 20.0f, 1e-2f);

    // Frames that drew nothing do not count.
    BenchmarkRecorder empty(BenchmarkRecorder::kFileName, "");
    for (int i = 0; i < 120; ++i)
        empty.RecordFrame(0.02f, i % 2, 100, 100);
    EXPECT_EQ(Read(empty).countedFrames, 10u);
}
