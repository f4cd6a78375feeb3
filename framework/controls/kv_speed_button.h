// The suite's speed button: a small button with a glyph and an optional caption that never takes
// the focus and may latch down in a group.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_button_glyph.h"
#include "framework/controls/kv_control.h"

namespace kv {

enum TButtonLayout : int { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TKvSpeedButton : public QWidget, public TKvControl {
    Q_OBJECT

public:
    explicit TKvSpeedButton(QWidget* parent = nullptr);

    QImage Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(const QImage& bitmap);
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    // At most 4.
    void SetNumGlyphs(int value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value);
    // Without a group a button is never down; a latched button of a group without AllowAllUp
    // goes up only when another button of the group goes down.
    bool Down() const { return down_; }
    void SetDown(bool value);
    TKvButtonState State() const { return state_; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);
    // -1 centres; lower values are ignored.
    int Margin() const { return margin_; }
    void SetMargin(int value);
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }

    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender)> OnDblClick;

    // The framework focus goes back to the current control, then OnClick.
    void Click() override;

    // KV_ISSUITECONTROL 1, KV_GETEXPLOSION 5 (no part in the layout).
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Another button of the group went down (CM_BUTTONPRESSED).
    void ButtonPressed(TKvSpeedButton* sender);
    void UpdateExclusive();
    bool Inside(QPoint point) const;

    TKvButtonGlyph glyph_;
    int groupIndex_ = 0;
    bool down_ = false;
    bool dragging_ = false;
    bool allowAllUp_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int spacing_ = 4;
    int margin_ = -1;
    TKvButtonState state_ = bsUp;
    QString caption_;
    TFontProperty kvFont_ = kvSmallFont;
};

// With full, dest takes source's place, look, state, glyph (copied in memory) and handlers;
// without, nothing changes.
void CopySpeedButton(TKvSpeedButton* dest, const TKvSpeedButton* source, bool full);

} // namespace kv
