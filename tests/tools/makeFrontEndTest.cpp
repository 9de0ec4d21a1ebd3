/*
 * Checks that the front end's generator repeats itself and matches the committed files.
 */
#include "tools/content/frontEndSet.h"

#include "support/committedContent.h"

#include <gtest/gtest.h>

TEST(MakeFrontEnd, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentFrontEnd::MakeAll, "makeFrontEnd");
}
