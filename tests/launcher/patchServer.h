#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A patch server for the launcher's tests on 127.0.0.1: it answers GETs of
// "/PatchFiles/<name>" with the file of that name in its folder (404 when
// there is none) and records every request. A reply set for a path is sent
// instead, byte for byte, hostile ones included; a silent path is held open
// without a byte until the client gives up.
class PatchServer
{
public:
    explicit PatchServer(std::filesystem::path folder);
    ~PatchServer();
    PatchServer(const PatchServer&) = delete;
    PatchServer& operator=(const PatchServer&) = delete;

    int GetPort() const { return mPort; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/PatchFiles/"; }
    std::string UploadUrl() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/upload"; }
    const std::filesystem::path& GetFolder() const { return mFolder; }

    void SetReply(const std::string& path, const std::string& rawReply);
    void SetSilent(const std::string& path);
    // Request lines ("GET /PatchFiles/x HTTP/1.1") received so far.
    std::vector<std::string> GetRequestLines();
    // The whole last request (head and body) whose line starts with prefix.
    std::string GetLastRequest(const std::string& prefix);

private:
    void Serve();
    void ServeConnection(int connection);
    bool IsStopping();

    std::filesystem::path mFolder;
    int mListenSocket = -1;
    int mPort = 0;
    std::thread mThread;
    std::mutex mMutex;
    std::map<std::string, std::string> mReplies;
    std::map<std::string, bool> mSilent;
    std::vector<std::string> mRequestLines;
    std::vector<std::string> mRequests;
    bool mStopping = false;
};
