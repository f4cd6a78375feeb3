/*
 * Stores a library's latest failure and answers it over the C interface; the stored code and text
 * stand until the next Fail replaces them.
 */
#include "reports/abi/library_last_error.h"

#include "reports/abi/short_string.h"

namespace kv::reports {

void LibraryLastError::Fail(int32_t code, const std::string& text) {
    lastErrorCode_ = code;
    lastErrorText_ = text;
}

void LibraryLastError::AnswerLastError(int32_t* code, kv_short_string* msg, int32_t maxLen) const noexcept {
    try {
        // Written before the text is converted, so the caller has the code even when the
        // conversion throws.
        if (code != nullptr)
            *code = lastErrorCode_;
        ToShortString(lastErrorText_, msg, maxLen);
    } catch (...) {
        // Nothing may leave an export.
    }
}

} // namespace kv::reports
