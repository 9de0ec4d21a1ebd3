#include "client/projectileVisual.h"

#include "clientTestSupport.h"
#include "creatures/creature.h"
#include "server/protocolMessages.h"
#include "world/liveCounts.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
WorldId CreatureId(uint32_t number)
{
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(number);
    return id;
}

// A shooter and a target 10 units apart on flat ground in a client world.
class Projectiles : public testing::Test
{
protected:
    Projectiles()
    {
        mShooter = Add(1, Vector3(10.0f, 0.0f, -10.0f));
        mTarget = Add(2, Vector3(20.0f, 0.0f, -10.0f));
        mWorld.mTime = 100.0;
        mWorld.mRawTime = 100.0;
    }
    Creature* Add(uint32_t number, const Vector3& at)
    {
        Creature* creature = new Creature(&mWorld);
        creature->mWorldId = CreatureId(number);
        creature->SetPosition(at);
        creature->mAttributes[ATTRIBUTE_HEIGHT] = 2.0f;
        mWorld.AddObject(creature);
        creature->Release();
        return creature;
    }
    ActionTarget AtTarget() const
    {
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = mTarget;
        return target;
    }
    // The message the server sends for a projectile.
    NetPacket Announcement(uint32_t source, float arrival, const char* file)
    {
        SpawnProjectileMessage message;
        message.mSource = source;
        message.mTarget = AtTarget();
        message.mArrivalTime = arrival;
        message.mFile = file;
        NetPacket packet;
        message.Write(&mWorld, packet);
        const unsigned char* bytes = packet.GetMessageBytes();
        return AsReceived(std::vector<uint8_t>(bytes, bytes + packet.GetSize()));
    }
    ProjectileVisual* FindVisual()
    {
        for (WorldObject* object : mWorld.mObjects)
        {
            if (auto* visual = dynamic_cast<ProjectileVisual*>(object))
                return visual;
        }
        return nullptr;
    }
    World mWorld{World::kClient};
    Creature* mShooter;
    Creature* mTarget;
};
} // namespace

// Announced for half a second from now, the projectile flies at the pace
// that brings it to its target's chest then: 2 of 10 units in a tenth of a
// second, and it leaves the world in the frame its arrival time is reached.
TEST_F(Projectiles, AnAnnouncedProjectileFliesToItsTargetInTheExpectedTime)
{
    NetPacket packet = Announcement(mShooter->mWorldId.GetValue(), 100.5f, "");
    HandleSpawnProjectile(&mWorld, packet);
    ProjectileVisual* visual = FindVisual();
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(gLiveProjectileVisuals.load(), 1);
    EXPECT_FLOAT_EQ(visual->GetPosition().y, 1.4f) << "leaves at 0.7 of the shooter's height";
    EXPECT_TRUE(visual->Update(0.1f));
    EXPECT_NEAR(visual->GetPosition().x, 12.0f, 1e-4f);

    // Frames of a twentieth of a second: it is gone by the arrival time and
    // not a frame before.
    double gone = 0.0;
    for (int frame = 0; frame < 40 && gone == 0.0; ++frame)
    {
        mWorld.mTime += 0.05;
        const Vector3 before = visual->GetPosition();
        if (!visual->Update(0.05f))
            gone = mWorld.mTime;
        else
            EXPECT_GT(visual->GetPosition().x, before.x) << "it only flies forward";
    }
    EXPECT_NEAR(gone, 100.5, 0.051);
    EXPECT_FLOAT_EQ(visual->GetPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(visual->GetPosition().y, 1.4f) << "lands at 0.7 of the target's height";
}

// A target that moves is followed; one announced too late lands at once.
TEST_F(Projectiles, AMovingTargetIsFollowedAndALateOneLandsAtOnce)
{
    ProjectileVisual* flying = new ProjectileVisual(&mWorld, mShooter, AtTarget(), 101.0f, nullptr);
    mTarget->SetPosition(Vector3(10.0f, 0.0f, -20.0f));
    EXPECT_TRUE(flying->Update(0.5f));
    EXPECT_NEAR(flying->GetPosition().z, -15.0f, 1e-4f) << "half way to where the target is now";
    flying->Release();

    ProjectileVisual* late = new ProjectileVisual(&mWorld, mShooter, AtTarget(), 99.0f, nullptr);
    EXPECT_FALSE(late->Update(0.02f));
    EXPECT_EQ(late->GetPosition(), late->GetAimPoint());
    late->Release();
}

// What a server says about a projectile is checked before anything is made.
TEST_F(Projectiles, AnnouncementsForUnknownShootersOrFilesOutsideTheDataAreRefused)
{
    for (const auto& [source, file] : {std::pair{99u, ""}, std::pair{1u, "../../secret.xml"},
                                       std::pair{1u, "/etc/passwd"}, std::pair{1u, "C:/x.xml"}})
    {
        const uint32_t id = source == 99u ? CreatureId(99).GetValue() : mShooter->mWorldId.GetValue();
        NetPacket packet = Announcement(id, 100.5f, file);
        HandleSpawnProjectile(&mWorld, packet);
        EXPECT_EQ(FindVisual(), nullptr) << source << " " << file;
    }
    NetPacket cut = Announcement(mShooter->mWorldId.GetValue(), 100.5f, "");
    NetPacket truncated;
    truncated.SetBytes(cut.GetMessageBytes(), 6);
    truncated.MarkReceived();
    HandleSpawnProjectile(&mWorld, truncated);
    EXPECT_EQ(FindVisual(), nullptr) << "a message cut short";
}
