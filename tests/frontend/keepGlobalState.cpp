#include "frontend/frontEndBackground.h"
#include "support/deviceTablesKeeper.h"
#include "support/globalStateKeeper.h"
#include "support/interfaceSoundsKeeper.h"

#include <gtest/gtest.h>

namespace
{
// The front end's backdrop is loaded by the first screen that draws it and
// kept until it is unloaded: each test starts without it, as a test in a
// process of its own does.
class BackdropUnloader : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (gFrontEndBackground.mLoaded)
            gFrontEndBackground.Unload();
    }
};

// Every test of this program leaves the process-wide state as it found it.
const bool kKept = []
{
    GlobalStateKeeper::Install();
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new DeviceTablesKeeper());
    listeners.Append(new InterfaceSoundsKeeper());
    listeners.Append(new BackdropUnloader());
    return true;
}();
} // namespace
