/*
 * Times opening one file among some 500 through the storage layer, by its exact path and by one
 * with other letter case and backslashes, and times the hashing of a path alone. The two opening
 * benchmarks share a scratch folder, which the first of them to run creates and which is removed
 * when the program exits.
 */
#include "platform/storage/storage.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A content folder of a realistic size: 500 files beside the one looked up.
struct ContentFolder
{
    ContentFolder()
    {
        root = std::filesystem::temp_directory_path() / "mirelune_bench_storage";
        // Files left by a run that ended early would change the size of the folder being searched.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data" / "objects");
        for (int i = 0; i < 500; ++i)
            std::ofstream(root / "data" / "objects" / ("object_" + std::to_string(i) + ".xml")) << "<object/>";
        GetStorage()->SetRoot(root.c_str());
    }
    ~ContentFolder()
    {
        // The storage lets go of the folder before it is deleted.
        GetStorage()->SetRoot("");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

ContentFolder& Folder()
{
    static ContentFolder folder;
    return folder;
}

void OpenExactCase(benchmark::State& state)
{
    Folder();
    for (auto _ : state)
    {
        File* file = GetStorage()->OpenFile("data/objects/object_250.xml", "rb");
        benchmark::DoNotOptimize(file);
        delete file;
    }
}
BENCHMARK(OpenExactCase);

void OpenOtherCaseAndSeparators(benchmark::State& state)
{
    Folder();
    for (auto _ : state)
    {
        File* file = GetStorage()->OpenFile("Data\\Objects\\Object_250.XML", "rb");
        benchmark::DoNotOptimize(file);
        delete file;
    }
}
BENCHMARK(OpenOtherCaseAndSeparators);

void PathHash(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FileNameTo32BitHash("Data\\Creatures\\Templar_Light.xml"));
}
BENCHMARK(PathHash);
} // namespace
