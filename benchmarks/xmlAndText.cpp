/*
 * Times the XML parser on documents of two sizes, the reading of attributes from a parsed one, and
 * the text helpers behind translation, number formatting and the settings text. MakeDocument
 * supplies the input of both XML benchmarks before their loops start, so building it is not
 * measured. Results pass through DoNotOptimize, without which the compiler could drop work whose
 * outcome nobody reads.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "app/language.h"
#include "app/settings.h"
#include "util/format.h"
#include "util/string.h"
#include "util/xmlDocument.h"

namespace
{
// A level-sized document: many objects with several attributes and a child.
std::string MakeDocument(int objects)
{
    std::string text = "<?xml version=\"1.0\"?>\n<world name=\"Arena\" version=\"3\">\n";
    for (int i = 0; i < objects; ++i)
    {
        // File names repeat after 17 objects while the positions keep changing: object 18 gets
        // rock_1.cmp, x 27.000000 and z -18.
        text += "\t<object file=\"data/objects/rock_" + std::to_string(i % 17) + ".cmp\" x=\"" +
                std::to_string(i * 1.5) + "\" y=\"0.0\" z=\"-" + std::to_string(i) +
                "\" rotation=\"1.5707\" locked=\"true\">\n\t\t<tag>stone</tag>\n\t</object>\n";
    }
    return text + "</world>\n";
}
} // namespace

static void BM_XMLParse(benchmark::State& state)
{
    const std::string text = MakeDocument(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        XMLDocument document;
        benchmark::DoNotOptimize(document.ParseText(text.c_str(), text.size()));
    }
    // Given as bytes, the runs with 100 and 5000 objects can be compared although their texts
    // differ in length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XMLParse)->Arg(100)->Arg(5000);

// The usual reading pattern: every object, a node each, its attributes.
static void BM_XMLReadObjects(benchmark::State& state)
{
    const std::string text = MakeDocument(static_cast<int>(state.range(0)));
    XMLDocument document;
    document.ParseText(text.c_str(), text.size());
    for (auto _ : state)
    {
        XMLNodeList* objects = document.GetChildren("object");
        float sum = 0.0f;
        for (int i = 0; i < objects->Length(); ++i)
        {
            XMLNode* node = objects->Get(i);
            sum += node->GetAttributeFloat("x") + node->GetAttributeFloat("z");
            benchmark::DoNotOptimize(node->GetAttribute("file"));
            delete node;
        }
        benchmark::DoNotOptimize(sum);
        // Parsing again is only preparation for the next round, so the clock stands still
        // meanwhile.
        state.PauseTiming();
        document.ParseText(text.c_str(), text.size()); // drops the lists handed out
        state.ResumeTiming();
    }
}
BENCHMARK(BM_XMLReadObjects)->Arg(1000);

// A translation the table lacks, the most common case for the skill and
// effect names built at run time.
static void BM_TranslateUnknown(benchmark::State& state)
{
    // Loaded once ahead of the loop, so that only the lookup is timed.
    Language::Load();
    for (auto _ : state)
        benchmark::DoNotOptimize(Language::Translate("Some.Skill.NotInTheTable.name"));
}
BENCHMARK(BM_TranslateUnknown);

static void BM_FormatTimeAndNumber(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Made anew each round, so building and freeing the String is part of the measured time.
        String out;
        FormatTime(3725.5f, out);
        FormatNumber(12.345f, out);
        benchmark::DoNotOptimize(out.GetText());
    }
}
BENCHMARK(BM_FormatTimeAndNumber);

static void BM_SettingsSaveText(benchmark::State& state)
{
    for (auto _ : state)
    {
        String out;
        gSettings.BuildSaveText(out);
        benchmark::DoNotOptimize(out.GetText());
    }
}
BENCHMARK(BM_SettingsSaveText);
