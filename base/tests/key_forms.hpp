#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor::testing {

// The forms a hand-edited key takes, with what a reader gets: every reader of a key (the
// settings dialog's load, the parameter bank, the ESI's identity) runs the same table, so that
// none of them drifts from the rule. A key is readable with no child or exactly one text or
// CDATA child; every other form is unreadable and the reader takes the key's default.
struct Key_Form {
    std::string what;
    std::string inner; // the element's content; the value is "7" wherever it is readable
    std::optional<std::string> value;

    std::string Element(std::string_view key) const {
        const std::string name(key);
        return "<" + name + ">" + inner + "</" + name + ">";
    }
};

inline const std::vector<Key_Form>& Key_Forms() {
    static const std::vector<Key_Form> forms{
        {"empty element", "", std::string()},
        {"one text", "7", "7"},
        {"one CDATA section", "<![CDATA[7]]>", "7"},
        {"blanks only", "   ", "   "},
        {"blanks, then CDATA", "   <![CDATA[7]]>", std::nullopt},
        {"CDATA, then a blank", "<![CDATA[7]]> ", std::nullopt},
        {"line break around CDATA", "\n  <![CDATA[7]]>\n", std::nullopt},
        {"text and CDATA", "7<![CDATA[7]]>", std::nullopt},
        {"comment and text", "<!-- c -->7", std::nullopt},
        {"blanks around a comment", " <!-- c --> ", std::nullopt},
        {"child element", "<x>7</x>", std::nullopt},
    };
    return forms;
}

} // namespace vellicor::testing
