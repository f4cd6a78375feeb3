// The run-time errors that the suite's code raises and catches by kind.
#pragma once

#include <stdexcept>
#include <string>

namespace kv {

// Base of every exception the suite raises: a message, an integer code and a help context.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, int code = 0, int helpContext = 0)
        : std::runtime_error(message), code_(code), helpContext_(helpContext) {}

    const std::string Message() const { return what(); }
    int Code() const { return code_; }
    int HelpContext() const { return helpContext_; }

private:
    int code_;
    int helpContext_;
};

// A text that is not a number, date or time of the expected form.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index or value outside its allowed range.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

// Integer arithmetic that does not fit its type.
class EIntOverflow : public Exception {
public:
    using Exception::Exception;
};

// A list operation that breaks the list's rules (duplicates, bad index).
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened, read, written or closed; Code() is the I/O error number.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A broken invariant found by a run-time check: "Assertion failure (<unit>: <check>)". Help context
// 0, so it reaches a library's caller as an ordinary error with its text.
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(const std::string& unit, const std::string& check)
        : Exception("Assertion failure (" + unit + ": " + check + ")") {}
};

} // namespace kv
