#pragma once

#include "util/sharedObject.h"

class Creature;

// The event a creature callback answers; the data pointer's meaning is fixed
// by the code.
enum CreatureCallbackEvent
{
    // ResistsStun. Data: ResistQuery*; setting resisted grants immunity.
    CALLBACK_STUN_QUERY = 0,
    // ResistsInterrupt. Data: ResistQuery*.
    CALLBACK_INTERRUPT_QUERY = 1,
    // The creature's player chose an offered option. Data: the server's record.
    CALLBACK_OPTION_CHOSEN = 2,
    // An interaction starts. Data: CompoundObject**.
    CALLBACK_INTERACT = 3,
    // An action of this creature ended. Data: Action**.
    CALLBACK_ACTION_ENDED = 4,
};

// The question a stun or interrupt query asks of the callbacks.
struct ResistQuery
{
    bool resisted = false;
    // The name of what stuns or interrupts.
    const char* source = "";
};

// A hook that answers queries and hears of events of one code, fixed at
// construction. The virtual order after SharedObject's two slots is Call.
class CreatureCallback : public SharedObject
{
public:
    // The name is the class's fixed text; it is not copied.
    CreatureCallback(const char* name, int event);
    ~CreatureCallback() override;

    virtual void Call(Creature* creature, void* data) = 0;

    const char* GetName() const { return mName; }
    int GetEvent() const { return mEvent; }

    const char* mName;
    int mEvent;
};
