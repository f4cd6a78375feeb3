// The program tests' main form.
#include "evledger/shell/forms/ev_main_form_test_support.h"

#include <memory>

#include "platform/date_time.h"

namespace kvtest {

// Builds the main form for a fixed date, hands it to the application and replaces its dialogs with
// ones that write to the log and answer at once, so no test waits for a box.
kv::TfrmEvMain& AdoptLoggedMainForm(kv::TEvApplication& app, const kv::TEvRegistries& registries,
                                    std::vector<std::string>& log, bool answer, std::size_t questionLength) {
    kv::TEvStartOptions options;
    options.Today = kv::EncodeDate(2005, 3, 1);
    auto owned = std::make_unique<kv::TfrmEvMain>(app, registries, options);
    kv::TfrmEvMain& form = *owned;
    app.Adopt(kv::EvSlot::frmEvMain, std::move(owned));
    // The handlers keep a reference to log, so the caller's vector must outlive the form's use of
    // them.
    form.Session.Dialogs.Information = [&log](const std::string& t) { log.push_back("info: " + t); };
    form.Session.Dialogs.Error = [&log](const std::string& t) { log.push_back("fejl: " + t); };
    form.Session.Dialogs.Question = [&log, answer, questionLength](const std::string& t) {
        log.push_back("spørgsmål: " + t.substr(0, questionLength));
        return answer;
    };
    return form;
}

} // namespace kvtest
