/*
 * Plays one script in a server world and then in a client world, and counts the particle carriers
 * and camera shakes it adds. The cache reads the files written first, one Update fires both events
 * at time 0, and the type letters of the world ids tell the two kinds of object apart.
 */
#include "creatures/animationScript.h"
#include "creatures/animationScriptCache.h"
#include "support/creatureFileFixture.h"
#include "world/world.h"

#include <gtest/gtest.h>

TEST_F(CreatureFile, ScriptEffectsAppearInClientWorldsOnly)
{
    WriteFile("data/particles/spark.xml",
              "<particleSystem><emitter loop=\"0\"><emitterNode time=\"0\" /><emitterNode time=\"1\" />"
              "<particle maxNumParticles=\"4\"><particleNode time=\"0\" /><particleNode time=\"1\" />"
              "<render><texture /></render></particle></emitter></particleSystem>");
    WriteFile("data/creatures/fixture/flash.xml",
              "<animationScript><event time=\"0\" type=\"particleSystem\" name=\"data/particles/spark.xml\"/>"
              "<event time=\"0\" type=\"shake\" power=\"2\" range=\"10\" duration=\"1\"/></animationScript>");
    auto countOfType = [](World& world, char type)
    {
        int count = 0;
        for (WorldObject* object : world.mObjects)
            count += object->mWorldId.GetType() == type ? 1 : 0;
        return count;
    };
    for (int mode : {World::kServer, World::kClient})
    {
        NullDevice device;
        World world(mode);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
        world.AddObject(creature);
        // Drops the test's own reference. The world holds the creature from here on, so it must be
        // added before this.
        creature->Release();
        AnimationScript* script = gAnimationScriptCache.Load(creature, "data/creatures/fixture/flash.xml");
        ASSERT_NE(script, nullptr);
        script->Play(1.0f);
        // The update covers the time from 0 up to 0.05, which includes both events.
        script->Update(0.05f);
        const int expected = mode == World::kClient ? 1 : 0;
        EXPECT_EQ(countOfType(world, 'P'), expected) << "particle carriers in mode " << mode;
        EXPECT_EQ(countOfType(world, 'K'), expected) << "camera shakes in mode " << mode;
        // Leaving the world stops the creature's scripts; the test owns this one.
        world.RemoveObject(creature);
        delete script;
    }
}
