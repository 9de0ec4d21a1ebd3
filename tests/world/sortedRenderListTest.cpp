/*
 * Checks how a view frustum classifies spheres and boxes, and how the sorted render list culls and
 * orders what it is given. MakeFrustum supplies the view for the classification and culling tests.
 * In the drawing test the objects append their name and pass to a shared log, so the order of a
 * draw can be compared as a list of strings. Objects holds the created objects and the list is
 * handed plain pointers to them, so a test declares the world and the log first, then Objects,
 * then the list, and they are destroyed in reverse.
 */
#include "world/sortedRenderList.h"
#include "world/frustum.h"
#include "world/renderContext.h"
#include "world/world.h"
#include "world/worldObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A view from the origin along +z, 90 degrees wide, depths 1 to 100.
Frustum MakeFrustum()
{
    Matrix view, projection, viewProjection;
    const Vector3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    // With an angle of 90 degrees and an aspect of 1, half the width and height of the view equal
    // the depth: at depth 20 it spans -20 to 20 in x and y. The cases below lean on this.
    MatrixLookAtLH(&view, &eye, &at, &up);
    MatrixPerspectiveFovLH(&projection, 3.14159265f / 2.0f, 1.0f, 1.0f, 100.0f);
    MatrixMultiply(&viewProjection, &view, &projection);
    Frustum frustum;
    frustum.Set(viewProjection);
    return frustum;
}

// Records the order and the pass it was drawn in.
class DrawnObject : public WorldObject
{
public:
    DrawnObject(World* world, const char* name, float depth, bool translucent, uint32_t group,
                std::vector<std::string>* log)
        : WorldObject(world), mName(name), mLog(log)
    {
        // A unit cube centred on the z axis, so objects differ in depth and never in sideways
        // position.
        mBoundingBox = BoundingBox(Vector3(-0.5f, -0.5f, depth - 0.5f), Vector3(0.5f, 0.5f, depth + 0.5f));
        mIsTranslucent = translucent;
        mMaterialKey = group;
    }
    void Render(const RenderContext&, int pass) override { mLog->push_back(mName + std::to_string(pass)); }

    std::string mName;
    std::vector<std::string>* mLog;
};

// Counted objects made for one test and released with it.
struct Objects
{
    ~Objects()
    {
        // Drops the reference each object was created with; being counted, the objects are not
        // deleted directly.
        for (DrawnObject* object : mObjects)
            object->Release();
    }
    DrawnObject& Make(World* world, const char* name, float depth, bool translucent, uint32_t group,
                      std::vector<std::string>* log)
    {
        // The vector stores pointers, so references returned earlier stay valid when it grows.
        mObjects.push_back(new DrawnObject(world, name, depth, translucent, group, log));
        return *mObjects.back();
    }
    std::vector<DrawnObject*> mObjects;
};
} // namespace

TEST(Frustum, ClassifiesSpheresAndBoxesInsideOutsideAndCrossing)
{
    const Frustum frustum = MakeFrustum();
    struct SphereCase
    {
        const char* what;
        float radius;
        Vector3 centre;
        int expected;
    };
    // The sphere at (-20, 0, 20) has its centre exactly on the left plane, where x equals -z. The
    // one at depth 1.2 is 0.2 from the near plane, less than its radius of 1; the one at 105 is 5
    // past the far plane, more than its radius of 2.
    const SphereCase spheres[] = {
        {"well inside", 1.0f, Vector3(0, 0, 50), Frustum::kInside},
        {"behind the eye", 1.0f, Vector3(0, 0, -5), Frustum::kOutside},
        {"beyond the far plane", 2.0f, Vector3(0, 0, 105), Frustum::kOutside},
        {"across the left plane", 2.0f, Vector3(-20, 0, 20), Frustum::kIntersecting},
        {"across the near plane", 1.0f, Vector3(0, 0, 1.2f), Frustum::kIntersecting},
        // Straddles the left plane and lies wholly outside the far one: the
        // first plane it crosses decides.
        {"crossing one plane, outside a later one", 30.0f, Vector3(-132, 0, 132), Frustum::kIntersecting},
    };
    for (const SphereCase& c : spheres)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frustum.ClassifySphere(c.radius, c.centre), c.expected);
    }
    struct BoxCase
    {
        const char* what;
        BoundingBox box;
        int expected;
    };
    // At depths 20 to 22 the view reaches at most 22 to the side, so a box starting at x = 40
    // misses it.
    const BoxCase boxes[] = {
        {"inside", BoundingBox(Vector3(-1, -1, 20), Vector3(1, 1, 22)), Frustum::kInside},
        {"right of the view", BoundingBox(Vector3(40, -1, 20), Vector3(42, 1, 22)), Frustum::kOutside},
        {"through the far plane", BoundingBox(Vector3(-1, -1, 90), Vector3(1, 1, 120)), Frustum::kIntersecting},
        {"round the eye", BoundingBox(Vector3(-5, -5, -5), Vector3(5, 5, 5)), Frustum::kIntersecting},
    };
    for (const BoxCase& c : boxes)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frustum.ClassifyBox(c.box), c.expected);
    }
}

TEST(SortedRenderList, DrawsOpaqueFrontToBackGroupsTogetherAndTranslucentBackToFront)
{
    World world(World::kClient);
    world.mSkyDome.mNoWater = true;
    std::vector<std::string> log;
    Objects objects;
    DrawnObject& far = objects.Make(&world, "far", 30, false, 0, &log);
    DrawnObject& near = objects.Make(&world, "near", 5, false, 7, &log);
    DrawnObject& middle = objects.Make(&world, "middle", 10, false, 0, &log);
    DrawnObject& groupMate = objects.Make(&world, "mate", 40, false, 7, &log);
    DrawnObject& glassNear = objects.Make(&world, "glassNear", 8, true, 0, &log);
    DrawnObject& glassFar = objects.Make(&world, "glassFar", 20, true, 0, &log);
    DrawnObject& tieFirst = objects.Make(&world, "tieFirst", 25, false, 0, &log);
    DrawnObject& tieSecond = objects.Make(&world, "tieSecond", 25, false, 0, &log);
    SortedRenderList list;
    // Added out of order, but with tieFirst ahead of tieSecond, because equal depths must keep the
    // order of adding.
    for (WorldObject* object : std::initializer_list<WorldObject*>{&far, &glassFar, &tieFirst, &near, &groupMate,
                                                                   &middle, &tieSecond, &glassNear})
        list.Add(object);
    list.Render(RenderContext(), 6);
    // Group 7 comes first as a whole: near at depth 5 leads and brings mate with it, though mate
    // at 40 lies behind all of group 0 (10, 25, 25, 30). Glass waits for the opaque objects, then
    // goes 20 before 8.
    const std::vector<std::string> expected = {"near6",      "mate6", "middle6",   "tieFirst6",
                                               "tieSecond6", "far6",  "glassFar6", "glassNear6"};
    EXPECT_EQ(log, expected);
    // A second draw in the same pass draws nothing again; a new pass all.
    log.clear();
    list.Render(RenderContext(), 6);
    EXPECT_TRUE(log.empty());
    list.Render(RenderContext(), 4);
    EXPECT_EQ(log.size(), expected.size());
}

TEST(SortedRenderList, CullsByTheFrustumAndKeepsMirrorImagesOfObjectsAboveWater)
{
    World world(World::kClient);
    std::vector<std::string> log;
    Objects objects;
    // Above the view (which looks along +z at height 0) but its mirror image
    // below the water plane is in view.
    DrawnObject& high = objects.Make(&world, "high", 20, false, 0, &log);
    // At depths 19 to 21 the view reaches at most 21 units up, so a box starting at height 25
    // clears its top.
    high.mBoundingBox = BoundingBox(Vector3(-1, 25, 19), Vector3(1, 40, 21));
    DrawnObject& aside = objects.Make(&world, "aside", 20, false, 0, &log);
    // Mirroring in the water changes only the height, so this box stays out of view to the side
    // either way.
    aside.mBoundingBox = BoundingBox(Vector3(60, -1, 19), Vector3(62, 1, 21));
    SortedRenderList list;
    list.mFrustum = MakeFrustum();
    list.mHasFrustum = true;
    struct Case
    {
        bool noWater;
        bool noCulling;
        // Whether the renderer mirrors objects in the water this frame.
        bool reflects;
        unsigned expected;
    };
    // With water and mirroring, high alone is kept. Taking away either one drops it, and switching
    // culling off keeps both objects.
    const Case cases[] = {
        {false, false, true, 1}, {true, false, true, 0}, {true, true, true, 2}, {false, false, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "noWater " << c.noWater << " noCulling " << c.noCulling << " reflects "
                                        << c.reflects);
        world.mSkyDome.mNoWater = c.noWater;
        list.mNoCulling = c.noCulling;
        list.mReflectsObjects = c.reflects;
        // The flags are set before the objects are added, and the count is read without a draw, so
        // each case starts from an emptied list.
        list.Clear();
        list.Add(&high);
        list.Add(&aside);
        EXPECT_EQ(list.GetCount(), c.expected);
    }
}
