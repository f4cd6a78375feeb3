// The paper/rubber layout of a form's controls and the split bars between stretching panels.
//
// A form measures its controls once, when it is created, and stores for each a record relative to
// the quadrants of the form (or of the group panel it lies in); every resize recomputes the bounds
// from the records. A control's layout kind is its answer to KV_ISSUITECONTROL: 1 paper (keeps its
// size and its distances from one corner), 2 semi-rubber (stretches in one direction), 3 rubber
// (stretches in both). Split positions are per mille of the divided size, 1 to 999.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "framework/controls/framework_messages.h"

namespace kv {

class TKvSplitBarPanel;

enum class TLayoutKind : int { None = 0, Paper = 1, SemiRubber = 2, Rubber = 3 };

// The layout kind of a widget (KV_ISSUITECONTROL); None for a widget of no suite class.
TLayoutKind LayoutKindOf(QWidget* control);

// The suite controls of a form in creation order, at any depth, without the windows it owns and
// without the insides of the forms that its panels host (those forms' controls are theirs).
std::vector<QWidget*> FormComponents(QWidget* form);

// What the layout asks of its form.
struct TFormLayoutOptions {
    // False for main forms and the message box: controls are measured, but only paper controls
    // inside group panels and tool bars are moved on resize.
    bool noScrollBars = true;
    // Keep a margin of 14 (horizontal) and 12 (vertical) scaled units around the controls.
    bool useMargins = true;
};

class TFormLayout {
public:
    struct TPaperRecord {
        QPointer<QWidget> control;
        int corner, x, y;
    };
    struct TRubberRecord {
        QPointer<QWidget> control;
        int q1, q2, x, y, dx, dy;
    };
    struct TSemiRubberRecord {
        QPointer<QWidget> control;
        int quadrant, mode, x, y, dx, dy, thickness;
    };
    enum TSplitOrientation : int { SplitHorizontal = 0, SplitVertical = 1 };
    struct TSplitbarRecord {
        QPointer<QWidget> panel;  // the form panel divided
        QPointer<QWidget> first;  // left or upper
        QPointer<QWidget> second; // right or lower
        int orientation;
        int position; // per mille, 1..999
        QPointer<TKvSplitBarPanel> bar;
    };

    explicit TFormLayout(QWidget* form);
    TFormLayout(const TFormLayout&) = delete;
    TFormLayout& operator=(const TFormLayout&) = delete;
    ~TFormLayout();

    // Once, while the form is created: moves the controls to the margins, scales paper controls
    // and records every control; makes the split bars of the form panels. Answers whether the
    // form is a panel form (created by a form panel, with no page book).
    bool Capture(const TFormLayoutOptions& options, bool createdByFormPanel);
    // After every resize.
    void Apply();
    void ApplySplitBars();

    int SplitbarCount() const { return static_cast<int>(splitbars_.size()); }
    // Index from 1; 0 for an index outside 1..SplitbarCount.
    int SplitbarPosition(int index) const;
    // Clamped to 1..999, then the split bars are laid out again; nothing for a bad index.
    void SetSplitbarPosition(int index, int value);

    // The split-bar drag (KV_SPLITDOWN, KV_SPLITMOVE, KV_SPLITUP; lParam y low word, x high).
    void SplitDown(int number);
    void SplitMove(int number, KvParam point);
    void SplitUp(int number);
    bool Dragging() const { return dragging_; }

    const std::vector<TPaperRecord>& PaperList() const { return paper_; }
    const std::vector<TRubberRecord>& RubberList() const { return rubber_; }
    const std::vector<TSemiRubberRecord>& SemiRubberList() const { return semiRubber_; }
    const std::vector<TSplitbarRecord>& SplitbarList() const { return splitbars_; }

    // A split-bar position in per mille within 1..999.
    static int ClampPerMille(int value);

private:
    struct TArea {
        int w, h;
    };
    TArea CaptureArea(const QWidget* control, TArea design) const;
    TArea ApplyArea(const QWidget* control) const;
    void CreateSplitBars(const QString& panelName);
    void PlaceSplitBar(TSplitbarRecord& record);
    const TSplitbarRecord* Record(int number) const;

    QWidget* form_;
    TFormLayoutOptions options_;
    std::vector<TPaperRecord> paper_;
    std::vector<TRubberRecord> rubber_;
    std::vector<TSemiRubberRecord> semiRubber_;
    std::vector<TSplitbarRecord> splitbars_;
    std::vector<QWidget*> components_;
    bool dragging_ = false;
    bool dragMoved_ = false;
    QPointer<TKvSplitBarPanel> dragBar_;
};

} // namespace kv
