#pragma once

#include "base/tests/temp_folder.hpp"

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vellicor::testing {

// The element tree of an XML file in one line: name(children) or name=text, attributes as
// [name], so that a mismatch shows which element is wrong. "unreadable" when it does not parse.
inline std::string Tree_Of(pugi::xml_node node) {
    std::string out = node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        out += std::string("[") + a.name() + "]";
    }
    pugi::xml_node child = node.first_child();
    if (!child || child.type() == pugi::node_pcdata) {
        return out + "=" + node.child_value();
    }
    out += "(";
    for (; child; child = child.next_sibling()) {
        out += (child.type() == pugi::node_element ? Tree_Of(child) : std::string("?")) + " ";
    }
    out.back() = ')';
    return out;
}

inline std::string Tree_Text(const std::filesystem::path& path) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str(), pugi::parse_full)) {
        return "unreadable";
    }
    std::string out;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        out += node.type() == pugi::node_element ? Tree_Of(node) : std::string("?");
    }
    return out;
}

// The tree that closing writes for a first start.
inline constexpr std::string_view Default_Settings_Tree =
    "Conf_Settings(lastproj(projectname=) lastipadd(ipaddress=192.168.2.205) "
    "lastlang(language=English) lastinternet(enable_internet=0 enable_update=0 "
    "enable_jump_field_tables=0 Double_Click_Auto_Size=0))";

} // namespace vellicor::testing
