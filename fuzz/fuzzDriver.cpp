// Replays a fuzz target's corpus and a fixed set of seeded mutations of it, so
// that the target runs as an ordinary test where libFuzzer is not available.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Gathers each input in memory before the first call, runs them all unchanged, then feeds altered
// copies to the same entry point. The entry point's result is ignored: a target reports failure by
// ending the process, so the closing line is printed only if every call returned.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::path path(argv[i]);
        // With an error code these queries return false for a missing path instead of throwing, so
        // such an argument adds no input.
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
        {
            for (const auto& entry : std::filesystem::directory_iterator(path))
            {
                std::ifstream in(entry.path(), std::ios::binary);
                corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
        else if (std::filesystem::is_regular_file(path, error))
        {
            std::ifstream in(path, std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // The empty input is tried even without arguments; of the mutations, only the random tail can
    // change it.
    corpus.emplace_back();

    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());

    // Seeded mutations: flipped bytes, truncations and random tails.
    std::mt19937 random(12345);
    // One generator serves the whole corpus, so adding an input changes the mutations of those
    // after it.
    const int mutationsPerInput = 2000;
    for (const auto& input : corpus)
    {
        for (int m = 0; m < mutationsPerInput; ++m)
        {
            std::vector<uint8_t> mutated = input;
            switch (random() % 4)
            {
            case 0:
                if (!mutated.empty())
                    for (int k = 0, n = 1 + random() % 8; k < n; ++k)
                        mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
                break;
            case 1:
                // The remainder is below the current size, so at least one byte goes; the empty
                // check avoids a division by zero.
                if (!mutated.empty())
                    mutated.resize(random() % mutated.size());
                break;
            case 2:
                for (int k = 0, n = random() % 64; k < n; ++k)
                    mutated.push_back(static_cast<uint8_t>(random()));
                break;
            default:
                if (!mutated.empty())
                {
                    // Repeats a piece of the input's start elsewhere: with 10 bytes, at 4 and
                    // length 3 give 13 bytes, the first three recurring at offset 4.
                    size_t at = random() % mutated.size();
                    size_t length = random() % std::min<size_t>(mutated.size(), 256);
                    std::vector<uint8_t> chunk(input.begin(), input.begin() + length);
                    mutated.insert(mutated.begin() + at, chunk.begin(), chunk.end());
                }
                break;
            }
            LLVMFuzzerTestOneInput(mutated.data(), mutated.size());
        }
    }
    std::printf("replayed %zu inputs with %d mutations each\n", corpus.size(), mutationsPerInput);
    return 0;
}
