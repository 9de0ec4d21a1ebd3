#pragma once

#include "support/scratchGameFolder.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The game folders the game program runs in when a test starts it as a
// process of its own, and what the tests read of its runs.

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A folder over the shipped game whose system files can be replaced one by
// one.
inline std::filesystem::path HostFolder()
{
    namespace fs = std::filesystem;
    const fs::path folder = MakeScratchFolderOverShippedGame("host_");
    fs::remove(folder / "system");
    fs::create_directories(folder / "system");
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(MIRELUNE_TEST_GAME_DIR) / "system"))
        fs::create_symlink(entry.path(), folder / "system" / entry.path().filename());
    return folder;
}

// Replaces a shipped system file by a copy with one attribute's value
// changed.
inline void ReplaceAttribute(const std::filesystem::path& folder, const char* file, const char* name,
                             const std::string& value)
{
    namespace fs = std::filesystem;
    std::string text = ReadWholeFile(fs::path(MIRELUNE_TEST_GAME_DIR) / "system" / file);
    const size_t at = text.find(std::string(name) + " ");
    const size_t open = text.find('"', at);
    const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    ASSERT_TRUE(at != std::string::npos && close != std::string::npos) << file << " has no " << name;
    text.replace(open + 1, close - open - 1, value);
    fs::remove(folder / "system" / file);
    std::ofstream(folder / "system" / file) << text;
}

inline size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A port of the kind (SOCK_DGRAM, SOCK_STREAM) that nobody uses right now.
inline int UnusedPort(int socketType)
{
    const int probe = ::socket(AF_INET, socketType, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}
