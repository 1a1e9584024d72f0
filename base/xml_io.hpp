#pragma once

#include "base/failure.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vellicor {

// The text of the top-level comment that configuration files carry after their root.
inline constexpr std::string_view Version_Comment = "SW_VERSION = 1.001";

// Which elements a reader wants in its tree, asked of each element in document order while the
// parser checks the text: `depth` is 1 for the root element, `attributes` the names and values
// in turn, ended by null. An element it refuses never enters the tree, nor anything inside it
// (which is not asked), so that rows nobody reads cost no memory; the whole document is still
// checked. An empty filter keeps everything.
using Xml_Element_Filter =
    std::function<bool(int depth, const char* name, const char* const* attributes)>;

// Parses a file keeping every node (of the elements `keep` keeps): the declaration, the document
// type, comments, processing instructions, CDATA sections and a text of blanks that is an
// element's only content or stands beside a CDATA section stay nodes of their own. A conforming
// parser decides well-formedness; encodings: UTF-8, UTF-16 with its byte-order mark, ISO-8859-1,
// US-ASCII and a declared "windows-1252". Fails with Msg_Xml_Not_Well_Formed (path, the parser's
// description, line, column and offset) for a document that is not well-formed, declares an
// entity, refers to declarations outside itself or names another encoding, with
// Msg_Xml_Too_Deep (more than 100 levels) or Msg_Xml_Too_Many_Nodes (more than 1,000,000
// elements, attributes and comments) and the path for one larger than the system reads, or with
// Msg_File_Not_Readable; the document is then empty.
Status Load_Xml_File(const std::filesystem::path& path, pugi::xml_document& document,
                     const Xml_Element_Filter& keep = {});

// The same for a text already in memory; `path` only names it in the message.
Status Load_Xml_Text(std::string_view text, const std::filesystem::path& path,
                     pugi::xml_document& document, const Xml_Element_Filter& keep = {});

// The document's first top-level node, whatever it is (a declaration or a comment included),
// as readers of configuration files take their root. Empty node for an empty document.
pugi::xml_node First_Top_Level_Node(const pugi::xml_document& document);

// The first top-level element, passing over a declaration, comments and processing
// instructions before it. Empty node when there is none.
pugi::xml_node First_Top_Level_Element(const pugi::xml_document& document);

// The warning for a document whose first top-level node is not an element (an XML declaration,
// a comment, a processing instruction or a document type before the root): readers that take the
// first top-level node as their root read nothing of it. Msg_Root_Not_First + path +
// Msg_Root_Not_First_Node + that node's markup as Quoted_Input quotes it; nothing when the root
// element stands first.
std::optional<Failure> Root_Not_First_Warning(const pugi::xml_document& document,
                                              const std::filesystem::path& path);

// The first child of `parent` whose name equals `name` exactly. Empty node when there is none.
pugi::xml_node Child_Named(pugi::xml_node parent, std::string_view name);

// A key's value: the text of the first child element named `name` when that element has no
// child (empty text) or exactly one text or CDATA child. Nothing when the key is unreadable.
std::optional<std::string> Read_Key(pugi::xml_node parent, std::string_view name);

// An attribute's value, or nothing when the element has no attribute of that exact name.
std::optional<std::string> Read_Attribute(pugi::xml_node element, std::string_view name);

// True when `text` is well-formed UTF-8 of characters that an element's text in an XML 1.0 file
// holds and gives back unchanged (a carriage return would come back as a line feed); the rule
// Save_Xml_File applies to every text, for callers that check a value before they build a file.
bool Xml_Text_Storable(std::string_view text);

// True when `text` is well-formed UTF-8 of characters that an XML 1.0 file holds at all: what an
// attribute value keeps, or a text whose line ends are written as character references. The
// rule of Xml_Text_Storable without its exception for the carriage return.
bool Xml_Attribute_Storable(std::string_view text);

// `text` with every character that Xml_Attribute_Storable refuses (an ill-formed UTF-8 sequence,
// a control character, NUL, U+FFFE, U+FFFF) replaced by U+FFFD, for documents that show a text to
// a reader rather than keep it. Never fails.
std::string Xml_Shown_Text(std::string_view text);

// The refusal of Save_Xml_File for a file at `path` whose value `name` holds a character that
// the file cannot store: Msg_File_Not_Writable, the path, ": " and Unstorable_Reason.
Failure Unstorable_Value(const std::filesystem::path& path, std::string_view name);

// Why a value `name` is refused, wherever it was to be written: "NAME holds a character that
// the file cannot store".
std::string Unstorable_Reason(std::string_view name);

// Appends an element holding `text` (no child node when the text is empty). A text holding
// NUL is kept so that Save_Xml_File refuses it.
pugi::xml_node Append_Text_Element(pugi::xml_node parent, std::string_view name,
                                   std::string_view text);

// Appends the attribute `name` holding `text`; a NUL is kept as Append_Text_Element keeps it.
void Append_Attribute(pugi::xml_node element, std::string_view name, std::string_view text);

// Serialises the document as UTF-8 without declaration and byte-order mark, indented.
std::string Xml_Text(const pugi::xml_document& document);

// Xml_Text of the document when every text and attribute value would read back unchanged;
// otherwise fails as Save_Xml_File does, naming `path`.
Result<std::string> Storable_Xml_Text(const pugi::xml_document& document,
                                      const std::filesystem::path& path);

// The one save rule of every XML writer: writes the document with Xml_Text through
// Write_File_Atomic when every text and attribute value would read back unchanged (well-formed
// UTF-8 of XML 1.0 characters, no carriage return in a text). Otherwise fails with
// Msg_File_Not_Writable naming the first such value, and the old file stays as it was.
Status Save_Xml_File(const pugi::xml_document& document, const std::filesystem::path& path);

} // namespace vellicor
