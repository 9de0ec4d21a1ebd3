/*
 * Defines the one GlobalState object that the program shares.
 */
#include "client/globalState.h"

GlobalState gGlobalState;
