// Test support: every framework message box shown while the object lives, its text recorded and
// answered: a question by the next of the given answers (true Ja, false Nej) while there are any,
// every other box and question with its first button.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace kvtest {

class BoxRecorder {
public:
    explicit BoxRecorder(std::vector<std::string>& texts, std::deque<bool> answers = {});
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

private:
    void Next();
    std::vector<std::string>& texts_;
    std::deque<bool> answers_;
    bool stopped_ = false;
};

} // namespace kvtest
