// The suite's list box: items are texts that carry an Id, in columns separated by tabs.
#pragma once

#include <QListWidget>

#include <functional>
#include <vector>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"

namespace kv {

class TKvListBox : public QListWidget, public TKvControl {
    Q_OBJECT

public:
    explicit TKvListBox(QWidget* parent = nullptr);

    void AddItem(const QString& text, int id);
    // The texts as the next items, with the ids firstId, firstId + 1 …, taken by the list in one
    // insertion and measured together: adding many lines at a time costs each line once.
    void AddItems(const QStringList& texts, int firstId);
    // -1 with no selection.
    int Id() const;
    // Selects the first item of that Id (none when there is none).
    void SetId(int id);
    // Measure the columns again at the next paint (after the items changed).
    void RecalcColumns();
    const std::vector<int>& ColumnWidths();
    // The width the widest item is drawn at, its columns side by side from the item's left.
    int WidestItem();
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }

    // After every selection change by mouse or keyboard.
    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender)> OnChange;

    // KV_ISSUITECONTROL 1, KV_CANEXIT (the parent's group check), KV_SCALED.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    virtual void DoChange();
    void focusInEvent(QFocusEvent* event) override;

private:
    void Click();
    // Measures the items' columns unless they are measured.
    void Measure();
    // Takes the widths of texts added after the measured items into the measure.
    void MeasureAdded(const QStringList& texts);

    TFontProperty kvFont_ = kvSmallFont;
    // The widest part of each column over the measured items, and how many items that was: an
    // item added after them is measured alone, so filling a long list costs each item once.
    std::vector<int> measuredWidths_;
    int measuredCount_ = 0;
    bool measured_ = false;
    std::vector<int> widths_;
    bool settingId_ = false;
};

} // namespace kv
