/*
 * Runs the bot generator through the content check shared with other tests.
 */
#include "tools/content/botSet.h"

#include "support/committedContent.h"

#include <gtest/gtest.h>

TEST(MakeBots, CommittedFileIsCurrent)
{
    ExpectSameTwiceAndCommitted(ContentBots::MakeAll, "makeBots");
}
