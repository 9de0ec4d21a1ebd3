/*
 * Parses XML text in place into one flat table and answers lookups by scanning that table. Load
 * and ParseText make a heap buffer and hand it to XMLDocument::Parse, which runs XMLParser over it
 * and points the document at entry 0, the root. The scans lean on document order: an element's
 * attributes directly follow its entry, then comes its whole content. Nodes and lists keep raw
 * pointers into the table, and each load or parse begins with Reset, which deletes them all.
 */
#include "util/xmlDocument.h"

#include "platform/storage/storage.h"
#include "util/string.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsElementNameEnd(char c)
{
    return IsSpace(c) || c == '/' || c == '>';
}

bool IsAttributeNameEnd(char c)
{
    return IsSpace(c) || c == '=';
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

// ---------------------------------------------------------------------------
// XMLParser

void XMLParser::Clear()
{
    mEntries.clear();
    mCounter = 0;
    mNumAttributes = 0;
    mNumElements = 0;
    mNumTexts = 0;
    mEnd = nullptr;
}

// An entry's number is its vector position plus one, so entries[mIndex] is the entry after the one
// numbered mIndex. Growth moves the entries, so the parser passes numbers around during a parse
// and not pointers.
int XMLParser::AddEntry(int parent, int type, char* name, char* value)
{
    // Grow by doubling, or to what is needed when doubling is not enough.
    if (mEntries.size() == mEntries.capacity())
        mEntries.reserve(std::max<size_t>(mEntries.capacity() * 2, mEntries.size() + 1));
    XMLEntry entry;
    entry.mIndex = ++mCounter;
    entry.mParent = parent;
    entry.mType = type;
    entry.mName = name;
    entry.mValue = value;
    mEntries.push_back(entry);
    switch (type)
    {
    case XMLEntry::Element:
        ++mNumElements;
        break;
    case XMLEntry::Attribute:
        ++mNumAttributes;
        break;
    default:
        ++mNumTexts;
        break;
    }
    return entry.mIndex;
}

char* XMLParser::FindChar(char* from, char c) const
{
    if (from >= mEnd)
        return nullptr;
    return static_cast<char*>(std::memchr(from, c, static_cast<size_t>(mEnd - from)));
}

char* XMLParser::FindText(char* from, const char* text) const
{
    const size_t length = std::strlen(text);
    while (from && from + length <= mEnd)
    {
        // Jumps to the next possible first character; the length is tested again because that jump
        // may land too close to the end for memcmp.
        from = FindChar(from, text[0]);
        if (!from || from + length > mEnd)
            return nullptr;
        if (std::memcmp(from, text, length) == 0)
            return from;
        ++from;
    }
    return nullptr;
}

bool XMLParser::Parse(char* text, size_t length)
{
    Clear();
    if (!text)
        return false;
    mEnd = text + length;
    // One entry per 8 characters is the usual density; the first guess is
    // held small so that a huge hostile text does not reserve a huge table.
    mEntries.reserve(std::min<size_t>(length / 8, 1u << 16));

    // Declarations, document types and comments before the root are passed
    // over unread.
    // A comment is passed over as a whole: an angle bracket inside one
    // (a comment that quotes a tag) is not the root.
    char* p = text;
    for (;;)
    {
        p = FindChar(p, '<');
        if (!p || p + 1 >= mEnd)
            return true; // no root: not a parser failure, the document is empty
        if (p + 3 < mEnd && std::memcmp(p, "<!--", 4) == 0)
        {
            char* close = FindText(p + 4, "-->");
            if (!close)
                return true; // an unclosed comment leaves no root
            p = close + 3;
            continue;
        }
        if (p[1] != '?' && p[1] != '!')
            break;
        ++p;
    }

    if (!ParseElement(p, 0, 1))
    {
        Clear();
        return false;
    }
    // Only white space may follow the root: a second element or a trailing comment fails the whole
    // text.
    for (; p < mEnd; ++p)
    {
        if (!IsSpace(*p))
        {
            Clear();
            return false;
        }
    }
    return true;
}

// p starts on the name's first character and ends just past the closing quote. Name and value are
// not copied: both point into the text, cut off by zeros over the delimiter and the closing quote.
bool XMLParser::ParseAttribute(char*& p, int element)
{
    char* name = p;
    while (p < mEnd && !IsAttributeNameEnd(*p))
        ++p;
    if (p >= mEnd)
        return false;
    *p++ = 0;

    // Whatever stands before the opening quote is passed over, so spaces
    // around the equals sign are allowed.
    char* open = FindChar(p, '"');
    if (!open)
        return false;
    char* value = open + 1;
    char* close = FindChar(value, '"');
    if (!close)
        return false;
    *close = 0;
    AddEntry(element, XMLEntry::Attribute, name, value);
    p = close + 1;
    return true;
}

// On entry p is at the '<', which is not looked at, because the content loop may already have
// overwritten it with zero. On success p is just past the element's end, so the caller carries on
// from there.
bool XMLParser::ParseElement(char*& p, int parent, int depth)
{
    if (depth > kMaxDepth)
        return false;

    ++p; // past '<'
    char* name = p;
    while (p < mEnd && !IsElementNameEnd(*p))
        ++p;
    if (p >= mEnd)
        return false;
    const int self = AddEntry(parent, XMLEntry::Element, name, nullptr);
    // Saved first, since the zero that ends the name overwrites the character that tells how the
    // tag goes on.
    const char ended = *p;
    *p++ = 0;

    if (ended == '/')
    {
        char* close = FindChar(p, '>');
        if (!close)
            return false;
        p = close + 1;
        return true;
    }
    if (ended != '>')
    {
        for (;;)
        {
            while (p < mEnd && IsSpace(*p))
                ++p;
            if (p >= mEnd)
                return false;
            if (*p == '/')
            {
                if (p + 2 > mEnd)
                    return false;
                p += 2;
                return true;
            }
            if (*p == '>')
            {
                ++p;
                break;
            }
            if (!ParseAttribute(p, self))
                return false;
        }
    }

    // Content.
    char* textStart = p;
    // Counts the non-space characters of the current run. White space between tags therefore makes
    // no entry, but a run with other characters keeps its outer spaces, as textStart marks where
    // the run began.
    int counted = 0;
    for (;;)
    {
        if (p >= mEnd)
            return false; // the element is never closed
        if (*p != '<')
        {
            if (!IsSpace(*p))
                ++counted;
            ++p;
            continue;
        }
        // The run has no end yet: the zero written over the '<' below closes it. A comment or
        // child element splits the text around it into separate entries.
        if (counted)
        {
            AddEntry(self, XMLEntry::Text, nullptr, textStart);
            counted = 0;
        }
        const char next = (p + 1 < mEnd) ? p[1] : '\0';
        *p = 0;
        if (next == '!')
        {
            if (p + 2 < mEnd && p[2] == '-')
            {
                char* close = FindText(p + 2, "-->");
                if (!close)
                    return false;
                p = close + 3;
            }
            else
            {
                char* data = p + 2;
                if (data + 7 <= mEnd && std::memcmp(data, "[CDATA[", 7) == 0)
                    data += 7;
                char* close = FindText(data, "]]>");
                if (!close)
                    return false;
                *close = 0;
                AddEntry(self, XMLEntry::Text, nullptr, data);
                p = close + 3;
            }
        }
        else if (next == '/')
        {
            char* close = FindChar(p + 1, '>');
            if (!close)
                return false;
            p = close + 1;
            return true;
        }
        else
        {
            if (!ParseElement(p, self, depth + 1))
                return false;
        }
        textStart = p;
    }
}

// ---------------------------------------------------------------------------
// XMLNode

XMLNode::XMLNode(XMLDocument* document, const XMLEntry* entry) : mEntry(entry), mDocument(document) {}

XMLNode::~XMLNode()
{
    if (mDocument && mDocument != this)
        mDocument->Unregister(this);
}

const char* XMLNode::GetName() const
{
    return mEntry ? mEntry->mName : "";
}

const XMLEntry* XMLNode::FindAttribute(const char* name) const
{
    if (!mEntry || !mDocument || !name)
        return nullptr;
    const std::vector<XMLEntry>& entries = mDocument->mParser.GetEntries();
    // Starts at the entry after the element and stops at the first that is not an attribute. With
    // a duplicate name the first one wins.
    for (size_t i = static_cast<size_t>(mEntry->mIndex); i < entries.size(); ++i)
    {
        const XMLEntry& entry = entries[i];
        if (entry.mType != XMLEntry::Attribute)
            break;
        if (std::strcmp(entry.mName, name) == 0)
            return &entry;
    }
    return nullptr;
}

const char* XMLNode::GetAttribute(const char* name) const
{
    const XMLEntry* attribute = FindAttribute(name);
    return attribute ? attribute->mValue : "";
}

bool XMLNode::AttributeExists(const char* name) const
{
    return FindAttribute(name) != nullptr;
}

float XMLNode::GetAttributeFloat(const char* name) const
{
    const char* value = GetAttribute(name);
    return *value ? static_cast<float>(StringToFloat(value)) : 0.0f;
}

int XMLNode::GetAttributeInt(const char* name) const
{
    const char* value = GetAttribute(name);
    if (!*value)
        return 0;
    errno = 0;
    // strtol stops at the first non-digit, so "12px" gives 12. It saturates on overflow, so
    // "3000000000" gives INT_MAX whether long has 32 or 64 bits.
    long number = std::strtol(value, nullptr, 10);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

bool XMLNode::GetAttributeBool(const char* name) const
{
    const char* value = GetAttribute(name);
    if (std::strcmp(value, "1") == 0)
        return true;
    static const char kTrue[] = "true";
    // The fifth comparison covers the closing zero, so "truest" fails, and a shorter value fails
    // at its own zero before anything beyond it is read.
    for (int i = 0; i < 5; ++i)
    {
        if (FoldAscii(value[i]) != kTrue[i])
            return false;
    }
    return true;
}

const char* XMLNode::GetText() const
{
    if (!mEntry || !mDocument)
        return "";
    const std::vector<XMLEntry>& entries = mDocument->mParser.GetEntries();
    for (size_t i = static_cast<size_t>(mEntry->mIndex); i < entries.size(); ++i)
    {
        const XMLEntry& entry = entries[i];
        if (entry.mType == XMLEntry::Element && entry.mParent < mEntry->mIndex)
            break; // outside this element's subtree
        if (entry.mType == XMLEntry::Text && entry.mParent == mEntry->mIndex)
            return entry.mValue;
    }
    return "";
}

// A null name takes every element. The list is registered before it is filled, so the document
// owns it even when it stays empty; callers must not delete it, because lists, unlike nodes, have
// no way to leave the document's registry early.
XMLNodeList* XMLNode::CollectChildren(const char* name, bool directOnly, bool includeSelf)
{
    assert(mDocument && "XMLNode : node has no document");
    XMLNodeList* list = new XMLNodeList(mDocument);
    mDocument->Register(list);
    if (!mEntry)
        return list;
    if (includeSelf && name && std::strcmp(mEntry->mName, name) == 0)
        list->mElements.push_back(mEntry);
    const std::vector<XMLEntry>& entries = mDocument->mParser.GetEntries();
    for (size_t i = static_cast<size_t>(mEntry->mIndex); i < entries.size(); ++i)
    {
        const XMLEntry& entry = entries[i];
        if (entry.mType != XMLEntry::Element)
            continue;
        // A descendant's parent is this element or a later one. With root 1, a 2, b 3 inside a,
        // and c 4 under the root, the scan from a keeps b (parent 2) and stops at c (parent 1 <
        // 2).
        if (entry.mParent < mEntry->mIndex)
            break;
        if (directOnly && entry.mParent != mEntry->mIndex)
            continue;
        if (name && std::strcmp(entry.mName, name) != 0)
            continue;
        list->mElements.push_back(&entry);
    }
    return list;
}

XMLNodeList* XMLNode::GetChildren()
{
    return CollectChildren(nullptr, true, false);
}

XMLNodeList* XMLNode::GetChildren(const char* name)
{
    return CollectChildren(name ? name : "", false, false);
}

// ---------------------------------------------------------------------------
// XMLNodeList

XMLNode* XMLNodeList::Get(int i)
{
    assert(i >= 0 && i < Length() && "XMLNodeList : index out of range");
    // Repeats the assert's test for builds with asserts switched off. Each call makes another
    // node, even for the same i, and it lives until it is deleted or the document resets.
    if (i < 0 || i >= Length() || !mDocument)
        return nullptr;
    XMLNode* node = new XMLNode(mDocument, mElements[static_cast<size_t>(i)]);
    mDocument->Register(node);
    return node;
}

// ---------------------------------------------------------------------------
// XMLDocument

XMLDocument::XMLDocument() : XMLNode(this, nullptr) {}

XMLDocument::~XMLDocument()
{
    // Must happen here, while the member lists still exist. mDocument is then cleared so that
    // ~XMLNode does not reach for them.
    Reset();
    mDocument = nullptr;
}

void XMLDocument::Reset()
{
    // Swapping the list out and clearing each node's mDocument keeps the node destructor from
    // erasing from a vector that is being walked. The table goes along with the text its entries
    // point into, and mEntry with the table.
    std::vector<XMLNode*> nodes;
    nodes.swap(mNodes);
    for (XMLNode* node : nodes)
    {
        node->mDocument = nullptr;
        delete node;
    }
    for (XMLNodeList* list : mLists)
        delete list;
    mLists.clear();
    mParser.Clear();
    delete[] mText;
    mText = nullptr;
    mEntry = nullptr;
}

void XMLDocument::Unregister(XMLNode* node)
{
    auto it = std::find(mNodes.begin(), mNodes.end(), node);
    if (it != mNodes.end())
        mNodes.erase(it);
}

XMLNodeList* XMLDocument::GetChildren(const char* name)
{
    // Includes the root, while the overload without a name starts from the root and lists only its
    // direct children.
    return CollectChildren(name ? name : "", false, true);
}

bool XMLDocument::Load(const char* path)
{
    Reset();
    File* file = GetStorage()->OpenFile(path, "rb");
    if (!file)
        return false;
    const unsigned size = file->Size();
    char* text = new char[static_cast<size_t>(size) + 1];
    const unsigned got = size ? file->Read(text, size) : 0;
    // The zero goes after the bytes actually read, and min keeps it inside the buffer even if Read
    // reports more than was asked.
    text[std::min(got, size)] = 0;
    delete file;
    if (!text[0])
    {
        delete[] text;
        return false;
    }
    return Parse(text);
}

bool XMLDocument::Parse(char* text)
{
    Reset();
    // Ownership passes before any check, so a text that fails is still freed by a later Reset and
    // the caller must not delete it.
    mText = text;
    if (!text || !text[0])
        return false;
    if (!mParser.Parse(text, std::strlen(text)))
        return false;
    if (mParser.GetEntries().empty())
        return false;
    // The pointer stays valid because the table does not grow again until the next parse, which
    // resets first.
    mEntry = &mParser.GetEntries()[0];
    return true;
}

bool XMLDocument::ParseText(const char* text, size_t length)
{
    if (!text)
    {
        Reset();
        return false;
    }
    // memchr keeps to length, so the text need not end in a zero.
    const void* zero = std::memchr(text, 0, length);
    if (zero)
        length = static_cast<size_t>(static_cast<const char*>(zero) - text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return Parse(copy);
}

bool XMLDocument::ParseText(const char* text)
{
    return ParseText(text, text ? std::strlen(text) : 0);
}

// ---------------------------------------------------------------------------
// Escaping

void XMLEscapeText(const char* text, String& out)
{
    if (!text)
        return;
    // Unsigned bytes keep 0x80 and above out of the control range, so UTF-8 text passes unchanged.
    // A tab becomes "&#9;".
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        switch (*p)
        {
        case '&':
            out.Append("&amp;");
            break;
        case '<':
            out.Append("&lt;");
            break;
        case '>':
            out.Append("&gt;");
            break;
        case '"':
            out.Append("&quot;");
            break;
        case '\'':
            out.Append("&apos;");
            break;
        default:
            if (*p < 0x20 || *p == 0x7F)
            {
                out.Append("&#");
                out.AppendUnsigned(*p);
                out.AppendChar(';');
            }
            else
            {
                out.AppendChar(static_cast<char>(*p));
            }
            break;
        }
    }
}

void XMLDecodeText(const char* text, String& out)
{
    if (!text)
        return;
    static const struct
    {
        const char* name;
        char c;
    } kNamed[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};

    const char* p = text;
    // One pass, and decoded characters are not looked at again: "&amp;lt;" becomes "&lt;" and
    // stays so.
    while (*p)
    {
        if (*p != '&')
        {
            out.AppendChar(*p++);
            continue;
        }
        bool decoded = false;
        for (const auto& named : kNamed)
        {
            const size_t length = std::strlen(named.name);
            if (std::strncmp(p + 1, named.name, length) == 0)
            {
                out.AppendChar(named.c);
                p += 1 + length;
                decoded = true;
                break;
            }
        }
        if (!decoded && p[1] == '#')
        {
            const bool hex = p[2] == 'x' || p[2] == 'X';
            const char* digits = p + (hex ? 3 : 2);
            const char* q = digits;
            unsigned value = 0;
            // Eight digits at most keep value within 32 bits. "&#x41;" gives 4 * 16 + 1 = 65, 'A',
            // while a ninth digit fails the semicolon test and leaves the reference as written.
            while (q - digits < 8 && (hex ? std::isxdigit(static_cast<unsigned char>(*q)) : (*q >= '0' && *q <= '9')))
            {
                const char c = *q++;
                const unsigned digit = (c >= '0' && c <= '9') ? unsigned(c - '0') : unsigned(FoldAscii(c) - 'a' + 10);
                value = value * (hex ? 16u : 10u) + digit;
            }
            // Only single-byte characters other than 0 are written as
            // references; anything else stays as written.
            if (q > digits && *q == ';' && value > 0 && value < 256)
            {
                out.AppendChar(static_cast<char>(value));
                p = q + 1;
                decoded = true;
            }
        }
        if (!decoded)
            out.AppendChar(*p++);
    }
}
