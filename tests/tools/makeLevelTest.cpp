/*
 * Checks the generated objects and levels, both as bytes and for what the game needs of them. The
 * object meshes are read back and tested for winding, then measured from above against the
 * collision table that the level code keeps separately, so a change on one side alone fails here.
 * Each level is built in memory and flood-filled from one camp, with and without its bridges, to
 * prove where a walker can get.
 */
#include "tools/content/levelSet.h"
#include "tools/content/meshBuilder.h"
#include "tools/content/objectSet.h"

#include "platform/graphics/triangleList.h"
#include "support/committedContent.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <queue>

namespace
{
std::vector<ContentObjects::OutputFile> MakeObjects()
{
    std::vector<ContentObjects::OutputFile> files;
    std::string error;
    // EXPECT_TRUE rather than ASSERT_TRUE: a fatal assertion returns without a value, which a
    // function returning files cannot do. After a failure the files are still returned and the
    // calling test goes on.
    EXPECT_TRUE(ContentObjects::MakeAll(ContentObjects::kShippedSharedFiles, files, error)) << error;
    return files;
}

// Two makings give the same bytes, and the game folder holds what the code
// makes now.
TEST(MakeObjects, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(MakeObjects, "makeObjects");
}

TEST(MakeLevel, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentLevel::MakeAll, "makeLevel");
}

// Faces are drawn from the side their winding faces (clockwise in front), so
// a mesh whose triangles turn against their normals shows its inside.
TEST(MakeObjects, EveryTriangleFacesTheWayItsNormalsPoint)
{
    for (const ContentObjects::OutputFile& file : MakeObjects())
    {
        if (file.mPath.find("/meshes/") == std::string::npos)
        {
            continue;
        }
        std::string error;
        std::unique_ptr<TriangleList> list(TriangleList::FromMemory(file.mBytes.data(), file.mBytes.size(), error));
        ASSERT_NE(list, nullptr) << file.mPath << ": " << error;
        const TriangleList& mesh = *list;
        // The cast below reads raw vertex bytes as MeshBuilder::Vertex, which holds only for this
        // format, so another one stops the test.
        ASSERT_EQ(mesh.mFormat, MeshBuilder::kObjectFormat) << file.mPath;
        const auto* vertices = reinterpret_cast<const MeshBuilder::Vertex*>(mesh.mVertices);
        unsigned against = 0;
        for (unsigned t = 0; t < mesh.mNumTriangles; ++t)
        {
            const MeshBuilder::Vertex* corner[3];
            for (int k = 0; k < 3; ++k)
            {
                corner[k] = &vertices[mesh.mTriangles[3 * t + k]];
            }
            auto position = [](const MeshBuilder::Vertex* v) {
                return MeshBuilder::Vec3{v->mPosition[0], v->mPosition[1], v->mPosition[2]};
            };
            const MeshBuilder::Vec3 face = MeshBuilder::Cross(position(corner[1]) - position(corner[0]),
                                                              position(corner[2]) - position(corner[0]));
            MeshBuilder::Vec3 normal;
            for (const MeshBuilder::Vertex* v : corner)
            {
                normal = normal + MeshBuilder::Vec3{v->mNormal[0], v->mNormal[1], v->mNormal[2]};
            }
            // Only the sign matters, so neither vector is normalised. Corners (0,0,0), (0,0,1),
            // (1,0,0) give the face (0,1,0); with three unit normals pointing up the dot product
            // is 3 and the triangle passes, while swapping the last two corners gives -3 and
            // counts. A triangle without area gives 0 and is not counted.
            against += MeshBuilder::Dot(face, normal) < 0 ? 1 : 0;
        }
        EXPECT_EQ(against, 0u) << file.mPath << ": " << against << " of " << mesh.mNumTriangles
                               << " triangles are turned round";
    }
}

// The level's walkability knows the objects' collision boxes and the
// bridge's deck from a table of its own; they must stay those of the meshes
// the object tool makes.
TEST(MakeLevel, TheCollisionTableMatchesTheObjectsCollisionMeshes)
{
    const struct
    {
        const char* source;
        const char* mesh;
    } objects[] = {
        {"data/objects/house.cmp", "houseCollision"},         {"data/objects/watchtower.cmp", "towerCollision"},
        {"data/objects/wall.cmp", "wallCollision"},           {"data/objects/rockMedium.cmp", "rockMediumCollision"},
        {"data/objects/rockLarge.cmp", "rockLargeCollision"}, {"data/objects/oak.cmp", "oakCollision"},
        {"data/objects/pine.cmp", "pineCollision"},           {"data/objects/outpost.cmp", "outpostCollision"},
    };
    const std::vector<ContentObjects::OutputFile> files = MakeObjects();
    // The extent seen from above of a mesh file: min x, max x, min z, max z.
    auto extent = [&](const std::string& name)
    {
        // Starts inside out, so that the first vertex sets all four sides. A name that matches no
        // file returns it unchanged, and the comparison with a real table then fails.
        std::array<float, 4> box{1e9f, -1e9f, 1e9f, -1e9f};
        for (const ContentObjects::OutputFile& file : files)
        {
            if (file.mPath != "data/objects/meshes/" + name + ".itlb")
                continue;
            std::string error;
            std::unique_ptr<TriangleList> list(TriangleList::FromMemory(file.mBytes.data(), file.mBytes.size(), error));
            EXPECT_NE(list, nullptr) << name << ": " << error;
            if (list == nullptr)
                return box;
            const auto* vertices = reinterpret_cast<const MeshBuilder::Vertex*>(list->mVertices);
            for (unsigned v = 0; v < list->mNumVertices; ++v)
            {
                box[0] = std::min(box[0], vertices[v].mPosition[0]);
                box[1] = std::max(box[1], vertices[v].mPosition[0]);
                box[2] = std::min(box[2], vertices[v].mPosition[2]);
                box[3] = std::max(box[3], vertices[v].mPosition[2]);
            }
        }
        return box;
    };
    auto expectExtent = [](const std::array<float, 4>& mesh, const std::array<float, 4>& table, const char* what)
    {
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(mesh[k], table[k], 0.01f) << what << " side " << k;
    };
    for (const auto& object : objects)
    {
        std::array<float, 4> table{1e9f, -1e9f, 1e9f, -1e9f};
        // The table's side is the union of the object's boxes: one with centre 1 and half width 2
        // covers -1 to 3, another with centre 4 and half width 1 covers 3 to 5, together -1 to 5.
        // The outline is compared, not the single boxes.
        for (const ContentLevel::CollisionBox& box : ContentLevel::CollisionBoxes(object.source))
        {
            table[0] = std::min(table[0], box.mX - box.mHalfX);
            table[1] = std::max(table[1], box.mX + box.mHalfX);
            table[2] = std::min(table[2], box.mZ - box.mHalfZ);
            table[3] = std::max(table[3], box.mZ + box.mHalfZ);
        }
        expectExtent(extent(object.mesh), table, object.source);
    }
    // The rails stand just outside the walked deck and as long as the deck.
    const std::array<float, 4> rails = extent("bridgeCollision");
    // The bridge runs along x, so its length gives the first two sides and its width the last two.
    expectExtent(rails, {-ContentLevel::kBridgeRailHalfLength, ContentLevel::kBridgeRailHalfLength, -1.6f, 1.6f},
                 "the rails");
    const std::array<float, 4> deck = extent("bridgeWalkable");
    expectExtent(deck,
                 {-ContentLevel::kBridgeWalkHalfLength, ContentLevel::kBridgeWalkHalfLength,
                  -ContentLevel::kBridgeWalkHalfWidth, ContentLevel::kBridgeWalkHalfWidth},
                 "the deck");
}

// Each valley is closed: walking over the cells that the walkability image
// does not block, from the Light camp, never reaches the map's edge, and
// reaches the Dark camp (over the bridges: the river blocks elsewhere).
TEST(MakeLevel, EveryValleyIsClosedAndTheCampsReachEachOther)
{
    for (const ContentLevel::LevelDescription& description : ContentLevel::Levels())
    {
        SCOPED_TRACE(description.mName);
        const ContentLevel::Level level = ContentLevel::MakeLevel(description);
        const int size = level.mSize;
        const ContentLevel::Camp light = description.mCamps[0], dark = description.mCamps[1];
        // Floods outwards from the Light camp over neighbouring cells in four directions, and
        // returns whether a reached cell lies on the map's edge, together with the reached flags
        // of the whole grid. With bridges false it also refuses cells whose height is below 0,
        // which takes the bridge crossings away.
        auto walk = [&](bool bridges)
        {
            std::vector<uint8_t> reached(level.mGrid.size(), 0);
            std::queue<std::pair<int, int>> open;
            // A cell is 2 world units wide and rows grow towards -z: a camp at x 40, z -60 starts
            // in cell 20, 30.
            const int startX = int(light.mX * 0.5f), startZ = int(-light.mZ * 0.5f);
            open.push({startX, startZ});
            reached[level.Index(startX, startZ)] = 1;
            bool edge = false;
            while (!open.empty())
            {
                const auto [x, z] = open.front();
                open.pop();
                edge = edge || x == 0 || z == 0 || x == size - 1 || z == size - 1;
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& step : steps)
                {
                    const int nx = x + step[0], nz = z + step[1];
                    // Has to come before Index, since a cell outside the map has no sample.
                    if (nx < 0 || nz < 0 || nx >= size || nz >= size)
                        continue;
                    const size_t i = level.Index(nx, nz);
                    const bool overWater = level.mHeights[i] < 0.0f;
                    if (reached[i] || level.mGrid[i] == ContentLevel::kBlocked || (overWater && !bridges))
                        continue;
                    // Marked when queued rather than when taken out, so no cell enters the queue
                    // twice and the search ends.
                    reached[i] = 1;
                    open.push({nx, nz});
                }
            }
            return std::make_pair(edge, std::move(reached));
        };
        // Same conversion as for the start cell, so both name the same cell for the same place.
        auto at = [&](float wx, float wz) { return level.Index(int(wx * 0.5f), int(-wz * 0.5f)); };
        const auto [edge, reached] = walk(true);
        EXPECT_FALSE(edge) << "the valley's edge can be reached";
        EXPECT_TRUE(reached[at(dark.mX, dark.mZ)]) << "the camps are cut off from each other";
        EXPECT_FALSE(walk(false).second[at(dark.mX, dark.mZ)])
            << "the river does not separate the camps without its bridges";
        // Every outpost stands on dry ground that the Light camp reaches.
        for (const ContentLevel::Outpost& outpost : description.mOutposts)
        {
            float x, z;
            ContentLevel::OutpostPosition(description, outpost, &x, &z);
            // The stone itself blocks; the ground round it is walked to.
            bool beside = false;
            // Tries nine points, 3 world units apart, which is 1.5 cells before rounding down: x
            // 41 tries columns 19, 20 and 22. One reached cell is enough.
            for (float dx : {-3.0f, 0.0f, 3.0f})
                for (float dz : {-3.0f, 0.0f, 3.0f})
                    beside = beside || reached[at(x + dx, z + dz)];
            EXPECT_TRUE(beside) << outpost.mSource << " at " << x << ", " << z << " cannot be reached";
            // The position is passed in cells with the fraction kept, unlike the truncated values
            // used as an index.
            EXPECT_GT(ContentLevel::WaterDistance(description.mRiver, x * 0.5f, -z * 0.5f), 4.0f)
                << outpost.mSource << " is at the water";
        }

        // Water is blocked except under the bridges, whose cells the meshes decide.
        for (size_t i = 0; i < level.mGrid.size(); ++i)
        {
            if (level.mHeights[i] < 0.0f)
            {
                // A bridge cell is neither kOpen nor kBlocked, which is why the walk above may
                // cross it; its mWalkable is still 0, like that of blocked water.
                EXPECT_NE(level.mGrid[i], ContentLevel::kOpen) << "sample " << i << " is open water";
                EXPECT_EQ(level.mWalkable[i], 0) << "sample " << i;
            }
        }
    }
}
} // namespace
