#include "app/language.h"

#include <gtest/gtest.h>

namespace
{
// The translation table is read once, from the storage root of the first
// translation: the next test loads it again from its own, as a fresh process
// would, or shows the texts' ids where it loads none.
class TranslationsUnloader : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override { Language::Unload(); }
};

const bool kKept = (testing::UnitTest::GetInstance()->listeners().Append(new TranslationsUnloader()), true);
} // namespace
