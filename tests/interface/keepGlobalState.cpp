#include "support/deviceTablesKeeper.h"
#include "support/globalStateKeeper.h"
#include "support/interfaceSoundsKeeper.h"

#include <gtest/gtest.h>

// Every test of this program leaves the process-wide state as it found it.
namespace
{
const bool kKept = []
{
    GlobalStateKeeper::Install();
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new DeviceTablesKeeper());
    listeners.Append(new InterfaceSoundsKeeper());
    return true;
}();
} // namespace
