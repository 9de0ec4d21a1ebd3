#pragma once

// The common stage of the skill tests: a server world on a small flat level,
// its Server sending through the in-process transport to one connected
// client whose messages are recorded, creatures made to measure (known
// pools, no regeneration, armor 0), a seeded random source and fixed ticks
// of 0.033 s. Header-only, so that only the programs that use it link the
// server.

#include "app/settings.h"
#include "creatures/creature.h"
#include "creatures/item.h"
#include "creatures/skill.h"
#include "platform/net/netPacket.h"
#include "server/netLocalClient.h"
#include "server/netLocalServer.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "support/flatTerrain.h"
#include "util/random.h"
#include "util/string.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SkillHarness : public testing::Test
{
protected:
    static constexpr float kTick = 0.033f;
    static constexpr unsigned kSeed = 12345;

    void SetUp() override
    {
        SeedRand15(kSeed);
        mSavedMerging = gSettings.mUsePacketMerging;
        gSettings.mUsePacketMerging = false;
        mServer.mNet = &mNet;
        mServer.mWorld = &mWorld;
        mWorld.SetServer(&mServer);
        // 32 x 32 units of flat ground, walkable everywhere.
        MakeFlatWalkableTerrain(mWorld, 2, 2);
        mNet.Start(8, 0);
        ASSERT_TRUE(mClient.Connect("", 0, 0));
        NetPacket packet;
        ASSERT_TRUE(mNet.Receive(packet));
        ASSERT_EQ(packet.GetType(), PACKET_CONNECTED);
        mRecord = std::make_unique<PlayerRecord>(&mServer, packet.GetSender());
        // The world's first tick only starts the clock.
        mWorld.Update(0.0f);
        Record();
        mMessages.clear();
    }

    void TearDown() override
    {
        for (Creature* creature : mCreatures)
        {
            if (creature->mPlayer == mRecord.get())
            {
                creature->mPlayer = nullptr;
            }
        }
        // The world goes after this; it must hold the last references.
        mCreatures.clear();
        mRecord.reset();
        gSettings.mUsePacketMerging = mSavedMerging;
    }

    // A creature of the world with the given pools, none of them
    // regenerating, armor 0, radius 0.5, on a team ("Light" or "Dark", or
    // none for null). The harness holds a reference too, so that a creature
    // the world removed can still be looked at.
    Creature* AddCreature(const Vector3& position, const char* team = "Light", float health = 500.0f,
                          float mana = 200.0f, float stamina = 200.0f)
    {
        auto* creature = new Creature(&mWorld);
        float* base = creature->mBaseAttributes;
        base[ATTRIBUTE_HEIGHT] = 2.0f;
        base[ATTRIBUTE_RADIUS] = 0.5f;
        base[ATTRIBUTE_ATTACK_RATING] = 100.0f;
        base[ATTRIBUTE_DEFENCE_RATING] = 100.0f;
        base[ATTRIBUTE_ATTACK_SPEED] = 1.0f;
        base[ATTRIBUTE_ROTATION_SPEED] = 10.0f;
        base[ATTRIBUTE_MOVEMENT_SPEED] = 5.0f;
        base[ATTRIBUTE_ARMOR] = 0.0f;
        base[ATTRIBUTE_UNARMED_DAMAGE] = 10.0f;
        base[ATTRIBUTE_HEALTH] = health;
        base[ATTRIBUTE_HEALTH_REGENERATION] = 0.0f;
        base[ATTRIBUTE_MANA] = mana;
        base[ATTRIBUTE_MANA_REGENERATION] = 0.0f;
        base[ATTRIBUTE_STAMINA] = stamina;
        base[ATTRIBUTE_STAMINA_REGENERATION] = 0.0f;
        creature->mDefenceRating = 100.0f;
        creature->SetPosition(position);
        creature->mDestination = position;
        mWorld.AddObject(creature);
        creature->RecalculateAttributes();
        creature->mHealth.current = creature->mHealth.maximum;
        creature->mMana.current = creature->mMana.maximum;
        creature->mStamina.current = creature->mStamina.maximum;
        if (team != nullptr)
        {
            creature->SetTeam(mWorld.GetTeam(team));
        }
        mCreatures.emplace_back(creature);
        creature->Release();
        return creature;
    }

    // The connected client becomes the creature's player: what the server
    // sends to that player alone reaches the recorder.
    void MakePlayer(Creature* creature) { creature->mPlayer = mRecord.get(); }

    // A weapon in the creature's right hand of its first set (its first active
    // weapon), or in its left hand with left set.
    Weapon* GiveWeapon(Creature* creature, int type, float range = 1.0f, const char* projectile = nullptr,
                       bool left = false)
    {
        auto* weapon = new Weapon();
        weapon->mId = StringDuplicate(type == WEAPON_RANGED ? "bow" : (type == WEAPON_SHIELD ? "shield" : "sword"));
        weapon->mTwoHand = StringDuplicate("no");
        weapon->mType = type;
        weapon->mDamage = 30.0f;
        weapon->mAttackSpeed = 1.0f;
        weapon->mRange = range;
        if (projectile != nullptr)
        {
            weapon->mProjectileSystem = StringDuplicate(projectile);
        }
        creature->mItems.Add(weapon);
        creature->mSlots[left ? SLOT_WEAPON_LEFT_0 : SLOT_WEAPON_RIGHT_0] = weapon;
        return weapon;
    }

    // A shipped class file lists its skills unlearned; this is a character
    // that learned every one of them at the level.
    static void LearnEverySkill(Creature* creature, int level = 1)
    {
        for (Skill* skill : creature->mSkills)
            skill->SetLevel(level);
        creature->RecalculateAttributes();
    }

    // A skill of the catalogue with the given level elements, learned by the
    // creature at a level.
    Skill* Learn(Creature* creature, const char* name, const std::string& levels, int level)
    {
        Skill* skill = CreateSkill(name);
        EXPECT_NE(skill, nullptr) << name;
        if (skill == nullptr)
        {
            return nullptr;
        }
        EXPECT_TRUE(skill->ParseLevelText(("<skill>" + levels + "</skill>").c_str()));
        creature->mSkills.Add(skill);
        skill->Load(creature, level);
        return skill;
    }

    // World ticks of 0.033 s.
    void Tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            mWorld.Update(kTick);
        }
        Record();
    }

    struct Message
    {
        std::vector<uint8_t> bytes;
        int Type() const { return bytes.empty() ? -1 : bytes[0]; }
    };

    // Moves what the client has received into mMessages, batches split into
    // their entries.
    void Record()
    {
        NetPacket packet;
        while (mClient.Receive(packet))
        {
            const unsigned char* bytes = packet.GetMessageBytes();
            const std::vector<uint8_t> all(bytes, bytes + packet.GetSize());
            if (all.empty() || all[0] != PACKET_BATCH)
            {
                mMessages.push_back({all});
                continue;
            }
            size_t position = 1 + 4;
            while (position < all.size())
            {
                const size_t size = all[position++];
                if (position + size > all.size())
                {
                    break;
                }
                mMessages.push_back(
                    {std::vector<uint8_t>(all.begin() + long(position), all.begin() + long(position + size))});
                position += size;
            }
        }
    }

    // The recorded messages of a type.
    std::vector<Message> MessagesOf(int type)
    {
        Record();
        std::vector<Message> found;
        for (const Message& message : mMessages)
        {
            if (message.Type() == type)
            {
                found.push_back(message);
            }
        }
        return found;
    }

    // Every status counter of every creature the test made is back at 0: an
    // effect or action that raised one lowered it exactly once. Each counter
    // left over is named.
    void ExpectCountersAtZero()
    {
        for (Creature* creature : mCreatures)
        {
            const struct
            {
                const char* name;
                int value;
            } counters[] = {
                {"movement block", creature->mImmobilized},
                {"invisibility", creature->mInvisible},
                {"blindness", creature->mBlinded},
                {"silence", creature->mSilenced},
                {"exhaustion", creature->mExhausted},
                {"attack block", creature->mDisarmed},
                {"invulnerability", creature->mInvulnerable},
                {"poison", creature->mPoisoned},
                {"bleeding", creature->mBleeding},
                {"stun", creature->mIncapacitated},
                {"turn lock", creature->mTurnLocked},
            };
            for (const auto& counter : counters)
            {
                EXPECT_EQ(counter.value, 0) << "the " << counter.name << " counter of a creature at ("
                                            << creature->mPosition.x << ", " << creature->mPosition.z << ")";
            }
        }
    }

    NetLocalServer mNet;
    NetLocalClient mClient;
    Server mServer;
    World mWorld{World::kServer};
    std::unique_ptr<PlayerRecord> mRecord;
    std::vector<SmartPointer<Creature>> mCreatures;
    std::vector<Message> mMessages;
    bool mSavedMerging = true;
};
