/*
 * Times small utilities on their own: building and searching text, looking up a key, and computing
 * checksums and hashes. Inputs are prepared before the timed loop unless making them is the thing
 * measured. Results pass through DoNotOptimize, so the compiler cannot drop the work.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "util/associativeArray.h"
#include "util/crc32.h"
#include "util/hashBytes.h"
#include "util/string.h"
#include "util/tiger.h"

// Building a log-line sized text piece by piece.
static void BM_StringAppends(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new String in each pass makes growing from empty part of the time.
        String text;
        text.Append("Player ");
        text.Append("SomeoneWithALongName");
        text.Append(" hit for ");
        text.AppendInt(1234);
        text.Append(" at ");
        text.AppendFloat(12.5f);
        benchmark::DoNotOptimize(text.GetText());
    }
}
BENCHMARK(BM_StringAppends);

static void BM_StringFindNoCase(benchmark::State& state)
{
    // The match lies near the end and in another letter case, so most of the path is passed over
    // first.
    String text("data/creatures/monsters/SomeMonster/textures/SomeMonsterDiffuse.dds");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(text.FindNoCase("DIFFUSE"));
    }
}
BENCHMARK(BM_StringFindNoCase);

// A translation-table sized look-up near the end of the pairs.
static void BM_AssociativeArrayGet(benchmark::State& state)
{
    AssociativeArray<String, String> table;
    for (int i = 0; i < state.range(0); ++i)
    {
        String key("key.");
        key.AppendInt(i);
        table.Add(key, "value");
    }
    // The key added last: with 64 pairs it is key.63. Building it here leaves only the look-up in
    // the loop.
    String wanted("key.");
    wanted.AppendInt(static_cast<int>(state.range(0)) - 1);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(table.Get(wanted).GetText());
    }
}
BENCHMARK(BM_AssociativeArrayGet)->Arg(64)->Arg(1024);

static void BM_Crc32Name(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Crc32("FireballProjectileHit"));
    }
}
BENCHMARK(BM_Crc32Name);

static void BM_TigerBytes(benchmark::State& state)
{
    std::string data(static_cast<size_t>(state.range(0)), 'x');
    // A Tiger digest has 192 bits, which fill three 64-bit words.
    uint64_t digest[3];
    for (auto _ : state)
    {
        TigerHash(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest[0]);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The short input shows the cost per call, the one of 1 MiB the speed on bulk data.
BENCHMARK(BM_TigerBytes)->Arg(64)->Arg(1 << 20);

static void BM_HashBytes(benchmark::State& state)
{
    std::string data(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(HashBytes(data.data(), static_cast<unsigned>(data.size()), 0));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashBytes)->Arg(1 << 16);
