// Test support: every framework message box shown while the object lives, its text recorded and
// answered with its first button.
#pragma once

#include <string>
#include <vector>

namespace kvtest {

class BoxRecorder {
public:
    explicit BoxRecorder(std::vector<std::string>& texts);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

private:
    void Next();
    std::vector<std::string>& texts_;
    bool stopped_ = false;
};

} // namespace kvtest
