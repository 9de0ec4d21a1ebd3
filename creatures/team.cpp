#include "creatures/team.h"

#include "creatures/creature.h"
#include "util/string.h"

Team::Team(const char* name) : mName(StringDuplicate(name != nullptr ? name : "")) {}

Team::~Team()
{
    // Releasing a member may end its last reference, whose removal then asks
    // this team to drop it: take each one out before releasing it.
    while (!mMembers.IsEmpty())
    {
        Creature* member = mMembers[mMembers.Size() - 1];
        mMembers.RemoveAt(mMembers.Size() - 1);
        member->Release();
    }
    mMembers.FreeBuffer();
    delete[] mName;
}

void Team::AddMember(Creature* creature)
{
    if (creature == nullptr || mMembers.Contains(creature))
    {
        return;
    }
    creature->AddRef();
    mMembers.Add(creature);
}

void Team::RemoveMember(Creature* creature)
{
    if (mMembers.Remove(creature))
    {
        creature->Release();
    }
}
