#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace vellicor::testing {

// A fresh empty folder for one test, removed with everything in it afterwards.
class Temp_Folder {
public:
    Temp_Folder() {
        static std::atomic<unsigned> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("vellicor-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Temp_Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Temp_Folder(const Temp_Folder&) = delete;
    Temp_Folder& operator=(const Temp_Folder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void Write_Text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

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
