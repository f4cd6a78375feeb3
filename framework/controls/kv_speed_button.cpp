// The suite's speed button.
#include "framework/controls/kv_speed_button.h"

#include <QBrush>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/trace_hook.h"

namespace kv {

namespace {

// The latched look: button face with white where row and column are both even or both odd.
QBrush LatchedPattern(const QColor& face) {
    // The brush repeats the image as a tile. Its even side lets the chequering continue across the
    // seams: (0, 0) and (1, 1) are white, (1, 0) is face.
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixelColor(x, y, (x % 2) == (y % 2) ? QColor(Qt::white) : face);
    return QBrush(pattern);
}

} // namespace

TKvSpeedButton::TKvSpeedButton(QWidget* parent) : QWidget(parent), TKvControl(this) {
    setFocusPolicy(Qt::NoFocus);
    SetFontProperty(kvSmallFont, kvFont_, this);
    resize(24, 22);
    // The glyph reports its own changes through this callback, so the button repaints without
    // asking it.
    glyph_.OnChange = [this] { update(); };
}

void TKvSpeedButton::SetGlyph(const QImage& bitmap) {
    glyph_.SetGlyph(bitmap);
    update();
}

void TKvSpeedButton::SetNumGlyphs(int value) {
    // Limited before the comparison, so asking for 9 on a button that already has 4 changes
    // nothing.
    value = std::min(value, 4);
    if (value != glyph_.NumGlyphs()) {
        glyph_.SetNumGlyphs(value);
        update();
    }
}

void TKvSpeedButton::SetGroupIndex(int value) {
    if (value == groupIndex_)
        return;
    // Stored before the others are told, since ButtonPressed compares it with their own index. A
    // latched button that joins a group releases the one latched there.
    groupIndex_ = value;
    UpdateExclusive();
}

void TKvSpeedButton::SetAllowAllUp(bool value) {
    if (value == allowAllUp_)
        return;
    allowAllUp_ = value;
    UpdateExclusive();
}

// A latched button whose group lacks AllowAllUp cannot be raised through here: with down_ true and
// allowAllUp_ false the method returns early. It goes up through ButtonPressed, which writes down_
// directly.
void TKvSpeedButton::SetDown(bool value) {
    if (groupIndex_ == 0)
        value = false;
    if (value == down_ || (down_ && !allowAllUp_))
        return;
    down_ = value;
    state_ = value ? bsExclusive : bsUp;
    update();
    // Going up concerns no other button, so the group is told just when this one goes down.
    if (value)
        UpdateExclusive();
}

void TKvSpeedButton::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TKvSpeedButton::SetLayout(TButtonLayout value) {
    layout_ = value;
    update();
}

void TKvSpeedButton::SetSpacing(int value) {
    spacing_ = value;
    update();
}

void TKvSpeedButton::SetMargin(int value) {
    if (value >= -1) {
        margin_ = value;
        update();
    }
}

// A group is the direct children of one parent that share a nonzero index; buttons inside a nested
// container are not reached.
void TKvSpeedButton::UpdateExclusive() {
    if (groupIndex_ == 0 || parentWidget() == nullptr)
        return;
    for (TKvSpeedButton* other : parentWidget()->findChildren<TKvSpeedButton*>(Qt::FindDirectChildrenOnly)) {
        if (other != this)
            other->ButtonPressed(this);
    }
}

// When both are down the sender is the later one, so this button yields. AllowAllUp is assigned
// directly and not through its setter, which would send another round to the group.
void TKvSpeedButton::ButtonPressed(TKvSpeedButton* sender) {
    if (sender->groupIndex_ != groupIndex_)
        return;
    if (sender->down_ && down_) {
        down_ = false;
        state_ = bsUp;
        update();
    }
    allowAllUp_ = sender->allowAllUp_;
}

void TKvSpeedButton::Click() {
    // Taken before the handler runs, so both trace lines carry the same name even if the handler
    // renames the button.
    const std::string name = objectName().toStdString();
    Trace("SPDBTN Click(start): " + name);
    CSetFocus(CurrentControl(), true);
    GuardedEvent(this,
                 {">> TKvSpeedButton.Click. FOnClick", "<< TKvSpeedButton.Click. FOnClick",
                  "***** TKvSpeedButton.Click. FOnClick, Unhandled App Exception: "},
                 OnClick, static_cast<QObject*>(this));
    Trace("SPDBTN Click(end): " + name);
    // The current control is asked for again because OnClick may have changed it.
    CSetFocus(CurrentControl(), true);
}

KvParam TKvSpeedButton::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 1;
    case KV_GETEXPLOSION:
        return exOutside;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

bool TKvSpeedButton::Inside(QPoint point) const {
    return point.x() >= 0 && point.x() < width() && point.y() >= 0 && point.y() <= height();
}

void TKvSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // A latched button already looks pressed, so it keeps its state; the press still starts a drag
    // that its release can turn into a click.
    if (!down_) {
        state_ = bsDown;
        // Painted at once instead of waiting for the event loop, so the press shows without delay.
        repaint();
    }
    dragging_ = true;
}

void TKvSpeedButton::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    // While the mouse is held, an unlatched button looks pressed inside and raised outside. A
    // latched one gets bsExclusive either way, so nothing is repainted for it.
    TKvButtonState next = down_ ? bsExclusive : bsUp;
    if (Inside(event->position().toPoint()))
        next = down_ ? bsExclusive : bsDown;
    if (next != state_) {
        state_ = next;
        repaint();
    }
}

void TKvSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    dragging_ = false;
    const bool click = Inside(event->position().toPoint());
    state_ = bsUp;
    if (groupIndex_ == 0) {
        update();
    } else if (click) {
        // SetDown may refuse, so down_ is read again afterwards. For a latched button without
        // AllowAllUp, state_ has just become bsUp, SetDown(false) returns early, and bsExclusive
        // is put back.
        SetDown(!down_);
        if (down_)
            state_ = bsExclusive;
        update();
    } else {
        if (down_)
            state_ = bsExclusive;
        update();
    }
    // Comes last, so that the handler sees the new Down and State.
    if (click)
        Click();
}

void TKvSpeedButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt's default treats the double click as another press, so the release that follows can count
    // as a second click.
    QWidget::mouseDoubleClickEvent(event);
    if (down_ && OnDblClick)
        OnDblClick(this);
}

void TKvSpeedButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

// state_ follows the enabled state here, at painting, and not in changeEvent. Disabling also ends
// a drag, so a later release is no click; after enabling, the latch is restored from down_.
void TKvSpeedButton::paintEvent(QPaintEvent*) {
    if (!isEnabled()) {
        state_ = bsDisabled;
        dragging_ = false;
    } else if (state_ == bsDisabled) {
        state_ = down_ ? bsExclusive : bsUp;
    }
    QPainter painter(this);
    painter.setFont(font());
    const QColor face = palette().color(QPalette::Button);
    const bool pressed = state_ == bsDown || state_ == bsExclusive;
    qDrawWinButton(&painter, rect(), palette(), pressed, nullptr);
    QRect inner = rect().adjusted(1, 1, -1, -1);
    if (state_ == bsExclusive) {
        // The latched face is a pixel smaller at the right and bottom. A button of 24 by 22 has an
        // inner area of 22 by 20, then 21 by 19, and the pattern fills 20 by 18 of it.
        inner.adjust(0, 0, -1, -1);
        painter.fillRect(inner.adjusted(1, 1, 0, 0), LatchedPattern(face));
    }
    const QImage image = glyph_.StateImage(state_, face);
    const QSize glyphSize = image.isNull() ? QSize() : image.size();
    const QFontMetrics metrics(font());
    const QSize textSize = caption_.isEmpty() ? QSize() : metrics.size(Qt::TextSingleLine, caption_);
    // Sizes named Along are measured on the axis on which glyph and caption follow each other, so
    // one calculation serves all four layouts.
    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    const int client = horizontal ? inner.width() : inner.height();
    const int glyphAlong = horizontal ? glyphSize.width() : glyphSize.height();
    const int textAlong = horizontal ? textSize.width() : textSize.height();
    int spacing = glyphAlong == 0 || textAlong == 0 ? 0 : spacing_;
    int margin = margin_;
    // With both values at -1 the free space is split in three: a client of 60, a glyph of 16 and a
    // text of 30 leave 14, so margin and spacing are 4 each.
    if (margin == -1 && spacing == -1) {
        margin = (client - glyphAlong - textAlong) / 3;
        spacing = margin;
    } else if (margin == -1) {
        // Centres the pair with a fixed spacing: (60 - 16 - 4 - 30 + 1) / 2 gives 5.
        margin = (client - glyphAlong - spacing - textAlong + 1) / 2;
    } else if (spacing == -1) {
        // Centres the caption in the space after the glyph: with a margin of 3, (60 - 19 - 30) / 2
        // gives 5.
        spacing = (client - (margin + glyphAlong) - textAlong) / 2;
    }
    int glyphAt = margin;
    int textAt = margin + glyphAlong + spacing;
    if (layout_ == blGlyphRight || layout_ == blGlyphBottom) {
        // Counts from the far end. With a client of 60, margin 5, glyph 16, spacing 4 and text 30,
        // the glyph starts at 39 and the text at 5.
        glyphAt = client - margin - glyphAlong;
        textAt = glyphAt - spacing - textAlong;
    }
    const int shift = pressed ? 1 : 0;
    if (!image.isNull()) {
        // Across the layout the glyph is centred, with the odd pixel placed before it: 17 in a
        // height of 20 starts at 2.
        const QPoint at =
            horizontal
                ? QPoint(inner.left() + glyphAt, inner.top() + (inner.height() - glyphSize.height() + 1) / 2)
                : QPoint(inner.left() + (inner.width() - glyphSize.width() + 1) / 2, inner.top() + glyphAt);
        painter.drawImage(at + QPoint(shift, shift), image);
    }
    if (caption_.isEmpty())
        return;
    const QRect text =
        horizontal ? QRect(inner.left() + textAt, inner.top() + (inner.height() - textSize.height() + 1) / 2,
                           textSize.width(), textSize.height())
                   : QRect(inner.left() + (inner.width() - textSize.width() + 1) / 2, inner.top() + textAt,
                           textSize.width(), textSize.height());
    if (state_ == bsDisabled) {
        // The white copy, one pixel down and right, has to be drawn first; the grey text over it
        // then looks engraved.
        painter.setPen(Qt::white);
        painter.drawText(text.translated(1, 1), Qt::TextShowMnemonic, caption_);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawText(text, Qt::TextShowMnemonic, caption_);
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(text.translated(shift, shift),
                         Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, caption_);
    }
}

void CopySpeedButton(TKvSpeedButton* dest, const TKvSpeedButton* source, bool full) {
    if (!full || dest == nullptr || source == nullptr)
        return;
    dest->setObjectName(source->objectName());
    dest->setGeometry(source->geometry());
    dest->SetKvFont(source->KvFont());
    dest->SetAllowAllUp(source->AllowAllUp());
    // The group comes before Down, because SetDown forces a button without a group up.
    dest->SetGroupIndex(source->GroupIndex());
    dest->SetDown(source->Down());
    dest->SetCaption(source->Caption());
    dest->setEnabled(source->isEnabled());
    // The glyph is copied in memory, never through a file.
    dest->SetGlyph(source->Glyph());
    dest->SetLayout(source->Layout());
    dest->SetMargin(source->Margin());
    // Follows SetGlyph, which can set a count of its own from the bitmap's width and would
    // otherwise replace the copied one.
    dest->SetNumGlyphs(source->NumGlyphs());
    dest->setToolTip(source->toolTip());
    dest->SetSpacing(source->Spacing());
    dest->SetVisible(source->visible());
    // Copying a handler copies what it captured, so both buttons then act on the same captured
    // objects.
    dest->OnClick = source->OnClick;
    dest->OnDblClick = source->OnDblClick;
}

} // namespace kv
