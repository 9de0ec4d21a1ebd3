/*
 * Fills a server world for a benchmark in two steps: the players' creatures get places in a row,
 * then monsters are added towards a total that counts the creatures already there.
 */
#include "benchmarks/support/benchCrowd.h"

#include "creatures/creature.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "util/math/vector3.h"
#include "world/world.h"

namespace
{
const char* const kMonsterFiles[] = {"data/creatures/monsters/wolf.xml", "data/creatures/monsters/ghoul.xml"};
} // namespace

void PlaceBenchCrowd(Server& server, World& world, int creatures)
{
    int i = 0;
    for (PlayerRecord* record : server.mPlayers)
    {
        if (record->mCreature != nullptr)
        {
            record->mCreature->SetPosition(Vector3(100.0f + 3.0f * float(i++), 0.0f, -100.0f));
        }
    }
    for (int made = int(world.mCreatures.Size()); made < creatures; ++made)
    {
        Creature* creature = new Creature(&world);
        if (creature->Load(kMonsterFiles[made % 2]))
        {
            // Rows of 20, 4 units apart: made = 45 gives x = 70 and z = -308.
            creature->SetPosition(Vector3(50.0f + 4.0f * float(made % 20), 0.0f, -300.0f - 4.0f * float(made / 20)));
            world.AddObject(creature);
        }
        creature->Release();
    }
}
