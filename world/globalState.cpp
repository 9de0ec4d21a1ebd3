/*
 * Defines the process's one client record with its initial values.
 */
#include "world/globalState.h"

GlobalState gGlobalState;
