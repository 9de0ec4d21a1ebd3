/*
 * Checks that the generated local characters are the same twice and equal the committed files.
 */
#include "tools/content/localCharacterSet.h"

#include "support/committedContent.h"

#include <gtest/gtest.h>

TEST(MakeLocalCharacters, CommittedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentLocalCharacters::MakeAll, "makeLocalCharacters");
}
