// A fetch of mark: open the member's field database, build the postings, write the file.
#include "transfer/mark/mark_session.h"

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "framework/core/suite_config.h"
#include "framework/core/temp_folder.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"
#include "transfer/common/economy_library.h"
#include "transfer/common/open_ejd_db.h"
#include "transfer/mark/build_postings.h"

namespace kv {

TMarkSession::TMarkSession() {
    engine_.ConnectToBuffers();
    BindEconomyLibrary();
}

TMarkSession::~TMarkSession() {
    try {
        CloseEjdDb();
        engine_.ResetNoegleTal();
    } catch (...) {
        // The data layer goes all the same.
    }
    UnbindEconomyLibrary();
}

int32_t TMarkSession::Fetch(const TFetch& fetch, std::string& fileName, int32_t& count) {
    lastCode_ = 0;
    lastText_.clear();
    fileName.clear();
    count = 0;
    int32_t result = -1;
    try {
        Write(fetch, fileName, count);
    } catch (const std::exception& e) {
        const auto* suite = dynamic_cast<const Exception*>(&e);
        lastCode_ = suite != nullptr ? suite->HelpContext() : 0;
        lastText_ = e.what();
        result = lastCode_;
    } catch (...) {
        lastText_ = "Ukendt fejl";
        result = 0;
    }
    // The figures of this year must not answer the next call, whatever happened.
    try {
        engine_.ResetNoegleTal();
    } catch (const std::exception& e) {
        if (result == -1) {
            lastText_ = e.what();
            result = 0;
        }
    }
    if (result != -1) {
        fileName.clear();
        count = 0;
    }
    return result;
}

void TMarkSession::Write(const TFetch& fetch, std::string& fileName, int32_t& count) {
    // A file whose name the caller cannot be told would lie in the temporary folder unread.
    if (fetch.FileNameCapacity < 0)
        throw EKvFatalErr("Kaldet har ingen plads til filnavnet: der skrives ingen fil");
    // No harvest year (0, or the missing marker) has field data to post, as Xferev answers too.
    if (fetch.HostAar <= 0)
        throw EKvFatalErr(Format("Ugyldigt høstår: %0:d", {fetch.HostAar}));
    if (!installationChecked_) {
        installationChecked_ = true;
        CheckInstallation();
    }
    SetNiveau('E');
    OpenEjdDb(fetch.Member);
    if (!engine_.HasRegistry())
        engine_.CreateRegistry();
    engine_.Host().SetAar(fetch.HostAar);
    const std::string name =
        GetTempFolder() + (fetch.Kind == TOvfKind::Budget ? "M_Budget.bin" : "M_kontrol.bin");
    // A name cut to the caller's room would be another file.
    if (static_cast<int64_t>(Utf8ToCp1252(name).size()) > fetch.FileNameCapacity)
        throw EKvFatalErr(
            Format("Filnavnet %0:s kan ikke rummes i %1:d tegn", {name, fetch.FileNameCapacity}));
    TOvfList list(fetch.Kind);
    BuildPostings(engine_, list, fetch.Member, fetch.Prodgren, fetch.HostAar, fetch.EconomyLookup,
                  fetch.BranchSums);
    list.SaveToFile(name);
    fileName = name;
    count = list.Count();
}

} // namespace kv
