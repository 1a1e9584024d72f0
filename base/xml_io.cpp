#include "base/xml_io.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/windows_1252.hpp"

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <memory>
#include <utility>
#include <vector>

namespace vellicor {
namespace {

// pugixml builds the tree, keeping declaration, document type, comments, processing
// instructions, CDATA and a text of blanks that is an element's only child as nodes of their own.
constexpr unsigned Parse_Options = pugi::parse_full | pugi::parse_ws_pcdata_single;
// A document with a text of blanks beside a CDATA section keeps every text of blanks while the
// tree is built, so that such an element still counts both of its children (see Keep_Blanks).
constexpr unsigned Parse_Options_With_Blanks = pugi::parse_full | pugi::parse_ws_pcdata;

// Bounds far beyond any file of the system (they nest four levels deep and hold some thousand
// rows at most), so that memory stays a small multiple of the file: expat keeps every open
// element, and the tree takes some 50 bytes per node, many times what a short element or
// attribute takes in the file.
constexpr int Max_Element_Depth = 100;
constexpr std::size_t Max_Nodes = 1'000'000; // elements, attributes, comments, instructions

// Expat copies each piece of text it is given into a buffer of its own: pieces that start small
// and double up to a bound keep that copy far below the file's size, while a token longer than
// a piece (a huge attribute value) is scanned again only a few times.
constexpr std::size_t First_Gate_Piece = 64 * 1024;
constexpr std::size_t Largest_Gate_Piece = 16 * 1024 * 1024;

// What expat, the one judge of well-formedness, found while reading a text.
struct Gate {
    XML_Parser parser = nullptr;
    std::string refusal; // our own reason when a handler stopped the parser
    std::string unknown_encoding;
    std::string declared_encoding; // lower case
    int depth = 0;
    std::size_t nodes = 0;
    // The elements the caller's filter leaves out of the tree, as byte ranges of the text.
    const Xml_Element_Filter* keep = nullptr;
    std::string_view text;
    int dropped_depth = 0; // of the element being left out, 0 outside one
    std::size_t drop_start = 0;
    std::size_t drop_end = 0;
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
    // A well-formed document larger than the system reads: the message that says which bound.
    int bound_exceeded = 0;

    // What the open elements hold so far, innermost last: enough to tell whether a text of
    // blanks stands beside a CDATA section in one element, which the tree would otherwise drop.
    struct Open_Element {
        bool cdata = false;
        bool blank_text = false;
    };
    std::vector<Open_Element> open;
    bool in_cdata = false;
    bool in_text = false;
    bool text_blank = true;
    bool blanks_beside_cdata = false;

    void Refuse(std::string reason) {
        if (refusal.empty()) {
            refusal = std::move(reason);
            XML_StopParser(parser, XML_FALSE);
        }
    }

    void Refuse_Bound(int message) {
        if (refusal.empty()) {
            bound_exceeded = message;
        }
        Refuse("bound");
    }

    // Ends the text that ran up to another node of the innermost element.
    void End_Text() {
        if (in_text && text_blank && !open.empty()) {
            open.back().blank_text = true;
        }
        in_text = false;
        text_blank = true;
    }
};

Gate& Gate_Of(void* data) {
    return *static_cast<Gate*>(data);
}

std::string Lower_Ascii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return lower;
}

void XMLCALL On_Xml_Declaration(void* data, const XML_Char* version, const XML_Char* encoding,
                                int /*standalone*/) {
    if (version != nullptr && encoding != nullptr) {
        Gate_Of(data).declared_encoding = Lower_Ascii(encoding);
    }
}

// Entities are refused outright: the system's files never declare any, and expanding them is
// how a small file grows without bound.
void XMLCALL On_Entity_Declaration(void* data, const XML_Char* name, int /*parameter*/,
                                   const XML_Char*, int, const XML_Char*, const XML_Char*,
                                   const XML_Char*, const XML_Char*) {
    Gate_Of(data).Refuse(std::string("The document type declares the entity \"") + name +
                         "\", which these files may not carry");
}

// A document type that names declarations outside the file would let undefined entities pass
// silently; these files are always complete in themselves.
int XMLCALL On_Not_Standalone(void* data) {
    Gate_Of(data).Refuse("The document type refers to declarations outside the file");
    return XML_STATUS_ERROR;
}

void Count_Nodes(Gate& gate, std::size_t nodes) {
    gate.nodes += nodes;
    if (gate.nodes > Max_Nodes) {
        gate.Refuse_Bound(Msg_Xml_Too_Many_Nodes);
    }
}

// Where the current event's markup ends in the text.
std::size_t Event_End(XML_Parser parser) {
    return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser)) +
           static_cast<std::size_t>(XML_GetCurrentByteCount(parser));
}

void XMLCALL On_Start_Element(void* data, const XML_Char* name, const XML_Char** attributes) {
    Gate& gate = Gate_Of(data);
    gate.End_Text();
    if (++gate.depth > Max_Element_Depth) {
        gate.Refuse_Bound(Msg_Xml_Too_Deep);
        return;
    }
    gate.open.emplace_back();
    std::size_t nodes = 1;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
        ++nodes;
    }
    Count_Nodes(gate, nodes);
    if (gate.dropped_depth == 0 && gate.keep != nullptr &&
        !(*gate.keep)(gate.depth, name, attributes)) {
        gate.dropped_depth = gate.depth;
        gate.drop_start = static_cast<std::size_t>(XML_GetCurrentByteIndex(gate.parser));
        gate.drop_end = Event_End(gate.parser);
    }
}

void XMLCALL On_End_Element(void* data, const XML_Char*) {
    Gate& gate = Gate_Of(data);
    if (gate.dropped_depth == gate.depth) {
        // An empty-element tag ends with its start event; an end tag after it.
        const std::size_t end = std::max(gate.drop_end, Event_End(gate.parser));
        // Neighbours with only blanks between them are one range, so that a million left-out
        // rows cost one range rather than a million.
        auto& dropped = gate.dropped;
        const bool adjoins =
            !dropped.empty() &&
            gate.text.substr(dropped.back().second, gate.drop_start - dropped.back().second)
                    .find_first_not_of(" \t\r\n") == std::string_view::npos;
        if (adjoins) {
            dropped.back().second = end;
        } else {
            dropped.emplace_back(gate.drop_start, end);
        }
        gate.dropped_depth = 0;
    }
    gate.End_Text();
    --gate.depth;
    if (!gate.open.empty()) {
        const Gate::Open_Element& element = gate.open.back();
        gate.blanks_beside_cdata =
            gate.blanks_beside_cdata || (element.cdata && element.blank_text);
        gate.open.pop_back();
    }
}

// Only what decides the blanks above: a text is blank while it holds nothing but what the tree
// counts as blank (space, tab, line feed, carriage return).
void XMLCALL On_Character_Data(void* data, const XML_Char* text, int length) {
    Gate& gate = Gate_Of(data);
    if (gate.in_cdata || gate.open.empty()) {
        return;
    }
    gate.in_text = true;
    for (int i = 0; i < length && gate.text_blank; ++i) {
        const char c = text[i];
        gate.text_blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
}

void XMLCALL On_Comment(void* data, const XML_Char*) {
    Gate_Of(data).End_Text();
    Count_Nodes(Gate_Of(data), 1);
}

void XMLCALL On_Processing_Instruction(void* data, const XML_Char*, const XML_Char*) {
    Gate_Of(data).End_Text();
    Count_Nodes(Gate_Of(data), 1);
}

void XMLCALL On_Start_Cdata_Section(void* data) {
    Gate& gate = Gate_Of(data);
    gate.End_Text();
    gate.in_cdata = true;
    if (!gate.open.empty()) {
        gate.open.back().cdata = true;
    }
    Count_Nodes(gate, 1);
}

void XMLCALL On_End_Cdata_Section(void* data) {
    Gate_Of(data).in_cdata = false;
}

void XMLCALL On_Skipped_Entity(void* data, const XML_Char* name, int /*parameter*/) {
    Gate_Of(data).Refuse(std::string("Undefined entity \"") + name + "\"");
}

// Hand-edited files saved on Windows declare its code page; expat reads every other encoding
// it knows by itself, and any further name is refused.
int XMLCALL On_Unknown_Encoding(void* data, const XML_Char* name, XML_Encoding* info) {
    if (Lower_Ascii(name) != "windows-1252") {
        Gate_Of(data).unknown_encoding = name;
        return XML_STATUS_ERROR;
    }
    for (int byte = 0; byte < 256; ++byte) {
        info->map[byte] = static_cast<int>(Windows_1252_Code(static_cast<unsigned char>(byte)));
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

struct Parser_Release {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// What the gate found in a text.
struct Gate_Verdict {
    std::string refusal;           // expat's reason with where it stopped; empty when well-formed
    int bound_exceeded = 0;        // a well-formed text larger than the system reads: its message
    std::string declared_encoding; // what the declaration names, in lower case
    bool blanks_beside_cdata = false;
    // The byte ranges of the elements that the filter leaves out, in order.
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
};

Gate_Verdict Run_Gate(std::string_view text, const Xml_Element_Filter& keep) {
    Gate_Verdict verdict;
    const std::unique_ptr<XML_ParserStruct, Parser_Release> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        verdict.refusal = "Out of memory";
        return verdict;
    }
    Gate gate;
    gate.parser = parser.get();
    gate.keep = keep ? &keep : nullptr;
    gate.text = text;
    XML_SetUserData(parser.get(), &gate);
    XML_SetXmlDeclHandler(parser.get(), On_Xml_Declaration);
    XML_SetEntityDeclHandler(parser.get(), On_Entity_Declaration);
    XML_SetNotStandaloneHandler(parser.get(), On_Not_Standalone);
    XML_SetSkippedEntityHandler(parser.get(), On_Skipped_Entity);
    XML_SetUnknownEncodingHandler(parser.get(), On_Unknown_Encoding, &gate);
    XML_SetElementHandler(parser.get(), On_Start_Element, On_End_Element);
    XML_SetCharacterDataHandler(parser.get(), On_Character_Data);
    XML_SetCommentHandler(parser.get(), On_Comment);
    XML_SetProcessingInstructionHandler(parser.get(), On_Processing_Instruction);
    XML_SetCdataSectionHandler(parser.get(), On_Start_Cdata_Section, On_End_Cdata_Section);

    XML_Status status = XML_STATUS_OK;
    std::size_t at = 0;
    std::size_t piece = First_Gate_Piece;
    do {
        const std::size_t length = std::min(piece, text.size() - at);
        piece = std::min(2 * piece, Largest_Gate_Piece);
        const bool last = at + length == text.size();
        status = XML_Parse(parser.get(), text.data() + at, static_cast<int>(length),
                           last ? XML_TRUE : XML_FALSE);
        at += length;
    } while (status == XML_STATUS_OK && at < text.size());
    verdict.declared_encoding = gate.declared_encoding;
    verdict.blanks_beside_cdata = gate.blanks_beside_cdata;
    if (status == XML_STATUS_OK) {
        verdict.dropped = std::move(gate.dropped);
        return verdict;
    }
    if (gate.bound_exceeded != 0) {
        verdict.bound_exceeded = gate.bound_exceeded;
        return verdict;
    }
    std::string reason = gate.refusal;
    if (reason.empty()) {
        reason = XML_ErrorString(XML_GetErrorCode(parser.get()));
        if (!gate.unknown_encoding.empty()) {
            reason += " \"" + gate.unknown_encoding + "\"";
        }
    }
    // Expat knows no byte index where it found no element at all (an empty or blank text):
    // it stopped at the end.
    const XML_Index stopped = XML_GetCurrentByteIndex(parser.get());
    const std::string offset =
        std::to_string(stopped >= 0 ? static_cast<unsigned long long>(stopped) : text.size());
    verdict.refusal = reason + " (line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                      ", column " + std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1) +
                      ", offset " + offset + ")";
    return verdict;
}

// Drops the texts of blanks that the usual options would not have kept (formatting between
// elements, blanks beside a comment), keeping those of an element that also holds a CDATA
// section: there a key counts each of them as a child of its own.
void Keep_Blanks_Beside_Cdata_Only(pugi::xml_node parent) {
    bool cdata = false;
    std::size_t children = 0;
    for (const pugi::xml_node child : parent.children()) {
        cdata = cdata || child.type() == pugi::node_cdata;
        ++children;
    }
    for (pugi::xml_node child = parent.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element) {
            Keep_Blanks_Beside_Cdata_Only(child);
        } else if (child.type() == pugi::node_pcdata && !cdata && children > 1 &&
                   std::string_view(child.value()).find_first_not_of(" \t\n\r") ==
                       std::string_view::npos) {
            parent.remove_child(child);
        }
        child = next;
    }
}

// Hands a copy of `text` to the document to parse in place, and empties `source` (the string
// `text` lies in, when the caller owns one) before the tree grows, so that the tree and the
// file's text are never held twice.
pugi::xml_parse_result Load_Own_Copy(std::string_view text, pugi::xml_encoding encoding,
                                     unsigned options, pugi::xml_document& document,
                                     std::string* source) {
    const std::size_t size = text.size();
    void* buffer = pugi::get_memory_allocation_function()(std::max<std::size_t>(size, 1));
    if (buffer == nullptr) {
        pugi::xml_parse_result result;
        result.status = pugi::status_out_of_memory;
        return result;
    }
    std::memcpy(buffer, text.data(), size);
    if (source != nullptr) {
        *source = std::string();
    }
    return document.load_buffer_inplace_own(buffer, size, options, encoding);
}

// Builds the tree of a text the gate accepted, decoded as expat decoded it: a byte-order mark
// first, then UTF-16 recognised by its first character, then the declared encoding.
pugi::xml_parse_result Build_Tree(std::string_view text, const Gate_Verdict& verdict,
                                  pugi::xml_document& document, std::string* source) {
    const std::string& declared_encoding = verdict.declared_encoding;
    const unsigned options =
        verdict.blanks_beside_cdata ? Parse_Options_With_Blanks : Parse_Options;
    const bool byte_order_mark = text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
                                 text.starts_with("\xFE\xFF");
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    if (byte_order_mark) {
        encoding = pugi::encoding_auto;
    } else if (text.starts_with(std::string_view("<\0", 2))) {
        encoding = pugi::encoding_utf16_le;
    } else if (text.starts_with(std::string_view("\0<", 2))) {
        encoding = pugi::encoding_utf16_be;
    } else if (declared_encoding == "iso-8859-1") {
        encoding = pugi::encoding_latin1;
    } else if (declared_encoding == "windows-1252") {
        std::string utf8 = Windows_1252_To_Utf8(text);
        if (source != nullptr) {
            *source = std::string();
        }
        return Load_Own_Copy(utf8, pugi::encoding_utf8, options, document, &utf8);
    }
    return Load_Own_Copy(text, encoding, options, document, source);
}

// A character that an XML 1.0 file holds and gives back unchanged: a carriage return comes
// back as a line feed in a text, while attribute values are written with it escaped.
bool Storable_Character(char32_t c, bool in_attribute) {
    return c == 0x09 || c == 0x0A || (c == 0x0D && in_attribute) || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
}

bool Storable_Text(std::string_view text, bool in_attribute) {
    bool storable = true;
    For_Each_Utf8_Character(text, [&](std::optional<char32_t> code, std::string_view) {
        storable = storable && code && Storable_Character(*code, in_attribute);
    });
    return storable;
}

// The name of the first value in the tree that the file would not give back unchanged, or
// nothing when every value is storable.
std::optional<std::string> First_Unstorable_Value(const pugi::xml_document& document) {
    struct Finder : pugi::xml_tree_walker {
        std::optional<std::string> found;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                if (!Storable_Text(node.value(), false)) {
                    found = node.parent().name();
                }
            } else if (node.type() == pugi::node_element) {
                for (const pugi::xml_attribute a : node.attributes()) {
                    if (!Storable_Text(a.value(), true)) {
                        found = a.name();
                        break;
                    }
                }
            }
            return !found;
        }
    } finder;
    pugi::xml_node(document).traverse(finder);
    return finder.found;
}

// pugixml keeps a value only up to a NUL; U+FFFF in its place, which no file can hold either,
// lets the save rule refuse the value instead of the file cutting it short unnoticed.
std::string Tree_Value(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (const char c : text) {
        if (c == '\0') {
            value += "\xEF\xBF\xBF";
        } else {
            value += c;
        }
    }
    return value;
}

bool Element_Named(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && name == node.name();
}

// `text` without the byte ranges `dropped` (in order, not overlapping).
std::string Without_Ranges(std::string_view text,
                           const std::vector<std::pair<std::size_t, std::size_t>>& dropped) {
    std::string kept;
    std::size_t at = 0;
    for (const auto& [start, end] : dropped) {
        kept.append(text.substr(at, start - at));
        at = end;
    }
    kept.append(text.substr(at));
    return kept;
}

// Gates `text` and builds its tree of what `keep` keeps; `source`, when given, is the string
// `text` lies in, emptied as soon as the tree has its own copy.
Status Load_Document(std::string_view text, std::string* source, const std::filesystem::path& path,
                     pugi::xml_document& document, const Xml_Element_Filter& keep) {
    document.reset();
    const Gate_Verdict verdict = Run_Gate(text, keep);
    if (verdict.bound_exceeded != 0) {
        return Failure::Text(verdict.bound_exceeded).literal(Path_Utf8(path));
    }
    std::string problem = verdict.refusal;
    std::string kept;
    if (problem.empty() && !verdict.dropped.empty()) {
        // Whole elements leave a well-formed text behind, in the same encoding: the tree is
        // built from it alone.
        kept = Without_Ranges(text, verdict.dropped);
        if (source != nullptr) {
            *source = std::string();
        }
        text = kept;
        source = &kept;
    }
    if (problem.empty()) {
        // The gate has accepted the text; a tree that still fails to build is reported alike.
        const pugi::xml_parse_result built = Build_Tree(text, verdict, document, source);
        if (!built) {
            problem =
                std::string(built.description()) + " (offset " + std::to_string(built.offset) + ")";
        } else if (verdict.blanks_beside_cdata) {
            Keep_Blanks_Beside_Cdata_Only(document);
        }
    }
    if (!problem.empty()) {
        document.reset();
        return Failure::Text(Msg_Xml_Not_Well_Formed).literal(Path_Utf8(path) + ": " + problem);
    }
    return {};
}

} // namespace

Status Load_Xml_Text(std::string_view text, const std::filesystem::path& path,
                     pugi::xml_document& document, const Xml_Element_Filter& keep) {
    return Load_Document(text, nullptr, path, document, keep);
}

Status Load_Xml_File(const std::filesystem::path& path, pugi::xml_document& document,
                     const Xml_Element_Filter& keep) {
    document.reset();
    Result<std::string> content = Read_File(path);
    if (!content) {
        return content.error();
    }
    return Load_Document(content.value(), &content.value(), path, document, keep);
}

pugi::xml_node First_Top_Level_Node(const pugi::xml_document& document) {
    return document.first_child();
}

pugi::xml_node First_Top_Level_Element(const pugi::xml_document& document) {
    return document.find_child(
        [](pugi::xml_node node) { return node.type() == pugi::node_element; });
}

std::optional<Failure> Root_Not_First_Warning(const pugi::xml_document& document,
                                              const std::filesystem::path& path) {
    const pugi::xml_node first = First_Top_Level_Node(document);
    if (!first || first.type() == pugi::node_element) {
        return std::nullopt;
    }
    std::ostringstream markup;
    first.print(markup, "", pugi::format_raw, pugi::encoding_utf8);
    return Failure::Text(Msg_Root_Not_First)
        .literal(Path_Utf8(path))
        .text(Msg_Root_Not_First_Node)
        .literal(Quoted_Input(markup.str()));
}

pugi::xml_node Child_Named(pugi::xml_node parent, std::string_view name) {
    return parent.find_child([name](pugi::xml_node node) { return Element_Named(node, name); });
}

std::optional<std::string> Read_Key(pugi::xml_node parent, std::string_view name) {
    const pugi::xml_node element = Child_Named(parent, name);
    if (!element) {
        return std::nullopt;
    }
    const pugi::xml_node first = element.first_child();
    if (!first) {
        return std::string{};
    }
    const bool character_data =
        first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata;
    if (!character_data || first.next_sibling()) {
        return std::nullopt;
    }
    return std::string(first.value());
}

std::optional<std::string> Read_Attribute(pugi::xml_node element, std::string_view name) {
    const pugi::xml_attribute attribute = element.attribute(std::string(name).c_str());
    if (!attribute) {
        return std::nullopt;
    }
    return std::string(attribute.value());
}

bool Xml_Text_Storable(std::string_view text) {
    return Storable_Text(text, false);
}

bool Xml_Attribute_Storable(std::string_view text) {
    return Storable_Text(text, true);
}

std::string Xml_Shown_Text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    For_Each_Utf8_Character(text,
                            [&shown](std::optional<char32_t> code, std::string_view character) {
                                if (code && Storable_Character(*code, true)) {
                                    shown.append(character);
                                } else {
                                    shown.append("\xEF\xBF\xBD");
                                }
                            });
    return shown;
}

Failure Unstorable_Value(const std::filesystem::path& path, std::string_view name) {
    return Failure::Text(Msg_File_Not_Writable)
        .literal(Path_Utf8(path) + ": " + Unstorable_Reason(name));
}

std::string Unstorable_Reason(std::string_view name) {
    return std::string(name) + " holds a character that the file cannot store";
}

pugi::xml_node Append_Text_Element(pugi::xml_node parent, std::string_view name,
                                   std::string_view text) {
    pugi::xml_node element = parent.append_child(std::string(name).c_str());
    if (!text.empty()) {
        element.append_child(pugi::node_pcdata).set_value(Tree_Value(text).c_str());
    }
    return element;
}

void Append_Attribute(pugi::xml_node element, std::string_view name, std::string_view text) {
    element.append_attribute(std::string(name).c_str()).set_value(Tree_Value(text).c_str());
}

std::string Xml_Text(const pugi::xml_document& document) {
    // Written straight into the string: a stream would hold the text twice.
    struct String_Writer : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override {
            text.append(static_cast<const char*>(data), size);
        }
    } writer;
    document.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    return std::move(writer.text);
}

Result<std::string> Storable_Xml_Text(const pugi::xml_document& document,
                                      const std::filesystem::path& path) {
    if (const std::optional<std::string> name = First_Unstorable_Value(document)) {
        return Unstorable_Value(path, *name);
    }
    return Xml_Text(document);
}

Status Save_Xml_File(const pugi::xml_document& document, const std::filesystem::path& path) {
    const Result<std::string> text = Storable_Xml_Text(document, path);
    return text ? Write_File_Atomic(path, text.value()) : Status(text.error());
}

} // namespace vellicor
