/*
 * Both functions build a folder named after the running test, wiping what an earlier run left
 * there, and point the storage root at it. They need a test in progress, since current_test_info()
 * is null outside one. Neither puts the previous root back.
 */
#include "support/scratchGameFolder.h"

#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

std::filesystem::path MakeScratchFolderOverShippedGame(const char* prefix)
{
    namespace fs = std::filesystem;
    const fs::path root =
        fs::current_path() / (std::string(prefix) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // remove_all deletes symlinks without following them, so the linked shipped folders keep their
    // files.
    fs::remove_all(root);
    fs::create_directories(root / "localCharacters");
    for (const char* sub : {"data", "levels", "system"})
        fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, root / sub);
    GetStorage()->SetRoot(root.string().c_str());
    return root;
}

std::filesystem::path MakeScratchGameFolder(const char* subfolder)
{
    namespace fs = std::filesystem;
    const char* work = std::getenv("MIRELUNE_TEST_WORKDIR");
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path root = fs::path(work ? work : fs::temp_directory_path().string()) / (std::string("game_") + name);
    fs::remove_all(root);
    fs::create_directories(root / subfolder);
    GetStorage()->SetRoot(root.string().c_str());
    return root;
}
