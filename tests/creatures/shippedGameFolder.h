#pragma once

// The shipped game folder as the tests load it: a scratch folder whose data/
// and system/ lead to the repository's game folder, with a temporary/ of its
// own for the caches that loading writes, made the storage root. And the
// program log's new lines, to check that loading wrote no warning or error.

#include "support/applicationLog.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::filesystem::path MakeShippedGameFolder()
{
    namespace fs = std::filesystem;
    const fs::path root = MakeScratchGameFolder("temporary");
    for (const char* folder : {"data", "system", "levels"})
        if (fs::exists(fs::path(MIRELUNE_TEST_GAME_DIR) / folder))
            fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / folder, root / folder);
    return root;
}

// Everything the program log holds from the given offset on.
class LogWatch
{
public:
    LogWatch() : mStart(ReadApplicationLog().size()) {}
    std::string NewText() const
    {
        const std::string text = ReadApplicationLog();
        return text.size() > mStart ? text.substr(mStart) : std::string();
    }
    // The new lines that carry a warning or worse.
    std::string Complaints() const
    {
        std::istringstream lines(NewText());
        std::string line, found;
        while (std::getline(lines, line))
            if (line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos ||
                line.find("CRITICAL") != std::string::npos || line.find("FATAL") != std::string::npos)
                found += line + "\n";
        return found;
    }

private:
    size_t mStart;
};
