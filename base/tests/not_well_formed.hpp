#pragma once

// Documents that XML 1.0 calls not well-formed, or that the readers refuse for safety, each
// otherwise a file every reader would take with its defaults. Header-only, so that the tests of
// every reader run the same table.

#include <string>
#include <vector>

namespace vellicor::testing {

struct Bad_Document {
    std::string what;
    std::string text;
};

// A document every reader takes (its root is the first top-level node, whatever its name),
// the twin that proves the rows below are refused for their flaw alone.
inline const std::string Well_Formed_Twin = "<R a=\"x &amp; y\"><A>a &amp; b</A></R>";

inline const std::vector<Bad_Document>& Not_Well_Formed_Documents() {
    static const std::vector<Bad_Document> documents = {
        {"bare & in a text", "<R><A>a & b</A></R>"},
        {"bare & in an attribute", "<R a=\"x & y\"><A>1</A></R>"},
        {"undefined entity", "<R><A>&foo;</A></R>"},
        {"undefined entity of HTML", "<R><A>&nbsp;</A></R>"},
        {"< in an attribute value", "<R a=\"a<b\"><A>1</A></R>"},
        {"duplicate attribute", "<R a=\"1\" a=\"2\"><A>1</A></R>"},
        {"-- inside a comment", "<R><!-- a -- b --><A>1</A></R>"},
        {"comment ending --->", "<R><!-- a ---><A>1</A></R>"},
        {"text after the root", "<R><A>1</A></R>text"},
        {"second root element", "<R><A>1</A></R><S/>"},
        {"reference to NUL", "<R><A>1&#0;2</A></R>"},
        {"reference to U+0001", "<R><A>&#1;</A></R>"},
        {"reference to a surrogate", "<R><A>&#xD800;</A></R>"},
        {"reference to U+FFFE", "<R><A>&#xFFFE;</A></R>"},
        {"reference beyond Unicode", "<R><A>&#x110000;</A></R>"},
        {"raw U+0001", "<R><A>\x01</A></R>"},
        {"]]> in a text", "<R><A>a]]>b</A></R>"},
        {"XML declaration after the root", "<R><A>1</A></R><?xml version=\"1.0\"?>"},
        {"UTF-16 declared on 8-bit bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><R/>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-unknown\"?><R/>"},
        {"ill-formed UTF-8", "<R><A>\xFF</A></R>"},
        {"truncated UTF-8 sequence", "<R><A>\xC3</A></R>"},
        {"UTF-8 of a surrogate", "<R><A>\xED\xA0\x80</A></R>"},
        {"unclosed element", "<R><A>1</A>"},
        {"empty file", ""},
        {"declaration only", "<?xml version=\"1.0\"?>"},
        {"entity declared", "<!DOCTYPE R [<!ENTITY e \"x\">]><R><A>&e;</A></R>"},
        {"entity declared but unused", "<!DOCTYPE R [<!ENTITY e \"x\">]><R><A>1</A></R>"},
        {"nested entities",
         "<!DOCTYPE R [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<R><A>&b;</A></R>"},
        {"external declarations with an undefined entity",
         "<!DOCTYPE R SYSTEM \"r.dtd\"><R a=\"&foo;\"><A>1</A></R>"},
    };
    return documents;
}

} // namespace vellicor::testing
