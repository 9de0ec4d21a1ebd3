/*
 * Tests the intrusive reference count and the two pointer holders, one that shares a counted
 * object and one that owns a plain object alone. The helper types add to an int that lives in the
 * test, so a destruction can still be seen after the object is gone. A new object starts with one
 * reference that belongs to its creator, which is why the tests release it themselves besides what
 * the holders do.
 */
#include <gtest/gtest.h>

#include "support/assertions.h"
#include "util/sharedObject.h"

namespace
{
struct Counted : SharedObject
{
    explicit Counted(int* destroyed) : mDestroyed(destroyed) {}
    // The implicit copy takes the pointer too, so the original and its copy add to the same int.
    ~Counted() override { ++*mDestroyed; }
    int* mDestroyed;
};

// Refuses its final release while it is pinned, the way a registered world
// object does.
struct Pinned : Counted
{
    using Counted::Counted;
    unsigned Release() override
    {
        // The count is left at 1 on a refusal, so a later Release can still be the final one once
        // mPinned is cleared.
        if (mPinned && GetNumReferences() == 1)
        {
            ++mRefused;
            return 1;
        }
        return SharedObject::Release();
    }
    bool mPinned = true;
    int mRefused = 0;
};
} // namespace

TEST(SharedObject, CountingDestroysAtZero)
{
    int destroyed = 0;
    Counted* object = new Counted(&destroyed);
    EXPECT_EQ(object->GetNumReferences(), 1u);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedObject, CopiesHaveTheirOwnCount)
{
    int destroyed = 0;
    Counted* original = new Counted(&destroyed);
    original->AddRef();
    original->AddRef();
    // The original stands at 3 here. The copy must start at 1, and the assignment after it must
    // not carry the count over, or the single Release below would not destroy it.
    Counted* copy = new Counted(*original);
    EXPECT_EQ(copy->GetNumReferences(), 1u);
    *copy = *original;
    EXPECT_EQ(copy->GetNumReferences(), 1u);
    EXPECT_EQ(copy->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
    original->Release();
    original->Release();
    original->Release();
    EXPECT_EQ(destroyed, 2);
}

TEST(SharedObject, SmartPointerHoldsOneReference)
{
    int destroyed = 0;
    Counted* object = new Counted(&destroyed);
    {
        SmartPointer<Counted> holder(object);
        EXPECT_EQ(object->GetNumReferences(), 2u);
        SmartPointer<Counted> second;
        second = holder;
        EXPECT_EQ(object->GetNumReferences(), 3u);
        // Setting the pointer already held must leave the count at 3, with no reference gained or
        // lost.
        EXPECT_EQ(second.Set(object), object);
        EXPECT_EQ(object->GetNumReferences(), 3u);
        second.Reset();
        EXPECT_EQ(second.Get(), nullptr);
        holder.Release();
        EXPECT_EQ(object->GetNumReferences(), 1u);
        // Holding the object again here makes the end of the scope give back one reference, from 2
        // to 1.
        holder.Set(object);
    }
    EXPECT_EQ(object->GetNumReferences(), 1u);
    SmartPointer<Counted> empty;
    empty.Set(nullptr);
    EXPECT_EQ(empty.Get(), nullptr);
    object->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedObject, SmartPointerReleasesThroughTheOverride)
{
    int destroyed = 0;
    Pinned* object = new Pinned(&destroyed);
    {
        SmartPointer<Pinned> holder(object);
        object->Release(); // the creator lets go; the holder keeps it
    }
    // The creator's Release took the count from 2 to 1, so the holder's destructor made the final
    // one. It was refused, which shows that SmartPointer goes through the virtual Release.
    EXPECT_EQ(object->mRefused, 1);
    EXPECT_EQ(destroyed, 0);
    object->mPinned = false;
    object->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedObject, OwnedPointerDeletesWhatItHolds)
{
    int destroyed = 0;
    struct Plain
    {
        int* mDestroyed;
        ~Plain() { ++*mDestroyed; }
    };
    {
        OwnedPointer<Plain> owner(new Plain{&destroyed});
        owner.Reset(new Plain{&destroyed});
        EXPECT_EQ(destroyed, 1);
        // Detach gives up ownership without deleting, so the pointer can be handed back to Reset
        // and is deleted once, at the end of the scope.
        Plain* detached = owner.Detach();
        EXPECT_EQ(owner.Get(), nullptr);
        owner.Reset(detached);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(SharedObjectDeathTest, DeletingWithReferencesAsserts)
{
    // The expected text is the condition of an assertion, so the death test needs a build that has
    // assertions.
    SKIP_WITHOUT_ASSERTIONS();
    int destroyed = 0;
    EXPECT_DEATH(
        {
            Counted* object = new Counted(&destroyed);
            delete object;
        },
        "mNumberOfReferences == 0");
}
