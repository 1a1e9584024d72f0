#include "base/xml_io.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"

#include <sstream>

namespace vellicor {
namespace {

constexpr unsigned Parse_Options = pugi::parse_full | pugi::parse_ws_pcdata_single;

std::string Position_Text(std::string_view text, std::ptrdiff_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    const auto end = static_cast<std::size_t>(offset) < text.size()
                         ? static_cast<std::size_t>(offset)
                         : text.size();
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ", offset " +
           std::to_string(offset);
}

} // namespace

Status Load_Xml_Text(std::string_view text, const std::filesystem::path& path,
                     pugi::xml_document& document) {
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), Parse_Options, pugi::encoding_auto);
    std::string problem = result ? std::string{} : std::string(result.description());
    std::ptrdiff_t offset = result.offset;
    // The parser passes ill-formed UTF-8 through; a value holding it would reach a bank as
    // some other byte.
    if (problem.empty() && result.encoding == pugi::encoding_utf8) {
        for (std::size_t i = 0; i < text.size();) {
            if (static_cast<unsigned char>(text[i]) < 0x80) {
                ++i;
                continue;
            }
            std::size_t length = 1;
            if (!Decode_Utf8(text, i, length)) {
                problem = "Byte that is not UTF-8";
                offset = static_cast<std::ptrdiff_t>(i);
                break;
            }
            i += length;
        }
    }
    // The parser accepts a second root element; a well-formed document has one.
    int elements = 0;
    for (pugi::xml_node node = document.first_child(); node && problem.empty();
         node = node.next_sibling()) {
        if (node.type() == pugi::node_element && ++elements > 1) {
            problem = "More than one root element";
            offset = node.offset_debug();
        }
    }
    if (!problem.empty()) {
        document.reset();
        return Failure::Text(Msg_Xml_Not_Well_Formed)
            .literal(Path_Utf8(path) + ": " + problem + " (" + Position_Text(text, offset) + ")");
    }
    return {};
}

Status Load_Xml_File(const std::filesystem::path& path, pugi::xml_document& document) {
    Result<std::string> content = Read_File(path);
    if (!content) {
        document.reset();
        return content.error();
    }
    return Load_Xml_Text(content.value(), path, document);
}

pugi::xml_node First_Top_Level_Node(const pugi::xml_document& document) {
    return document.first_child();
}

pugi::xml_node First_Top_Level_Element(const pugi::xml_document& document) {
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) {
            return node;
        }
    }
    return {};
}

pugi::xml_node Child_Named(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && name == node.name()) {
            return node;
        }
    }
    return {};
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
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (name == a.name()) {
            return std::string(a.value());
        }
    }
    return std::nullopt;
}

bool Xml_Text_Storable(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        const std::optional<char32_t> code = Decode_Utf8(text, i, length);
        if (!code) {
            return false;
        }
        const char32_t c = *code;
        const bool allowed = c == 0x09 || c == 0x0A || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
        if (!allowed) {
            return false;
        }
        i += length;
    }
    return true;
}

pugi::xml_node Append_Text_Element(pugi::xml_node parent, std::string_view name,
                                   std::string_view text) {
    pugi::xml_node element = parent.append_child(std::string(name).c_str());
    if (!text.empty()) {
        element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    }
    return element;
}

std::string Xml_Text(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    return out.str();
}

Status Save_Xml_File(const pugi::xml_document& document, const std::filesystem::path& path) {
    return Write_File_Atomic(path, Xml_Text(document));
}

} // namespace vellicor
