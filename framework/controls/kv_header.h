// The header of a form: four texts, the upper ones large, above a line of the caption gradient.
#pragma once

#include <QPixmap>
#include <QString>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_custom_control.h"

namespace kv {

class TKvHeader : public TKvCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString UpperLeftText READ UpperLeftText WRITE SetUpperLeftText)
    Q_PROPERTY(QString UpperRightText READ UpperRightText WRITE SetUpperRightText)
    Q_PROPERTY(QString LowerLeftText READ LowerLeftText WRITE SetLowerLeftText)
    Q_PROPERTY(QString LowerRightText READ LowerRightText WRITE SetLowerRightText)

public:
    explicit TKvHeader(QWidget* parent = nullptr);

    QString UpperLeftText() const { return upperLeft_; }
    void SetUpperLeftText(const QString& text);
    QString UpperRightText() const { return upperRight_; }
    void SetUpperRightText(const QString& text);
    QString LowerLeftText() const { return lowerLeft_; }
    void SetLowerLeftText(const QString& text);
    QString LowerRightText() const { return lowerRight_; }
    void SetLowerRightText(const QString& text);

    // The upper right text keeps the large font up to four characters, a longer one is medium.
    static TFontProperty UpperRightFont(const QString& text);

    // KV_ISSUITECONTROL 2: stretches in one direction.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString upperLeft_;
    QString upperRight_;
    QString lowerLeft_;
    QString lowerRight_;
    QPixmap captionBitmap_;
};

} // namespace kv
