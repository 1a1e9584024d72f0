/*
 * Tests how XML text is loaded, read and saved through pugixml documents. Well-formed samples go
 * through Parse, and the tests then look up keys and attributes from the first top-level node or
 * element. Refusal tests call the loader directly, because they need the returned Status: its
 * first error piece carries the message number, the second the file name, followed by the reason
 * when the text is malformed. Saving is checked by a round trip through a file in a temporary
 * folder. The tests share no data, so each can run alone.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/key_forms.hpp"
#include "base/tests/memory_limit.hpp"
#include "base/tests/not_well_formed.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/xml_io.hpp"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace vellicor {
namespace {

// EXPECT is used because an ASSERT macro can only stand in a function that returns void. After a
// failed load the caller therefore still gets a document to work on.
pugi::xml_document Parse(std::string_view text) {
    pugi::xml_document document;
    EXPECT_TRUE(Load_Xml_Text(text, "test.xml", document).ok()) << text;
    return document;
}

TEST(XmlIo_Root, FirstTopLevelNodeIsTheRootWhateverItIs) {
    // The declaration is a node of its own and comes before Root, so a key lookup that starts from
    // it finds nothing. First_Top_Level_Element passes over it.
    auto with_declaration = Parse("<?xml version=\"1.0\"?><Root><A>1</A></Root>");
    EXPECT_EQ(First_Top_Level_Node(with_declaration).type(), pugi::node_declaration);
    EXPECT_FALSE(Read_Key(First_Top_Level_Node(with_declaration), "A").has_value());
    EXPECT_STREQ(First_Top_Level_Element(with_declaration).name(), "Root");

    auto with_comment = Parse("<!-- c --><Root><A>1</A></Root>");
    EXPECT_EQ(First_Top_Level_Node(with_comment).type(), pugi::node_comment);
    EXPECT_STREQ(First_Top_Level_Element(with_comment).name(), "Root");
}

TEST(XmlIo_ReadKey, FollowsTheKeyReadingRule) {
    // Each child is one case of the rule: a key can be read when it is empty or holds a single
    // text or CDATA node. Mixed has two children, Nested an element and Comment a comment, so
    // these three read as nothing, while Twice yields its first occurrence.
    auto document = Parse("<R><Blank>   </Blank><Empty/><Cdata><![CDATA[a<b]]></Cdata>"
                          "<Mixed>a<![CDATA[b]]></Mixed><Nested><x/></Nested>"
                          "<Comment><!-- c --></Comment><Twice>1</Twice><Twice>2</Twice>"
                          "<Esc>&amp;&lt;</Esc></R>");
    const auto root = First_Top_Level_Node(document);
    EXPECT_EQ(Read_Key(root, "Blank"), "   ");
    EXPECT_EQ(Read_Key(root, "Empty"), "");
    EXPECT_EQ(Read_Key(root, "Cdata"), "a<b");
    EXPECT_FALSE(Read_Key(root, "Mixed"));
    EXPECT_FALSE(Read_Key(root, "Nested"));
    EXPECT_FALSE(Read_Key(root, "Comment"));
    EXPECT_EQ(Read_Key(root, "Twice"), "1");
    EXPECT_EQ(Read_Key(root, "Esc"), "&<");
    EXPECT_FALSE(Read_Key(root, "blank")); // names are case-sensitive
}

TEST(XmlIo_ReadKey, EveryFormOfAKey) {
    for (const auto& form : testing::Key_Forms()) {
        SCOPED_TRACE(form.what);
        // Formatting around the key and a CDATA section elsewhere in the file change nothing.
        auto document = Parse("<R>\n  <Other><![CDATA[x]]></Other>\n  " + form.Element("K") +
                              "\n  <Last>1</Last>\n</R>\n<!--SW_VERSION = 1.001-->");
        const auto root = First_Top_Level_Node(document);
        EXPECT_EQ(Read_Key(root, "K"), form.value);
        // Reading the sibling after the key shows that the form under test did not swallow what
        // follows it.
        EXPECT_EQ(Read_Key(root, "Last"), "1");
        EXPECT_EQ(root.next_sibling().type(), pugi::node_comment);
    }
}

TEST(XmlIo_Root, DoctypeAndInstructionsAreNodesOfTheirOwn) {
    auto with_doctype = Parse("<!DOCTYPE R><R><A>1</A></R>");
    EXPECT_EQ(First_Top_Level_Node(with_doctype).type(), pugi::node_doctype);
    EXPECT_EQ(Read_Key(First_Top_Level_Element(with_doctype), "A"), "1");

    // Attribute defaults of a declared list are not the file's content.
    auto with_list = Parse("<!DOCTYPE R [<!ATTLIST R d CDATA \"z\">]><R a=\"1\"/>");
    EXPECT_EQ(Read_Attribute(First_Top_Level_Element(with_list), "a"), "1");
    EXPECT_FALSE(Read_Attribute(First_Top_Level_Element(with_list), "d"));

    // The instruction inside R has the same name as the key but another node type, so the lookup
    // has to pass over it and return 2.
    auto with_instruction = Parse("<?style x?><R><?Key y?><Key>2</Key></R>");
    EXPECT_EQ(First_Top_Level_Node(with_instruction).type(), pugi::node_pi);
    EXPECT_EQ(Read_Key(First_Top_Level_Element(with_instruction), "Key"), "2");
}

TEST(XmlIo_Text, BlanksLineEndsAndReferencesAsTheFileMeansThem) {
    auto document = Parse("<R>\r\n  <Blank> \t </Blank>\r\n  <Line>a\r\nb\rc</Line>\n"
                          "  <Refs>&#x20AC;&#65;&lt;&#13;</Refs><Split>a<!-- c -->b</Split>"
                          "<Padded> <![CDATA[x]]> </Padded><Empty><![CDATA[]]></Empty>"
                          "<E a=\"1\r\n2\t3&#10;4\"/></R>");
    const auto root = First_Top_Level_Element(document);
    EXPECT_EQ(Read_Key(root, "Blank"), " \t ");
    // A CR LF pair and a lone CR each arrive as one line feed.
    EXPECT_EQ(Read_Key(root, "Line"), "a\nb\nc");
    // The carriage return at the end is written as a character reference, so it escapes the
    // folding of line ends and survives.
    EXPECT_EQ(Read_Key(root, "Refs"), "\u20ac"
                                      "A<\r");
    // The comment stands between two pieces of text, so the element has more than one child and no
    // single value.
    EXPECT_FALSE(Read_Key(root, "Split"));
    EXPECT_EQ(Read_Key(root, "Empty"), "");
    // Literal white space in an attribute turns into blanks, with CR LF counting as one: the pair
    // after 1 gives one blank and the tab after 2 another. The line feed before 4 is a reference
    // and stays a line feed.
    EXPECT_EQ(Read_Attribute(Child_Named(root, "E"), "a"), "1 2 3\n4");
    // Blanks between elements are layout; beside a CDATA section each is a child of its own,
    // so that such a key is unreadable.
    const auto padded = Child_Named(root, "Padded");
    EXPECT_EQ(std::distance(padded.begin(), padded.end()), 3);
    EXPECT_EQ(padded.first_child().next_sibling().type(), pugi::node_cdata);
    EXPECT_FALSE(Read_Key(root, "Padded"));
    // The count covers the seven elements alone, so the line breaks and indents between them must
    // not have become text nodes.
    EXPECT_EQ(std::distance(root.begin(), root.end()), 7);
}

TEST(XmlIo_Encoding, EncodingsTheReadersAccept) {
    struct Case {
        std::string what;
        std::string bytes;
        std::string text; // of element A, in UTF-8
    };
    // The UTF-16 samples state their length because they contain NUL bytes, at which a plain
    // literal would end: 2 bytes of byte-order mark and 15 characters of 2 bytes make 32. Byte
    // 0x80 tells the two single-byte encodings apart, being U+0080 in ISO-8859-1 but the euro sign
    // in windows-1252. Byte 0x81 has no printable character in windows-1252 and is expected as
    // U+0081.
    const std::vector<Case> cases = {
        {"UTF-8 without declaration", "<R><A>\xC3\xA9</A></R>", "\u00e9"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF<R><A>\xC3\xA9</A></R>", "\u00e9"},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"utf-8\"?><R><A>\xC3\xA9</A></R>",
         "\u00e9"},
        {"UTF-16 little-endian",
         std::string("\xFF\xFE<\0R\0>\0<\0A\0>\0\xE9\0<\0/\0A\0>\0<\0/\0R\0>\0", 32), "\u00e9"},
        {"UTF-16 big-endian",
         std::string("\xFE\xFF\0<\0R\0>\0<\0A\0>\0\xE9\0<\0/\0A\0>\0<\0/\0R\0>", 32), "\u00e9"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><A>\xE9\x80</A></R>",
         "\u00e9\u0080"},
        {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><R><A>e</A></R>", "e"},
        {"windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><R><A>\xE9\x80\x9F</A></R>",
         "\u00e9\u20ac\u0178"},
        {"windows-1252 in capitals",
         "<?xml version=\"1.0\" encoding=\"WINDOWS-1252\"?><R><A>\x81</A></R>", "\u0081"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = Parse(c.bytes);
        EXPECT_EQ(Read_Key(First_Top_Level_Element(document), "A"), c.text);
    }
}

TEST(XmlIo_Errors, RefusalsSayWhatAndWhere) {
    struct Case {
        std::string text;
        std::string said; // part of the message
    };
    const std::vector<Case> cases = {
        {"<R>\n<A></R>", "mismatched tag (line 2, column 6, offset 9)"},
        {"<R/>\n<S/>", "junk after document element (line 2, column 1, offset 5)"},
        {"", "no element found (line 1, column 1, offset 0)"},
        {" \n ", "no element found (line 2, column 2, offset 3)"},
        {"<?xml version=\"1.0\" encoding=\"KOI8-R\"?><R/>", "unknown encoding \"KOI8-R\""},
        {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><R>\xE9</R>", "not well-formed"},
        {"<!DOCTYPE R [<!ENTITY big \"x\">]><R/>", "declares the entity \"big\""},
        {"<!DOCTYPE R SYSTEM \"r.dtd\"><R/>", "declarations outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pugi::xml_document document;
        const Status status = Load_Xml_Text(c.text, "bad.xml", document);
        // ASSERT ends the test on an accepted document, since the lines below read the error and
        // index its pieces.
        ASSERT_FALSE(status);
        ASSERT_EQ(status.error().pieces.size(), 2u);
        EXPECT_EQ(status.error().pieces[0].text_index, Msg_Xml_Not_Well_Formed);
        const std::string& literal = status.error().pieces[1].literal;
        // With position 0, rfind can match only at the start, so the file name has to be the
        // prefix.
        EXPECT_EQ(literal.rfind("bad.xml: ", 0), 0u) << literal;
        EXPECT_NE(literal.find(c.said), std::string::npos) << literal;
        // A refused load must leave no partial tree in the document.
        EXPECT_FALSE(document.first_child());
    }
}

std::string Repeated(std::string_view unit, std::size_t times) {
    std::string text;
    // Callers build texts of several megabytes, so the exact size is reserved once instead of
    // copying the text each time it grows.
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

TEST(XmlIo_Errors, DocumentsFarBeyondAnyFileOfTheSystemAreRefused) {
    // Depth and node count are tried on both sides of their limits. Attributes count as nodes: r,
    // 499,999 elements with one attribute each and a last a make 1 + 999,998 + 1 = 1,000,000,
    // which passes. With 500,000 such elements the sum is 1,000,001. A million comments inside r
    // reach the same sum.
    const struct {
        std::string what;
        std::string text;
        int refused_with; // 0: accepted
    } cases[] = {
        {"100 levels", Repeated("<a>", 100) + Repeated("</a>", 100), 0},
        {"101 levels", Repeated("<a>", 101) + Repeated("</a>", 101), Msg_Xml_Too_Deep},
        {"a million nodes", "<r>" + Repeated("<a x=\"\"/>", 499'999) + "<a/></r>", 0},
        {"a million and one", "<r>" + Repeated("<a x=\"\"/>", 500'000) + "</r>",
         Msg_Xml_Too_Many_Nodes},
        {"comments count", "<r>" + Repeated("<!---->", 1'000'000) + "</r>", Msg_Xml_Too_Many_Nodes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document document;
        const Status status = Load_Xml_Text(c.text, "big.xml", document);
        ASSERT_EQ(status.ok(), c.refused_with == 0);
        if (!status) {
            // Well-formed documents, so never called otherwise; the path follows.
            ASSERT_EQ(status.error().pieces.size(), 2u);
            EXPECT_EQ(status.error().pieces[0].text_index, c.refused_with);
            EXPECT_EQ(status.error().pieces[1].literal, "big.xml");
            EXPECT_FALSE(document.first_child());
        }
    }
}

// Before the gate took its text in pieces and counted the open elements, this document took
// 3.2 GB before it was refused.
TEST(XmlIo_Errors, A64MiBDocumentThatIsNotWellFormedIsRefusedWithinTwiceItsSize) {
    if (!testing::Memory_Limits_Work) {
        GTEST_SKIP() << "no address-space limit for a child here (AddressSanitizer, Windows)";
    }
    testing::Temp_Folder temp;
    const std::filesystem::path path = temp.path() / "deep.xml";
    // Tags of three bytes fill the file to within two bytes of the size limit without passing it,
    // so the refusal has to come from the content.
    const std::size_t size = Max_Input_File_Size;
    std::string text = Repeated("<a>", size / 3);
    ASSERT_TRUE(Write_File_Atomic(path, text));
    // Assigning a new string gives the buffer back, where clear would keep its capacity. It would
    // otherwise still be held during the limited run.
    text = std::string();
    // The allowance is twice the file size with 16 MiB of headroom; for a 64 MiB file that is 144
    // MiB.
    const auto outcome = testing::Run_Within(2 * size + 16 * 1024 * 1024, [&path] {
        pugi::xml_document document;
        const Status status = Load_Xml_File(path, document);
        // No tag is ever closed, yet the message expected is the one for depth: the nesting limit
        // has to stop the load long before the end of the text reveals the missing tags.
        return !status && status.error().pieces[0].text_index == Msg_Xml_Too_Deep;
    });
    EXPECT_EQ(outcome, testing::Limited_Outcome::Done);
}

TEST(XmlIo_Errors, EveryNotWellFormedDocumentIsRefused) {
    // The well-formed twin has to load, so a loader that refused everything could not pass this
    // test.
    Parse(testing::Well_Formed_Twin);
    for (const auto& bad : testing::Not_Well_Formed_Documents()) {
        SCOPED_TRACE(bad.what);
        pugi::xml_document document;
        const Status status = Load_Xml_Text(bad.text, "bad.xml", document);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().pieces[0].text_index, Msg_Xml_Not_Well_Formed);
        EXPECT_NE(status.error().pieces[1].literal.find("(line "), std::string::npos);
        EXPECT_FALSE(document.first_child());
    }
}

TEST(XmlIo_Write, SaveRefusesValuesThatWouldNotReadBack) {
    testing::Temp_Folder temp;
    const auto path = temp.path() / "file.xml";
    // This file is the witness for refused saves, which must leave it in place.
    ASSERT_TRUE(Write_File_Atomic(path, "<Old/>"));
    struct Case {
        std::string what;
        std::string text;
        bool in_attribute;
        bool storable;
    };
    const std::vector<Case> cases = {
        {"tab, line feed, escapes and beyond the BMP", "a\tb\nc & <\u00e9\U0001F600>", false, true},
        {"the same in an attribute", "a\tb\nc & <\"\u00e9\U0001F600>", true, true},
        {"carriage return in an attribute", "a\rb", true, true},
        {"carriage return in a text (reads back as a line feed)", "a\rb", false, false},
        {"NUL in a text", std::string("a\0b", 3), false, false},
        {"NUL in an attribute", std::string("a\0b", 3), true, false},
        {"control character", "bell\x07", false, false},
        {"control character in an attribute", "bell\x07", true, false},
        {"ill-formed byte", "\xFF", false, false},
        {"truncated sequence", "\xE2\x82", true, false},
        {"U+FFFE", "\xEF\xBF\xBE", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("R");
        if (c.in_attribute) {
            Append_Attribute(root.append_child("Row"), "Value", c.text);
        } else {
            Append_Text_Element(root, "Value", c.text);
        }
        const Status saved = Save_Xml_File(document, path);
        ASSERT_EQ(saved.ok(), c.storable);
        // Xml_Text_Storable is compared for element texts alone, because a carriage return is
        // storable in an attribute but not in a text.
        if (!c.in_attribute) {
            EXPECT_EQ(Xml_Text_Storable(c.text), c.storable);
        }
        pugi::xml_document back;
        // The file has to load after either outcome, as it holds the new document or still the old
        // one.
        ASSERT_TRUE(Load_Xml_File(path, back));
        if (!c.storable) {
            EXPECT_EQ(saved.error().pieces[0].text_index, Msg_File_Not_Writable);
            // The message has to name the element or attribute whose value was refused.
            EXPECT_NE(saved.error().pieces[1].literal.find(": Value "), std::string::npos);
            EXPECT_STREQ(back.first_child().name(), "Old");
            continue;
        }
        const auto written = First_Top_Level_Element(back);
        EXPECT_EQ(c.in_attribute ? Read_Attribute(Child_Named(written, "Row"), "Value")
                                 : Read_Key(written, "Value"),
                  c.text);
        // Puts the witness back, so that a later refused case finds Old and not the R written
        // here.
        ASSERT_TRUE(Write_File_Atomic(path, "<Old/>"));
    }
}

TEST(XmlIo_Write, WritesUtf8WithoutDeclarationAndEscapes) {
    pugi::xml_document document;
    auto root = document.append_child("R");
    Append_Text_Element(root, "A", "x & <y>");
    Append_Text_Element(root, "B", "");
    // set_value copies the characters, so the temporary string need only last until the end of the
    // statement.
    document.append_child(pugi::node_comment).set_value(std::string(Version_Comment).c_str());
    const std::string text = Xml_Text(document);
    // A text that begins with the root has neither a declaration nor a byte-order mark in front of
    // it.
    EXPECT_EQ(text.rfind("<R>", 0), 0u) << text;
    EXPECT_NE(text.find("<A>x &amp; &lt;y&gt;</A>"), std::string::npos) << text;
    EXPECT_NE(text.find("<B />"), std::string::npos) << text;
    EXPECT_NE(text.find("<!--SW_VERSION = 1.001-->"), std::string::npos) << text;
}

} // namespace
} // namespace vellicor
