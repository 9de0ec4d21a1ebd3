#include "client/frontEndHooks.h"

FrontEndHooks gFrontEndHooks;
