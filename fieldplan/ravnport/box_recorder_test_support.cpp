// The tests' recorder of message boxes.
#include "fieldplan/ravnport/box_recorder_test_support.h"

#include <chrono>
#include <utility>

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/forms/kv_message_box.h"
#include "framework/testing/when_shown.h"

namespace kvtest {

// Answers a series of boxes by re-arming itself: Next waits for one box, records its text, clicks
// a button and then calls Next for the following one. The texts land in the caller's vector, which
// has to outlive the recorder.
BoxRecorder::BoxRecorder(std::vector<std::string>& texts, std::deque<bool> answers)
    : texts_(texts), answers_(std::move(answers)) {
    Next();
}

BoxRecorder::~BoxRecorder() {
    stopped_ = true;
}

void BoxRecorder::Next() {
    WhenShown(
        "TKvMessageBox",
        [this](QWidget* window) {
            auto* box = static_cast<kv::TKvMessageBox*>(window);
            texts_.push_back(box->txtCnt->Caption().toStdString());
            // Only a question uses up an answer: with {false}, the first question gets CanBut and
            // the second OkBut.
            const bool question = box->CanBut != nullptr && !box->CanBut->isHidden();
            if (question && !answers_.empty()) {
                (answers_.front() ? box->OkBut : box->CanBut)->click();
                answers_.pop_front();
            } else {
                box->OkBut->click();
            }
            if (!stopped_)
                Next();
        },
        std::chrono::milliseconds(100000));
}

} // namespace kvtest
