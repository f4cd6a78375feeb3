// A transfer run of Xferev: open and check the member's field database, run the six writers in
// their order, reset the key figures.
#include "transfer/xferev/xferev_session.h"

#include <filesystem>
#include <functional>

#include "datalayer/general/fixed_texts.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "framework/core/member_folder_name.h"
#include "framework/core/suite_config.h"
#include "framework/core/text_init_procs.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"
#include "transfer/common/economy_library.h"
#include "transfer/common/open_ejd_db.h"
#include "transfer/common/transfer_file.h"
#include "transfer/xferev/aktiv_writer.h"
#include "transfer/xferev/besaetning_writer.h"
#include "transfer/xferev/ejd_info_writer.h"
#include "transfer/xferev/hand_goed_writer.h"
#include "transfer/xferev/husd_goed_writer.h"
#include "transfer/xferev/mark_writer.h"
#include "transfer/xferev/xferev_log.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The code and text of a failure: an exception of the suite's hierarchy gives its help context.
int32_t Failure(const std::exception& e, std::string& message) {
    message = e.what();
    const auto* suite = dynamic_cast<const Exception*>(&e);
    return suite != nullptr ? suite->HelpContext() : 0;
}

// The fixed texts of the units the library links, registered once however often it is loaded.
void RegisterTextInitProcs() {
    static const bool registered = [] {
        RegisterTextInitProc([] { SetupFixedTexts(&Translate); });
        return true;
    }();
    (void)registered;
}

} // namespace

TXferevSession::TXferevSession() {
    // The library's start: its units' texts once they all exist.
    RegisterTextInitProcs();
    CallTextInitProcs();
    engine_.ConnectToBuffers();
    // The production-branch buffer takes the economy program's own branches when it is installed.
    BindEconomyLibrary();
}

TXferevSession::~TXferevSession() {
    try {
        CloseEjdDb();
        engine_.ResetNoegleTal();
    } catch (...) {
        // The data layer goes all the same.
    }
    UnbindEconomyLibrary();
}

int32_t TXferevSession::SaveToBin(int32_t harvestYear, const std::string& member, std::string& message) {
    message.clear();
    try {
        return Run(harvestYear, member, message);
    } catch (const std::exception& e) {
        return Failure(e, message);
    } catch (...) {
        message = "Ukendt fejl";
        return 0;
    }
}

int32_t TXferevSession::Run(int32_t harvestYear, const std::string& member, std::string& message) {
    // The texts of this run follow the translation in force now.
    CallTextInitProcs();
    // Before the member names a folder: "../1234" must touch nothing.
    if (!SafeMemberFolderName(member)) {
        message = Format("Ugyldigt medlemsnummer: '%0:s'", {member});
        return 0;
    }
    // No harvest year (0, or the missing marker) has field data to transfer.
    if (harvestYear <= 0) {
        message = Format("Ugyldigt høstår: %0:d", {harvestYear});
        return 0;
    }
    const std::string dir = GetPropertySubDir(member, "evledger");
    if (!DirectoryExists(dir)) {
        message = Format("Bibliotek %0:s findes ikke", {dir});
        return 0;
    }
    const fs::path folder = ResolvePath(dir);
    // Each run starts a new log.
    try {
        RemoveTransferFile((folder / "xferev.log").string());
    } catch (const std::exception& e) {
        return Failure(e, message);
    }
    SetNiveau('E');
    try {
        if (!installationChecked_) {
            installationChecked_ = true;
            CheckInstallation();
        }
        OpenEjdDb(member);
    } catch (const std::exception& e) {
        return Failure(e, message);
    }
    return RunWriters(harvestYear, member, folder.string(), message);
}

int32_t TXferevSession::RunWriters(int32_t harvestYear, const std::string& member, const std::string& folder,
                                   std::string& message) {
    int32_t result = -1;
    {
        TTransferKeyFigures figures(engine_);
        try {
            if (!engine_.HasRegistry())
                engine_.CreateRegistry();
            engine_.Host().SetAar(harvestYear);
            const TXferevLog log(fs::path(folder) / "xferev.log");
            // The folder may end with a separator already; joined as paths, no name has "//".
            const auto in = [&](const char* name) { return (fs::path(folder) / name).string(); };
            const std::function<std::unique_ptr<TEvFileWriter>()> writers[] = {
                [&] { return std::make_unique<TEjdInfotoEv>(in("EjdToEv.bin"), harvestYear, figures); },
                [&] { return std::make_unique<TmarktoEv>(in("MarkToEv.bin"), harvestYear, figures); },
                [&] { return std::make_unique<TBesatoEv>(in("Besaetn.bin"), harvestYear, figures); },
                [&] { return std::make_unique<THusdGoedToEv>(in("HusdrGdn.bin"), harvestYear, figures); },
                [&] {
                    return std::make_unique<THandGoedToEv>(in("HandGdn.bin"), harvestYear, engine_, log);
                },
                [&] { return std::make_unique<TAktivtoEv>(in("Aktvstof.bin"), harvestYear, engine_, log); },
            };
            for (const auto& make : writers) {
                std::unique_ptr<TEvFileWriter> writer = make();
                try {
                    writer->Execute();
                } catch (const std::exception& e) {
                    // A later failure overwrites an earlier one: the caller sees the last.
                    result = Failure(e, message);
                    if (message.empty()) {
                        message = Format(writer->FallbackText(), {member});
                        result = 0;
                    }
                }
            }
        } catch (const std::exception& e) {
            result = Failure(e, message);
        }
        // The figures of this year must not answer the next run, whatever happened.
        try {
            engine_.ResetNoegleTal();
        } catch (const std::exception& e) {
            result = Failure(e, message);
        }
    }
    return result;
}

} // namespace kv
