/*
 * Keeps its elements in one malloc block of mCapacity slots, of which the first mSize are in use.
 * Add and Insert go through GrowWhenFull, which moves the elements to a larger block when no slot
 * is free, so pointers, references and iterators taken earlier may dangle afterwards. Clear only
 * resets the count, while FreeBuffer also releases the block and leaves an array that can be
 * filled again. A failed allocation aborts the program, so no method reports lack of memory.
 */
#pragma once

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The growable sequence of the program. Elements are moved with memmove and
// copied bytewise, so T must be a pointer or a plain record; the array never
// owns what its pointers point to.
template <class T> class Array
{
    static_assert(std::is_trivially_copyable_v<T>, "Array elements are copied bytewise");

public:
    Array() : mData(nullptr), mCapacity(0), mSize(0) {}

    // A capacity of 0 allocates nothing; the first addition then takes the default capacity.
    explicit Array(unsigned capacity) : mData(nullptr), mCapacity(0), mSize(0)
    {
        if (capacity != 0)
        {
            mData = Allocate(capacity);
            mCapacity = capacity;
        }
    }

    Array(const Array& other) : mData(nullptr), mCapacity(0), mSize(0)
    {
        // The copy is sized by the elements in use, not by the source's capacity: 5 elements in 32
        // slots give a copy with 5 slots, whose next Add must grow. An empty source gives 32
        // slots.
        unsigned capacity = other.mSize != 0 ? other.mSize : kDefaultCapacity;
        mData = Allocate(capacity);
        mCapacity = capacity;
        CopyElements(other);
    }

    Array& operator=(const Array& other)
    {
        if (this == &other)
        {
            return *this;
        }
        unsigned capacity = other.mSize != 0 ? other.mSize : kDefaultCapacity;
        // The old elements are all replaced, so the block can be freed before the new one is
        // allocated. It is reused only when the capacity is exactly the wanted one.
        if (capacity != mCapacity)
        {
            free(mData);
            mData = Allocate(capacity);
            mCapacity = capacity;
        }
        CopyElements(other);
        return *this;
    }

    ~Array() { FreeBuffer(); }

    T& operator[](unsigned i)
    {
        assert(i < mSize && "i < mSize");
        return mData[i];
    }

    const T& operator[](unsigned i) const
    {
        assert(i < mSize && "i < mSize");
        return mData[i];
    }

    unsigned Size() const { return mSize; }
    unsigned GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mSize == 0; }

    T* GetData() { return mData; }
    const T* GetData() const { return mData; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }

    void Add(const T& element)
    {
        // The element may live in this array's own buffer: copy it before
        // the buffer can move.
        T copy = element;
        GrowWhenFull();
        mData[mSize] = copy;
        ++mSize;
    }

    bool Insert(unsigned index, const T& element)
    {
        // An index equal to mSize is allowed and appends.
        if (index > mSize)
        {
            return false;
        }
        // Growing may free the buffer that element refers to, and the shift below may overwrite
        // it; the copy survives both.
        T copy = element;
        GrowWhenFull();
        if (index < mSize)
        {
            memmove(static_cast<void*>(mData + index + 1), mData + index, (mSize - index) * sizeof(T));
        }
        mData[index] = copy;
        ++mSize;
        return true;
    }

    bool InsertAt(unsigned index, const T& element) { return Insert(index, element); }

    // Removes only the first equal element; later duplicates stay.
    bool Remove(T element)
    {
        for (unsigned i = 0; i < mSize; ++i)
        {
            if (mData[i] == element)
            {
                return RemoveAt(i);
            }
        }
        return false;
    }

    bool RemoveAt(unsigned index)
    {
        if (index >= mSize)
        {
            return false;
        }
        if (index + 1 < mSize)
        {
            // The ranges overlap, which memcpy does not allow. Removing index 1 of 5 moves 5 - 1 -
            // 1 = 3 elements down by one, and the order is kept.
            memmove(static_cast<void*>(mData + index), mData + index + 1, (mSize - index - 1) * sizeof(T));
        }
        --mSize;
        return true;
    }

    bool Contains(T element) const
    {
        for (unsigned i = 0; i < mSize; ++i)
        {
            if (mData[i] == element)
            {
                return true;
            }
        }
        return false;
    }

    void Reverse()
    {
        // With 5 elements, 0 swaps with 4 and 1 with 3; the middle one stays.
        for (unsigned i = 0; i < mSize / 2; ++i)
        {
            T swap = mData[i];
            mData[i] = mData[mSize - 1 - i];
            mData[mSize - 1 - i] = swap;
        }
    }

    // 0 means the default capacity. Without keep the array is emptied.
    void SetCapacity(unsigned capacity, bool keep)
    {
        if (capacity == 0)
        {
            capacity = kDefaultCapacity;
        }
        if (capacity == mCapacity)
        {
            if (!keep)
            {
                mSize = 0;
            }
            return;
        }
        T* data = Allocate(capacity);
        unsigned size = 0;
        if (keep)
        {
            // Shrinking cuts off the tail: 10 elements kept in a capacity of 4 leave the first 4.
            size = mSize < capacity ? mSize : capacity;
            if (size != 0)
            {
                memcpy(static_cast<void*>(data), mData, size * sizeof(T));
            }
        }
        free(mData);
        mData = data;
        mCapacity = capacity;
        mSize = size;
    }

    // Empties the array and keeps its buffer.
    void Clear() { mSize = 0; }

    void FreeBuffer()
    {
        // The fields are reset so that a second call, or the destructor after it, frees null,
        // which does nothing.
        free(mData);
        mData = nullptr;
        mCapacity = 0;
        mSize = 0;
    }

private:
    static constexpr unsigned kDefaultCapacity = 32;

    static T* Allocate(unsigned capacity)
    {
        T* data = static_cast<T*>(malloc(static_cast<size_t>(capacity) * sizeof(T)));
        if (data == nullptr)
        {
            abort();
        }
        return data;
    }

    void CopyElements(const Array& other)
    {
        if (other.mSize != 0)
        {
            memcpy(static_cast<void*>(mData), other.mData, other.mSize * sizeof(T));
        }
        mSize = other.mSize;
    }

    void GrowWhenFull()
    {
        if (mSize < mCapacity)
        {
            return;
        }
        unsigned capacity = mCapacity;
        // Capacities double from what is there: 0 becomes 32, then 64, while a copy with 5 slots
        // goes to 10.
        while (mSize >= capacity)
        {
            capacity = capacity != 0 ? capacity * 2 : kDefaultCapacity;
        }
        T* data = Allocate(capacity);
        if (mSize != 0)
        {
            memcpy(static_cast<void*>(data), mData, mSize * sizeof(T));
        }
        free(mData);
        mData = data;
        mCapacity = capacity;
    }

    // Null exactly while mCapacity is 0; mSize never exceeds mCapacity.
    T* mData;
    unsigned mCapacity;
    unsigned mSize;
};
