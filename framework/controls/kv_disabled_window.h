// The overlay that shows a disabled edit's text readably, in the text colour on the form's
// background, in place of the platform's grey.
#pragma once

#include <QString>
#include <QWidget>

namespace kv {

// Created, placed and fed by the edits and combo boxes.
class TKvDisabledWindow : public QWidget {
    Q_OBJECT

public:
    enum TAlignment : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    explicit TKvDisabledWindow(QWidget* parent = nullptr);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    // Lines separated by CR LF when true; one line, vertically centred, when false.
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value);
    // A Windows font height (negative: the character height in pixels) and face.
    int FontHeight() const { return fontHeight_; }
    void SetFontHeight(int value);
    QString FontName() const { return fontName_; }
    void SetFontName(const QString& value);
    QString Text() const { return text_; }
    void SetText(const QString& text);

    // What a single line shows: the text without its leading "*" and "^" marks, at most 100
    // characters.
    static QString SingleLineText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TAlignment alignment_ = AlignLeft;
    bool multiLine_ = false;
    int fontHeight_ = -11;
    QString fontName_ = QStringLiteral("MS Sans Serif");
    QString text_;
};

} // namespace kv
