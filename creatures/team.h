#pragma once

#include "util/array.h"
#include "util/sharedObject.h"

class Creature;
class Texture;

// A named group of creatures; members of one team are allies. The world finds
// or creates teams by name and keeps them until it ends.
class Team : public SharedObject
{
public:
    explicit Team(const char* name);
    ~Team() override;

    const char* GetName() const { return mName; }
    // Counts a reference on a creature that is not a member yet.
    void AddMember(Creature* creature);
    // Releases the member's reference when it was one.
    void RemoveMember(Creature* creature);
    Array<Creature*>& GetMembers() { return mMembers; }

private:
    char* mName;
    Array<Creature*> mMembers;
};
