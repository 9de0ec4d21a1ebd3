#pragma once

// The program's own small XML reader. It reads a whole text into one buffer,
// cuts that buffer in place with zero bytes and records every element,
// attribute and text run as an entry of one flat table, in document order.
// Nodes and node lists handed to callers are views on that table: they belong
// to the document and die with it, and so do every name, value and text.
//
// It is forgiving rather than conforming (no entity decoding, double quotes
// only, end-tag names are not compared), but it is safe on hostile text:
// every scan stops at the end of the text, nesting is limited, and a text
// that ends before its root element is closed fails to parse.

#include <cstddef>
#include <vector>

class String;
class XMLDocument;
class XMLNodeList;

struct XMLEntry
{
    enum Type
    {
        Element = 0,
        Attribute = 1,
        Text = 2,
    };

    int mIndex;   // 1-based number of the entry in creation order
    int mParent;  // index of the enclosing element; 0 for the root
    int mType;    // Type
    char* mName;  // element or attribute name; null for text
    char* mValue; // attribute value or text; null for elements
};

class XMLParser
{
public:
    // Deeper documents are refused: the element parser recurses per level.
    static constexpr int kMaxDepth = 256;

    // Parses text[0, length); text[length] must be 0. False when the text is
    // malformed; the table is then empty.
    bool Parse(char* text, size_t length);
    void Clear();

    const std::vector<XMLEntry>& GetEntries() const { return mEntries; }
    int GetNumAttributes() const { return mNumAttributes; }
    int GetNumElements() const { return mNumElements; }
    int GetNumTexts() const { return mNumTexts; }

private:
    bool ParseElement(char*& p, int parent, int depth);
    bool ParseAttribute(char*& p, int element);
    int AddEntry(int parent, int type, char* name, char* value);
    char* FindChar(char* from, char c) const;
    char* FindText(char* from, const char* text) const;

    std::vector<XMLEntry> mEntries;
    int mCounter = 0;
    int mNumAttributes = 0;
    int mNumElements = 0;
    int mNumTexts = 0;
    char* mEnd = nullptr;
};

class XMLNode
{
public:
    XMLNode(XMLDocument* document, const XMLEntry* entry);
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;
    // A node handed out by a document may be deleted early: it leaves the
    // document's list.
    virtual ~XMLNode();

    // Direct child elements, in document order.
    virtual XMLNodeList* GetChildren();
    // Every descendant element (any depth) with exactly that name.
    virtual XMLNodeList* GetChildren(const char* name);

    const char* GetName() const;
    // Exact, case-sensitive name match; "" when there is none.
    const char* GetAttribute(const char* name) const;
    bool AttributeExists(const char* name) const;
    float GetAttributeFloat(const char* name) const;
    // Decimal like atoi, but clamped to the int range instead of overflowing.
    int GetAttributeInt(const char* name) const;
    // "true" in any case, or exactly "1".
    bool GetAttributeBool(const char* name) const;
    // The element's first text run; "" when none.
    const char* GetText() const;

    const XMLEntry* GetEntry() const { return mEntry; }

protected:
    friend class XMLDocument;
    const XMLEntry* FindAttribute(const char* name) const;
    XMLNodeList* CollectChildren(const char* name, bool directOnly, bool includeSelf);

    const XMLEntry* mEntry;
    XMLDocument* mDocument;
};

class XMLNodeList
{
public:
    XMLNodeList(XMLDocument* document) : mDocument(document) {}

    int Length() const { return static_cast<int>(mElements.size()); }
    // A new node for element i, owned by the document.
    XMLNode* Get(int i);

private:
    friend class XMLNode;
    std::vector<const XMLEntry*> mElements;
    XMLDocument* mDocument;
};

class XMLDocument : public XMLNode
{
public:
    XMLDocument();
    ~XMLDocument() override;

    using XMLNode::GetChildren;
    // Every element of the document with that name, the root included.
    XMLNodeList* GetChildren(const char* name) override;

    // Reads the file through the storage library; false when it is missing,
    // empty or does not parse.
    bool Load(const char* path);
    // Takes ownership of a heap text made with new[]; false for a null or
    // empty text, a malformed one, or one without an element.
    bool Parse(char* text);
    // Parses a copy of a text in memory (for example a server's reply); the
    // text ends at length or at its first zero byte, whichever comes first.
    bool ParseText(const char* text, size_t length);
    bool ParseText(const char* text);

    const XMLParser& GetParser() const { return mParser; }

private:
    friend class XMLNode;
    friend class XMLNodeList;
    void Reset();
    void Register(XMLNode* node) { mNodes.push_back(node); }
    void Register(XMLNodeList* list) { mLists.push_back(list); }
    void Unregister(XMLNode* node);

    char* mText = nullptr;
    XMLParser mParser;
    std::vector<XMLNode*> mNodes;
    std::vector<XMLNodeList*> mLists;
};

// Appends text with '&', '<', '>', '"', '\'' and control characters written
// as references, so that it can stand inside an attribute value quoted
// either way, or as element text.
void XMLEscapeText(const char* text, String& out);
// Appends text with the references written by XMLEscapeText (the five named
// ones and decimal or hexadecimal character references) decoded; anything
// else stays as written.
void XMLDecodeText(const char* text, String& out);
