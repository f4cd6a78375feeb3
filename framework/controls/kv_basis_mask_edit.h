// The suite's masked edit, our own: a mask of optional digit places ("9"), literals (a backslash
// makes any character one) and a leading "!"; an empty place reads as a blank in the text.
#pragma once

#include <QString>

#include <vector>

#include "framework/controls/kv_edit.h"

namespace kv {

class TKvBasisMaskEdit : public TKvEdit {
    Q_OBJECT

public:
    explicit TKvBasisMaskEdit(QWidget* parent = nullptr);

    QString EditMask() const { return mask_; }
    // The text becomes the mask's literals with every place blank.
    void SetEditMask(const QString& mask);
    // A text of the mask's length keeps its characters; digits go into the places in turn
    // otherwise.
    void SetText(const QString& value) override;
    // Whether a text position is a digit place.
    bool IsPlace(int position) const;

public slots:
    // The clipboard's digits fill the places from the caret on.
    void paste();

protected:
    const char* GuardName() const override { return "TKvBasisMaskEdit"; }
    QRect OverlayBounds() const override { return rect(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TPlace {
        bool digit = false;
        QChar literal;
    };
    QString Blank() const;
    // Shows a text of the mask's shape with the caret at its start.
    void ShowText(const QString& text);
    int NextPlace(int from) const;
    int PreviousPlace(int before) const;
    void Put(QString& text, int& position, QChar c) const;
    // The caret's place once c is typed at position, when c is the mask's literal just behind
    // position or after it; else -1.
    int AfterSeparator(QChar c, int position) const;

    QString mask_;
    std::vector<TPlace> places_;
};

} // namespace kv
