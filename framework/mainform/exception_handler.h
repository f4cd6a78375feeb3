// A framework program's exception handler: bound to the application's exception event while it
// lives (the previous binding comes back), it shows the framework programs' box; what a program
// adds to that is its TProgramAnswer.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace kv {

struct TProgramAnswer {
    // Before the box: the name of the object whose event raised ("" when unknown) and the message.
    std::function<void(const std::string& sender, const std::string& message)> before;
    // After the box, when the error ends the program: its message.
    std::function<void(const std::string& message)> end;
};

class TExceptionHandler {
public:
    explicit TExceptionHandler(TProgramAnswer answer);
    // A program's handler from its main form (and what else its answer needs): the program states
    // its difference as `TProgramAnswer ProgramAnswer(Form&, ...)` beside the form's class.
    template <class Form, class... More>
    requires requires(Form& form, More&... more) { ProgramAnswer(form, more...); }
    explicit TExceptionHandler(Form& form, More&... more) : TExceptionHandler(ProgramAnswer(form, more...)) {}
    ~TExceptionHandler();
    TExceptionHandler(const TExceptionHandler&) = delete;
    TExceptionHandler& operator=(const TExceptionHandler&) = delete;

private:
    std::function<void(std::exception_ptr)> previous_;
};

} // namespace kv
