#pragma once

// Reference-counted base of everything whose lifetime is shared. Outside
// libraries are built against this class, so its layout and the order of its
// virtual operations stay fixed: Release first, then the destructor. Derived
// classes add their own virtual operations after these two.
//
// Counting is not atomic: an object is counted and released only on the
// thread that owns it.
class SharedObject
{
public:
    SharedObject() : mNumberOfReferences(1) {}
    // A copy is a new object with its one owner, its creator; it does not
    // inherit the holders of the original.
    SharedObject(const SharedObject&) : mNumberOfReferences(1) {}
    // Assigning copies the state of a derived object, never who holds it.
    SharedObject& operator=(const SharedObject&) { return *this; }

    unsigned AddRef() { return ++mNumberOfReferences; }
    // Gives one reference back; the last one destroys the object.
    virtual unsigned Release();
    unsigned GetNumReferences() const { return mNumberOfReferences; }

    // Destroying an object that still has references is a programming
    // error: the last Release is the way to destroy it.
    virtual ~SharedObject();

private:
    template <class T> friend class SmartPointer;

    unsigned mNumberOfReferences;
};

// One-word holder that counts one reference while it points at an object.
// It gives the reference back through the virtual Release, so a derived
// class that refuses or defers its destruction is honoured.
template <class T> class SmartPointer
{
public:
    SmartPointer() : mObject(nullptr) {}
    SmartPointer(T* object) : mObject(object) { Hold(); }
    SmartPointer(const SmartPointer& other) : mObject(other.mObject) { Hold(); }
    ~SmartPointer() { Release(); }

    T* Set(T* object)
    {
        if (object == mObject)
        {
            return object;
        }
        Release();
        mObject = object;
        Hold();
        return object;
    }

    SmartPointer& operator=(const SmartPointer& other)
    {
        Set(other.mObject);
        return *this;
    }

    SmartPointer& operator=(T* object)
    {
        Set(object);
        return *this;
    }

    void Release()
    {
        if (mObject != nullptr)
        {
            T* object = mObject;
            mObject = nullptr;
            static_cast<SharedObject*>(object)->Release();
        }
    }

    void Reset() { Release(); }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    operator T*() const { return mObject; }

private:
    void Hold()
    {
        if (mObject != nullptr)
        {
            ++static_cast<SharedObject*>(mObject)->mNumberOfReferences;
        }
    }

    T* mObject;
};

// One-word holder that owns a plain (not counted) object and deletes it.
template <class T> class OwnedPointer
{
public:
    OwnedPointer() : mObject(nullptr) {}
    explicit OwnedPointer(T* object) : mObject(object) {}
    OwnedPointer(const OwnedPointer&) = delete;
    OwnedPointer& operator=(const OwnedPointer&) = delete;
    ~OwnedPointer() { delete mObject; }

    void Reset(T* object = nullptr)
    {
        if (object == mObject)
        {
            return;
        }
        T* old = mObject;
        mObject = object;
        delete old;
    }

    // Hands the object over to the caller without deleting it.
    T* Detach()
    {
        T* object = mObject;
        mObject = nullptr;
        return object;
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    operator T*() const { return mObject; }

private:
    T* mObject;
};
