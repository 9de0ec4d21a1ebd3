/*
 * Finds where a ray meets the terrain's height grid, and gathers patches along a segment, by
 * walking the grid in steps rather than testing all of it. Both walks clip the segment to the same
 * box, choose x or z as the major axis and advance one cell (2 units) or one patch (16 units)
 * along it per step. The ray walk passes its cells to TestCellHit, which keeps the nearest hit in
 * a record shared by the whole walk; the patch walk fills a list owned by the terrain.
 */
#include "world/terrain.h"

#include "platform/graphics/geometry.h"
#include "util/boundingBox.h"

#include <cmath>

namespace
{
// A cell index of a walk position; -1 for anything no grid has (also NaN).
int32_t CellIndex(float value)
{
    // The range is tested first because casting a float that does not fit is undefined. The cast
    // drops the fraction toward zero, so -0.5 still gives cell 0.
    if (value > -2147483648.0f && value < 2147483647.0f)
    {
        return int32_t(value);
    }
    return -1;
}

int32_t Thousandths(float value)
{
    // 12.3456 becomes 12345; NaN or a value too large for 32 bits becomes 0.
    const float scaled = value * 1000.0f;
    if (scaled > -2147483648.0f && scaled < 2147483647.0f)
    {
        return int32_t(scaled);
    }
    return 0;
}

// The box every terrain pick and segment walk is clipped to: the grid's
// extent and far more height than any terrain has.
BoundingBox PickBox(const Terrain& terrain)
{
    return BoundingBox(Vector3(0.0f, -10000.0f, -16.0f * float(terrain.mPatchesZ)),
                       Vector3(16.0f * float(terrain.mPatchesX), 10000.0f, 0.0f));
}

float LengthSquared(const Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
} // namespace

void Terrain::TestCellHit(uint32_t x, uint32_t z, const Ray& ray, TerrainHit& hit, float* scratch) const
{
    if (x >= sizeX || z >= sizeZ)
    {
        return;
    }
    // scratch must hold 18 floats, nine for each of the cell's two triangles.
    GetCellTriangles(x, z, scratch, scratch + 9);
    for (int triangle = 0; triangle < 2; ++triangle)
    {
        Vector3 point;
        if (!RayTriangleIntersect(ray, scratch + 9 * triangle, &point))
        {
            continue;
        }
        const float distance = LengthSquared(point - ray.mOrigin);
        // hit carries over between calls, so a farther triangle never replaces a nearer one, and
        // on a tie the first stays.
        if (distance < hit.mBestDistanceSquared)
        {
            hit.mBestDistanceSquared = distance;
            hit.mCellX = int32_t(x);
            hit.mCellZ = int32_t(z);
            hit.mTriangle = triangle;
            hit.mHit = true;
        }
    }
}

bool Terrain::PickRay(Vector3 from, Vector3 to, Vector3* hitPoint)
{
    TerrainHit hit;
    if (mHeights == nullptr)
    {
        return false;
    }
    Vector3 delta = to - from;
    const float length = std::sqrt(LengthSquared(delta));
    // The negated comparison refuses a NaN length along with zero.
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        return false;
    }
    Ray ray{from, delta * (1.0f / length)};
    float entryDistance = 0.0f;
    float exitDistance = 0.0f;
    if (!RayBoxIntersect(ray, PickBox(*this), nullptr, &entryDistance, &exitDistance))
    {
        return false;
    }
    const Vector3 entry = from + ray.mDirection * entryDistance;
    const Vector3 exit = from + ray.mDirection * exitDistance;
    if (LengthSquared(to - entry) > LengthSquared(exit - entry))
    {
        to = exit;
    }

    const Vector3 d = to - entry;
    const bool majorX = std::fabs(d.x) > std::fabs(d.z);
    const float major = majorX ? d.x : d.z;
    // The flat length is at least the major extent, so this many 2-unit steps reach the end: d.x =
    // 30 and d.z = -40 give 25 steps of 1.5 and -2. A vertical ray takes no steps and tests only
    // its starting cell.
    const float steps = std::sqrt(d.x * d.x + d.z * d.z) * 0.5f;
    Vector3 step(0.0f, 0.0f, 0.0f);
    if (major != 0.0f)
    {
        // Two units along the major axis per step, the rest in proportion.
        const float scale = 2.0f / std::fabs(major);
        step = d * scale;
    }

    float scratch[18];
    int32_t cellX = CellIndex(entry.x * 0.5f);
    int32_t cellZ = CellIndex(entry.z * -0.5f);
    auto test = [&](int32_t x, int32_t z)
    {
        if (x >= 0 && z >= 0)
        {
            TestCellHit(uint32_t(x), uint32_t(z), ray, hit, scratch);
        }
    };
    if (cellX >= 0 && uint32_t(cellX) <= sizeX && cellZ >= 0 && uint32_t(cellZ) <= sizeZ)
    {
        test(cellX, cellZ);
    }

    Vector3 position = entry;
    for (int k = 0; k < steps && !hit.mHit; ++k)
    {
        position = position + step;
        const int32_t nextX = CellIndex(position.x * 0.5f);
        const int32_t nextZ = CellIndex(position.z * -0.5f);
        test(nextX, nextZ);
        // A step that changes row and column at once passes one of the two
        // cells at the shared corner: test both.
        const bool crossedMinor = majorX ? nextZ != cellZ : nextX != cellX;
        // The major axis moves a full cell width per step, so a changed minor index is enough to
        // reveal a diagonal move.
        if (crossedMinor && !hit.mHit)
        {
            test(cellX, nextZ);
            test(nextX, cellZ);
        }
        cellX = nextX;
        cellZ = nextZ;
    }

    // On a miss *hitPoint stays untouched.
    if (!hit.mHit)
    {
        return false;
    }
    *hitPoint = from + ray.mDirection * std::sqrt(hit.mBestDistanceSquared);
    return true;
}

Array<TerrainPatch*>& Terrain::GetPatchesAlongSegment(Vector3 from, Vector3 to)
{
    // Callers get a reference to this member, so the next call overwrites an earlier result.
    mSegmentPatches.Clear();
    const Vector3 delta = to - from;
    const float length = std::sqrt(LengthSquared(delta));
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        return mSegmentPatches;
    }
    Ray ray{from, delta * (1.0f / length)};
    float entryDistance = 0.0f;
    float exitDistance = 0.0f;
    if (!RayBoxIntersect(ray, PickBox(*this), nullptr, &entryDistance, &exitDistance))
    {
        return mSegmentPatches;
    }
    const Vector3 start = entryDistance > 0.0f ? from + ray.mDirection * entryDistance : from;
    const Vector3 end = from + ray.mDirection * exitDistance;
    if (LengthSquared(to - start) > LengthSquared(end - start))
    {
        to = end;
    }

    // Integer thousandths of a unit along x and along -z.
    int64_t x = Thousandths(start.x);
    int64_t z = Thousandths(-start.z);
    int64_t dX = int64_t(Thousandths(-start.x)) - Thousandths(-to.x);
    int64_t dZ = int64_t(Thousandths(start.z)) - Thousandths(to.z);
    const bool majorZ = (dZ < 0 ? -dZ : dZ) >= (dX < 0 ? -dX : dX);
    const float flatX = to.x - start.x;
    const float flatZ = to.z - start.z;
    // From (8, -8) to (40, -72) in x and z, dX is 32000 and dZ 64000, so z is major. The flat
    // length of about 71.6 gives n = 4, and each step adds 8000 to x and 16000 to z. The first
    // step goes from patch (0, 0) to (1, 1) and also adds (0, 1) and (1, 0).
    const int64_t n = int64_t(std::sqrt(flatX * flatX + flatZ * flatZ) * 0.0625f);
    if (majorZ)
    {
        dZ = dZ < 0 ? -16000 : 16000;
        // n is 0 for a flat length below 16 units; the loop is then skipped and only the starting
        // patch can be added.
        if (n != 0)
            dX /= n;
    }
    else
    {
        dX = dX < 0 ? -16000 : 16000;
        if (n != 0)
            dZ /= n;
    }

    auto add = [this](int64_t column, int64_t row)
    {
        // Positions off the grid are dropped here, so the walk itself needs no bounds checks.
        if (column >= 0 && row >= 0 && column < int64_t(mPatchesX) && row < int64_t(mPatchesZ))
        {
            mSegmentPatches.Add(mPatches[uint32_t(column + row * mPatchesX)]);
        }
    };
    int64_t column = x / 16000;
    int64_t row = z / 16000;
    add(column, row);
    for (int64_t i = 0; i < n; ++i)
    {
        x += dX;
        z += dZ;
        const int64_t nextColumn = x / 16000;
        const int64_t nextRow = z / 16000;
        add(nextColumn, nextRow);
        const bool crossedMinor = majorZ ? nextColumn != column : nextRow != row;
        if (crossedMinor)
        {
            add(column, nextRow);
            add(nextColumn, row);
        }
        column = nextColumn;
        row = nextRow;
    }
    return mSegmentPatches;
}
