#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "server/packetType.h"
#include "skills/invulnerableEffect.h"
#include "support/shippedSkillHarness.h"
#include "tools/content/effectScriptSet.h"
#include "tools/content/modeSet.h"
#include "util/crc32.h"
#include "util/log.h"
#include "util/xmlDocument.h"
#include "world/particleSystemObject.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gLines;
void CaptureLine(const char* line)
{
    gLines.emplace_back(line);
}

std::string MissingScriptWarnings()
{
    std::string found;
    for (const std::string& line : gLines)
        if (line.find("No AnimationScript with name") != std::string::npos)
            found += line;
    return found;
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
           uint32_t(bytes.at(at + 3)) << 24;
}

// The shipped creatures on a server world, with the log's lines captured.
class ShippedInvulnerability : public ShippedSkillHarness
{
protected:
    void SetUp() override
    {
        ShippedSkillHarness::SetUp();
        mSavedSink = GetLogSink();
        SetLogSink(CaptureLine);
        gLines.clear();
    }
    void TearDown() override
    {
        SetLogSink(mSavedSink);
        ShippedSkillHarness::TearDown();
    }

    size_t StopsOf(uint32_t creatureId, const char* name)
    {
        size_t stops = 0;
        for (const Message& message : MessagesOf(PACKET_STOP_ANIMATION_SCRIPT))
            if (message.bytes.size() >= 9 && U32At(message.bytes, 1) == creatureId &&
                U32At(message.bytes, 5) == Crc32(name))
                ++stops;
        return stops;
    }

    LogSink mSavedSink = nullptr;
};

// Everything that can be made invulnerable: the classes, the companion and
// the monsters a level may hold.
const char* const kCreatureFiles[] = {
    "data/creatures/templar.xml",     "data/creatures/reaver.xml",         "data/creatures/witch.xml",
    "data/creatures/shadowblade.xml", "data/creatures/seeker.xml",         "data/creatures/prowler.xml",
    "data/creatures/ProwlerPet.xml",  "data/creatures/monsters/ghoul.xml", "data/creatures/monsters/wolf.xml",
};
} // namespace

// The scripts that others' skills, the hindrances and the modes play on a
// creature of any kind: each shipped creature finds every one by name.
TEST_F(ShippedInvulnerability, EveryShippedCreatureFindsTheScriptsOthersPlayOnIt)
{
    std::vector<const char*> names = ContentEffectScripts::ScriptNames();
    for (const char* name : ContentModes::ScriptNames())
        names.push_back(name);
    for (const char* name :
         {"Healed", "Cured", "CureEffect", "Revived", "DivineShieldEffect", "AngelicArmorEffect", "HeroismEffect",
          "InspiredResurganceEffect", "SeraphimBlade", "Poisoned", "HamstringEffect", "NervePoisonEffect",
          "NervePoisonEffect8", "NervePoisonOnAction", "ParalyzingPoisonEffect",

          "VeilOfDarknessEffect", "MetabolismEffect",

          "BerserkerFuryEffect"})
        names.push_back(name);
    for (const char* file : kCreatureFiles)
    {
        SCOPED_TRACE(file);
        auto* creature = new Creature(&mWorld);
        ASSERT_TRUE(creature->Load(file));
        mWorld.AddObject(creature);
        mCreatures.emplace_back(creature);
        creature->Release();
        gLines.clear();
        for (const char* name : names)
            EXPECT_NE(creature->GetAnimationScript(name, true), nullptr) << name;
        EXPECT_EQ(MissingScriptWarnings(), "");
    }
}

// The protection a fighter gets on spawning shows on it for exactly as long
// as it lasts: the creature finds the script by name, it outlives its own
// length, and it is stopped (on the clients too) when the protection ends.
TEST_F(ShippedInvulnerability, EveryShippedCreaturePlaysItsProtectionUntilItEnds)
{
    float x = 4.0f;
    for (const char* file : kCreatureFiles)
    {
        SCOPED_TRACE(file);
        auto* creature = new Creature(&mWorld);
        ASSERT_TRUE(creature->Load(file));
        creature->SetPosition(Vector3(x, 0, -8));
        x += 3.0f;
        mWorld.AddObject(creature);
        mCreatures.emplace_back(creature);
        creature->Release();
        Tick();
        gLines.clear();

        auto* effect = new InvulnerableEffect(creature, nullptr);
        effect->mDuration = 1.0f;
        creature->AddEffect(effect);
        effect->Release();
        EXPECT_EQ(MissingScriptWarnings(), "");
        AnimationScript* script = creature->GetPlayingAnimationScript("Invulnerable");
        ASSERT_NE(script, nullptr);

        Tick(15);
        EXPECT_GT(creature->mInvulnerable, 0);
        EXPECT_EQ(creature->GetPlayingAnimationScript("Invulnerable"), script) << "ended before the protection";
        EXPECT_FALSE(script->IsStopped());
        EXPECT_EQ(StopsOf(creature->mWorldId.GetValue(), "Invulnerable"), 0u);

        Tick(30);
        EXPECT_EQ(creature->mInvulnerable, 0);
        const AnimationScript* after = creature->GetPlayingAnimationScript("Invulnerable");
        EXPECT_TRUE(after == nullptr || after->IsStopped());
        EXPECT_EQ(StopsOf(creature->mWorldId.GetValue(), "Invulnerable"), 1u);
        EXPECT_EQ(MissingScriptWarnings(), "");
    }
}

// On a client the protection is a halo that stays round the creature while
// the script plays, and fades once the server stops it.
TEST_F(ShippedInvulnerability, OnAClientTheHaloLastsUntilTheScriptIsStopped)
{
    World world(World::kClient);
    auto* creature = new Creature(&world);
    XMLDocument map;
    ASSERT_TRUE(map.Load("data/creatures/commonAnimationScriptMap.xml"));
    auto table = std::make_shared<AnimationScriptTable>();
    table->LoadEntries(map, creature);
    creature->mAnimationScripts = new AnimationScriptSet(creature, table);
    world.AddObject(creature);

    AnimationScript* script = creature->GetAnimationScript("Invulnerable", true);
    ASSERT_NE(script, nullptr);
    creature->PlayAnimationScript(script, 1.0f);
    // Well past anything a one-shot script would last.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(script->Update(0.05f)) << "ended by itself after " << (i + 1) * 0.05f << " s";
    ASSERT_EQ(script->GetLoopingCarriers().Size(), 1u);
    ParticleSystemObject* halo = script->GetLoopingCarriers()[0];
    halo->AddRef();
    EXPECT_LT(halo->mLifetime, 0.0f) << "a halo that runs out by itself";

    creature->StopAnimationScript("Invulnerable");
    EXPECT_EQ(script->GetLoopingCarriers().Size(), 0u);
    EXPECT_GT(halo->mLifetime, 0.0f);
    EXPECT_LE(halo->mLifetime, 0.5f);
    halo->Release();
    EXPECT_EQ(MissingScriptWarnings(), "");

    world.RemoveObject(creature);
    creature->Release();
}
