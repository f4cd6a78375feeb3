// The boxes a test meets, answered with a key.
#include "framework/testing/boxes_answered.h"

#include <QApplication>
#include <QTest>

#include "framework/controls/accelerators.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/forms/kv_basis_form.h"

namespace kvtest {

BoxesAnswered::BoxesAnswered(Qt::Key key) : key_(key) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerTheActiveBox(); });
    timer_.start(10);
}

void BoxesAnswered::AnswerTheActiveBox() {
    auto* box = qobject_cast<kv::TKvBasisForm*>(QApplication::activeModalWidget());
    // A box has its text in "txtCnt"; other modal windows are the test's own business.
    const auto* text = box != nullptr ? box->findChild<kv::TKvLabel*>("txtCnt") : nullptr;
    if (text == nullptr || box == answered_ || !box->isActiveWindow() || box->ModalResult() != kv::mrNone)
        return;
    answered_ = box;
    texts_.push_back(text->Caption().toStdString());
    QWidget* focused = QApplication::focusWidget();
    const auto* button = qobject_cast<kv::TKvButton*>(focused);
    focusedButtons_.push_back(button != nullptr ? kv::ShownCaption(button->Caption()).toStdString()
                                                : std::string());
    QTest::keyClick(focused != nullptr && focused->window() == box ? focused : box, key_);
}

} // namespace kvtest
