// The controls a report band holds: labels, data texts, memos, rich text, images, shapes and
// system data. Positions and sizes are millimetres from the band's top left corner.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kv::report {

// A report font in points. "Arial" and "MS Sans Serif" are Liberation Sans, "Courier New" is
// Liberation Mono; hinting is off so that text measures alike at every resolution.
QFont ReportFont(const QString& family, double pointSize, bool bold = false, bool italic = false);

enum class ControlKind { Label, DataText, Memo, RichText, Image, Shape, SystemData };

class ReportControl {
public:
    ReportControl(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
    virtual ~ReportControl() = default;
    ReportControl(const ReportControl&) = delete;
    ReportControl& operator=(const ReportControl&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }

    double left = 0;
    double top = 0;
    double width = 20;
    double height = 5;
    bool visible = true;

private:
    ControlKind kind_;
    std::string name_;
};

enum class TextAlign { Left, Center, Right };

// What labels, data texts, memos and system data share: font, colour, alignment and the on-print
// hook, which sees the text about to print and may change it.
class TextControl : public ReportControl {
public:
    using ReportControl::ReportControl;
    QFont font = ReportFont("Arial", 10);
    QColor color = Qt::black;
    QColor background; // invalid: transparent
    TextAlign alignment = TextAlign::Left;
    bool autoSize = false; // the width follows the text (left-aligned labels)
    bool wordWrap = false; // break into lines at the width; the control then grows downwards
    bool shortenToFit = false; // a single line wider than the box is cut and ends in "…"
    std::function<void(TextControl& sender, std::string& text)> onPrint;
};

class Label : public TextControl {
public:
    explicit Label(std::string name) : TextControl(ControlKind::Label, std::move(name)) {}
    std::string caption; // UTF-8
};

// A text read when the band prints.
class DataText : public TextControl {
public:
    explicit DataText(std::string name) : TextControl(ControlKind::DataText, std::move(name)) {}
    std::function<std::string()> value;
};

// Lines of text broken at the width; with stretch the band grows to hold them all and a memo
// longer than the rest of the page continues on the next.
class Memo : public TextControl {
public:
    explicit Memo(std::string name) : TextControl(ControlKind::Memo, std::move(name)) { wordWrap = true; }
    std::vector<std::string> lines;
    bool stretch = true;
};

// Rich text laid out by QTextDocument; with stretch the band grows to hold the whole document.
class RichText : public ReportControl {
public:
    explicit RichText(std::string name) : ReportControl(ControlKind::RichText, std::move(name)) {}
    QString html;
    QFont font = ReportFont("Arial", 10);
    bool stretch = true;
};

class ImageControl : public ReportControl {
public:
    explicit ImageControl(std::string name) : ReportControl(ControlKind::Image, std::move(name)) {}
    QImage image; // scaled to the control's rectangle
};

enum class ShapeType { HorizontalLine, VerticalLine, Rectangle };

// A line or a frame; a frame with a valid fill colour is filled.
class Shape : public ReportControl {
public:
    explicit Shape(std::string name) : ReportControl(ControlKind::Shape, std::move(name)) {}
    ShapeType shape = ShapeType::Rectangle;
    QColor pen = Qt::black;
    double penWidth = 0.25; // mm; 0 draws no outline
    QColor fill;            // invalid: not filled
};

enum class SystemDataKind { PageNumber, Date, Time, DateTime };

// The page number across the job, or the print date and time from the report's clock, after
// the fixed text; the on-print hook may replace the whole text.
class SystemData : public TextControl {
public:
    explicit SystemData(std::string name) : TextControl(ControlKind::SystemData, std::move(name)) {}
    SystemDataKind data = SystemDataKind::PageNumber;
    std::string text; // printed before the value
};

} // namespace kv::report
