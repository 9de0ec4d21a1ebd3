/*
 * Answers spatial questions about a world (ground height, walkability, creatures in range, ray
 * hits) and uses those answers to move creatures and to file objects into terrain patches. Patches
 * tie it together: UpdateObjectPatches keeps their object lists current, and the height,
 * walkability and ray queries read those lists to find mesh parts. MoveCreature builds on
 * IsWalkable and GetHeight. An object whose bounding box changes must be filed again before the
 * queries can find it in its new patches. The creature searches share member arrays as scratch
 * space, so their loops must not be nested.
 */
#include "world/world.h"

#include "creatures/creature.h"
#include "creatures/team.h"
#include "creatures/walkableGrid.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/triangleList.h"
#include "util/mathHelpers.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/creatureGrid.h"
#include "world/meshPart.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/worldObject.h"

#include <cmath>

namespace
{
// Stands for "no ground found"; it lies far below usable heights so that a real surface wins the
// comparison.
constexpr float kNoGround = -100000.0f;
constexpr float kQuarterTurn = 1.5707964f;
// A tenth of a half turn, 18 degrees: ten of these sweep from one side of a heading to the other.
constexpr float kSideStep = 0.31415927f;

// The yaw turn of a vector about the vertical axis.
Vector3 Turned(const Vector3& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // A positive quarter turn takes (1, 0, 0) to about (0, 0, -1); height passes through
    // unchanged.
    return Vector3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

float FlatDistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Calls visit for every mesh part of every compound object filed in the
// patch, in list order, until visit answers true.
template <class Visit> void ForEachMeshPart(TerrainPatch* patch, Visit visit)
{
    // The visitor must not change the patch's object list, which is being walked here.
    for (WorldObject* object : patch->mObjects)
    {
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        // The cast relies on the type held in the world id, so only a real CompoundObject may
        // carry that type.
        CompoundObject* compound = static_cast<CompoundObject*>(object);
        for (CompoundObjectPart* part : compound->mParts)
        {
            if (part->mType == CompoundObjectPart::TYPE_MESH && visit(static_cast<MeshPart*>(part)))
            {
                return;
            }
        }
    }
}

// The index of a distance of at least 0 along a patch row or column: a point
// on a border belongs to the lower patch.
uint32_t PatchIndex(float v)
{
    if (v <= 16.0f)
    {
        return 0;
    }
    // Rounding up and then subtracting one puts borders in the lower patch: 32 gives 2 - 1 = 1,
    // while 33 gives 3 - 1 = 2.
    const float index = std::ceil(v / 16.0f) - 1.0f;
    // Converting a float too large for the integer type is undefined, so such values are capped
    // first.
    return index < 4294967295.0f ? uint32_t(index) : 0xFFFFFFFFu;
}

struct PatchRange
{
    uint32_t firstColumn, lastColumn, firstRow, lastRow;
};

// Turns a box into inclusive patch columns and rows. Parts beyond the terrain are clamped to its
// edge, so an object outside is still filed in a border patch. The terrain must have at least one
// patch each way, or the count minus one below would wrap round.
PatchRange PatchRangeOfBox(const Terrain& terrain, const BoundingBox& box)
{
    const float width = 2.0f * float(terrain.sizeX);
    const float depth = -2.0f * float(terrain.sizeZ);
    const float a = Clamp(box.min.x, 0.0f, width);
    const float b = Clamp(box.max.x, 0.0f, width);
    // The ground runs from z = 0 down to negative z while rows count upwards, so the larger z
    // gives the first row. A box from z = -40 to -10 covers rows PatchIndex(10) = 0 to
    // PatchIndex(40) = 2.
    const float c = Clamp(box.max.z, depth, 0.0f);
    const float d = Clamp(box.min.z, depth, 0.0f);
    PatchRange range;
    range.firstColumn = PatchIndex(a);
    range.lastColumn = PatchIndex(b);
    if (range.lastColumn < range.firstColumn)
        range.lastColumn = range.firstColumn;
    range.firstRow = PatchIndex(-c);
    range.lastRow = PatchIndex(-d);
    if (range.lastRow < range.firstRow)
        range.lastRow = range.firstRow;
    uint32_t* values[4] = {&range.firstColumn, &range.lastColumn, &range.firstRow, &range.lastRow};
    for (uint32_t* value : values)
    {
        if (*value > 65000)
            *value = 0;
    }
    const uint32_t maxColumn = terrain.mPatchesX - 1;
    const uint32_t maxRow = terrain.mPatchesZ - 1;
    if (range.firstColumn > maxColumn)
        range.firstColumn = maxColumn;
    if (range.lastColumn > maxColumn)
        range.lastColumn = maxColumn;
    if (range.firstRow > maxRow)
        range.firstRow = maxRow;
    if (range.lastRow > maxRow)
        range.lastRow = maxRow;
    return range;
}
} // namespace

float World::GetHeight(const Vector3& point)
{
    if (mTerrain == nullptr)
    {
        return 0.0f;
    }
    // Both searches start from the sentinel, and the higher surface wins: a mesh at 5.5 over
    // terrain at 4 gives 5.5. If neither sets a height, the caller receives -100000.
    float best = kNoGround;
    if (TerrainPatch* patch = mTerrain->GetPatchAt(point))
    {
        ForEachMeshPart(patch,
                        [&](MeshPart* part)
                        {
                            Vector3 hit;
                            if (part->mWalkableMesh != nullptr && MeshWalkableTest(part, point, &hit) && hit.y > best)
                            {
                                best = hit.y;
                            }
                            // Keep going, because a later part may be higher.
                            return false;
                        });
    }
    float terrain = kNoGround;
    mTerrain->GetHeight(&point, &terrain);
    return terrain > best ? terrain : best;
}

// Asks the sources in order of precedence: the walkable grid, then the patch's mesh parts, then
// the bare terrain. A later source is asked only if the earlier ones leave the point open.
bool World::IsWalkable(const Vector3& point)
{
    if (mTerrain == nullptr)
    {
        return false;
    }
    if (TerrainPatch* patch = mTerrain->GetPatchAt(point))
    {
        uint32_t x, z;
        if (mWalkableGrid != nullptr && mTerrain->WorldToSample(point, &x, &z) && mWalkableGrid->IsOnGrid(x, z))
        {
            // Only the two extreme values settle the matter; those between them leave it to the
            // meshes and the terrain.
            const uint32_t value = mWalkableGrid->GetWalkability(x, z);
            if (value == 0)
                return false;
            if (value == 255)
                return true;
        }
        // -1 is undecided, 0 blocked and 1 walkable. The first part to decide ends the search, so
        // list order matters, and within one part the collision mesh overrides the walkable one.
        int decided = -1;
        ForEachMeshPart(patch,
                        [&](MeshPart* part)
                        {
                            if (part->mCollisionMesh != nullptr && MeshCollisionTest(part, point))
                            {
                                decided = 0;
                            }
                            else if (part->mWalkableMesh != nullptr)
                            {
                                Vector3 hit;
                                if (MeshWalkableTest(part, point, &hit))
                                    decided = 1;
                            }
                            return decided != -1;
                        });
        if (decided != -1)
        {
            return decided == 1;
        }
    }
    return mTerrain->IsWalkable(point);
}

// The result is a member array that the next call clears and refills, so use or copy it before
// asking again. Heights are ignored, and a null team name accepts every team.
Array<Creature*>& World::GetCreaturesInRange(const Sphere& sphere, const char* teamName)
{
    mCreatureResults.Clear();
    // The grid narrows the list to the creatures near the centre, in list
    // order; the test below decides as it would over the whole list.
    mCreatureCandidates.Clear();
    const bool narrowed = mCreatureGrid->CollectCandidates(&sphere.centre, 1, sphere.radius, mCreatureCandidates);
    for (Creature* creature : narrowed ? mCreatureCandidates : mCreatures)
    {
        const float reach = creature->GetRadius() + sphere.radius;
        // The circles must overlap, not just touch: with radii 1 and 4, a creature 4.9 away is
        // kept and one exactly 5 away is left out.
        if (!(reach * reach > FlatDistanceSquared(creature->mPosition, sphere.centre)))
        {
            continue;
        }
        // A creature without a team can never match a named one.
        if (teamName != nullptr &&
            (creature->mTeam == nullptr || !String::TextEqualsNoCase(creature->mTeam->GetName(), teamName)))
        {
            continue;
        }
        mCreatureResults.Add(creature);
    }
    return mCreatureResults;
}

bool World::RayCast(const Vector3& start, Vector3 end, Vector3* hit)
{
    if (mTerrain == nullptr)
    {
        return false;
    }
    bool result = false;
    // A segment that ends just at the ground is tried once more a little
    // deeper, so grazing the surface still counts.
    if (mTerrain->PickRay(start, end, hit) || mTerrain->PickRay(start, Vector3(end.x, end.y - 1.0f, end.z), hit))
    {
        // Shortening the segment to the ground hit spares the search of patches behind it.
        end = *hit;
        result = true;
    }
    Ray ray;
    ray.mOrigin = start;
    const Vector3 along = end - start;
    Vec3Normalize(&ray.mDirection, &along);
    uint32_t x0, z0, x1, z1;
    if (!mTerrain->WorldToSample(start, &x0, &z0) || !mTerrain->WorldToSample(end, &x1, &z1))
    {
        // Without sample coordinates for both ends there is no region to search, so the terrain's
        // answer stands alone.
        return result;
    }
    // After a ground hit this is the distance a mesh has to beat. Squares suffice for comparing:
    // ground 10 away gives 100, and a wall 6 away gives 36 and replaces it.
    float best = DistanceSquared(*hit, start);
    for (TerrainPatch* patch : mTerrain->GetPatchesInRegion(x0, z0, x1, z1))
    {
        ForEachMeshPart(patch,
                        [&](MeshPart* part)
                        {
                            Matrix world;
                            part->GetWorldMatrix(&world);
                            for (TriangleList* mesh : {part->mCollisionMesh, part->mWalkableMesh})
                            {
                                if (mesh == nullptr)
                                    continue;
                                MeshHit record;
                                RayMeshIntersect(ray, mesh, world, &record);
                                if (!record.mHit)
                                    continue;
                                result = true;
                                const float distance = DistanceSquared(record.mPoint, start);
                                if (distance < best)
                                {
                                    best = distance;
                                    *hit = record.mPoint;
                                }
                            }
                            // The nearest hit may be in a later part or patch, so the search never
                            // stops early.
                            return false;
                        });
    }
    return result;
}

// Moves a creature one step: neighbours may first deflect the target, then the ground is tested,
// and finally a fan of detours is tried. The position is written only through snapAndSet, so
// kUnchanged and kBlocked leave the creature where it was.
int World::MoveCreature(Creature* creature, Vector3 target, float)
{
    const Vector3 position = creature->mPosition;
    if (position == target)
    {
        return kUnchanged;
    }
    auto snapAndSet = [&](Vector3 point)
    {
        point.y = GetHeight(point);
        creature->SetPosition(point);
        return kMoved;
    };
    if (!creature->mNoCreatureCollision)
    {
        if (creature->mNoTerrainCollision)
        {
            // Ignoring terrain also skips the avoidance of other creatures.
            return snapAndSet(target);
        }
        const Vector3 facing = creature->GetDirection();
        // Only a creature within reach of the mover or of its destination
        // can push the target or take the way, so the grid's candidates
        // around those two points, in list order, act as the whole list.
        mCreatureCandidates.Clear();
        const Vector3 around[2] = {position, creature->mDestination};
        const bool narrowed = mCreatureGrid->CollectCandidates(around, 2, creature->GetRadius(), mCreatureCandidates);
        for (Creature* other : narrowed ? mCreatureCandidates : mCreatures)
        {
            if (other->mState == STATE_DEAD || other->mRemovedTime != -1.0f || other == creature ||
                other->mNoCreatureCollision)
            {
                continue;
            }
            const float reach = creature->GetRadius() + other->GetRadius();
            const float reachSquared = reach * reach;
            // Someone already occupies the destination and this step would run into them, so wait
            // instead of pushing. The target tested here may already have been deflected by
            // earlier neighbours.
            if (FlatDistanceSquared(creature->mDestination, other->mPosition) < reachSquared &&
                FlatDistanceSquared(target, other->mPosition) < reachSquared)
            {
                return kUnchanged;
            }
            Vector3 d(other->mPosition.x - position.x, 0.0f, other->mPosition.z - position.z);
            const float length = Vec3Length(&d);
            // Standing on the very same spot gives no direction to step
            // aside to; the walkability tests below still apply.
            if (!(length < reach) || !(length > 0.0f))
            {
                continue;
            }
            const Vector3 towards = d / length;
            // Only neighbours within 45 degrees of the facing direction are in the way;
            // overlapping ones beside or behind do not deflect the step.
            if (AngleBetween(facing, towards) < 0.7853982f)
            {
                // Backs off and sidesteps by the depth of the overlap. With reach 2 and distance
                // 1.5, a mover facing +x towards a neighbour straight ahead has target (10, 0, 0)
                // changed to about (9.5, 0, -0.5). Deflections add up over several neighbours, so
                // their order can affect the result.
                const float overlap = reach - length;
                const Vector3 side = Turned(towards, kQuarterTurn);
                target = target - facing * overlap + side * overlap;
            }
        }
    }
    if (creature->mNoTerrainCollision)
    {
        return snapAndSet(target);
    }
    if (IsWalkable(target))
    {
        return snapAndSet(target);
    }
    // Starts a quarter turn to one side. As each pass turns before testing, the candidates lie at
    // -72, -54 and so on up to +90 degrees from the wanted heading, all at the full step length.
    // The first walkable one wins, so the negative side is preferred.
    Vector3 step = Turned(target - position, -kQuarterTurn);
    for (int i = 0; i < 10; ++i)
    {
        step = Turned(step, kSideStep);
        const Vector3 candidate = position + step;
        if (IsWalkable(candidate))
        {
            return snapAndSet(candidate);
        }
    }
    return kBlocked;
}

// Refiles an object after its box has changed. The object's own patch lists mirror the patches'
// lists, so both sides must be updated together: the old entries are removed through them before
// they are cleared.
void World::UpdateObjectPatches(WorldObject* object)
{
    if (mTerrain == nullptr || object == nullptr || !object->mInWorld || mTerrain->mPatches.IsEmpty())
    {
        return;
    }
    for (TerrainPatch* patch : object->mPatches)
    {
        patch->mObjects.Remove(object);
        // A patch that loses the object needs its bounds computed again too, since they may
        // shrink.
        mDirtyPatches.Add(patch);
    }
    object->mPatches.Clear();
    if (object->mCastsShadow)
    {
        for (TerrainPatch* patch : object->mShadowPatches)
        {
            patch->mShadowCasters.Remove(object);
        }
        object->mShadowPatches.Clear();
    }

    const PatchRange range = PatchRangeOfBox(*mTerrain, object->mBoundingBox);
    for (uint32_t r = range.firstRow; r <= range.lastRow; ++r)
    {
        for (uint32_t c = range.firstColumn; c <= range.lastColumn; ++c)
        {
            TerrainPatch* patch = mTerrain->GetPatch(c, r);
            patch->mObjects.Add(object);
            object->mPatches.Add(patch);
            mDirtyPatches.Add(patch);
        }
    }

    if (object->mCastsShadow)
    {
        BoundingBox& shadow = object->mShadowBox;
        const BoundingBox& box = object->mBoundingBox;
        shadow = box;
        Ray ray;
        // The ray starts at the top of the box on its -z side, from where the shadow reaches
        // farthest.
        ray.mOrigin = Vector3((box.min.x + box.max.x) * 0.5f, box.max.y, box.min.z);
        ray.mDirection = mLightDirection;
        Vector3 probe = ray.mOrigin;
        // The light falls towards -z: walk the patches that way until the
        // ray meets the ground box of one of them.
        while (TerrainPatch* patch = mTerrain->GetPatchAt(probe))
        {
            // One patch length per pass; the loop ends at the terrain's edge if no ground box is
            // met, leaving the shadow box equal to the object's box.
            probe.z -= 16.0f;
            float entry = 0.0f, exit = 0.0f;
            if (RayBoxIntersect(ray, patch->mTerrainBox, nullptr, &entry, &exit))
            {
                // The exit point is used, so the box reaches through the ground. From y = 10 and z
                // = -30 with direction y -0.5 and z -0.8, an exit at 24 gives y = -2 and z =
                // -49.2, extending the shadow to row 3.
                shadow.min.y = ray.mOrigin.y + exit * ray.mDirection.y;
                shadow.min.z = ray.mOrigin.z + exit * ray.mDirection.z;
                break;
            }
        }
        // The shadow box must never end above the object's own bottom.
        if (shadow.min.y > box.min.y)
        {
            shadow.min.y = box.min.y;
        }
        const PatchRange shadowRange = PatchRangeOfBox(*mTerrain, shadow);
        for (uint32_t r = shadowRange.firstRow; r <= shadowRange.lastRow; ++r)
        {
            for (uint32_t c = shadowRange.firstColumn; c <= shadowRange.lastColumn; ++c)
            {
                TerrainPatch* patch = mTerrain->GetPatch(c, r);
                patch->mShadowCasters.Add(object);
                object->mShadowPatches.Add(patch);
            }
        }
    }

    for (TerrainPatch* patch : mDirtyPatches)
    {
        // Starting from the bare terrain box lets the bounds shrink once a tall object has left.
        // Only the height grows: terrain from 0 to 4 holding an object from 2 to 9 gives 0 to 9.
        // This has to follow the filing above, and a patch listed twice merely gets the same
        // result again.
        BoundingBox full = patch->mTerrainBox;
        for (WorldObject* filed : patch->mObjects)
        {
            if (filed->mBoundingBox.max.y > full.max.y)
                full.max.y = filed->mBoundingBox.max.y;
            if (filed->mBoundingBox.min.y < full.min.y)
                full.min.y = filed->mBoundingBox.min.y;
        }
        patch->mBox = full;
        Vector3 half;
        full.GetCenterAndHalfSize(&patch->mCenter, &half);
        // Half the box's diagonal, so the sphere around the centre encloses the whole patch box.
        patch->mRadius = Vec3Length(&half);
    }
    mDirtyPatches.Clear();
}
