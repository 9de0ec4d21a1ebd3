#include "util/sharedObject.h"

#include <cassert>

unsigned SharedObject::Release()
{
    if (mNumberOfReferences == 1)
    {
        mNumberOfReferences = 0;
        delete this;
        return 0;
    }
    return --mNumberOfReferences;
}

SharedObject::~SharedObject()
{
    // Deleting an object that still has holders leaves them dangling.
    assert(mNumberOfReferences == 0);
}
