#pragma once

#include "mireluneSourcePaths.h"

// Where the tests find the repository's files.
#define MIRELUNE_TEST_SOURCE_DIR MIRELUNE_SOURCE_DIR
#define MIRELUNE_TEST_GAME_DIR MIRELUNE_GAME_DIR
#define MIRELUNE_TEST_FIXTURES_DIR MIRELUNE_SOURCE_DIR "/tests/fixtures"
// The content tools of this build (build/<kind>/tools).
#define MIRELUNE_TEST_TOOLS_DIR MIRELUNE_TOOLS_DIR
