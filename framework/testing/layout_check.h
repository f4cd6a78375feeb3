// The layout check every test that writes a window's picture runs on the window it rendered:
// captions, overlaps, children outside their parent, text wider than its control, and menu bars
// drawn inside a hosted form.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvtest {

// The rules, one bit each, so that a window can name the one it breaks on purpose.
enum LayoutRule : unsigned {
    EmptyCaption = 1u << 0,    // a visible button, label, box, group or tab without caption
    Overlap = 1u << 1,         // two visible siblings overlap
    OutsideParent = 1u << 2,   // a child partly or wholly outside its parent's client area
    TextTooWide = 1u << 3,     // a caption wider than its control at the control's font
    MenuBarInPage = 1u << 4,   // a menu bar drawn inside a form that a main form hosts
    TextTooSmall = 1u << 5,    // a caption in a font under LeastReadablePixels high
    AllLayoutRules = 0x3fu
};

// The smallest font, in pixels, a caption is readable in.
inline constexpr int LeastReadablePixels = 8;

// What a window breaks on purpose, by the objectName of the widget: a value label that may be
// empty, a caption the control elides, a panel laid over another on purpose.
class LayoutExceptions {
public:
    LayoutExceptions& Allow(const std::string& objectName, unsigned rules) {
        allowed_[objectName] |= rules;
        return *this;
    }
    bool Allows(const QWidget* widget, LayoutRule rule) const;

private:
    std::map<std::string, unsigned> allowed_;
};

// One finding: the rule, the widget's path of object names and class, and what is wrong.
struct LayoutProblem {
    LayoutRule rule;
    std::string where;
    std::string what;
};

std::vector<LayoutProblem> LayoutProblems(const QWidget* window, const LayoutExceptions& allowed = {});

// Fails the running test with one line per problem; the window is named by its picture.
void ExpectLayoutOk(const QWidget* window, const std::string& picture, const LayoutExceptions& allowed = {});

// Writes the window's picture to folder/picture (the folder made when missing) and runs the check
// on the window; answers the picture. Every test that writes a window's picture does it here. A
// picture of no more than leastColours colours looks blank and fails.
QImage SaveCheckedPicture(const QWidget* window, const std::string& folder, const std::string& picture,
                          const LayoutExceptions& allowed = {}, int leastColours = 2);

// Runs body at the suite's scaling of 100 % and again at 125 % (what a 120-dpi screen gives),
// and puts the scaling back. The body builds, checks and pictures the window itself.
void AtEachScale(const std::function<void(int percent)>& body);
// Runs body at one scaling and puts the scaling back: a window made inside it is made at it.
void AtScale(int percent, const std::function<void()>& body);

// The picture's file name at a scaling: "x.png" at 100 %, "x_125.png" at 125 %.
std::string PictureAtScale(const std::string& picture, int percent);

} // namespace kvtest
