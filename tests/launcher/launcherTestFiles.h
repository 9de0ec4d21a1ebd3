/*
 * Small helpers that put whole files on disk, read them back and make repeatable test content, for
 * tests that compare an installation byte by byte.
 */
#pragma once

#include "support/applicationLog.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
// machine.
inline Bytes RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// A folder of its own for the running test, emptied first.
inline std::filesystem::path MakeTestFolder(const char* name)
{
    // The path hangs on the working folder, so call this before changing it.
    std::filesystem::path folder = std::filesystem::current_path() / "launcher" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
