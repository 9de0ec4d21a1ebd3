#include "creatures/creatureController.h"

#include "creatures/action.h"
#include "creatures/creature.h"
#include "util/boundingBox.h"
#include "util/math/matrix.h"
#include "util/mathHelpers.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/world.h"

#include <cmath>

bool CannotAttack(Creature* creature)
{
    return creature->mDisarmed > 0 || creature->mIncapacitated > 0;
}

bool UseOrApproach(Creature* creature, Action* action, const ActionTarget& target)
{
    if (action != nullptr)
    {
        Vector3 destination = creature->mDestination;
        bool inRange = false;
        if (action->IsInRange(target))
        {
            const bool isAttack = String::TextEqualsNoCase(action->mName, "Attack");
            const bool ready = isAttack ? creature->mAttackLockTime <= 0.0f : creature->mActionLockTime <= 0.0f;
            // A refused use stops the creature where it stands rather than
            // pressing on into its target.
            if (ready && !creature->UseAction(action, target, -1))
                destination = creature->mPosition;
            if (creature->mMovementLock != 0.0f)
                destination = creature->mPosition;
            inRange = true;
        }
        else
            destination = target.GetPosition();
        creature->SetDestination(destination, true);
        if (creature->mMovementLock > 0.0f)
            return true;
        return inRange;
    }
    return creature->mMovementLock > 0.0f;
}

namespace
{
// The grid and the straight walk test see the level coarser than a step
// does, so a plan may lead into a railing or a wall's corner; a walker held
// up this long does something about it rather than wait for good.
constexpr float kGiveUpBlockedWalk = 1.0f;

// The first times on the way to a destination, plans again from where the
// walker stands, cell by cell without the shortcuts that led it astray;
// after that gives up the waypoint in the way while a later one is left;
// with none left it stops where it is and leaves the choice to its
// controller.
constexpr int kCarefulPlans = 2;

void RecoverBlockedWalk(Creature* creature)
{
    creature->mBlockedTime = 0.0f;
    ++creature->mBlockedRecoveries;
    Array<Vector3>& waypoints = creature->mWaypoints;
    if (creature->mBlockedRecoveries <= kCarefulPlans && Creature::PlanPath(creature, creature->mDestination, false) &&
        !waypoints.IsEmpty())
    {
        return;
    }
    // The careful plan comes in a later tick.
    if (creature->IsWaitingForPath())
        return;
    if (waypoints.Size() > 1)
    {
        waypoints.RemoveAt(0);
        return;
    }
    waypoints.Clear();
    creature->mDestination = creature->mPosition;
    creature->mBlockedRecoveries = 0;
}

bool IsHeldInPlace(const Creature* creature)
{
    return creature->mImmobilized > 0 || creature->mIncapacitated > 0;
}

// Within the distance at which a walk counts as done.
bool HasArrived(const Creature* creature, const Vector3& point)
{
    const float dx = point.x - creature->mPosition.x;
    const float dz = point.z - creature->mPosition.z;
    return dx * dx + dz * dz < 0.0001f;
}
} // namespace

void MoveAlongWaypoints(Creature* creature, float dt)
{
    // A creature waiting for its path stands rather than walk a wrong way.
    if (creature->IsWaitingForPath())
    {
        creature->mBlockedTime = 0.0f;
        creature->PlayIdleAnimation();
        return;
    }
    Vector3 point = creature->mDestination;
    Array<Vector3>& waypoints = creature->mWaypoints;
    if (!waypoints.IsEmpty())
    {
        const float dx = creature->mPosition.x - waypoints[0].x;
        const float dz = creature->mPosition.z - waypoints[0].z;
        if (dx * dx + dz * dz < 1.0f)
            waypoints.RemoveAt(0);
        if (!waypoints.IsEmpty())
            point = waypoints[0];
    }
    const int result = Creature::MoveTowards(creature, point, dt);
    creature->mBlockedTime = result == 2 ? creature->mBlockedTime + dt : 0.0f;
    switch (result)
    {
    case MOVE_MOVED:
        creature->PlayMoveAnimation();
        break;
    case MOVE_DONE:
        // A player's creature held where it stands (a match's start, a
        // stun) has not arrived: it keeps its way and walks on once it is
        // let go. Clients send a destination only once, so one forgotten
        // here is lost; other controllers choose theirs anew as they think.
        if (!creature->mIsPlayer || !IsHeldInPlace(creature) || HasArrived(creature, point))
            creature->SetDestination(Vector3(0.0f, 0.0f, 0.0f), true);
        creature->PlayIdleAnimation();
        creature->mBlockedRecoveries = 0;
        break;
    default:
        creature->PlayIdleAnimation();
        break;
    }
    if (creature->mBlockedTime >= kGiveUpBlockedWalk)
        RecoverBlockedWalk(creature);
}

void MoveDirectly(Creature* creature, float dt)
{
    switch (Creature::MoveTowards(creature, creature->mDestination, dt))
    {
    case MOVE_MOVED:
        creature->PlayMoveAnimation();
        break;
    case MOVE_DONE:
        // Set directly: the creature only stands, no path is wanted.
        creature->mDestination = Vector3(0.0f, 0.0f, 0.0f);
        creature->PlayIdleAnimation();
        break;
    default:
        break;
    }
}

bool OrientedBoxesOverlap(const BoundingBox& boxA, const Matrix& matrixA, const BoundingBox& boxB,
                          const Matrix& matrixB)
{
    Vector3 centreA, halfA, centreB, halfB;
    boxA.GetCenterAndHalfSize(&centreA, &halfA);
    boxB.GetCenterAndHalfSize(&centreB, &halfB);
    centreA += Vector3(matrixA._41, matrixA._42, matrixA._43);
    centreB += Vector3(matrixB._41, matrixB._42, matrixB._43);
    const Vector3 axesA[3] = {Vector3(matrixA._11, matrixA._12, matrixA._13),
                              Vector3(matrixA._21, matrixA._22, matrixA._23),
                              Vector3(matrixA._31, matrixA._32, matrixA._33)};
    const Vector3 axesB[3] = {Vector3(matrixB._11, matrixB._12, matrixB._13),
                              Vector3(matrixB._21, matrixB._22, matrixB._23),
                              Vector3(matrixB._31, matrixB._32, matrixB._33)};
    const float a[3] = {halfA.x, halfA.y, halfA.z};
    const float b[3] = {halfB.x, halfB.y, halfB.z};

    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = Vec3Dot(&axesA[i], &axesB[j]);
            absR[i][j] = std::fabs(r[i][j]);
        }
    const Vector3 offset = centreB - centreA;
    const float t[3] = {Vec3Dot(&offset, &axesA[0]), Vec3Dot(&offset, &axesA[1]), Vec3Dot(&offset, &axesA[2])};

    for (int i = 0; i < 3; ++i)
    {
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::fabs(t[i]) > a[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j)
    {
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + b[j])
            return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            const float tij = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tij) > ra + rb)
                return false;
        }
    }
    return true;
}

bool ApproachInteractiveParts(Creature* creature, CompoundObject* object)
{
    World* world = creature->mWorld;
    for (CompoundObjectPart* part : object->mParts)
    {
        if (!part->mIsInteractive)
            continue;
        const Vector3 partPosition = part->mWorldPosition;
        Vector3 away(creature->mPosition.x - partPosition.x, 0.0f, creature->mPosition.z - partPosition.z);
        Vector3 step;
        Vec3Normalize(&step, &away);
        step *= 0.2f;
        // The nearest walkable point on the creature's side of the part; a
        // part in unwalkable surroundings is approached at its own place.
        Vector3 point = partPosition;
        bool placed = false;
        for (int k = 0; k <= 10 && !placed; ++k)
        {
            if (world != nullptr && world->IsWalkable(point))
            {
                creature->SetDestination(point, true);
                placed = true;
            }
            else
                point -= step;
        }
        if (!placed)
            creature->SetDestination(partPosition, true);

        BoundingBox partBox;
        Matrix partMatrix;
        part->GetInteractionBox(&partBox, &partMatrix);
        const float radius = creature->mAttributes[ATTRIBUTE_RADIUS];
        const float height = creature->mAttributes[ATTRIBUTE_HEIGHT];
        const BoundingBox creatureBox(Vector3(-radius, 0.0f, -radius), Vector3(radius, height, radius));
        Matrix creatureMatrix;
        MatrixTranslation(&creatureMatrix, creature->mPosition.x, creature->mPosition.y, creature->mPosition.z);
        if (OrientedBoxesOverlap(creatureBox, creatureMatrix, partBox, partMatrix))
            return true;
    }
    return false;
}
