#pragma once

#include "launcher/updateManifest.h"

// The game program puts a downloaded launcher in place of the running one. It
// does so only for a file the signed update list, kept beside it by the
// launcher, names with its digest: anything else waiting under that name is
// removed first (with a log line), so that the game never runs it.
// True when a new launcher is waiting and vouched for.
bool CheckPendingLauncher(const unsigned char publicKey[kUpdatePublicKeySize]);
// The same with the key this build ships with.
bool CheckPendingLauncher();
