#pragma once

#include "util/array.h"

// The one text type of the program: an owned, always zero-terminated buffer
// of 8-bit characters. Case-insensitive operations fold a character by
// setting bit 0x20; no locale is consulted.
class String
{
public:
    // Marks the constructor that takes over a heap text made with new[].
    // Taking over is explicit so that a char array or a borrowed pointer is
    // never freed by mistake.
    struct AdoptTag
    {
    };
    static constexpr AdoptTag kAdopt{};

    String();
    String(const char* text);
    String(const String& other);
    String(char* heapText, AdoptTag);
    ~String();

    String& operator=(const String& other);
    String& operator=(const char* text);

    bool operator==(const String& other) const { return Equals(other); }
    bool operator==(const char* text) const { return Equals(text); }

    const char* GetText() const { return mText; }
    unsigned GetLength() const { return mLength; }
    unsigned GetCapacity() const { return mCapacity; }
    operator const char*() const { return mText; }
    const char* GetTextAt(unsigned i) const { return mText + i; }
    const char* GetTextAtClamped(unsigned i) const { return mText + (i < mLength ? i : mLength); }
    bool IsEmpty() const { return mLength == 0; }

    bool Equals(const String& other) const;
    bool Equals(const char* text) const;
    bool NotEquals(const String& other) const { return !Equals(other); }
    bool NotEquals(const char* text) const { return !Equals(text); }
    bool EqualsNoCase(const char* text) const;
    bool StartsWith(const char* text) const;
    bool StartsWithNoCase(const char* text) const;
    bool EndsWith(const char* text) const;
    bool MatchesAt(unsigned start, unsigned end, const char* text) const;
    bool Contains(const char* text) const { return Find(text) != -1; }
    int Find(const char* text, int* next = nullptr) const;
    int FindNoCase(const char* text, int* next = nullptr) const;
    int FindLast(const char* text, int* next = nullptr) const;

    void Set(const String& other);
    void Set(const char* text);
    void Adopt(char* heapText);
    void Append(const String& other);
    void Append(const char* text);
    void AppendChar(char c);
    void AppendInt(int value);
    void AppendUnsigned(unsigned value);
    void AppendFloat(float value);
    void AppendBool(bool value);
    void AppendRange(const char* src, unsigned start, unsigned end);
    void Insert(const char* text, unsigned pos);
    bool Erase(unsigned start, unsigned end);
    bool Truncate(unsigned n);
    bool SetToSubstring(unsigned start, unsigned end);
    void ToLower();
    void Reserve(unsigned n, bool keepText);

    // Results in new memory: the caller frees them with delete[].
    char* Substring(unsigned start, unsigned end) const;
    char* Replace(const char* find, const char* with) const;
    // The pieces between separators; the caller deletes every piece.
    Array<char*> Split(const char* separator) const;

    static unsigned TextLength(const char* text);
    static bool TextEquals(const char* a, const char* b);
    static bool TextEqualsNoCase(const char* a, const char* b);
    // Folded as the other case-insensitive operations are; false for a null
    // text or affix.
    static bool TextStartsWithNoCase(const char* text, const char* prefix);
    static bool TextEndsWithNoCase(const char* text, const char* suffix);

private:
    void AppendBytes(const char* text, unsigned length);

    char* mText;
    unsigned mLength;
    unsigned mCapacity;
};

// A heap copy made with new[]; null gives null.
char* StringDuplicate(const char* text);

// The program's own decimal reader: skips every character that is not a
// digit, '.' or a leading '-', so "12px" reads as 12 and "1e5" as 15.
double StringToFloat(const char* text);
