#include "frontend/frontEndBackground.h"
#include "frontend/playerAccount.h"
#include "support/deviceTablesKeeper.h"
#include "support/globalStateKeeper.h"
#include "support/interfaceSoundsKeeper.h"

#include <gtest/gtest.h>

namespace
{
// The front end's backdrop is loaded by the first screen that draws it and
// kept until it is unloaded, and the logged-in account is kept until the
// next login: each test starts without either, as a test in a process of its
// own does. An account the test made and left goes with it.
class FrontEndKeeper : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { mAccount = gPlayerAccount; }

    void OnTestEnd(const testing::TestInfo&) override
    {
        if (gFrontEndBackground.mLoaded)
            gFrontEndBackground.Unload();
        if (gPlayerAccount != mAccount)
            delete gPlayerAccount;
        gPlayerAccount = mAccount;
    }

    PlayerAccount* mAccount = nullptr;
};

// Every test of this program leaves the process-wide state as it found it.
const bool kKept = []
{
    GlobalStateKeeper::Install();
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new DeviceTablesKeeper());
    listeners.Append(new InterfaceSoundsKeeper());
    listeners.Append(new FrontEndKeeper());
    return true;
}();
} // namespace
