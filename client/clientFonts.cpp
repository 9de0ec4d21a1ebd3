/*
 * Holds the shared font pointers that ClientInit fills and ClientShutdown frees.
 */
#include "client/clientFonts.h"

ClientFonts gClientFonts;
