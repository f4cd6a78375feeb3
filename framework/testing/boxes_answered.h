// Answers the suite's message boxes as the user does, with a key, for as long as the object lives:
// for a test that drives a window by keyboard and mouse and wants to know which boxes it met.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

namespace kvtest {

class BoxesAnswered {
public:
    // Each box that becomes the active modal window is answered with key (Return: its default
    // button; Escape: its cancel button) sent to its focused button.
    explicit BoxesAnswered(Qt::Key key = Qt::Key_Return);
    BoxesAnswered(const BoxesAnswered&) = delete;
    BoxesAnswered& operator=(const BoxesAnswered&) = delete;

    // The texts of the boxes answered, in order.
    const std::vector<std::string>& Texts() const { return texts_; }
    // The caption (without its access key's "&") of the button that had the focus when each box
    // was answered; empty when no button had it.
    const std::vector<std::string>& FocusedButtons() const { return focusedButtons_; }

private:
    void AnswerTheActiveBox();

    const Qt::Key key_;
    QTimer timer_;
    QPointer<QWidget> answered_;
    std::vector<std::string> texts_;
    std::vector<std::string> focusedButtons_;
};

} // namespace kvtest
