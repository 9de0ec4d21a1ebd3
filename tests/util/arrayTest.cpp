/*
 * Checks how Array grows, copies and edits its elements and how AssociativeArray looks keys up.
 * Make fills an array, the test changes it, and Contents turns it into a std::vector so that a
 * whole sequence is compared at once. Capacities are checked as exact numbers, so a change of
 * growth or copy policy fails here even when the elements stay right. What a missing key does
 * depends on the build, so NDEBUG chooses between two tests for it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/assertions.h"
#include "util/array.h"
#include "util/associativeArray.h"
#include "util/string.h"

namespace
{
std::vector<int> Contents(const Array<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// Adds the values one by one, so a short list ends up with capacity 32 and not its own length; the
// capacity checks on copies start from that.
Array<int> Make(std::initializer_list<int> values)
{
    Array<int> array;
    for (int v : values)
    {
        array.Add(v);
    }
    return array;
}
} // namespace

TEST(Array, GrowsFrom32ByDoubling)
{
    Array<int> array;
    EXPECT_EQ(array.GetCapacity(), 0u);
    array.Add(0);
    EXPECT_EQ(array.GetCapacity(), 32u);
    for (int i = 1; i < 32; ++i)
    {
        array.Add(i);
    }
    EXPECT_EQ(array.GetCapacity(), 32u);
    // The 33rd element no longer fits in 32 slots and doubles them; in the loop below the 65th, i
    // = 64, doubles 64 to 128.
    array.Add(32);
    EXPECT_EQ(array.GetCapacity(), 64u);
    for (int i = 33; i < 65; ++i)
    {
        array.Add(i);
    }
    EXPECT_EQ(array.GetCapacity(), 128u);
    ASSERT_EQ(array.Size(), 65u);
    for (int i = 0; i < 65; ++i)
    {
        EXPECT_EQ(array[i], i);
    }
}

TEST(Array, AddOfItsOwnElementSurvivesGrowth)
{
    Array<int> array(1);
    array.Add(7);
    // The argument refers into the array's own storage, which is full, so its value must be read
    // before growth releases that storage.
    array.Add(array[0]);
    EXPECT_EQ(Contents(array), (std::vector<int>{7, 7}));
}

TEST(Array, InsertAndRemove)
{
    Array<int> array = Make({1, 2, 3});
    // An index equal to the size, here 3, appends. The size is then 4, so index 5 would leave a
    // gap and is refused.
    EXPECT_TRUE(array.Insert(3, 4));
    EXPECT_FALSE(array.Insert(5, 9));
    EXPECT_TRUE(array.Insert(0, 0));
    EXPECT_TRUE(array.InsertAt(2, 8));
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 8, 2, 3, 4}));

    // With a second 8 at the end, the result shows that Remove takes out the first match only.
    array.Add(8);
    EXPECT_TRUE(array.Remove(8));
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2, 3, 4, 8}));
    EXPECT_FALSE(array.Remove(42));
    EXPECT_TRUE(array.Contains(8));
    EXPECT_FALSE(array.Contains(42));

    EXPECT_TRUE(array.RemoveAt(5));
    EXPECT_TRUE(array.RemoveAt(0));
    // Four elements are left, so index 4 is one past the last; Insert would accept it, RemoveAt
    // does not.
    EXPECT_FALSE(array.RemoveAt(4));
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2, 3, 4}));
}

TEST(Array, Reverse)
{
    Array<int> one = Make({5});
    one.Reverse();
    EXPECT_EQ(Contents(one), (std::vector<int>{5}));
    Array<int> four = Make({1, 2, 3, 4});
    four.Reverse();
    EXPECT_EQ(Contents(four), (std::vector<int>{4, 3, 2, 1}));
    Array<int> five = Make({1, 2, 3, 4, 5});
    five.Reverse();
    EXPECT_EQ(Contents(five), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(Array, CopyCapacities)
{
    Array<int> empty;
    Array<int> emptyCopy(empty);
    // A copy of an empty array gets 32 slots although its source has none; a filled source gives a
    // copy with exactly as many slots as elements.
    EXPECT_EQ(emptyCopy.GetCapacity(), 32u);
    EXPECT_EQ(emptyCopy.Size(), 0u);

    Array<int> five = Make({1, 2, 3, 4, 5});
    Array<int> fiveCopy(five);
    EXPECT_EQ(fiveCopy.GetCapacity(), 5u);
    EXPECT_EQ(Contents(fiveCopy), Contents(five));

    Array<int> assigned = Make({9, 9, 9, 9, 9, 9});
    assigned = five;
    EXPECT_EQ(assigned.GetCapacity(), 5u);
    EXPECT_EQ(Contents(assigned), Contents(five));
    // Through a reference, as code that does not see it is the same object.
    const Array<int>& same = assigned;
    // Self-assignment must not free the storage before copying from it.
    assigned = same;
    EXPECT_EQ(Contents(assigned), Contents(five));
}

TEST(Array, SetCapacity)
{
    Array<int> array = Make({1, 2, 3});
    array.SetCapacity(0, true); // 0 means 32, the current capacity
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2, 3}));
    // Shrinking below the size with true keeps the leading elements; with false the array is
    // emptied, even when the capacity stays at 2.
    array.SetCapacity(2, true);
    EXPECT_EQ(array.GetCapacity(), 2u);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2}));
    array.SetCapacity(2, false);
    EXPECT_EQ(array.Size(), 0u);
    array.Add(4);
    array.SetCapacity(10, false);
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.GetCapacity(), 10u);
}

TEST(ArrayDeathTest, IndexPastTheSizeAsserts)
{
    SKIP_WITHOUT_ASSERTIONS();
    Array<int> array = Make({1});
    EXPECT_DEATH(array[1], "i < mSize");
}

TEST(AssociativeArray, DuplicatesAndLookUps)
{
    AssociativeArray<String, String> table;
    table.Add("key", "first");
    table.Add("key", "second");
    table.Add("Other", "x");
    EXPECT_EQ(table.Size(), 3u);
    EXPECT_STREQ(table.Get("key").GetText(), "first");
    EXPECT_TRUE(table.Contains("Other"));
    EXPECT_FALSE(table.Contains("other"));
    EXPECT_EQ(table.Find("other"), nullptr);

    // The copy needs entries of its own, since the source is cleared before the copy is read.
    AssociativeArray<String, String> copy(table);
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_STREQ(copy.Get("Other").GetText(), "x");

    AssociativeArray<int, String> names;
    names.Add(3, "three");
    EXPECT_STREQ(names.Get(3).GetText(), "three");
    EXPECT_FALSE(names.Contains(4));
}

#ifdef NDEBUG
TEST(AssociativeArray, MissingKeyGivesTheDefault)
{
    AssociativeArray<String, int> counts;
    counts.Add("a", 5);
    EXPECT_EQ(counts.Get("b"), 0);
    AssociativeArray<int, String> names;
    EXPECT_STREQ(names.Get(1).GetText(), "");
}
#else
TEST(AssociativeArrayDeathTest, MissingKeyAsserts)
{
    AssociativeArray<String, int> counts;
    counts.Add("a", 5);
    EXPECT_DEATH(counts.Get("b"), "Value for requested key does not exist");
}
#endif
