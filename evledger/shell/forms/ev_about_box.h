// The about box: the program's version and the structure versions of its two databases.
#pragma once

#include <QLabel>

#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TfrmEvAboutbox : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // A version of 0 was not read and shows as "Ukendt".
    TfrmEvAboutbox(QWidget* owner, int propertyVersion, int normVersion);

    int ShowModalDialog() { return ShowModal(); }
    QString PropertyVersionText() const { return lblEjendom_->text(); }
    QString NormVersionText() const { return lblNorm_->text(); }

private:
    QLabel* lblEjendom_;
    QLabel* lblNorm_;
};

} // namespace kv
