#include "support/globalStateKeeper.h"

// Every test of this program leaves the process-wide state as it found it.
namespace
{
const bool kKept = (GlobalStateKeeper::Install(), true);
} // namespace
