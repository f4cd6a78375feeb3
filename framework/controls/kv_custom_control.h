// The base of the suite's self-painted controls (header, line, check and radio boxes, grids).
#pragma once

#include <QWidget>

#include "framework/controls/kv_control.h"

namespace kv {

class TKvCustomControl : public QWidget, public TKvControl {
    Q_OBJECT

public:
    explicit TKvCustomControl(QWidget* parent = nullptr);
};

} // namespace kv
