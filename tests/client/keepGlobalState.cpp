#include "support/deviceTablesKeeper.h"
#include "support/globalStateKeeper.h"

#include <gtest/gtest.h>

// Every test of this program leaves the process-wide state as it found it.
namespace
{
const bool kKept = []
{
    GlobalStateKeeper::Install();
    testing::UnitTest::GetInstance()->listeners().Append(new DeviceTablesKeeper());
    return true;
}();
} // namespace
