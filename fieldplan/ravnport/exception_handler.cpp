// Ravnport's answer to an exception.
#include "fieldplan/ravnport/exception_handler.h"

#include "fieldplan/ravnport/log_client.h"
#include "fieldplan/ravnport/ravnport_main_form.h"

namespace kv {

// Builds the answer from two callbacks that keep references to the log and the form, so both must
// outlive it.
TProgramAnswer ProgramAnswer(TmfrMarkHoved& form, TLogClient& log) {
    return {[&log](const std::string& sender, const std::string& message) {
                // Without a sender the parentheses are dropped; sender "Timer1" gives "*** Fejl
                // (Timer1)***".
                log.LogMsg(sender.empty() ? std::string("*** Fejl ***") : "*** Fejl (" + sender + ")***",
                           message);
            },
            [&form](const std::string& message) { form.EndAfterFailure(message); }};
}

} // namespace kv
