// A loaded library's last error, and the guard with which its exports keep every exception
// inside the library.
#pragma once

#include "reports/framework/report_library_abi.h"

#include <cstdint>
#include <exception>
#include <string>

namespace kv::reports {

class LibraryLastError {
public:
    int32_t LastErrorCode() const { return lastErrorCode_; }
    const std::string& LastErrorText() const { return lastErrorText_; }
    void Fail(int32_t code, const std::string& text);

    // Runs body and gives its answer; an exception stores code and its message and gives false.
    template <class Body> bool Guard(int32_t code, Body&& body) {
        try {
            return body();
        } catch (const std::exception& e) {
            Fail(code, e.what());
        } catch (...) {
            Fail(code, "Ukendt fejl");
        }
        return false;
    }

    // What the GetLastError export answers: the code and the text cut to maxLen; nothing leaves
    // it, and a text that cannot be converted is left unwritten.
    void AnswerLastError(int32_t* code, kv_short_string* msg, int32_t maxLen) const noexcept;

private:
    int32_t lastErrorCode_ = 0;
    std::string lastErrorText_;
};

} // namespace kv::reports
