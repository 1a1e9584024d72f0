/*
 * Turns the listeners and variables of a configuration into a banded picture of the data array,
 * and answers what lies at a point of it. Lay_Out_Data_Array makes the boxes, cuts them into
 * pieces by band, sorts the pieces, stacks them in lanes and then folds the unused bands. Boxes,
 * pieces, bands and findings refer to one another by index, so a map must be used with the
 * findings and the geometry that belong to it. Lay_Out_Map_Geometry turns bands and lanes into
 * coordinates, one rectangle per piece in the same order, which Box_At searches.
 */
#include "audit/data_array_map.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "nmea/nmea_listener.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>

namespace vellicor {
namespace {

constexpr std::int64_t Max_Byte = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Min_Byte = std::numeric_limits<std::int64_t>::min();

// a + b without overflow: hand-edited positions and lengths reach the 64-bit limits.
std::int64_t Saturated_Sum(std::int64_t a, std::int64_t b) {
    // The limit is moved to the other side of the comparison so that the test itself cannot
    // overflow: with a = Max_Byte - 3 and b = 10, a exceeds Max_Byte - 10 and the result is
    // Max_Byte.
    if (b > 0 && a > Max_Byte - b) {
        return Max_Byte;
    }
    if (b < 0 && a < Min_Byte - b) {
        return Min_Byte;
    }
    return a + b;
}

// The findings that name each row up to `rows`, by row number.
std::vector<std::vector<std::size_t>> Findings_By_Row(const std::vector<Finding>& findings,
                                                      std::size_t rows, bool listeners) {
    // One slot more than the rows, so that a row number counted from 1 is its own index; slot 0
    // stays empty.
    std::vector<std::vector<std::size_t>> by_row(rows + 1);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        for (const int row : listeners ? findings[i].Listener_Rows : findings[i].Variable_Rows) {
            // A finding may name a row beyond the last one of the view; it is dropped here, since
            // the list has no slot for it.
            if (row >= 1 && static_cast<std::size_t>(row) <= rows) {
                by_row[static_cast<std::size_t>(row)].push_back(i);
            }
        }
    }
    return by_row;
}

std::vector<Map_Box> Boxes_Of(const Configuration_View& view,
                              const std::vector<Finding>& findings) {
    std::vector<Map_Box> boxes;
    // Rows are numbered as the editor numbers them, so a view of an editor's table may skip some.
    const auto last_row = [](const auto& rows) {
        // The number of the last row rather than the count of rows: rows 1, 2 and 5 give 5. This
        // relies on the view holding its rows in ascending order.
        return rows.empty() ? std::size_t{0}
                            : static_cast<std::size_t>(std::max(rows.back().Row, 0));
    };
    const auto listener_findings = Findings_By_Row(findings, last_row(view.Listeners), true);
    for (const Listener_View& l : view.Listeners) {
        if (!l.Compiled()) {
            continue;
        }
        Map_Box box;
        box.Table = Map_Table::Listener;
        box.Row = l.Row;
        box.Name = Quoted_Input(l.Attribute(Col_Sentence)) + ", " +
                   Quoted_Input(l.Attribute(Col_DataField));
        // The true bytes, not the view's clamp: the tooltip names them, and the pieces below
        // are bounded by the array whatever they are.
        box.First_Byte = l.Decoded.Position;
        // A dimension below 1 still gives a box of one byte, so that it can be seen and hit.
        // Position 10 with dimension 4 ends at 14.
        box.End_Byte = Saturated_Sum(l.Decoded.Position, std::max(l.Dimension, 1));
        // A negative row becomes a huge number in the cast and fails this test too, so the box
        // merely has no findings.
        if (static_cast<std::size_t>(l.Row) < listener_findings.size()) {
            box.Findings = listener_findings[static_cast<std::size_t>(l.Row)];
        }
        boxes.push_back(std::move(box));
    }
    const auto variable_findings = Findings_By_Row(findings, last_row(view.Variables), false);
    for (const Variable_View& v : view.Variables) {
        if (!v.Taken() || !v.Placed || v.Size <= 0) {
            continue;
        }
        Map_Box box;
        box.Table = Map_Table::Variable;
        box.Row = v.Row;
        box.Name = Quoted_Input(v.File.Name) + ", " + Quoted_Input(v.File.Type);
        box.First_Byte = v.Position;
        // A Bool covers one byte whatever its Size says; two Bools at byte 3 both span 3 to 4 and
        // are told apart by Bit.
        box.End_Byte = Saturated_Sum(v.Position, v.Is_Bool() ? 1 : v.Size);
        box.Bit = v.Is_Bool() ? v.Start_Bit : -1;
        if (static_cast<std::size_t>(v.Row) < variable_findings.size()) {
            box.Findings = variable_findings[static_cast<std::size_t>(v.Row)];
        }
        boxes.push_back(std::move(box));
    }
    return boxes;
}

// The pieces of one box: its bytes inside the array band by band, and what lies outside the
// array as one piece of the outside band.
void Add_Pieces(std::size_t index, const Map_Box& box, std::int64_t array_end,
                std::int64_t band_bytes, std::size_t outside_band, std::vector<Map_Piece>& pieces) {
    const std::int64_t first = std::max<std::int64_t>(box.First_Byte, 0);
    const std::int64_t end = std::min(box.End_Byte, array_end);
    // With bands of 50, a box over bytes 45 to 105 (end excluded) gives the pieces 45-50, 50-100
    // and 100-105. Because both ends are clipped to the array first, a box wholly outside skips
    // the loop, and a huge length costs no more than one piece per band.
    for (std::int64_t at = first; at < end;) {
        const std::int64_t band = at / band_bytes;
        const std::int64_t band_end = std::min((band + 1) * band_bytes, array_end);
        const std::int64_t piece_end = std::min(end, band_end);
        pieces.push_back({index, static_cast<std::size_t>(band), at, piece_end, 0});
        at = piece_end;
    }
    if (box.First_Byte >= 0 && box.End_Byte <= array_end) {
        return;
    }
    // Past the end: from where the box leaves the array, at most to the end of the band; before
    // byte 0: from the start of the band, as many bytes as lie before 0.
    std::int64_t offset = 0;
    std::int64_t outside = 0;
    // A box that sticks out at both ends is shown by its part past the end alone.
    if (box.End_Byte > array_end) {
        const std::int64_t leaves_at = std::max(box.First_Byte, array_end);
        // With an array end of 2000 and bands of 50, a box over 1998 to 2004 gets the piece
        // 2000-2004. One over 2100 to 2104 starts 100 bytes past the end, is held at offset 49 and
        // shrinks to the piece 2049-2050.
        offset = std::min(leaves_at - array_end, band_bytes - 1);
        outside = box.End_Byte - leaves_at;
    } else {
        // The comparison comes before the negation because the lowest 64-bit value has no positive
        // counterpart. A box starting at -3 gives 3 bytes.
        outside = box.First_Byte <= -band_bytes ? band_bytes : -box.First_Byte;
    }
    // The offset is at most band_bytes - 1, so the upper bound is at least 1, as std::clamp
    // requires. The lower bound matters when both ends of a box sit at the 64-bit limit and the
    // difference is 0.
    const std::int64_t width = std::clamp<std::int64_t>(outside, 1, band_bytes - offset);
    pieces.push_back({index, outside_band, array_end + offset, array_end + offset + width, 0});
}

// Gives each piece the lowest lane whose pieces end before it starts; returns the lanes used.
// `pieces` are of one band and one side, sorted by their first byte.
int Assign_Lanes(std::vector<Map_Piece*>& pieces) {
    using Busy = std::pair<std::int64_t, int>; // end byte, lane
    // Both queues give their smallest entry first: the lane that ends soonest, and the lowest lane
    // that is free.
    std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
    std::priority_queue<int, std::vector<int>, std::greater<>> free;
    int lanes = 0;
    for (Map_Piece* piece : pieces) {
        // End bytes are exclusive, so a piece may take over a lane at the very byte where the
        // former one ends. Pieces 0-4, 2-6 and 4-8 get lanes 0, 1 and 0, which makes two lanes.
        while (!busy.empty() && busy.top().first <= piece->First_Byte) {
            free.push(busy.top().second);
            busy.pop();
        }
        // A lane is opened just when all the others are taken, so the count equals the largest
        // number of pieces that share a byte.
        if (free.empty()) {
            free.push(lanes++);
        }
        piece->Lane = free.top();
        free.pop();
        busy.push({piece->End_Byte, piece->Lane});
    }
    return lanes;
}

// Folds each run of bands of the array without pieces into one band over the run's bytes, and
// renumbers the pieces' bands.
void Fold_Empty_Bands(Data_Array_Map& map) {
    std::vector<bool> used(map.Bands.size(), false);
    for (const Map_Piece& piece : map.Pieces) {
        used[piece.Band] = true;
    }
    std::vector<Map_Band> bands;
    std::vector<std::size_t> renumbered(map.Bands.size());
    for (std::size_t b = 0; b < map.Bands.size(); ++b) {
        const Map_Band& band = map.Bands[b];
        const bool empty = !used[b] && !band.Outside;
        // If bands 0-50 and 150-200 are used and the two between them are not, the result is 0-50,
        // a folded 50-150 and 150-200, with the old numbers 0, 1, 2, 3 mapped to 0, 1, 1, 2. The
        // order is kept, so the pieces stay sorted by band.
        if (empty && !bands.empty() && bands.back().Folded) {
            bands.back().End_Byte = band.End_Byte;
        } else {
            bands.push_back(band);
            bands.back().Folded = empty;
        }
        renumbered[b] = bands.size() - 1;
    }
    for (Map_Piece& piece : map.Pieces) {
        piece.Band = renumbered[piece.Band];
    }
    map.Bands = std::move(bands);
}

} // namespace

Data_Array_Map Lay_Out_Data_Array(const Configuration_View& view,
                                  const std::vector<Finding>& findings, std::int64_t band_bytes) {
    Data_Array_Map map;
    map.Array_End = Internal_Data_Array_Size;
    // Zero would stop the loop below from advancing and would divide by zero in Add_Pieces.
    map.Band_Bytes = std::max<std::int64_t>(band_bytes, 1);
    map.Boxes = Boxes_Of(view, findings);
    for (std::int64_t first = 0; first < map.Array_End; first += map.Band_Bytes) {
        map.Bands.push_back({first, std::min(first + map.Band_Bytes, map.Array_End), 0, 0, false});
    }
    // The number the outside band will have if it is needed. The pieces refer to it before it
    // exists, so nothing else may be appended to the bands until then.
    const std::size_t outside_band = map.Bands.size();
    for (std::size_t i = 0; i < map.Boxes.size(); ++i) {
        Add_Pieces(i, map.Boxes[i], map.Array_End, map.Band_Bytes, outside_band, map.Pieces);
    }
    const bool any_outside =
        std::any_of(map.Pieces.begin(), map.Pieces.end(),
                    [&](const Map_Piece& p) { return p.Band == outside_band; });
    if (any_outside) {
        map.Bands.push_back({map.Array_End, map.Array_End + map.Band_Bytes, 0, 0, true});
    }
    // Band by band, listeners first, each side in the order of its bytes.
    const auto order = [&map](const Map_Piece& p) {
        // False sorts before true, which puts the listeners first. The sort is stable, so pieces
        // that start at the same byte keep the order of their boxes and the earlier row gets the
        // lane nearer the axis.
        return std::tuple(p.Band, map.Boxes[p.Box].Table != Map_Table::Listener, p.First_Byte);
    };
    std::stable_sort(
        map.Pieces.begin(), map.Pieces.end(),
        [&order](const Map_Piece& a, const Map_Piece& b) { return order(a) < order(b); });
    for (std::size_t start = 0; start < map.Pieces.size();) {
        const Map_Piece& first = map.Pieces[start];
        const Map_Table table = map.Boxes[first.Box].Table;
        // These pointers go into map.Pieces, which must not grow or be reordered while the lanes
        // are assigned.
        std::vector<Map_Piece*> side;
        std::size_t end = start;
        while (end < map.Pieces.size() && map.Pieces[end].Band == first.Band &&
               map.Boxes[map.Pieces[end].Box].Table == table) {
            side.push_back(&map.Pieces[end++]);
        }
        Map_Band& band = map.Bands[first.Band];
        (table == Map_Table::Listener ? band.Listener_Lanes : band.Variable_Lanes) =
            Assign_Lanes(side);
        start = end;
    }
    Fold_Empty_Bands(map);
    return map;
}

std::int64_t Band_Bytes_To_Fit(double width, const Map_Metrics& metrics, std::int64_t band_bytes) {
    const double room = width - metrics.Left_Margin - metrics.Right_Margin;
    const double fitting = metrics.Byte_Width > 0 ? room / metrics.Byte_Width : 0;
    // The comparison is made in floating point first, so that a very large width is not converted
    // to an integer. With the default metrics a width of 800 leaves 726 units, or 36 bytes, and
    // gives 30; a width of 2000 has room for 96 and gives the full 50.
    const std::int64_t tens = fitting >= static_cast<double>(band_bytes)
                                  ? band_bytes / 10
                                  : static_cast<std::int64_t>(fitting) / 10;
    // Also covers a width smaller than the margins and a byte width of zero, both of which end at
    // ten bytes.
    return std::max<std::int64_t>(tens, 1) * 10;
}

std::string Map_Folded_Text(const Map_Band& band, const Lang_Strings& strings) {
    return strings[Msg_Map_Bytes] + Decimal_Text(band.First_Byte) + "-" +
           Decimal_Text(band.End_Byte - 1) + strings[Msg_Map_Nothing_Placed];
}

std::string Map_Box_Bytes(const Map_Box& box, const Lang_Strings& strings) {
    // The first test keeps First_Byte + 1 from overflowing at the 64-bit limit.
    const bool one_byte = box.First_Byte < Max_Byte && box.End_Byte == box.First_Byte + 1;
    std::string text = one_byte ? strings[Msg_Map_Byte] + Decimal_Text(box.First_Byte)
                                : strings[Msg_Map_Bytes] + Decimal_Text(box.First_Byte) + "-" +
                                      Decimal_Text(box.End_Byte - 1);
    if (box.Bit >= 0) {
        text += strings[Msg_Map_Bit] + Decimal_Text(box.Bit);
    }
    return text;
}

std::string Map_Box_Tooltip(const Map_Box& box, const std::vector<Finding>& findings,
                            const Lang_Strings& strings) {
    std::string text =
        strings[box.Table == Map_Table::Listener ? Msg_Finding_Listener : Msg_Finding_Variable] +
        Decimal_Text(box.Row) + " (" + box.Name + "): " + Map_Box_Bytes(box, strings);
    for (const std::size_t f : box.Findings) {
        // The indices were taken from the list the map was laid out with; one beyond a shorter
        // list is skipped.
        if (f >= findings.size()) {
            continue;
        }
        text += "\n" +
                strings[findings[f].Level == Severity::Error ? Msg_Severity_Error
                                                             : Msg_Severity_Warning] +
                ": " + Compose_Message(findings[f].Message, strings);
    }
    return text;
}

std::optional<std::size_t> Box_Of_Row(const Data_Array_Map& map, Map_Table table, int row) {
    for (std::size_t i = 0; i < map.Boxes.size(); ++i) {
        if (map.Boxes[i].Table == table && map.Boxes[i].Row == row) {
            return i;
        }
    }
    return std::nullopt;
}

std::string Findings_Count_Text(const std::vector<Finding>& findings, const Lang_Strings& strings) {
    const auto errors = static_cast<std::int64_t>(
        std::count_if(findings.begin(), findings.end(),
                      [](const Finding& f) { return f.Level == Severity::Error; }));
    // Whatever is not an error counts as a warning.
    const auto warnings = static_cast<std::int64_t>(findings.size()) - errors;
    return strings[Msg_Map_Errors] + Decimal_Text(errors) + strings[Msg_Map_Warnings] +
           Decimal_Text(warnings);
}

Map_Geometry Lay_Out_Map_Geometry(const Data_Array_Map& map, const Map_Metrics& metrics) {
    Map_Geometry g;
    g.Metrics = metrics;
    g.Width = metrics.Left_Margin + static_cast<double>(map.Band_Bytes) * metrics.Byte_Width +
              metrics.Right_Margin;
    double top = metrics.Top;
    for (const Map_Band& band : map.Bands) {
        // With the default metrics, two listener lanes and one variable lane take 3 * 18 + 16 = 70
        // units. The axis strip then starts 36 below the top, and the next band starts 80 below
        // it.
        const double height =
            band.Folded ? metrics.Fold_Height
                        : (band.Listener_Lanes + band.Variable_Lanes) * metrics.Lane_Height +
                              metrics.Axis_Height;
        g.Band_Top.push_back(top);
        g.Band_Height.push_back(height);
        g.Axis_Y.push_back(band.Folded ? top + height / 2
                                       : top + band.Listener_Lanes * metrics.Lane_Height);
        top += height + metrics.Band_Gap;
    }
    g.Height = top;
    g.Piece_Rects.reserve(map.Pieces.size());
    for (const Map_Piece& piece : map.Pieces) {
        const Map_Band& band = map.Bands[piece.Band];
        const double axis = g.Axis_Y[piece.Band];
        Map_Rect rect;
        // Bytes 2 to 6 of the first band start at 62 + 2 * 20 + 1 = 103 and are 4 * 20 - 2 = 78
        // wide by default, which leaves one unit free at both sides.
        rect.X = g.X_Of(band, piece.First_Byte) + 1;
        rect.Width =
            static_cast<double>(piece.End_Byte - piece.First_Byte) * metrics.Byte_Width - 2;
        // Listener lanes grow upward from the axis line, hence lane + 1 for the top edge; variable
        // lanes grow downward from below the axis strip.
        rect.Y = map.Boxes[piece.Box].Table == Map_Table::Listener
                     ? axis - (piece.Lane + 1) * metrics.Lane_Height + 2
                     : axis + metrics.Axis_Height + piece.Lane * metrics.Lane_Height + 1;
        rect.Height = metrics.Lane_Height - 3;
        g.Piece_Rects.push_back(rect);
    }
    return g;
}

std::optional<std::size_t> Box_At(const Data_Array_Map& map, const Map_Geometry& geometry, double x,
                                  double y) {
    for (std::size_t i = 0; i < map.Pieces.size() && i < geometry.Piece_Rects.size(); ++i) {
        const Map_Rect& r = geometry.Piece_Rects[i];
        // The right and bottom edges are excluded. A hit on any piece leads to its whole box, so a
        // box split over several bands answers the same in each of them.
        if (x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height) {
            return map.Pieces[i].Box;
        }
    }
    return std::nullopt;
}

} // namespace vellicor
