// The control gallery: every control of the suite's set on one form, in telling states.
#pragma once

#include <QWidget>

#include <vector>

#include "framework/forms/kv_basis_form.h"

namespace kv {
class TKvBannerPages;
class TKvCheckBox;
class TKvComboBox;
class TKvFreeText;
class TKvNoteBook;
class TKvSpeedButton;
class TKvToolBar;
} // namespace kv

namespace kvdemo {

class TGalleryForm : public kv::TKvBasisForm {
    Q_OBJECT

public:
    explicit TGalleryForm(QWidget* owner = nullptr);

    kv::TKvToolBar* toolBar;
    kv::TKvSpeedButton* latched;
    kv::TKvSpeedButton* up;
    kv::TKvNoteBook* noteBook;
    kv::TKvBannerPages* banner;
    kv::TKvFreeText* focusedEdit;
    kv::TKvFreeText* enabledEdit;
    kv::TKvFreeText* disabledEdit;
    kv::TKvCheckBox* checkedBox;
    kv::TKvCheckBox* uncheckedBox;
    kv::TKvComboBox* combo;
    // One control of each class of the gallery, for its own picture.
    std::vector<QWidget*> samples;

protected:
    void InitForm() override;
    // A gallery, not a working form: its controls stay where they are put.
    bool NoScrollBars() override { return false; }
};

} // namespace kvdemo
