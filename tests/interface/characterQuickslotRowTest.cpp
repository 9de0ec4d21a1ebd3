#include "interface/gameHud.h"
#include "interface/guiQuickslot.h"
#include "masterserver/characterSummary.h"
#include "server/characterApplication.h"

#include "hudWorldFixture.h"

#include <string>
#include <vector>

namespace
{
// The shipped Templar's ten skills, all learned.
const char* const kTemplarSkills[] = {"AngelicArc", "Bash",   "BlessedStrike", "Cure",    "DivineShield",
                                      "Heal",       "Revive", "AngelicArmor",  "Heroism", "InspiredResurgance"};

// A character record of the Templar with the given quick-slot number for
// each skill of kTemplarSkills.
std::string TemplarRecord(const std::vector<int>& quickslots)
{
    std::string text = "<character name=\"Aldric\" className=\"Templar\">";
    for (size_t i = 0; i < quickslots.size(); ++i)
        text += "<skill id=\"" + std::string(kTemplarSkills[i]) + "\" level=\"1\" quickslot=\"" +
                std::to_string(quickslots[i]) + "\"/>";
    return text + "</character>";
}

class CharacterQuickslotRow : public HudWorldFixture
{
protected:
    // The action names of the HUD's row for a Templar made from the shipped
    // class file and the record.
    std::vector<std::string> RowFor(const std::string& record)
    {
        World world(World::kServer);
        Creature* templar = new Creature(&world);
        EXPECT_TRUE(templar->Load("data/creatures/templar.xml"));
        world.AddObject(templar);
        templar->Release();
        CharacterSummary summary;
        EXPECT_TRUE(summary.Parse(record.c_str()));
        ApplyCharacterToCreature(summary, templar);

        GUIManager2* savedManager = gGlobalState.guiManager;
        gGlobalState.guiManager = &mManager;
        gGlobalState.playerCharacter = templar;
        CreateGameGUI();
        std::vector<std::string> row;
        for (GUIQuickslot* slot : gQuickslotRow)
            row.push_back(slot->GetActionName());
        DestroyGameGUI();
        gGlobalState.playerCharacter = mPlayer;
        gGlobalState.guiManager = savedManager;
        world.RemoveObject(templar);
        return row;
    }
};
} // namespace

// The row in play holds the character's learned skills in the order set on
// the quick-slot screen. It has nine slots: of ten learned skills the one
// last in that order gets none until the player moves it forward.
TEST_F(CharacterQuickslotRow, TheRowFollowsTheCharactersQuickSlotsAndHoldsNine)
{
    // Only two learned, in the record's quick-slot order.
    EXPECT_EQ(RowFor("<character name=\"Aldric\" className=\"Templar\">"
                     "<skill id=\"Heal\" level=\"2\" quickslot=\"1\"/>"
                     "<skill id=\"Bash\" level=\"1\" quickslot=\"0\"/></character>"),
              (std::vector<std::string>{"Bash", "Heal"}));

    // Ten learned in the class's order: the tenth waits.
    std::vector<std::string> firstNine(kTemplarSkills, kTemplarSkills + 9);
    EXPECT_EQ(RowFor(TemplarRecord({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})), firstNine);

    // Swapped with the ninth, it takes the ninth slot and Heroism waits.
    std::vector<std::string> swapped = firstNine;
    swapped[8] = "InspiredResurgance";
    EXPECT_EQ(RowFor(TemplarRecord({0, 1, 2, 3, 4, 5, 6, 7, 9, 8})), swapped);

    // Moved to the front, everything else moves one slot on.
    std::vector<std::string> front{"InspiredResurgance"};
    front.insert(front.end(), kTemplarSkills, kTemplarSkills + 8);
    EXPECT_EQ(RowFor(TemplarRecord({1, 2, 3, 4, 5, 6, 7, 8, 9, 0})), front);
}
