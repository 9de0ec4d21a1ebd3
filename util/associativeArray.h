#pragma once

#include <cassert>

#include "util/array.h"

// Key/value map on an array of pairs. Look-ups walk the pairs from the first;
// adding never replaces, so duplicates stay side by side in insertion order
// and a look-up finds the oldest.
template <class K, class V> class AssociativeArray
{
public:
    struct Pair
    {
        K mKey;
        V mValue;
    };

    AssociativeArray() : mDefault() {}

    AssociativeArray(const AssociativeArray& other) : mDefault(other.mDefault) { CopyPairs(other); }

    AssociativeArray& operator=(const AssociativeArray& other)
    {
        if (this != &other)
        {
            Clear();
            mDefault = other.mDefault;
            CopyPairs(other);
        }
        return *this;
    }

    ~AssociativeArray()
    {
        Clear();
        mPairs.FreeBuffer();
    }

    void Add(K key, V value) { mPairs.Add(new Pair{key, value}); }

    // A missing key is a programming error; callers with keys from outside
    // input use Find or Contains first.
    V& Get(const K& key)
    {
        if (V* value = Find(key))
        {
            return *value;
        }
        assert(false && "Value for requested key does not exist");
        return mDefault;
    }

    const V& Get(const K& key) const { return const_cast<AssociativeArray*>(this)->Get(key); }

    // The value of the first pair with an equal key, or null.
    V* Find(const K& key)
    {
        for (Pair* pair : mPairs)
        {
            if (pair->mKey == key)
            {
                return &pair->mValue;
            }
        }
        return nullptr;
    }

    const V* Find(const K& key) const { return const_cast<AssociativeArray*>(this)->Find(key); }

    bool Contains(const K& key) const { return Find(key) != nullptr; }

    void Clear()
    {
        for (Pair* pair : mPairs)
        {
            delete pair;
        }
        mPairs.Clear();
    }

    unsigned Size() const { return mPairs.Size(); }
    const K& GetKeyAt(unsigned i) const { return mPairs[i]->mKey; }
    V& GetValueAt(unsigned i) { return mPairs[i]->mValue; }
    const V& GetValueAt(unsigned i) const { return mPairs[i]->mValue; }

private:
    void CopyPairs(const AssociativeArray& other)
    {
        for (const Pair* pair : other.mPairs)
        {
            mPairs.Add(new Pair{pair->mKey, pair->mValue});
        }
    }

    Array<Pair*> mPairs;
    V mDefault;
};
