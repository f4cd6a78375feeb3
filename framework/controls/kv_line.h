// A line across a form: the caption gradient, or a line in the text colour.
#pragma once

#include <QPixmap>

#include "framework/controls/kv_custom_control.h"

namespace kv {

enum TLineType : std::uint8_t { ltCaption, ltTypoColor };

class TKvLine : public TKvCustomControl {
    Q_OBJECT

public:
    explicit TKvLine(QWidget* parent = nullptr);

    TLineType LineType() const { return lineType_; }
    void SetLineType(TLineType value);

    // KV_ISSUITECONTROL 2 for a caption line (it stretches), 1 for a text-coloured one.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TLineType lineType_ = ltCaption;
    QPixmap captionBitmap_;
};

} // namespace kv
