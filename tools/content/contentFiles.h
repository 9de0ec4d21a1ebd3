#pragma once

// What every content tool shares: a made file (its path under the game
// folder and its bytes), writing a set of them into a game folder, and the
// command line of a tool that makes one set. The generators only make bytes;
// where they land and how a failure is told is decided here, once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ContentFiles
{
// One made file: its path relative to the game folder and its bytes.
struct OutputFile
{
    std::string mPath;
    std::vector<uint8_t> mBytes;
};

inline std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Writes every file under the game folder, making its folders, in order.
// False with the reason in error at the first file that is empty (its
// generator made nothing, which must not pass for content) or cannot be
// written; the files before it stay written.
bool WriteOutputFiles(const std::filesystem::path& gameFolder, const std::vector<OutputFile>& files,
                      std::string& error);

// Makes a tool's files; the game folder is given for tools that look at
// what it holds already. False with the reason in error.
using MakeFiles =
    std::function<bool(const std::filesystem::path& gameFolder, std::vector<OutputFile>& files, std::string& error)>;

// What a tool says it wrote, from the files it made ("43 sounds").
using DescribeFiles = std::function<std::string(const std::vector<OutputFile>& files)>;

// The main of a content tool, "<toolName> <game folder>": makes the files,
// writes them into the folder and says "wrote <what> into <folder>". Exits 2
// on a wrong command line, 1 with "<toolName>: <reason>" when the files
// cannot be made or written, else 0.
int RunContentTool(int argc, char** argv, const char* toolName, const DescribeFiles& what, const MakeFiles& make);

int RunContentTool(int argc, char** argv, const char* toolName, const char* what, const MakeFiles& make);

// The usual case: a set made from code alone, which cannot fail.
int RunContentTool(int argc, char** argv, const char* toolName, const char* what, std::vector<OutputFile> (*makeAll)());
} // namespace ContentFiles
