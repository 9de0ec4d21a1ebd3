/*
 * Answers from a mutex-guarded set of past keys, whose insert tells new from repeated.
 */
#include "util/reportOnce.h"

#include <mutex>
#include <string>
#include <unordered_set>

bool IsFirstReport(const char* key)
{
    static std::mutex lock;
    static std::unordered_set<std::string> reported;
    std::lock_guard<std::mutex> hold(lock);
    return reported.insert(key != nullptr ? key : "").second;
}
