// The suite's push button, drawn by the suite, with its own Default and Cancel state.
#include "framework/controls/kv_button.h"

#include <QEvent>
#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QVariant>
#include <qdrawutil.h>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/event_loop_guard.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/trace_hook.h"

namespace kv {

namespace {

// The face of every suite button: a light grey gradient of the suite's colours, made once.
const QImage& ButtonBitmap() {
    // One pixel wide and 32 high: paintEvent stretches it over the face, so one column serves
    // every button size. The palette is read on the first call only.
    static const QImage bitmap = [] {
        QImage image(1, 32, QImage::Format_RGB32);
        const QColor top = PaletteColor(34);
        const QColor bottom = PaletteColor(31);
        for (int y = 0; y < image.height(); ++y) {
            // f runs from 0 in row 0 to 1 in row 31, so the first row is exactly the top colour
            // and the last exactly the bottom one.
            const double f = y / double(image.height() - 1);
            image.setPixelColor(0, y,
                                QColor::fromRgbF(top.redF() + f * (bottom.redF() - top.redF()),
                                                 top.greenF() + f * (bottom.greenF() - top.greenF()),
                                                 top.blueF() + f * (bottom.blueF() - top.blueF())));
        }
        return image;
    }();
    return bitmap;
}

} // namespace

TKvButton::TKvButton(QWidget* parent) : QPushButton(parent), TKvControl(this) {
    // Enter and Escape go to the form, which runs the suite's default and cancel buttons.
    setAutoDefault(false);
    QPushButton::setDefault(false);
    SetFontProperty(kvSmallFontBold, kvFont_, this);
    resize(64, 22);
    // This wraps only Qt's clicked signal. KV_CLICK calls Click directly and does not pass through
    // here.
    connect(this, &QPushButton::clicked, this, [this] { RunFromEventLoop([this] { Click(); }); });
}

void TKvButton::SetCaption(const QString& caption) {
    // The qualified call is needed: this class's own setText calls SetCaption, so an unqualified
    // one would recurse without end.
    QPushButton::setText(caption);
    // The framework's key routing runs the accelerators; Qt's mnemonic would fire a second click.
    setShortcut(QKeySequence());
    update();
}

void TKvButton::SetDefault(bool value) {
    default_ = value;
    update();
}

void TKvButton::SetCancel(bool value) {
    cancel_ = value;
    update();
}

void TKvButton::Click() {
    // Taken before the handler runs, so both trace lines carry the same name even if OnClick
    // renames the button.
    const std::string name = objectName().toStdString();
    Trace("(" + name + ") BTN Click(start): " + name);
    CSetFocus(this, true);
    QWidget* form = OwnerForm(this);
    // Set before OnClick, so the handler can still overrule it, for example with mrNone to keep a
    // dialog open.
    if (form != nullptr)
        form->setProperty("ModalResult", modalResult_);
    if (OnClick)
        OnClick(this);
    // The property is read again because OnClick may have changed it. Only mrOk (1) asks the form;
    // mrCancel (2) or mrYes (6) stands without the check.
    if (form != nullptr && form->property("ModalResult").toInt() == mrOk && CPerform(form, KV_CANCLOSE) == 0)
        form->setProperty("ModalResult", mrNone);
    Trace("(" + name + ") BTN Click(end): " + name);
}

// Another suite button with the focus takes the look over, but an edit, or a button in another
// window, does not.
bool TKvButton::DrawnAsDefault() const {
    if (!default_ || !isEnabled())
        return false;
    QWidget* current = CurrentControl();
    return !(current != nullptr && current != this && IsIdentifier(current, "TKvButton") &&
             HostForm(current) == HostForm(this));
}

// drawnAsDefault_ holds what the last paint showed, so a call that changes nothing costs no
// repaint.
void TKvButton::UpdateDefaultLook() {
    if (DrawnAsDefault() != drawnAsDefault_)
        update();
}

KvParam TKvButton::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_CLICK:
        Click();
        return 0;
    case KV_ISSUITECONTROL:
        return 1;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

bool TKvButton::event(QEvent* event) {
    // Reported as handled without a click, since the accelerators are run elsewhere and a click
    // here would be a second one.
    if (event->type() == QEvent::Shortcut)
        return true;
    return QPushButton::event(event);
}

void TKvButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pressed = isDown();
    // Stored for UpdateDefaultLook, which compares the state at its call with what is on the
    // screen.
    drawnAsDefault_ = DrawnAsDefault();
    QRect frame = rect();
    // drawRect paints one pixel beyond the width and height it gets, hence the -1. The frame then
    // gives up a pixel on each side: a 64 by 22 button leaves 62 by 20 for the border below.
    if (hasFocus() || drawnAsDefault_) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        frame.adjust(1, 1, -1, -1);
    }
    QRect inner;
    if (pressed) {
        painter.fillRect(frame, palette().button());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        // QRect takes both corners as included. At 64 by 22 this runs from (2,2) to (62,20), and
        // the raised face below from (1,1) to (61,19): both are 61 by 19, so pressing only moves
        // the face a pixel right and down.
        inner = QRect(QPoint(2, 2), QPoint(width() - 2, height() - 2));
    } else {
        qDrawWinButton(&painter, frame, palette(), false, nullptr);
        inner = QRect(QPoint(1, 1), QPoint(width() - 3, height() - 3));
    }
    painter.drawImage(inner, ButtonBitmap());

    painter.setFont(FontOfProperty(kvFont_, true));
    const QRect textArea = pressed ? rect().translated(1, 1) : rect();
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (isEnabled()) {
        painter.setPen(PaletteColor(PalText));
        painter.drawText(textArea, flags, text());
    } else {
        // The white copy goes first, one pixel down and right, and the grey text over it, which
        // gives the engraved look; in the other order the white would cover the grey.
        painter.setPen(Qt::white);
        painter.drawText(textArea.translated(1, 1), flags, text());
        painter.setPen(Qt::gray);
        painter.drawText(textArea, flags, text());
    }
    if (hasFocus()) {
        painter.setPen(QPen(PaletteColor(PalText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // With drawRect's extra pixel this puts the dotted line one pixel outside the text on all
        // four sides.
        painter.drawRect(painter.boundingRect(textArea, flags, text()).adjusted(-1, -1, 0, 0));
    }
}

} // namespace kv
