/*
 * Takes a content tool from its command line to written files. The overload taking a DescribeFiles
 * does the work: it checks the arguments, calls the maker and hands the result to
 * WriteOutputFiles. The other two only wrap a fixed text or a plain function in a lambda and end
 * in that same body.
 */
#include "tools/content/contentFiles.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace ContentFiles
{
bool WriteOutputFiles(const std::filesystem::path& gameFolder, const std::vector<OutputFile>& files, std::string& error)
{
    for (const OutputFile& file : files)
    {
        if (file.mBytes.empty())
        {
            error = "nothing made for " + file.mPath;
            return false;
        }
        const std::filesystem::path path = gameFolder / file.mPath;
        std::error_code ignored;
        // The error code is not looked at: a folder that could not be made shows as a failed fopen
        // on the next line.
        std::filesystem::create_directories(path.parent_path(), ignored);
        FILE* out = std::fopen(path.c_str(), "wb");
        bool written =
            out != nullptr && std::fwrite(file.mBytes.data(), 1, file.mBytes.size(), out) == file.mBytes.size();
        // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands
        // left of the && so that a short write still closes the file.
        if (out != nullptr)
            written = std::fclose(out) == 0 && written;
        if (!written)
        {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

int RunContentTool(int argc, char** argv, const char* toolName, const DescribeFiles& what, const MakeFiles& make)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <game folder>\n", toolName);
        return 2;
    }
    std::vector<OutputFile> files;
    std::string error;
    // The || stops at the first failure, so nothing is written when make fails.
    if (!make(argv[1], files, error) || !WriteOutputFiles(argv[1], files, error))
    {
        std::fprintf(stderr, "%s: %s\n", toolName, error.c_str());
        return 1;
    }
    std::printf("wrote %s into %s\n", what(files).c_str(), argv[1]);
    return 0;
}

int RunContentTool(int argc, char** argv, const char* toolName, const char* what, const MakeFiles& make)
{
    return RunContentTool(
        argc, argv, toolName, [what](const std::vector<OutputFile>&) { return std::string(what); }, make);
}

int RunContentTool(int argc, char** argv, const char* toolName, const char* what, std::vector<OutputFile> (*makeAll)())
{
    return RunContentTool(argc, argv, toolName, what,
                          [makeAll](const std::filesystem::path&, std::vector<OutputFile>& files, std::string&)
                          {
                              files = makeAll();
                              return true;
                          });
}
} // namespace ContentFiles
