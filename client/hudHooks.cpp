/*
 * Defines the one shared hook table, with every hook null.
 */
#include "client/hudHooks.h"

HudHooks gHudHooks;
