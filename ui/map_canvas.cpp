/*
 * Draws the map of a data array as a widget and finds the box under a mouse position. Show does
 * the costly work once: it lays out the geometry and fits a label to each piece. Painting,
 * tooltips, clicks and the cursor then only read that stored state. geometry_.Piece_Rects and
 * labels_ run parallel to map_.Pieces, and each piece names its box by index into map_.Boxes, so
 * Show must replace them together.
 */
#include "ui/map_canvas.hpp"

#include "base/message_ids.hpp"
#include "ui/qt_text.hpp"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace vellicor {
namespace {

const QColor Mark = To_Colour(Map_Mark);

// Room for a three-digit row in a box of one byte, and for a line of the window's type in a
// lane and under the axis; never smaller than the report's picture.
Map_Metrics Metrics_For(const QFontMetrics& fm) {
    Map_Metrics m;
    // Label_Of takes 3 pixels off a box's width, so the 6 added here still leave room for three
    // digits. With "000" 21 pixels wide, a byte is at least 27 and its label may take 24.
    m.Byte_Width = std::max(m.Byte_Width, std::ceil(fm.horizontalAdvance("000") + 6.0));
    m.Lane_Height = std::max(m.Lane_Height, fm.height() + 6.0);
    m.Axis_Height = std::max(m.Axis_Height, fm.height() + 7.0);
    m.Fold_Height = std::max(m.Fold_Height, fm.height() + 2.0);
    m.Left_Margin = std::max(m.Left_Margin, fm.horizontalAdvance("0000") + 12.0);
    // Replaces the default instead of raising it. The caption that paintEvent writes starts at y =
    // 4 and is one line high, so 6 pixels stay free below it.
    m.Top = fm.height() + 10.0;
    return m;
}

QRectF To_Rect(const Map_Rect& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

// The row and as much of the name as fits the box, cut with "…"; the row alone where no
// character of the name fits beside it, nothing where not even the row does (the tooltip
// names the box).
QString Label_Of(const Map_Box& box, double width, const QFontMetrics& fm) {
    // paintEvent starts the label 2 pixels inside the box; the third pixel keeps it off the right
    // edge.
    const int room = static_cast<int>(width) - 3;
    const QString row = QString::number(box.Row);
    if (fm.horizontalAdvance(row) > room) {
        return {};
    }
    const QString full = row + ' ' + To_Q(box.Name);
    if (fm.horizontalAdvance(full) <= room) {
        return full;
    }
    const QString cut = fm.elidedText(full, Qt::ElideRight, room);
    // A cut must keep the row, the space and at least one character before the "…". For row 12,
    // "12 A…" has 5 characters and passes, while "12 …" has 4 and falls back to "12".
    return cut.size() > row.size() + 2 && cut.startsWith(row + ' ') ? cut : row;
}

} // namespace

QColor To_Colour(Map_Colour colour) {
    return {colour.Red, colour.Green, colour.Blue};
}

// Keeps a reference to `strings`, which must outlive the canvas.
Map_Canvas::Map_Canvas(const Lang_Strings& strings, QWidget* parent)
    : QWidget(parent), strings_(strings), metrics_(Metrics_For(fontMetrics())) {
    setObjectName("I_Map");
    setMouseTracking(true); // the hand over a box
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Measured from the current font at each call, so it can be asked before the first Show; metrics_
// holds what the last Show laid out with.
Map_Metrics Map_Canvas::Metrics() const {
    return Metrics_For(fontMetrics());
}

void Map_Canvas::Show(Data_Array_Map map, std::vector<Finding> findings) {
    metrics_ = Metrics_For(fontMetrics());
    map_ = std::move(map);
    findings_ = std::move(findings);
    // Must come before the labels, which are fitted to the widths of these rectangles.
    geometry_ = Lay_Out_Map_Geometry(map_, metrics_);
    // Remembered texts of earlier maps stay as long as they stay few.
    constexpr qsizetype Remembered = 4096;
    // Tested before this map's labels are added, so one large map may take the tables past the
    // limit until the next Show. Clearing is harmless to labels_, which holds its own strings.
    if (fitted_.size() > Remembered || drawn_.size() > Remembered) {
        fitted_.clear();
        drawn_.clear();
    }
    labels_.clear();
    labels_.reserve(map_.Pieces.size());
    for (std::size_t p = 0; p < map_.Pieces.size(); ++p) {
        labels_.push_back(
            Fitted_Label(map_.Boxes[map_.Pieces[p].Box], geometry_.Piece_Rects[p].Width));
    }
    // The selection is an index: 7 stays while the new map has at least 8 boxes and is dropped
    // when it has 7.
    if (selected_ && *selected_ >= map_.Boxes.size()) {
        selected_.reset();
    }
    // Rounded up so that a fractional last pixel is not cut off.
    const QSize size(static_cast<int>(std::ceil(geometry_.Width)),
                     static_cast<int>(std::ceil(geometry_.Height)));
    if (size != this->size()) {
        setFixedSize(size);
    }
    // Needed even after the resize test, since a different map of the same size must be redrawn
    // too.
    update();
}

// The key cuts the width to whole pixels just as Label_Of does, so 40.2 and 40.9 share one entry.
// The two numbers stand before the name, which keeps keys distinct even if the name holds spaces.
// Copy the result at once, as Show does: a later insertion may move the table's entries.
const QString& Map_Canvas::Fitted_Label(const Map_Box& box, double width) {
    const QString key = QString::number(static_cast<int>(width)) + ' ' + QString::number(box.Row) +
                        ' ' + To_Q(box.Name);
    auto found = fitted_.find(key);
    if (found == fitted_.end()) {
        found = fitted_.insert(key, Label_Of(box, width, fontMetrics()));
    }
    return found.value();
}

const QStaticText& Map_Canvas::Drawn(const QString& text) {
    auto found = drawn_.find(text);
    if (found == drawn_.end()) {
        QStaticText laid_out(text);
        // Left to itself, QStaticText guesses the format and could read a name containing tags as
        // rich text.
        laid_out.setTextFormat(Qt::PlainText);
        laid_out.prepare(QTransform(), font());
        found = drawn_.insert(text, laid_out);
    }
    return found.value();
}

// An index past the last box counts as no selection. It does not call clicked_, so a click handler
// may call it.
void Map_Canvas::Select(std::optional<std::size_t> box) {
    if (box && *box >= map_.Boxes.size()) {
        box.reset();
    }
    if (box != selected_) {
        selected_ = box;
        update();
    }
}

// Gives (0, 0) when no piece belongs to `box`.
QPoint Map_Canvas::Point_Of(std::size_t box) const {
    for (std::size_t p = 0; p < map_.Pieces.size(); ++p) {
        if (map_.Pieces[p].Box == box) {
            return To_Rect(geometry_.Piece_Rects[p]).center().toPoint();
        }
    }
    return {};
}

std::optional<std::size_t> Map_Canvas::Box_Under(QPoint point) const {
    // The middle of the pixel, so that its left and top edges belong to the box they start.
    return Box_At(map_, geometry_, point.x() + 0.5, point.y() + 0.5);
}

bool Map_Canvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<std::size_t> box = Box_Under(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               To_Q(Map_Box_Tooltip(map_.Boxes[*box], findings_, strings_)), this);
        } else {
            QToolTip::hideText();
            // Ignored, the event can still go to the parent, which may have a tooltip of its own.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void Map_Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Reports the box without selecting it; that is left to the handler. An empty std::function
    // would throw when called, hence the second test. The map is not read after the call, so the
    // handler may replace it through Show.
    if (const std::optional<std::size_t> box = Box_Under(event->position().toPoint());
        box && clicked_) {
        clicked_(*box);
    }
    event->accept();
}

void Map_Canvas::mouseMoveEvent(QMouseEvent* event) {
    setCursor(Box_Under(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

// Paints in layers: background, bands, boxes, then the selection. Sizes come from
// geometry_.Metrics, the ones the rectangles were laid out with, not from a fresh Metrics().
void Map_Canvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect exposed = event->rect();
    p.fillRect(exposed, palette().color(QPalette::Window));
    const QFontMetrics fm = fontMetrics();
    const Map_Metrics& m = geometry_.Metrics;
    const double left = m.Left_Margin;
    const double band_width = static_cast<double>(map_.Band_Bytes) * m.Byte_Width;
    // Texts under an axis: their top 6 pixels below it, past the long ticks.
    const auto under_axis = [&fm](double axis) { return axis + 6 + fm.ascent(); };

    p.setPen(Qt::black);
    p.drawText(QPointF(2, 4 + fm.ascent()), To_Q(strings_[Msg_Report_Byte_Offset]));
    std::vector<QLineF> ticks;
    for (std::size_t b = 0; b < map_.Bands.size(); ++b) {
        const Map_Band& band = map_.Bands[b];
        const double top = geometry_.Band_Top[b];
        const double height = geometry_.Band_Height[b];
        // Skips bands outside the exposed strip, with one pixel to spare for lines on the edge.
        if (top > exposed.bottom() + 1 || top + height < exposed.top() - 1) {
            continue;
        }
        const double axis = geometry_.Axis_Y[b];
        if (band.Folded) {
            // One dashed line for the run, its bytes written over it.
            p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            p.drawLine(QLineF(left, axis, left + band_width, axis));
            const QString text = To_Q(Map_Folded_Text(band, strings_));
            const QRectF place(left + 4, top, fm.horizontalAdvance(text) + 6, height);
            // The patch goes over the dashed line and under the text, so the dashes do not run
            // through the letters.
            p.fillRect(place, palette().color(QPalette::Window));
            p.setPen(Qt::darkGray);
            p.drawText(place, Qt::AlignCenter, text);
            continue;
        }
        p.setPen(Qt::black);
        if (band.Outside) {
            p.fillRect(QRectF(left, top, band_width, height), To_Colour(Map_Outside_Fill));
            p.drawText(QRectF(left, axis + 6, band_width - 2, fm.height()),
                       Qt::AlignRight | Qt::AlignTop, To_Q(strings_[Msg_Map_Outside]));
        } else {
            p.drawText(QRectF(0, axis + 6, left - 4, fm.height()), Qt::AlignRight | Qt::AlignTop,
                       QString::number(band.First_Byte));
        }
        ticks.clear();
        ticks.emplace_back(left, axis, geometry_.X_Of(band, band.End_Byte), axis);
        // A tick every byte, a longer one and the byte's number every ten.
        for (std::int64_t byte = band.First_Byte; byte <= band.End_Byte; ++byte) {
            const double x = geometry_.X_Of(band, byte);
            const bool tenth = byte % 10 == 0;
            ticks.emplace_back(x, axis, x, axis + (tenth ? 5 : 2));
            // The end byte gets a tick but no number, which would stand to the right of the axis:
            // for bytes 0 to 100 the numbers run from 0 to 90.
            if (tenth && byte < band.End_Byte && !band.Outside) {
                p.drawStaticText(QPointF(x + 2, axis + 6), Drawn(QString::number(byte)));
            }
        }
        p.drawLines(ticks.data(), static_cast<int>(ticks.size()));
        // The outside band carries the mark on its left edge with the number to the right; a band
        // ending at the array's end has the number to the left. With the mark at x = 600 and a
        // number 28 wide, the text starts at 569.
        if (band.End_Byte == map_.Array_End || band.Outside) {
            const double x = band.Outside ? left : geometry_.X_Of(band, map_.Array_End);
            p.setPen(QPen(Mark, 2));
            p.drawLine(QLineF(x, top, x, top + height));
            const QString end = QString::number(map_.Array_End);
            const double text_x = band.Outside ? x + 3 : x - 3 - fm.horizontalAdvance(end);
            p.drawText(QPointF(text_x, under_axis(axis)), end);
        }
    }

    for (std::size_t i = 0; i < map_.Pieces.size(); ++i) {
        const QRectF rect = To_Rect(geometry_.Piece_Rects[i]);
        // The margin keeps boxes of which only the outline reaches into the exposed part.
        if (!rect.intersects(QRectF(exposed).adjusted(-2, -2, 2, 2))) {
            continue;
        }
        const Map_Box& box = map_.Boxes[map_.Pieces[i].Box];
        const bool listener = box.Table == Map_Table::Listener;
        const bool conflict = !box.Findings.empty();
        // Findings outrank the table, so a listener with a finding is drawn as a conflict.
        const Map_Pen& pen = conflict   ? Map_Conflict_Pen
                             : listener ? Map_Listener_Pen
                                        : Map_Variable_Pen;
        p.setBrush(To_Colour(pen.Fill));
        p.setPen(QPen(To_Colour(pen.Stroke), conflict ? 1.5 : 1.0));
        p.drawRect(rect);
        if (!labels_[i].isEmpty()) {
            p.setPen(Qt::black);
            // drawStaticText takes the top left corner, not the baseline as drawText does with a
            // point, so no ascent is added.
            p.drawStaticText(QPointF(rect.x() + 2, rect.y() + (rect.height() - fm.height()) / 2),
                             Drawn(labels_[i]));
        }
    }
    // The selected box's frame over its neighbours.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 3));
    // Frames each piece of the selected box; with no selection the loop ends at once.
    for (std::size_t i = 0; selected_ && i < map_.Pieces.size(); ++i) {
        if (map_.Pieces[i].Box == *selected_) {
            p.drawRect(To_Rect(geometry_.Piece_Rects[i]));
        }
    }
}

} // namespace vellicor
