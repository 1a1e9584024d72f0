#include "audit/configuration_report.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_settings.hpp"

#include <algorithm>
#include <array>
#include <pugixml.hpp>
#include <set>
#include <sstream>

namespace vellicor {
namespace {

// Column headers of the editors' grids in the string table.
constexpr std::array<int, 11> Listener_Headers{1014, 1015, 1016, 1017, 1040, 1018,
                                               1019, 1020, 1021, 1022, 1023};
constexpr std::array<int, 9> Variable_Headers{1514, 1515, 1516, 1517, 1519, 1520, 1521, 1522, 1523};

constexpr std::string_view Style =
    "body{font-family:Verdana,sans-serif;font-size:11px;background:#F8F7ED;margin:16px}"
    "h1{font-size:18px}h2{font-size:14px;margin-top:20px}"
    "table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 6px;"
    "text-align:left;vertical-align:top;white-space:pre-wrap}th{background:#E0FAFE}"
    "tr.error td{background:#FFD0D0}tr.warning td{background:#FFF4C0}"
    "svg text{font-size:9px}.listener{fill:#E0FAFE;stroke:#357}"
    ".variable{fill:#D8F5D0;stroke:#375}.conflict{fill:#FFB0B0;stroke:#C00;stroke-width:2}"
    "@media print{body{background:#FFF}}";

constexpr int Svg_Width = 1000;
constexpr int Svg_Margin = 30;
constexpr int Lane_Height = 22;

pugi::xml_node Element(pugi::xml_node parent, const char* name, std::string_view text = {}) {
    return Append_Text_Element(parent, name, text);
}

void Attribute(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name).set_value(value.c_str());
}

void Table(pugi::xml_node parent, const std::vector<std::string>& header,
           const std::vector<std::vector<std::string>>& rows,
           const std::vector<std::string>& row_classes = {}) {
    pugi::xml_node table = Element(parent, "table");
    pugi::xml_node head = Element(table, "tr");
    for (const std::string& h : header) {
        Element(head, "th", h);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        pugi::xml_node tr = Element(table, "tr");
        if (r < row_classes.size() && !row_classes[r].empty()) {
            Attribute(tr, "class", row_classes[r]);
        }
        for (const std::string& cell : rows[r]) {
            Element(tr, "td", cell);
        }
    }
}

std::vector<std::string> Texts(std::span<const int> indices, const Lang_Strings& strings) {
    std::vector<std::string> texts;
    for (const int index : indices) {
        texts.push_back(strings[index]);
    }
    return texts;
}

// One bar of the picture: where it lies in bytes and what it shows.
struct Bar {
    double first = 0;
    double end = 0;
    std::string label; // row number, drawn inside when there is room
    std::string title; // the tooltip
    bool conflict = false;
};

// Stacks bars that share bytes into lanes, so that an overlap shows as two bars.
std::vector<int> Lanes(const std::vector<Bar>& bars) {
    std::vector<int> lanes(bars.size(), 0);
    std::vector<double> lane_end;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        std::size_t lane = 0;
        while (lane < lane_end.size() && lane_end[lane] > bars[i].first) {
            ++lane;
        }
        if (lane == lane_end.size()) {
            lane_end.push_back(0);
        }
        lane_end[lane] = bars[i].end;
        lanes[i] = static_cast<int>(lane);
    }
    return lanes;
}

std::string Number(double value) {
    std::ostringstream out;
    out.precision(6);
    out << value;
    return out.str();
}

void Draw_Bars(pugi::xml_node svg, const std::vector<Bar>& bars, double scale, int axis_y,
               bool above, const char* css_class) {
    const std::vector<int> lanes = Lanes(bars);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& bar = bars[i];
        const double x = Svg_Margin + bar.first * scale;
        const double width = std::max(1.0, (bar.end - bar.first) * scale);
        const int y =
            above ? axis_y - (lanes[i] + 1) * Lane_Height : axis_y + 4 + lanes[i] * Lane_Height;
        pugi::xml_node rect = Element(svg, "rect");
        Attribute(rect, "x", Number(x));
        Attribute(rect, "y", Decimal_Text(y));
        Attribute(rect, "width", Number(width));
        Attribute(rect, "height", Decimal_Text(Lane_Height - 4));
        Attribute(rect, "class", bar.conflict ? std::string(css_class) + " conflict" : css_class);
        Element(rect, "title", bar.title);
        if (width >= 8.0 * static_cast<double>(bar.label.size()) + 2) {
            pugi::xml_node text = Element(svg, "text", bar.label);
            Attribute(text, "x", Number(x + 2));
            Attribute(text, "y", Decimal_Text(y + Lane_Height - 9));
        }
    }
}

void Data_Array_Picture(pugi::xml_node parent, const Configuration_View& view,
                        const std::vector<Finding>& findings, const Lang_Strings& strings) {
    std::set<int> listener_conflicts;
    std::set<int> variable_conflicts;
    for (const Finding& f : findings) {
        listener_conflicts.insert(f.Listener_Rows.begin(), f.Listener_Rows.end());
        variable_conflicts.insert(f.Variable_Rows.begin(), f.Variable_Rows.end());
    }
    std::vector<Bar> listeners;
    std::vector<Bar> variables;
    double extent = 16;
    for (const Listener_View& l : view.Listeners) {
        if (l.Compiled()) {
            listeners.push_back({static_cast<double>(l.First_Byte()),
                                 static_cast<double>(l.End_Byte()), Decimal_Text(l.Row),
                                 strings[Msg_Finding_Listener] + Listener_Label(l),
                                 listener_conflicts.contains(l.Row)});
            extent = std::max(extent, static_cast<double>(l.End_Byte()));
        }
    }
    for (const Variable_View& v : view.Variables) {
        if (v.Taken() && v.Placed && v.Size > 0) {
            const double first =
                static_cast<double>(v.First_Byte()) + (v.Is_Bool() ? v.Start_Bit / 8.0 : 0);
            const double end = v.Is_Bool() ? first + 1 / 8.0 : static_cast<double>(v.End_Byte());
            variables.push_back({first, end, Decimal_Text(v.Row),
                                 strings[Msg_Finding_Variable] + Variable_Label(v),
                                 variable_conflicts.contains(v.Row)});
            extent = std::max(extent, end);
        }
    }
    const auto by_start = [](const Bar& a, const Bar& b) { return a.first < b.first; };
    std::stable_sort(listeners.begin(), listeners.end(), by_start);
    std::stable_sort(variables.begin(), variables.end(), by_start);
    const auto lane_count = [](const std::vector<Bar>& bars) {
        const std::vector<int> lanes = Lanes(bars);
        return lanes.empty() ? 1 : 1 + *std::max_element(lanes.begin(), lanes.end());
    };
    const int above = lane_count(listeners);
    const int below = lane_count(variables);
    const int axis_y = 20 + above * Lane_Height;
    const int height = axis_y + 30 + below * Lane_Height;
    const double scale = (Svg_Width - 2.0 * Svg_Margin) / extent;

    pugi::xml_node svg = Element(parent, "svg");
    Attribute(svg, "xmlns", "http://www.w3.org/2000/svg");
    Attribute(svg, "width", Decimal_Text(Svg_Width));
    Attribute(svg, "height", Decimal_Text(height));
    Attribute(svg, "viewBox", "0 0 " + Decimal_Text(Svg_Width) + " " + Decimal_Text(height));
    Element(svg, "title", strings[Msg_Report_Data_Array]);

    pugi::xml_node axis = Element(svg, "line");
    Attribute(axis, "x1", Decimal_Text(Svg_Margin));
    Attribute(axis, "x2", Number(Svg_Margin + extent * scale));
    Attribute(axis, "y1", Decimal_Text(axis_y));
    Attribute(axis, "y2", Decimal_Text(axis_y));
    Attribute(axis, "stroke", "#000");
    // About ten labelled ticks at a round step (1, 2, 5, 10, 20, 50, ...).
    std::int64_t step = 1;
    for (int k = 0; extent / static_cast<double>(step) > 12; ++k) {
        step = (k % 3 == 1) ? step / 2 * 5 : step * 2;
    }
    for (std::int64_t byte = 0; static_cast<double>(byte) <= extent; byte += step) {
        const std::string x = Number(Svg_Margin + static_cast<double>(byte) * scale);
        pugi::xml_node tick = Element(svg, "line");
        Attribute(tick, "x1", x);
        Attribute(tick, "x2", x);
        Attribute(tick, "y1", Decimal_Text(axis_y));
        Attribute(tick, "y2", Decimal_Text(axis_y + 4));
        Attribute(tick, "stroke", "#000");
        pugi::xml_node label = Element(svg, "text", Decimal_Text(byte));
        Attribute(label, "x", x);
        Attribute(label, "y", Decimal_Text(height - 4));
        Attribute(label, "text-anchor", "middle");
    }
    pugi::xml_node caption = Element(svg, "text", strings[Msg_Report_Byte_Offset]);
    Attribute(caption, "x", "2");
    Attribute(caption, "y", "12");
    Draw_Bars(svg, listeners, scale, axis_y, true, "listener");
    Draw_Bars(svg, variables, scale, axis_y + 8, false, "variable");
}

} // namespace

std::string Configuration_Report(std::string_view name, const Configuration_View& view,
                                 const std::vector<Finding>& findings,
                                 const Lang_Strings& strings) {
    pugi::xml_document document;
    pugi::xml_node html = document.append_child("html");
    Attribute(html, "xmlns", "http://www.w3.org/1999/xhtml");
    pugi::xml_node head = Element(html, "head");
    Attribute(Element(head, "meta"), "charset", "utf-8");
    const std::string title = strings[Msg_Report_Title] + std::string(name);
    Element(head, "title", title);
    Element(head, "style", Style);
    pugi::xml_node body = Element(html, "body");
    Element(body, "h1", title);

    Element(body, "h2", strings[Msg_Report_Settings]);
    std::vector<std::vector<std::string>> settings;
    for (const ParGen_Key_Text& key : ParGen_Key_Texts(view.Settings)) {
        settings.push_back({std::string(key.Key), key.Text});
    }
    Table(body, {strings[Msg_Report_Key], strings[Msg_Report_Value]}, settings);

    Element(body, "h2", strings[Msg_Report_Listeners]);
    std::vector<std::vector<std::string>> listeners;
    for (const Listener_View& l : view.Listeners) {
        std::vector<std::string>& row = listeners.emplace_back();
        row.push_back(Decimal_Text(l.Row));
        row.insert(row.end(), l.Attributes.begin(), l.Attributes.end());
    }
    Table(body, Texts(Listener_Headers, strings), listeners);

    Element(body, "h2", strings[Msg_Report_Variables]);
    std::vector<std::vector<std::string>> variables;
    for (const Variable_View& v : view.Variables) {
        const EtherCAT_Variable& f = v.File;
        variables.push_back({Decimal_Text(v.Row), f.Enable, f.Type, f.Length, f.Name, f.InitValue,
                             v.Placed ? Decimal_Text(v.Position) : "",
                             v.Placed ? Decimal_Text(v.Start_Bit) : "", f.Mnemonic});
    }
    Table(body, Texts(Variable_Headers, strings), variables);

    Element(body, "h2", strings[Msg_Report_Findings]);
    if (findings.empty()) {
        Element(body, "p", strings[Msg_Report_No_Findings]);
    } else {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> classes;
        for (const Finding& f : findings) {
            const bool error = f.Level == Severity::Error;
            rows.push_back({strings[error ? Msg_Severity_Error : Msg_Severity_Warning],
                            Compose_Message(f.Message, strings),
                            Compose_Message(f.Advice, strings)});
            classes.push_back(error ? "error" : "warning");
        }
        Table(
            body,
            {strings[Msg_Report_Severity], strings[Msg_Report_Finding], strings[Msg_Report_Advice]},
            rows, classes);
    }

    Element(body, "h2", strings[Msg_Report_Data_Array]);
    Data_Array_Picture(body, view, findings, strings);

    std::ostringstream out;
    // No empty-element tags: an HTML parser would take "<td/>" for an opening tag.
    document.save(out, " ",
                  pugi::format_indent | pugi::format_no_declaration |
                      pugi::format_no_empty_element_tags,
                  pugi::encoding_utf8);
    return "<!DOCTYPE html>\n" + out.str() + "\n";
}

} // namespace vellicor
