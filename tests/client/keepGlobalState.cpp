#include "support/deviceTablesKeeper.h"

// Every test of this program leaves the device's resources as it found them.
namespace
{
const bool kKept = (DeviceTablesKeeper::Install(), true);
} // namespace
