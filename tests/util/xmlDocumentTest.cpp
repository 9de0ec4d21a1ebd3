/*
 * Tests the XML reader from the flat entry table its parser builds, through the node and list
 * objects made on top of it, to loading by way of storage and escaping text. Parsing is checked by
 * turning the table into a short string and comparing it with the expected one. The reader is
 * lenient in places, such as end-tag names and single quotes, and the tables fix that behaviour
 * together with what is refused. Nodes and lists handed out by a document belong to it, so the
 * tests do not free them, with one deliberate exception.
 */
#include "util/xmlDocument.h"

#include "platform/storage/storage.h"
#include "util/string.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// The entry table in a compact form: "E<parent>:name", "A<parent>:name=value"
// and "T<parent>:'text'", in table order.
std::string Dump(const XMLDocument& document)
{
    std::string out;
    // Parents are numbered from 1 in table order, and 0 means no parent. In <a x="1"><b/></a>, a
    // is 1, x is 2 and b is 3, and both x and b show parent 1.
    for (const XMLEntry& entry : document.GetParser().GetEntries())
    {
        if (!out.empty())
            out += ' ';
        switch (entry.mType)
        {
        case XMLEntry::Element:
            out += "E" + std::to_string(entry.mParent) + ":" + entry.mName;
            break;
        case XMLEntry::Attribute:
            out += "A" + std::to_string(entry.mParent) + ":" + entry.mName + "=" + entry.mValue;
            break;
        default:
            out += "T" + std::to_string(entry.mParent) + ":'" + entry.mValue + "'";
            break;
        }
    }
    return out;
}

// Gives depth opening tags followed by as many closing ones, so a depth of 2 is <n><n></n></n>.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    return text;
}

// Parents are entry indices, and attributes take indices too.
struct ParseCase
{
    const char* name;
    std::string text;
    // An empty string means the parse must succeed but the table is not compared, which spares
    // writing out the nesting at the limit.
    const char* dump; // null: the parse must fail
};
} // namespace

TEST(XMLDocument, ParsesOrRefusesTexts)
{
    // The failing rows cut the text off at different points of the grammar, since the parser must
    // stop at the end of the input wherever it stands.
    const ParseCase cases[] = {
        {"lone empty root", "<root/>", "E0:root"},
        {"root with attribute", "<root a=\"1\"/>", "E0:root A1:a=1"},
        {"two empty children, no text", "<a><b/><c/></a>", "E0:a E1:b E1:c"},
        {"text around a comment", "<a> x <!-- y --> z </a>", "E0:a T1:' x ' T1:' z '"},
        {"entities stay as written", "<a>1 &lt; 2</a>", "E0:a T1:'1 &lt; 2'"},
        {"single quotes take the next double-quoted value", "<a b='x' c=\"y\"/>", "E0:a A1:b=y"},
        {"spaces around the equals sign", "<a b = \"1\"  c=\"2\" />", "E0:a A1:b=1 A1:c=2"},
        {"declaration and comment before the root", "<?xml version=\"1.0\"?>\n<!-- c -->\n<r/>", "E0:r"},
        // A comment before the root is passed over whole, tags in it too.
        {"tag inside a leading comment", "<!-- <x> -->\n<r/>", "E0:r"},
        {"comment quoting a tag before a declaration", "<!-- a <b/> c --><?xml version=\"1.0\"?><r a=\"1\"/>",
         "E0:r A1:a=1"},
        {"unclosed leading comment", "<!-- <r/>", nullptr},
        {"character data", "<a><![CDATA[x<y&z]]></a>", "E0:a T1:'x<y&z'"},
        {"text between children", "<a>t<b/>u</a>", "E0:a T1:'t' E1:b T1:'u'"},
        {"whitespace-only text makes no entry", "<a>\r\n\t <b/>  </a>", "E0:a E1:b"},
        {"parents by nesting", "<a x=\"1\"><b><c y=\"2\"/></b><d/></a>", "E0:a A1:x=1 E1:b E3:c A4:y=2 E1:d"},
        {"end-tag names are not compared", "<a><b></c></a>", "E0:a E1:b"},
        {"whitespace after the root", "<a/> \r\n\t", "E0:a"},
        {"nesting at the limit", Nested(XMLParser::kMaxDepth), ""},
        {"text after the root", "<a/>junk", nullptr},
        {"second root", "<a/><b/>", nullptr},
        {"empty text", "", nullptr},
        {"no element at all", "just words", nullptr},
        {"only a declaration", "<?xml version=\"1.0\"?>", nullptr},
        {"ends inside the name", "<abc", nullptr},
        {"ends inside an attribute value", "<a b=\"1", nullptr},
        {"ends before the closing tag", "<a><b>text", nullptr},
        {"ends inside a comment", "<a><!-- never closed", nullptr},
        {"ends inside character data", "<a><![CDATA[open", nullptr},
        {"ends inside an end tag", "<a></a", nullptr},
        {"ends after the slash of an empty tag", "<a /", nullptr},
        {"nesting beyond the limit", Nested(XMLParser::kMaxDepth + 1), nullptr},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        XMLDocument document;
        const bool ok = document.ParseText(c.text.c_str(), c.text.size());
        if (!c.dump)
        {
            EXPECT_FALSE(ok);
            // A refused text must leave no half-built root behind: the document answers as an
            // empty one.
            EXPECT_STREQ(document.GetName(), "");
            continue;
        }
        ASSERT_TRUE(ok);
        if (*c.dump)
        {
            EXPECT_EQ(Dump(document), c.dump);
        }
    }
}

TEST(XMLDocument, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // This is 1.4 million characters of well-formed text. The parser has to give up at kMaxDepth
    // and not go on to recurse for each level.
    const std::string text = Nested(200000);
    XMLDocument document;
    EXPECT_FALSE(document.ParseText(text.c_str(), text.size()));
}

TEST(XMLDocument, TextInMemoryEndsAtItsLengthOrFirstZero)
{
    const char withZero[] = "<a/>\0garbage";
    XMLDocument first;
    // The length passed leaves out the literal's own terminator but covers "garbage". Parsing must
    // end at the zero inside, or the rest would count as text after the root and be refused.
    EXPECT_TRUE(first.ParseText(withZero, sizeof(withZero) - 1));

    // The length cuts the text: the root is then never closed.
    XMLDocument second;
    // Five characters leave "<a></", which breaks off inside the end tag.
    EXPECT_FALSE(second.ParseText("<a></a>", 5));
}

TEST(XMLNode, AttributeReadersTable)
{
    XMLDocument document;
    ASSERT_TRUE(document.ParseText("<r t1=\"TRUE\" t2=\"1\" t3=\"true\" f1=\"yes\" f2=\"2\" f3=\"\" f4=\"truex\""
                                   " i1=\"42\" i2=\"-7x\" i3=\"99999999999\" i4=\"-99999999999\" i5=\"abc\""
                                   " x1=\"-0.5\" x2=\"1e5\" x3=\"2.25\" Case=\"upper\"/>"));
    // The same attribute is read in three ways. As a boolean, "1" and "true" in either case are
    // true and "2" is not. As an integer, values out of range stop at INT_MAX or INT_MIN. For
    // "1e5" the integer reader ends at the e and gives 1, while the float reader skips it and
    // gives 15.
    struct
    {
        const char* name;
        bool boolean;
        int integer;
        float number;
    } const cases[] = {
        {"t1", true, 0, 0.0f},
        {"t2", true, 1, 1.0f},
        {"t3", true, 0, 0.0f},
        {"f1", false, 0, 0.0f},
        {"f2", false, 2, 2.0f},
        {"f3", false, 0, 0.0f},
        {"f4", false, 0, 0.0f},
        {"i1", false, 42, 42.0f},
        {"i2", false, -7, -7.0f},
        {"i3", false, INT_MAX, 99999999999.0f},
        {"i4", false, INT_MIN, -99999999999.0f},
        {"i5", false, 0, 0.0f},
        {"x1", false, 0, -0.5f},
        {"x2", false, 1, 15.0f},
        {"x3", false, 2, 2.25f},
        {"missing", false, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document.GetAttributeBool(c.name), c.boolean);
        EXPECT_EQ(document.GetAttributeInt(c.name), c.integer);
        EXPECT_FLOAT_EQ(document.GetAttributeFloat(c.name), c.number);
    }
    EXPECT_STREQ(document.GetAttribute("missing"), "");
    EXPECT_FALSE(document.AttributeExists("missing"));
    // An attribute with an empty value exists although GetAttribute gives the same text as for a
    // missing one, so AttributeExists is the way to tell them apart.
    EXPECT_TRUE(document.AttributeExists("f3"));
    // Names match exactly, case included.
    EXPECT_STREQ(document.GetAttribute("Case"), "upper");
    EXPECT_FALSE(document.AttributeExists("case"));
}

TEST(XMLNode, ChildrenDirectOrByNameAtAnyDepth)
{
    XMLDocument document;
    ASSERT_TRUE(document.ParseText("<item id=\"root\"><item id=\"a\"><item id=\"a1\"/></item>"
                                   "<other><item id=\"b1\">first<x/>second</item></other></item>"));

    XMLNodeList* direct = document.GetChildren();
    // The inner items are not counted: without a name, only the elements directly below are
    // listed.
    ASSERT_EQ(direct->Length(), 2);
    EXPECT_STREQ(direct->Get(0)->GetAttribute("id"), "a");
    EXPECT_STREQ(direct->Get(1)->GetName(), "other");

    // The document's search includes the root; a node's only its subtree.
    XMLNodeList* all = document.GetChildren("item");
    ASSERT_EQ(all->Length(), 4);
    // Results come in document order, each element before its descendants, so a1 stands before b1.
    const char* ids[] = {"root", "a", "a1", "b1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(all->Get(i)->GetAttribute("id"), ids[i]);

    XMLNode* other = direct->Get(1);
    XMLNodeList* below = other->GetChildren("item");
    ASSERT_EQ(below->Length(), 1);
    XMLNode* b1 = below->Get(0);
    // GetText gives the first piece of text and does not join on the "second" that follows <x/>.
    EXPECT_STREQ(b1->GetText(), "first");
    // The text inside the nested item does not count as text of its parent.
    EXPECT_STREQ(other->GetText(), "");
    EXPECT_EQ(b1->GetChildren()->Length(), 1);
    // A node does not find itself by name, although b1 is an item.
    EXPECT_EQ(b1->GetChildren("item")->Length(), 0);

    // A node may be freed early; the document frees the rest.
    delete b1;
    // The list has to give a working node again, so deleting one must also take it out of whatever
    // the document and the list remember. Otherwise this would read freed memory, and the document
    // would free it twice.
    EXPECT_STREQ(below->Get(0)->GetAttribute("id"), "b1");
}

TEST(XMLDocument, EmptyDocumentAnswersBlank)
{
    XMLDocument document;
    EXPECT_STREQ(document.GetName(), "");
    EXPECT_STREQ(document.GetAttribute("a"), "");
    EXPECT_STREQ(document.GetText(), "");
    // Even without a root the lists are real objects of length 0, so callers need no null check
    // before Length.
    EXPECT_EQ(document.GetChildren()->Length(), 0);
    EXPECT_EQ(document.GetChildren("a")->Length(), 0);
    EXPECT_FALSE(document.Parse(nullptr));
}

TEST(XMLDocument, LoadsThroughStorage)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::absolute("xmlLoad");
    // Files left by an earlier run would otherwise still be found.
    fs::remove_all(root);
    fs::create_directories(root / "system");
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // Load reads it.
    std::ofstream(root / "system" / "Doc.xml") << "<doc v=\"3\"><t>hi</t></doc>";
    std::ofstream(root / "system" / "empty.xml");
    GetStorage()->SetRoot(root.c_str());

    XMLDocument document;
    // The path differs from the file on disk in its separator and in the case of "Doc.xml", and
    // storage must still find it.
    EXPECT_TRUE(document.Load("system\\doc.xml"));
    EXPECT_EQ(document.GetAttributeInt("v"), 3);
    EXPECT_STREQ(document.GetChildren("t")->Get(0)->GetText(), "hi");
    // A second load replaces the first.
    EXPECT_FALSE(document.Load("system/missing.xml"));
    // A failed load also discards the document that was there before, so callers cannot keep using
    // the old content.
    EXPECT_STREQ(document.GetName(), "");
    EXPECT_FALSE(document.Load("system/empty.xml"));

    // The root is a setting of the storage and not of the document, so it must not keep pointing
    // at this test's directory.
    GetStorage()->SetRoot("");
}

TEST(XMLText, EscapeAndDecodeRoundTrip)
{
    // "&amp; literal" checks that the ampersand itself is escaped. If it were left alone, decoding
    // would turn it into "& literal".
    const char* texts[] = {"plain", "a \"quoted\" <name> & more", "tab\there\r\nline", "&amp; literal",
                           "100%",  "the Witch's 'cursed' earth"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        String escaped;
        XMLEscapeText(text, escaped);
        // The ampersand is not in this list because the escapes are themselves written with it.
        EXPECT_EQ(std::string(escaped.GetText()).find_first_of("\"'<>\t\r\n"), std::string::npos);
        String decoded;
        XMLDecodeText(escaped.GetText(), decoded);
        EXPECT_STREQ(decoded.GetText(), text);
    }
    // Unknown or malformed references stay as written.
    String decoded;
    // Hexadecimal 41 is 65, the letter A, and decimal 66 is B. A reference to character 0 is kept
    // as written, since a zero would end the text.
    XMLDecodeText("&bogus; &#; &#0; &#x41;&#66;", decoded);
    EXPECT_STREQ(decoded.GetText(), "&bogus; &#; &#0; AB");
}
