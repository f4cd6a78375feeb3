// The host's callbacks as the library's units reach them: log lines with their level and message
// boxes. The library's exports connect them to the host; an empty hook logs nothing and answers
// a box with its first button.
#pragma once

#include <functional>
#include <string>

namespace kv {

struct TPdaHooks {
    // Levels: 50 a line per record, 60 a step of the run, 90 an abort, 100 an error, 110 the
    // final error line.
    std::function<void(const std::string& text, int level)> Log;
    // Caption, text and the buttons' words (button2 empty for a box of one button): 1 when the
    // first button was chosen, else 2.
    std::function<int(const std::string& caption, const std::string& text, const std::string& button1,
                      const std::string& button2)>
        Box;
};

TPdaHooks& PdaHooks();

void PdaLog(const std::string& text, int level);
int PdaBox(const std::string& caption, const std::string& text, const std::string& button1,
           const std::string& button2 = {});
// The error box of the field operations: text translated, logged at 100, then shown with the
// caption "PDA -> Zuzi" and the button "Ok".
void PdaErrorBox(const std::string& text);

// Sets the hooks for its life and puts the earlier ones back (tests, and the exports around a run).
class TPdaHooksScope {
public:
    explicit TPdaHooksScope(TPdaHooks hooks);
    ~TPdaHooksScope();
    TPdaHooksScope(const TPdaHooksScope&) = delete;
    TPdaHooksScope& operator=(const TPdaHooksScope&) = delete;

private:
    TPdaHooks saved_;
};

} // namespace kv
