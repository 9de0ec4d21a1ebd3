/*
 * Checks that the generated interface windows are the same twice and equal the committed files.
 */
#include "tools/content/interfaceWindows.h"

#include "support/committedContent.h"

#include <gtest/gtest.h>

TEST(MakeInterfaceWindows, CommittedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentInterfaceWindows::MakeAll, "makeInterfaceWindows");
}
