/*
 * Checks that the emote generator repeats its output and matches the committed files.
 */
#include "support/committedContent.h"
#include "tools/content/emoteScriptSet.h"

#include <gtest/gtest.h>

TEST(MakeEmotes, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentEmotes::MakeAll, "makeEmotes");
}
