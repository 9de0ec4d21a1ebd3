/*
 * Keeps a text in an owned buffer and searches, edits and splits it. The text ends with a zero at
 * the stored length, and the capacity counts that terminator, so it is at least length + 1.
 * Setting and appending grow the buffer through Reserve, and the appending methods meet in
 * AppendBytes. Once a call replaces the buffer, pointers taken from it earlier are no longer
 * valid.
 */
#include "util/string.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr unsigned kDefaultCapacity = 16;

// Sets bit 0x20: 'A' (0x41) becomes 'a' (0x61), while digits already have the bit and stay the
// same.
inline char Fold(char c)
{
    return static_cast<char>(c | 0x20);
}

// Reads length bytes of both texts without looking for a terminator, so callers check the lengths
// first.
bool BytesEqualFolded(const char* a, const char* b, unsigned length)
{
    for (unsigned i = 0; i < length; ++i)
    {
        if (Fold(a[i]) != Fold(b[i]))
        {
            return false;
        }
    }
    return true;
}

char* NewText(unsigned capacity)
{
    char* text = new char[capacity];
    text[0] = 0;
    return text;
}
} // namespace

String::String() : mText(NewText(kDefaultCapacity)), mLength(0), mCapacity(kDefaultCapacity) {}

// Null makes an empty text here, whereas Set ignores null and keeps the old text.
String::String(const char* text)
{
    if (text == nullptr)
    {
        mText = NewText(kDefaultCapacity);
        mLength = 0;
        mCapacity = kDefaultCapacity;
        return;
    }
    mLength = static_cast<unsigned>(strlen(text));
    mCapacity = mLength + 1;
    mText = new char[mCapacity];
    memcpy(mText, text, mCapacity);
}

String::String(const String& other)
    : mText(new char[other.mCapacity]), mLength(other.mLength), mCapacity(other.mCapacity)
{
    memcpy(mText, other.mText, mLength + 1);
}

// The buffer now belongs to this object and is freed with delete[]. Its real size is unknown, so
// the capacity is taken as just the text and its terminator.
String::String(char* heapText, AdoptTag)
{
    if (heapText == nullptr)
    {
        mText = NewText(kDefaultCapacity);
        mLength = 0;
        mCapacity = kDefaultCapacity;
        return;
    }
    mText = heapText;
    mLength = static_cast<unsigned>(strlen(heapText));
    mCapacity = mLength + 1;
}

String::~String()
{
    delete[] mText;
}

String& String::operator=(const String& other)
{
    Set(other);
    return *this;
}

String& String::operator=(const char* text)
{
    Set(text);
    return *this;
}

bool String::Equals(const String& other) const
{
    return mLength == other.mLength && memcmp(mText, other.mText, mLength) == 0;
}

bool String::Equals(const char* text) const
{
    return text != nullptr && strcmp(mText, text) == 0;
}

bool String::EqualsNoCase(const char* text) const
{
    return TextEqualsNoCase(mText, text);
}

bool String::StartsWith(const char* text) const
{
    unsigned length = TextLength(text);
    return length <= mLength && memcmp(mText, text, length) == 0;
}

bool String::StartsWithNoCase(const char* text) const
{
    unsigned length = TextLength(text);
    return length <= mLength && BytesEqualFolded(mText, text, length);
}

bool String::EndsWith(const char* text) const
{
    unsigned length = TextLength(text);
    // The length test keeps the unsigned mLength - length from wrapping below zero.
    return length <= mLength && memcmp(mText + mLength - length, text, length) == 0;
}

bool String::MatchesAt(unsigned start, unsigned end, const char* text) const
{
    unsigned length = TextLength(text);
    if (end > mLength || start > end || end - start < length)
    {
        return false;
    }
    return memcmp(mText + start, text, length) == 0;
}

// Searches from *next, or from 0, and on a match sets *next one past the start of the match, so
// overlapping matches are found: "aa" in "aaa" gives 0, then 1, then -1. Without a match *next
// stays as it was. An empty or null text is never found.
int String::Find(const char* text, int* next) const
{
    unsigned length = TextLength(text);
    if (length == 0)
    {
        return -1;
    }
    int start = next != nullptr ? *next : 0;
    if (start < 0)
    {
        start = 0;
    }
    // Testing i <= mLength first keeps mLength - i from wrapping when *next lies beyond the end.
    for (unsigned i = static_cast<unsigned>(start); i <= mLength && mLength - i >= length; ++i)
    {
        if (memcmp(mText + i, text, length) == 0)
        {
            if (next != nullptr)
            {
                *next = static_cast<int>(i) + 1;
            }
            return static_cast<int>(i);
        }
    }
    return -1;
}

int String::FindNoCase(const char* text, int* next) const
{
    unsigned length = TextLength(text);
    if (length == 0)
    {
        return -1;
    }
    int start = next != nullptr ? *next : 0;
    if (start < 0)
    {
        start = 0;
    }
    for (unsigned i = static_cast<unsigned>(start); i <= mLength && mLength - i >= length; ++i)
    {
        if (BytesEqualFolded(mText + i, text, length))
        {
            if (next != nullptr)
            {
                *next = static_cast<int>(i) + 1;
            }
            return static_cast<int>(i);
        }
    }
    return -1;
}

int String::FindLast(const char* text, int* next) const
{
    unsigned length = TextLength(text);
    if (length == 0 || length > mLength)
    {
        return -1;
    }
    int start = next != nullptr ? *next : static_cast<int>(mLength);
    if (start == -1 || start > static_cast<int>(mLength))
    {
        start = static_cast<int>(mLength);
    }
    // The last position a whole occurrence fits at.
    int last = static_cast<int>(mLength - length);
    // Starts no later than last, so memcmp stays inside the text; p is signed because the loop
    // ends by going below 0.
    for (int p = start < last ? start : last; p >= 0; --p)
    {
        if (memcmp(mText + p, text, length) == 0)
        {
            if (next != nullptr)
            {
                *next = p - 1;
            }
            return p;
        }
    }
    return -1;
}

void String::Set(const String& other)
{
    if (this == &other)
    {
        return;
    }
    if (mCapacity < other.mLength + 1)
    {
        Reserve(other.mLength + 1, false);
    }
    memcpy(mText, other.mText, other.mLength + 1);
    mLength = other.mLength;
}

void String::Set(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    unsigned length = static_cast<unsigned>(strlen(text));
    // Checked before any growth, because Reserve frees the buffer that text points into. Source
    // and destination can overlap, hence memmove: setting "abcdef" to its own tail "def" moves 4
    // bytes to the front.
    if (text >= mText && text < mText + mCapacity)
    {
        // A part of our own text: it is no longer than the buffer.
        memmove(mText, text, length + 1);
        mLength = length;
        return;
    }
    if (mCapacity < length + 1)
    {
        Reserve(length + 1, false);
    }
    memcpy(mText, text, length + 1);
    mLength = length;
}

// Frees the old buffer and owns heapText, which must come from new[]. Adopting the present buffer
// does nothing, since deleting it would destroy the text.
void String::Adopt(char* heapText)
{
    if (heapText == nullptr || heapText == mText)
    {
        return;
    }
    delete[] mText;
    mText = heapText;
    mLength = static_cast<unsigned>(strlen(heapText));
    mCapacity = mLength + 1;
}

// text needs length readable bytes but no terminator, so one is written at the end. The length is
// passed by value, which lets a text append itself.
void String::AppendBytes(const char* text, unsigned length)
{
    if (length == 0)
    {
        return;
    }
    unsigned needed = mLength + length + 1;
    if (mCapacity < needed)
    {
        if (text >= mText && text < mText + mCapacity)
        {
            // Appending a part of ourselves: keep it alive across the growth.
            String copy;
            copy.AppendRange(text, 0, length);
            Reserve(needed, true);
            memcpy(mText + mLength, copy.mText, length);
        }
        else
        {
            Reserve(needed, true);
            memcpy(mText + mLength, text, length);
        }
    }
    else
    {
        memmove(mText + mLength, text, length);
    }
    mLength += length;
    mText[mLength] = 0;
}

void String::Append(const String& other)
{
    AppendBytes(other.mText, other.mLength);
}

void String::Append(const char* text)
{
    AppendBytes(text, TextLength(text));
}

void String::AppendChar(char c)
{
    // A zero would end the text early for strlen and strcmp while mLength counted on past it.
    if (c != 0)
    {
        AppendBytes(&c, 1);
    }
}

void String::AppendInt(int value)
{
    // The longest value, -2147483648, takes 11 characters and a terminator.
    char buffer[16];
    int length = snprintf(buffer, sizeof(buffer), "%d", value);
    AppendBytes(buffer, static_cast<unsigned>(length));
}

void String::AppendUnsigned(unsigned value)
{
    char buffer[16];
    int length = snprintf(buffer, sizeof(buffer), "%u", value);
    AppendBytes(buffer, static_cast<unsigned>(length));
}

void String::AppendFloat(float value)
{
    // The largest float printed with "%f" takes 46 characters.
    char buffer[64];
    // "%f" gives six decimals, so 1.5 is appended as 1.500000.
    int length = snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    AppendBytes(buffer, static_cast<unsigned>(length));
}

void String::AppendBool(bool value)
{
    Append(value ? "true" : "false");
}

// start and end are offsets into src, end excluded. They are not compared with the length of src,
// so the caller must keep them inside it.
void String::AppendRange(const char* src, unsigned start, unsigned end)
{
    if (src == nullptr || end <= start)
    {
        return;
    }
    AppendBytes(src + start, end - start);
}

void String::Insert(const char* text, unsigned pos)
{
    if (text == nullptr)
    {
        return;
    }
    if (pos >= mLength)
    {
        Append(text);
        return;
    }
    unsigned length = static_cast<unsigned>(strlen(text));
    unsigned capacity = mLength + length + 1;
    // A new buffer is built even when the old one has room, and the old one lives until everything
    // is copied, so text may be a part of this same string.
    char* buffer = new char[capacity];
    memcpy(buffer, mText, pos);
    // The tail copied next brings the terminator.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    memcpy(buffer + pos, text, length);
    memcpy(buffer + pos + length, mText + pos, mLength - pos + 1);
    delete[] mText;
    mText = buffer;
    mLength += length;
    mCapacity = capacity;
}

// Removes [start, end): on "abcdef", Erase(1, 3) moves "def" and its terminator to index 1 and
// leaves "adef" with length 4. An empty or out-of-range span changes nothing and gives false.
bool String::Erase(unsigned start, unsigned end)
{
    if (start > mLength || end > mLength || start >= end)
    {
        return false;
    }
    memmove(mText + start, mText + end, mLength - end + 1);
    mLength -= end - start;
    return true;
}

bool String::Truncate(unsigned n)
{
    if (n >= mLength)
    {
        return false;
    }
    mLength = n;
    mText[n] = 0;
    return true;
}

bool String::SetToSubstring(unsigned start, unsigned end)
{
    // Copied out before the old buffer is freed; the length is measured afterwards because
    // Substring may clamp the bounds.
    char* text = Substring(start, end);
    delete[] mText;
    mText = text;
    mLength = static_cast<unsigned>(strlen(text));
    mCapacity = mLength + 1;
    return true;
}

void String::ToLower()
{
    for (unsigned i = 0; i < mLength; ++i)
    {
        mText[i] = Fold(mText[i]);
    }
}

// n counts the terminator. The new capacity is the larger of n and twice the old, so repeated
// appends reallocate rarely: from 16, asking for 20 gives 32 and asking for 50 gives 50. Without
// keepText the text becomes empty.
void String::Reserve(unsigned n, bool keepText)
{
    unsigned capacity = mCapacity * 2 > n ? mCapacity * 2 : n;
    char* buffer = new char[capacity];
    if (keepText && mLength != 0)
    {
        memcpy(buffer, mText, mLength + 1);
    }
    else
    {
        buffer[0] = 0;
        mLength = 0;
    }
    delete[] mText;
    mText = buffer;
    mCapacity = capacity;
}

char* String::Substring(unsigned start, unsigned end) const
{
    // Out-of-range bounds are clamped to the text rather than read past it.
    if (end > mLength)
    {
        end = mLength;
    }
    // end is clamped first, so start is held to the corrected end: on 6 characters, (4, 99) gives
    // the last 2 and (9, 99) gives an empty text.
    if (start > end)
    {
        start = end;
    }
    char* text = new char[end - start + 1];
    memcpy(text, mText + start, end - start);
    text[end - start] = 0;
    return text;
}

// Counts the matches first, so that one allocation fits: replacing "-" by "::" in "a-b-c" needs 5
// - 2 + 4 = 7 characters. Matches do not overlap, and inserted text is not searched again.
char* String::Replace(const char* find, const char* with) const
{
    unsigned findLength = TextLength(find);
    unsigned withLength = TextLength(with);
    if (findLength == 0)
    {
        return StringDuplicate(mText);
    }
    unsigned count = 0;
    for (const char* p = strstr(mText, find); p != nullptr; p = strstr(p + findLength, find))
    {
        ++count;
    }
    unsigned length = mLength - count * findLength + count * withLength;
    char* result = new char[length + 1];
    char* out = result;
    const char* in = mText;
    for (const char* p = strstr(in, find); p != nullptr; p = strstr(in, find))
    {
        memcpy(out, in, p - in);
        out += p - in;
        if (withLength != 0)
        {
            memcpy(out, with, withLength);
        }
        out += withLength;
        in = p + findLength;
    }
    memcpy(out, in, mText + mLength - in + 1);
    return result;
}

// Empty pieces before or between separators are kept, but one at the end is dropped: "a,,b," gives
// "a", "" and "b". With an empty separator the whole text is one piece, and an empty text gives
// none.
Array<char*> String::Split(const char* separator) const
{
    Array<char*> pieces;
    unsigned separatorLength = TextLength(separator);
    unsigned start = 0;
    if (separatorLength != 0)
    {
        for (const char* p = strstr(mText, separator); p != nullptr; p = strstr(mText + start, separator))
        {
            unsigned at = static_cast<unsigned>(p - mText);
            pieces.Add(Substring(start, at));
            start = at + separatorLength;
        }
    }
    if (start < mLength)
    {
        pieces.Add(Substring(start, mLength));
    }
    return pieces;
}

unsigned String::TextLength(const char* text)
{
    return text != nullptr ? static_cast<unsigned>(strlen(text)) : 0;
}

bool String::TextEquals(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

bool String::TextEqualsNoCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
    {
        return false;
    }
    size_t length = strlen(a);
    return length == strlen(b) && BytesEqualFolded(a, b, static_cast<unsigned>(length));
}

bool String::TextStartsWithNoCase(const char* text, const char* prefix)
{
    if (text == nullptr || prefix == nullptr)
    {
        return false;
    }
    const size_t length = strlen(prefix);
    return strlen(text) >= length && BytesEqualFolded(text, prefix, static_cast<unsigned>(length));
}

bool String::TextEndsWithNoCase(const char* text, const char* suffix)
{
    if (text == nullptr || suffix == nullptr)
    {
        return false;
    }
    const size_t length = strlen(suffix);
    const size_t textLength = strlen(text);
    return textLength >= length && BytesEqualFolded(text + textLength - length, suffix, static_cast<unsigned>(length));
}

char* StringDuplicate(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    size_t size = strlen(text) + 1;
    char* copy = new char[size];
    memcpy(copy, text, size);
    return copy;
}

double StringToFloat(const char* text)
{
    if (text == nullptr)
    {
        return 0.0;
    }
    double value = 0.0;
    float step = 0.1f;
    bool fraction = false;
    bool negative = false;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c == '-')
        {
            // A minus counts while the value is still 0, so "x-5" reads as -5 and "5-3" as 53.
            if (value == 0.0)
            {
                negative = true;
            }
        }
        else if (*c == '.')
        {
            fraction = true;
        }
        else if (*c >= '0' && *c <= '9')
        {
            int digit = *c - '0';
            if (fraction)
            {
                // step shrinks tenfold per digit: "1.25" adds 2 * 0.1, then 5 * 0.01. Being a
                // float, it limits the fraction to about float precision.
                value += digit * step;
                step *= 0.1f;
            }
            else
            {
                value = value * 10.0 + digit;
            }
        }
    }
    return negative ? -value : value;
}
