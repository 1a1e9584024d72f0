#include "audit/configuration_report.hpp"

#include "audit/data_array_map.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/ethercat_editor.hpp"
#include "nmea/nmea_editor.hpp"

#include <algorithm>
#include <array>
#include <pugixml.hpp>
#include <sstream>

namespace vellicor {
namespace {

// The pre-wrap rule keeps runs of blanks and line breaks in the cells visible. The row classes
// "error" and "warning" are the ones Configuration_Report gives the findings, so the names must
// change in both places together.
constexpr std::string_view Style =
    "body{font-family:Verdana,sans-serif;font-size:11px;background:#F8F7ED;margin:16px}"
    "h1{font-size:18px}h2{font-size:14px;margin-top:20px}"
    "table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 6px;"
    "text-align:left;vertical-align:top;white-space:pre-wrap}th{background:#E0FAFE}"
    "tr.error td{background:#FFD0D0}tr.warning td{background:#FFF4C0}"
    "@media print{body{background:#FFF}}";

// "#RRGGBB".
std::string Css(Map_Colour colour) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text = "#";
    for (const std::uint8_t part : {colour.Red, colour.Green, colour.Blue}) {
        // The high four bits pick the first digit and the low four the second: 0xE0 gives 14 and
        // 0, hence "E0".
        text += Hex[part >> 4];
        text += Hex[part & 0x0F];
    }
    return text;
}

// Leaves the rule without its closing brace, so that the caller can add further properties before
// closing it, as Svg_Style does with the stroke width of a conflict.
std::string Css(std::string_view selector, const Map_Pen& pen) {
    return std::string(selector) + "{fill:" + Css(pen.Fill) + ";stroke:" + Css(pen.Stroke);
}

// The picture carries its own style, so that it reads the same cut out of the page.
std::string Svg_Style() {
    return "text{font-family:Verdana,sans-serif;font-size:8px}.axis{stroke:#000}" +
           Css(".listener rect", Map_Listener_Pen) + "}" + Css(".variable rect", Map_Variable_Pen) +
           "}" + Css(".conflict rect", Map_Conflict_Pen) +
           ";stroke-width:1.5}.outside{fill:" + Css(Map_Outside_Fill) +
           "}.mark{stroke:" + Css(Map_Mark) + ";stroke-width:2}.mark_text{fill:" + Css(Map_Mark) +
           "}.fold{stroke:#888;stroke-dasharray:4 3}"
           ".fold_text{fill:#555;paint-order:stroke;stroke:#fff;stroke-width:3px}";
}

// The picture takes the map's default metrics in SVG units: every byte 20 wide, so that a field
// of one byte still shows its row number in the 8-pixel type.
constexpr double Char_Width = 5.0; // of the 8-pixel type, digits included

// Every text of the page goes through the rule of the XML writers: what no XML file can hold
// (a control character of a language file, say) shows as U+FFFD instead of breaking the page.
pugi::xml_node Element(pugi::xml_node parent, const char* name, std::string_view text = {}) {
    return Append_Text_Element(parent, name, Xml_Shown_Text(text));
}

// The counterpart of Element for attribute values: they pass through the same replacement of
// characters that XML cannot hold.
void Attribute(pugi::xml_node node, const char* name, const std::string& value) {
    Append_Attribute(node, name, Xml_Shown_Text(value));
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
        // `row_classes` may be shorter than `rows`, or left out. A row without a class, or with an
        // empty one, gets no class attribute.
        if (r < row_classes.size() && !row_classes[r].empty()) {
            Attribute(tr, "class", row_classes[r]);
        }
        for (const std::string& cell : rows[r]) {
            Element(tr, "td", cell);
        }
    }
}

// A cell of the tables as the page shows it: a text of the file, at most this long, so that the
// page's size follows the rows it shows rather than what a hand-edited file holds in them.
constexpr std::size_t Shown_Cell_Bytes = 1024;

std::string Cell(std::string_view text) {
    return Bounded_Prefix(text, Shown_Cell_Bytes);
}

// The column headers of an editor's grid, as the editor shows them.
std::vector<std::string> Headers(std::span<const Column_Form> forms, const Lang_Strings& strings) {
    std::vector<std::string> texts;
    for (const Column_Form& form : forms) {
        texts.push_back(strings[form.Header]);
    }
    return texts;
}

// Six significant digits with no trailing zeros: 20.0 gives "20" and 101.5 gives "101.5". From a
// million upwards the stream would change to exponent form.
std::string Number(double value) {
    std::ostringstream out;
    out.precision(6);
    out << value;
    return out.str();
}

pugi::xml_node Rect(pugi::xml_node parent, double x, double y, double width, double height) {
    pugi::xml_node rect = Element(parent, "rect");
    Attribute(rect, "x", Number(x));
    Attribute(rect, "y", Number(y));
    Attribute(rect, "width", Number(width));
    Attribute(rect, "height", Number(height));
    return rect;
}

// The class is what makes the line visible, since SVG draws no stroke by default; it has to be one
// that Svg_Style gives a stroke, such as "axis" or "mark".
pugi::xml_node Line(pugi::xml_node parent, double x1, double y1, double x2, double y2,
                    const char* css_class) {
    pugi::xml_node line = Element(parent, "line");
    Attribute(line, "x1", Number(x1));
    Attribute(line, "y1", Number(y1));
    Attribute(line, "x2", Number(x2));
    Attribute(line, "y2", Number(y2));
    Attribute(line, "class", css_class);
    return line;
}

// `y` is the baseline of the text. Without an anchor the text starts at `x`; with "end" it
// finishes there.
pugi::xml_node Text(pugi::xml_node parent, std::string_view text, double x, double y,
                    const char* anchor = nullptr) {
    pugi::xml_node node = Element(parent, "text", text);
    Attribute(node, "x", Number(x));
    Attribute(node, "y", Number(y));
    if (anchor != nullptr) {
        Attribute(node, "text-anchor", anchor);
    }
    return node;
}

// The label that fits `width`: the row number and as much of the name as there is room for,
// cut with an ellipsis; the row alone, or nothing, where less fits (the tooltip names the box).
std::string Label(const Map_Box& box, double width) {
    // Counts the characters that fit after two units of margin: a box 20 wide has room for 18 / 5
    // = 3.6, so 3. The lower bound of 0 matters for boxes narrower than the margin, as a negative
    // number must not be converted to an unsigned one.
    const auto fits = static_cast<std::size_t>(std::max(0.0, (width - 2) / Char_Width));
    const std::string row = Decimal_Text(box.Row);
    std::vector<std::string_view> characters;
    // Splits the name into characters rather than bytes, so that the cut never falls inside a
    // multi-byte character. The views point into box.Name.
    For_Each_Utf8_Character(box.Name, [&characters](std::optional<char32_t>, std::string_view c) {
        characters.push_back(c);
    });
    if (fits < row.size()) {
        return {};
    }
    // Row number, a blank and the whole name: row 12 with the name "Speed" needs 2 + 1 + 5 = 8
    // characters.
    if (fits >= row.size() + 1 + characters.size()) {
        return row + " " + box.Name;
    }
    // A cut name needs at least a blank, one character and the ellipsis after the row number.
    if (fits < row.size() + 3) {
        return row;
    }
    std::string label = row + " ";
    // The blank and the ellipsis use up two places. With room for 6 and row 12, two characters are
    // copied: "12 Sp" and the ellipsis. The index stays inside the name, because a name that fits
    // whole has already returned.
    for (std::size_t i = 0; i + row.size() + 2 < fits; ++i) {
        label.append(characters[i]);
    }
    return label + "\xE2\x80\xA6";
}

void Data_Array_Picture(pugi::xml_node parent, const Configuration_View& view,
                        const std::vector<Finding>& findings, const Lang_Strings& strings) {
    const Data_Array_Map map = Lay_Out_Data_Array(view, findings);
    const Map_Geometry g = Lay_Out_Map_Geometry(map);
    const double left = g.Metrics.Left_Margin;
    const double band_width = static_cast<double>(map.Band_Bytes) * g.Metrics.Byte_Width;

    pugi::xml_node svg = Element(parent, "svg");
    Attribute(svg, "xmlns", "http://www.w3.org/2000/svg");
    Attribute(svg, "width", Number(g.Width));
    Attribute(svg, "height", Number(g.Height));
    Attribute(svg, "viewBox", "0 0 " + Number(g.Width) + " " + Number(g.Height));
    Element(svg, "title", strings[Msg_Report_Data_Array]);
    Element(svg, "style", Svg_Style());
    Text(svg, strings[Msg_Report_Byte_Offset], 2, 12);

    for (std::size_t b = 0; b < map.Bands.size(); ++b) {
        const Map_Band& band = map.Bands[b];
        const double y = g.Axis_Y[b];
        if (band.Folded) {
            // One dashed line for the run, its bytes written over it.
            Line(svg, left, y, left + band_width, y, "fold");
            Attribute(Text(svg, Map_Folded_Text(band, strings), left + 4, y + 3), "class",
                      "fold_text");
            continue;
        }
        if (band.Outside) {
            Attribute(Rect(svg, left, g.Band_Top[b], band_width, g.Band_Height[b]), "class",
                      "outside");
            Text(svg, strings[Msg_Map_Outside], left + band_width - 2, y + 12, "end");
        } else {
            Text(svg, Decimal_Text(band.First_Byte), left - 4, y + 11, "end");
        }
        Line(svg, left, y, g.X_Of(band, band.End_Byte), y, "axis");
        // A tick every byte, a longer one and the byte's number every ten.
        for (std::int64_t byte = band.First_Byte; byte <= band.End_Byte; ++byte) {
            const bool tenth = byte % 10 == 0;
            Line(svg, g.X_Of(band, byte), y, g.X_Of(band, byte), y + (tenth ? 5 : 2), "axis");
            if (tenth && byte < band.End_Byte && !band.Outside) {
                Text(svg, Decimal_Text(byte), g.X_Of(band, byte) + 2, y + 12);
            }
        }
        if (band.End_Byte == map.Array_End || band.Outside) {
            const double x = band.Outside ? left : g.X_Of(band, map.Array_End);
            Line(svg, x, g.Band_Top[b], x, g.Band_Top[b] + g.Band_Height[b], "mark");
            // In the axis strip, where the tick numbers of the band leave room.
            pugi::xml_node mark =
                band.Outside ? Text(svg, Decimal_Text(map.Array_End), x + 3, y + 12)
                             : Text(svg, Decimal_Text(map.Array_End), x - 3, y + 12, "end");
            Attribute(mark, "class", "mark_text");
        }
    }

    // One group per box: its pieces share the tooltip.
    std::vector<pugi::xml_node> groups(map.Boxes.size());
    for (std::size_t p = 0; p < map.Pieces.size(); ++p) {
        const Map_Piece& piece = map.Pieces[p];
        const Map_Box& box = map.Boxes[piece.Box];
        pugi::xml_node& group = groups[piece.Box];
        if (!group) {
            group = Element(svg, "g");
            const std::string side = box.Table == Map_Table::Listener ? "listener" : "variable";
            Attribute(group, "class", box.Findings.empty() ? side : side + " conflict");
            Element(group, "title", Map_Box_Tooltip(box, findings, strings));
        }
        const Map_Rect& r = g.Piece_Rects[p];
        Rect(group, r.X, r.Y, r.Width, r.Height);
        if (const std::string label = Label(box, r.Width); !label.empty()) {
            Text(group, label, r.X + 1.5, r.Y + g.Metrics.Lane_Height - 7);
        }
    }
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
        for (const std::string& attribute : l.Attributes) {
            row.push_back(Cell(attribute));
        }
    }
    Table(body, Headers(NMEA_Column_Forms, strings), listeners);

    Element(body, "h2", strings[Msg_Report_Variables]);
    std::vector<std::vector<std::string>> variables;
    for (const Variable_View& v : view.Variables) {
        const EtherCAT_Variable& f = v.File;
        variables.push_back({Decimal_Text(v.Row), Cell(f.Enable), Cell(f.Type), Cell(f.Length),
                             Cell(f.Name), Cell(f.InitValue),
                             v.Placed ? Decimal_Text(v.Position) : "",
                             v.Placed ? Decimal_Text(v.Start_Bit) : "", Cell(f.Mnemonic)});
    }
    Table(body, Headers(Slave_To_Master_Forms, strings), variables);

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
