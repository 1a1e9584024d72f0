#pragma once

#include "audit/consistency_check.hpp"
#include "audit/data_array_map.hpp"
#include "lang/lang_strings.hpp"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace vellicor {

// A colour of the map's drawings as Qt draws it.
QColor To_Colour(Map_Colour colour);

// The drawing of a Data_Array_Map: each band's byte axis with its ticks and numbers, the
// listeners' boxes above it and the variables' below, boxes the check names in red, the mark at
// byte 2000, the band outside the array. Every box is at least one byte wide and shows its row
// (and as much of its name as fits); its tooltip names its bytes and findings. A click on a box
// reports it; the selected box is drawn with a dark frame.
class Map_Canvas : public QWidget {
public:
    Map_Canvas(const Lang_Strings& strings, QWidget* parent);

    // Shows `map`, laid out in this canvas's metrics, with the findings it was laid out with.
    void Show(Data_Array_Map map, std::vector<Finding> findings);
    void Select(std::optional<std::size_t> box);
    // What a click on a box does.
    void On_Click(std::function<void(std::size_t box)> clicked) { clicked_ = std::move(clicked); }

    const Data_Array_Map& Map() const { return map_; }
    // The metrics the canvas draws in: room for a row number in a byte, a line of its type in a
    // lane.
    Map_Metrics Metrics() const;
    const Map_Geometry& Geometry() const { return geometry_; }
    std::optional<std::size_t> Selected() const { return selected_; }
    // The middle of the first piece of `box`, in the canvas's coordinates.
    QPoint Point_Of(std::size_t box) const;
    // The box under a point of the canvas.
    std::optional<std::size_t> Box_Under(QPoint point) const;
    // The label drawn in each piece of the map, by piece.
    const std::vector<QString>& Labels() const { return labels_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const Lang_Strings& strings_;
    Map_Metrics metrics_;
    Data_Array_Map map_;
    Map_Geometry geometry_;
    std::vector<Finding> findings_;
    // A text as drawn, laid out once: the boxes' labels and the axes' numbers.
    const QStaticText& Drawn(const QString& text);
    // A label fitted to `width`, remembered: most labels stay as they are from one edit to the
    // next, and fitting a text to a width costs more than drawing it.
    const QString& Fitted_Label(const Map_Box& box, double width);

    std::vector<QString> labels_; // by piece, fitted to its box
    QHash<QString, QString> fitted_;
    QHash<QString, QStaticText> drawn_;
    std::optional<std::size_t> selected_;
    std::function<void(std::size_t)> clicked_;
};

} // namespace vellicor
