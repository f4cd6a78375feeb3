// The in-cell text editors: the suite's edits adapted to a grid cell. Navigation keys leave the
// editor for the grid, every change is reported to the grid, and a complete value can move the
// grid on (auto-skip). They never refuse to lose the focus: the grid validates through its pool.
#pragma once

#include <QKeyEvent>
#include <QPointer>

#include <string>

#include "framework/controls/kv_date_edit.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_real.h"

namespace kv {

// The key routing every editor runs when a key goes down: true when the key is consumed (the
// editor's own handling must not see it). atEdge: all the text is selected or there is none.
bool EditorKeyToGrid(QWidget* editor, QWidget* grid, const QKeyEvent& key, bool atEdge);

// What every in-cell editor knows of its grid and its cell.
struct TGridLink {
    QPointer<QWidget> GridWindow;
    std::string GridName;
    int Row = -1;
    int Col = -1;
};

// The shared behaviour of the text editors over a suite edit class Base.
template <class Base> class TKvGridTextEditor : public Base {
public:
    explicit TKvGridTextEditor(QWidget* parent) : Base(parent) {}

    TGridLink Link;
    bool ReportLimits = false;

    bool KvIgnoreKillFocus(QWidget*) override { return false; }
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    // Sends KV_GRIDAUTOSKIP when the value lies inside its limits (or is empty); false when it
    // did not (the test stays pending).
    virtual bool AutoSkipTest() { return true; }
    // Whether the change notice of a key-up is made before the inherited key-up handling.
    virtual bool NoticeBeforeKeyUp() const { return false; }
    void SendAutoSkip(bool complete);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ChangeNotice();

    QString keyText_;
    bool skipPending_ = false;
    bool changePending_ = false;
};

// C and M: complete when the text is as long as it may be.
class TKvGridFreeText : public TKvGridTextEditor<TKvFreeText> {
    Q_OBJECT

public:
    explicit TKvGridFreeText(QWidget* parent) : TKvGridTextEditor(parent) {}

protected:
    bool AutoSkipTest() override;
};

// N: complete when all decimals are typed, or without decimals all digits.
class TKvGridIntegerFix : public TKvGridTextEditor<TKvIntegerFix> {
    Q_OBJECT

public:
    explicit TKvGridIntegerFix(QWidget* parent) : TKvGridTextEditor(parent) {}

protected:
    bool AutoSkipTest() override;
    void DoAbsExceed(bool aboveMax, std::int32_t currentValue, std::int32_t border) override;
    // Names the column.
    void DoTooManyDecimals() override;
    void DoNormExceed(bool aboveMax, std::int32_t currentValue, std::int32_t border) override;
};

// I: no auto-skip.
class TKvGridIntegerMax : public TKvGridTextEditor<TKvIntegerMax> {
    Q_OBJECT

public:
    explicit TKvGridIntegerMax(QWidget* parent) : TKvGridTextEditor(parent) {}

protected:
    bool AutoSkipTest() override { return false; }
    bool NoticeBeforeKeyUp() const override { return true; }
    void DoAbsExceed(bool aboveMax, std::int32_t currentValue, std::int32_t border) override;
    // Names the column.
    void DoTooManyDecimals() override;
    void DoNormExceed(bool aboveMax, std::int32_t currentValue, std::int32_t border) override;
};

// R: as N, on the real value.
class TKvGridReal : public TKvGridTextEditor<TKvReal> {
    Q_OBJECT

public:
    explicit TKvGridReal(QWidget* parent) : TKvGridTextEditor(parent) {}

protected:
    bool AutoSkipTest() override;
    void DoAbsExceed(bool aboveMax, double currentValue, double border) override;
    // Names the column.
    void DoTooManyDecimals() override;
    void DoNormExceed(bool aboveMax, double currentValue, double border) override;
};

// D and T: while the user types, a valid text sends the auto-skip test (complete when it holds no
// blank); the invalid-input warning waits for the grid's acceptance of the cell.
template <class Base> class TKvGridDateTimeEditor : public TKvGridTextEditor<Base> {
public:
    explicit TKvGridDateTimeEditor(QWidget* parent);

    // Set by the pool while it puts a value in: no change handling then.
    bool Loading = false;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    bool AutoSkipTest() override { return false; }

private:
    void Change();
    bool quietCheck_ = false;
};

class TKvGridDate : public TKvGridDateTimeEditor<TKvDate> {
    Q_OBJECT

public:
    explicit TKvGridDate(QWidget* parent) : TKvGridDateTimeEditor(parent) {}
};

class TKvGridTime : public TKvGridDateTimeEditor<TKvTime> {
    Q_OBJECT

public:
    explicit TKvGridTime(QWidget* parent) : TKvGridDateTimeEditor(parent) {}
};

// S: no auto-skip; an invalid stamp always warns.
class TKvGridTimeStamp : public TKvGridTextEditor<TKvTimeStamp> {
    Q_OBJECT

public:
    explicit TKvGridTimeStamp(QWidget* parent) : TKvGridTextEditor(parent) {}
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    bool AutoSkipTest() override { return false; }
};

// Complete by the rule of the numeric editors: the decimals all typed, or without decimals
// precision digits (a minus sign does not count).
bool NumberTextComplete(const QString& text, int decimals, int precision, QChar decimalSeparator);

} // namespace kv
