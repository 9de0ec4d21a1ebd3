#include "support/committedContent.h"
#include "tools/content/modeSet.h"

#include <gtest/gtest.h>

TEST(MakeModes, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentModes::MakeAll, "makeModes");
}
