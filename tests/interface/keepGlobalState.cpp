#include "support/deviceTablesKeeper.h"
#include "support/globalStateKeeper.h"

// Every test of this program leaves the process-wide state as it found it.
namespace
{
const bool kKept = (GlobalStateKeeper::Install(), DeviceTablesKeeper::Install(), true);
} // namespace
