#include "base/message_ids.hpp"
#include "base/xml_io.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

pugi::xml_document Parse(std::string_view text) {
    pugi::xml_document document;
    EXPECT_TRUE(Load_Xml_Text(text, "test.xml", document).ok()) << text;
    return document;
}

TEST(XmlIo_Root, FirstTopLevelNodeIsTheRootWhateverItIs) {
    auto with_declaration = Parse("<?xml version=\"1.0\"?><Root><A>1</A></Root>");
    EXPECT_EQ(First_Top_Level_Node(with_declaration).type(), pugi::node_declaration);
    EXPECT_FALSE(Read_Key(First_Top_Level_Node(with_declaration), "A").has_value());
    EXPECT_STREQ(First_Top_Level_Element(with_declaration).name(), "Root");

    auto with_comment = Parse("<!-- c --><Root><A>1</A></Root>");
    EXPECT_EQ(First_Top_Level_Node(with_comment).type(), pugi::node_comment);
    EXPECT_STREQ(First_Top_Level_Element(with_comment).name(), "Root");
}

TEST(XmlIo_ReadKey, FollowsTheKeyReadingRule) {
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

TEST(XmlIo_Encoding, ByteOrderMarksSelectTheEncoding) {
    auto utf8 = Parse("\xEF\xBB\xBF<R><A>\xC3\xA9</A></R>");
    EXPECT_EQ(Read_Key(First_Top_Level_Element(utf8), "A"), "\u00e9");
    const std::string utf16{"\xFF\xFE<\0R\0>\0\xE9\0<\0/\0R\0>\0", 18};
    auto wide = Parse(utf16);
    EXPECT_EQ(First_Top_Level_Element(wide).text().get(), std::string("\u00e9"));
}

TEST(XmlIo_Errors, MalformedTextReportsWhereItBroke) {
    pugi::xml_document document;
    const Status status = Load_Xml_Text("<R>\n<A></R>", "bad.xml", document);
    ASSERT_FALSE(status);
    ASSERT_EQ(status.error().pieces.size(), 2u);
    EXPECT_EQ(status.error().pieces[0].text_index, Msg_Xml_Not_Well_Formed);
    EXPECT_NE(status.error().pieces[1].literal.find("bad.xml: "), std::string::npos);
    EXPECT_NE(status.error().pieces[1].literal.find("line 2"), std::string::npos);
    EXPECT_FALSE(document.first_child());

    for (const char* text :
         {"<a/><b/>", "<a>\xff</a>", "<a>\xc3</a>", "", "<?xml version=\"1.0\"?>"}) {
        EXPECT_FALSE(Load_Xml_Text(text, "bad.xml", document)) << text;
    }
}

TEST(XmlIo_Write, StorableTextsReadBackUnchanged) {
    EXPECT_TRUE(Xml_Text_Storable("Line 1\tA&B <\u00e9\U0001F600>\n"));
    EXPECT_FALSE(Xml_Text_Storable("a\rb")); // read back as a line feed
    EXPECT_FALSE(Xml_Text_Storable(std::string("a\0b", 3)));
    EXPECT_FALSE(Xml_Text_Storable("bell\x07")); // not a character of XML 1.0
    EXPECT_FALSE(Xml_Text_Storable("\xff"));     // not UTF-8
}

TEST(XmlIo_Write, WritesUtf8WithoutDeclarationAndEscapes) {
    pugi::xml_document document;
    auto root = document.append_child("R");
    Append_Text_Element(root, "A", "x & <y>");
    Append_Text_Element(root, "B", "");
    document.append_child(pugi::node_comment).set_value(std::string(Version_Comment).c_str());
    const std::string text = Xml_Text(document);
    EXPECT_EQ(text.rfind("<R>", 0), 0u) << text;
    EXPECT_NE(text.find("<A>x &amp; &lt;y&gt;</A>"), std::string::npos) << text;
    EXPECT_NE(text.find("<B />"), std::string::npos) << text;
    EXPECT_NE(text.find("<!--SW_VERSION = 1.001-->"), std::string::npos) << text;
}

} // namespace
} // namespace vellicor
