#include "evledger/reports/report_production.h"

#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "evledger/registration/job_refreshes.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/qr_ev.h"
#include "evledger/shell/dm_ev_main.h"
#include "platform/report/report_output.h"

namespace kv {

namespace {

const char* const kHelpText = "Hjælp: Såfremt du kan genskabe denne fejl systematisk, bedes du venligst "
                              "sende den pågældende ejendom til "
                              "Quorvane.";

bool GroupOn(const TReportTreeState& tree, const TReportNode& node) {
    return node.Parent < 0 || tree[node.Parent].Image == imgChosen ||
           tree[node.Parent].Image == imgChosenGroup;
}

// A section reads the property and norm files a few thousand times: one read transaction on
// each for its run instead of one per statement. Its own writes give way to another program's
// write meanwhile; another program's write goes in between two sections.
class TSectionReads {
public:
    explicit TSectionReads(const TReportEnvironment& env)
        : main_(env.App.As<TdmEvMain>(EvSlot::dmEvMain)), property_(main_ ? &main_->dbEvEjendom : nullptr),
          norms_(main_ ? &main_->dbEvNormer : nullptr) {}

private:
    TdmEvMain* main_;
    TDAOReadSnapshot property_;
    TDAOReadSnapshot norms_;
};

// The preparation's pages of the sections that print them again as they are, with where the
// property and norm files stood at the end of the run: they go out as prepared while both still
// stand there. The property file's stamp moves on with the job's writes that changed no value
// (TJobRefreshes::Restamp); any other write, the job's or another program's, runs the section
// again for its output.
class TPreparedSections {
public:
    TPreparedSections(TdmEvMain* main, TJobRefreshes& refreshes, std::size_t count)
        : main_(main), refreshes_(refreshes), sections_(count) {}

    // At the end of the section's run, while its reads still hold the files.
    void Keep(std::size_t k, report::PreparedReport pages) {
        sections_[k].pages = std::move(pages);
        sections_[k].norms = NormStamp();
        refreshes_.Refreshed(&sections_[k], 0, PropertyStamp());
    }
    // The kept pages of section k, when it kept them and the files still stand where they stood.
    std::optional<report::PreparedReport> Take(std::size_t k) {
        TPrepared& kept = sections_[k];
        if (!kept.pages || kept.norms != NormStamp() || !refreshes_.StillFresh(&kept, 0, PropertyStamp())) {
            return std::nullopt;
        }
        return std::exchange(kept.pages, std::nullopt);
    }

private:
    struct TPrepared {
        std::optional<report::PreparedReport> pages;
        TDatabaseChangeStamp norms;
    };
    static TDatabaseChangeStamp StampOf(const TDAODatabase& db) {
        return db.Connected() ? db.ChangeStamp() : TDatabaseChangeStamp{};
    }
    TDatabaseChangeStamp PropertyStamp() const {
        return main_ ? StampOf(main_->dbEvEjendom) : TDatabaseChangeStamp{};
    }
    TDatabaseChangeStamp NormStamp() const {
        return main_ ? StampOf(main_->dbEvNormer) : TDatabaseChangeStamp{};
    }

    TdmEvMain* main_;
    TJobRefreshes& refreshes_;
    std::vector<TPrepared> sections_;
};

} // namespace

std::string PreparationErrorText(const std::string& className, const std::string& error) {
    return "Der opstod en fejl under initialisering udskrift: " + className + "\n\nFejl: " + error + "\n\n" +
           kHelpText;
}

std::string OutputErrorText(const std::string& className, const std::string& error) {
    return "Der opstod en fejl under visning/udskrivning af udskrift: " + className + "\n\nFejl: " + error +
           "\n\n" + kHelpText;
}

bool NodeChosen(const TReportTreeState& tree, int index) {
    const TReportNode& node = ReportNodes()[index];
    return GroupOn(tree, node) && tree[index].Image == imgChosen;
}

std::string NothingToPrintText(const TReportTreeState& tree) {
    bool childOfGroupOff = false;
    for (const TReportNode& node : ReportNodes()) {
        if (!*node.ClassName) {
            continue;
        }
        if (NodeChosen(tree, node.Index)) {
            return {};
        }
        childOfGroupOff = childOfGroupOff || tree[node.Index].Image == imgChosen;
    }
    return childOfGroupOff ? "Der er ikke valgt noget at udskrive. Et afsnit under en gruppe udskrives kun, "
                             "når gruppen også er valgt."
                           : "Der er ikke valgt noget at udskrive.";
}

void TPdfReportOutput::Output(TqrEv& section, report::PreparedReport pages, int copies) {
    section.Report.NotifyAfterPrint();
    if (job_.pages.empty()) {
        job_.pageSize = pages.pageSize;
    }
    for (int copy = 1; copy < copies; ++copy) {
        job_.pages.insert(job_.pages.end(), pages.pages.begin(), pages.pages.end());
    }
    job_.pages.insert(job_.pages.end(), std::make_move_iterator(pages.pages.begin()),
                      std::make_move_iterator(pages.pages.end()));
}

void TPdfReportOutput::Finish() {
    report::WritePdf(job_, path_, 1, title_);
}

bool TReportProduction::Produce(TdmUdskrifter& dm, TReportTreeState& tree, TReportOutput& output) const {
    TReportJob& job = dm.Env.Job;
    // Nothing but the job writes while it runs: totals and datasets it brought up to date stay so
    // for its later sections and its output pass until the file is written again.
    // The norms a section reads are those valid in its periods, also while the norm pages show
    // every validity: the figures of a job do not depend on the page shown.
    TJobRefreshes refreshes;
    struct JobSessionSet {
        TEvSession* session;
        TJobRefreshes* before;
        bool tablesShown;
        ~JobSessionSet() {
            if (session) {
                session->JobRefreshes = before;
                session->TablesPageShown = tablesShown;
            }
        }
    } sessionSet{dm.Env.Session, dm.Env.Session ? dm.Env.Session->JobRefreshes : nullptr,
                 dm.Env.Session && dm.Env.Session->TablesPageShown};
    if (dm.Env.Session) {
        dm.Env.Session->JobRefreshes = &refreshes;
        dm.Env.Session->TablesPageShown = false;
    }
    // Every section reads the same tables, the output pass all of them again, and so does the
    // next job while neither file was written since.
    auto* main = dm.Env.App.As<TdmEvMain>(EvSlot::dmEvMain);
    if (main && main->dbEvNormer.Connected()) {
        refreshes.NormsAt(main->dbEvNormer.ChangeStamp());
    }
    const TDAOKeptReads propertyReads(main ? &main->dbEvEjendom : nullptr);
    const TDAOKeptReads normReads(main ? &main->dbEvNormer : nullptr);
    job.ChosenReports.clear();
    job.TotalPages = 0;

    // The sections of the job in tree order. Their names are all in ChosenReports before the
    // first is prepared, so that every run of a section sees the same choice.
    std::vector<int> chosen;
    for (const TReportNode& node : ReportNodes()) {
        TReportNodeState& state = tree[node.Index];
        if (!*node.ClassName || !GroupOn(tree, node)) {
            continue; // a group node, a node with no section, a child of a group that is off
        }
        if (state.Image != imgChosen) {
            state.Data = nullptr;
            continue;
        }
        chosen.push_back(node.Index);
        job.ChosenReports.insert(node.InstanceName);
    }

    if (ProgressStart) {
        ProgressStart(static_cast<int>(chosen.size()));
    }
    struct ProgressEnds {
        const std::function<void()>& end;
        ~ProgressEnds() {
            if (end) {
                end();
            }
        }
    };
    TPreparedSections prepared(main, refreshes, chosen.size());
    {
        ProgressEnds ends{ProgressEnd};
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const int index = chosen[k];
            const TReportNode& node = ReportNodes()[index];
            TReportNodeState& state = tree[index];
            try {
                TqrEv* section = dm.Section(node.ClassName);
                state.Data = section;
                state.Pages = 0;
                if (section) {
                    if (PreviousPeriods >= 0 && PreviousPeriods <= 2) {
                        section->PreviousPeriods = PreviousPeriods;
                    }
                    section->SelectNode(node.Variant);
                    section->PageNumber = job.TotalPages;
                    const TSectionReads reads(dm.Env);
                    report::PreparedReport pages = section->Run();
                    state.Pages = static_cast<int>(pages.pages.size());
                    job.TotalPages += state.Pages;
                    if (section->ReusesPreparedPages) {
                        prepared.Keep(k, std::move(pages));
                    }
                }
            } catch (const std::exception& e) {
                if (ShowError) {
                    ShowError(PreparationErrorText(node.ClassName, e.what()));
                }
                return false;
            }
            if (ProgressStep) {
                ProgressStep();
            }
        }
    }

    int pagesBefore = 0;
    std::string last;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        const int index = chosen[k];
        TReportNodeState& state = tree[index];
        if (!state.Data) {
            continue;
        }
        const TReportNode& node = ReportNodes()[index];
        TqrEv& section = *state.Data;
        last = node.ClassName;
        try {
            section.SelectNode(node.Variant);
            section.PageNumber = pagesBefore;
            std::optional<report::PreparedReport> pages = prepared.Take(k);
            if (pages) {
                section.FillInLateTexts(*pages);
            } else {
                const TSectionReads reads(dm.Env);
                pages = section.Run();
            }
            output.Output(section, std::move(*pages), Copies);
            section.AfterOutput();
        } catch (const std::exception& e) {
            if (ShowError) {
                ShowError(OutputErrorText(node.ClassName, e.what()));
            }
            return false;
        }
        pagesBefore += state.Pages;
        if (ProcessMessages) {
            ProcessMessages();
        }
    }
    try {
        output.Finish();
    } catch (const std::exception& e) {
        if (ShowError) {
            ShowError(OutputErrorText(last, e.what()));
        }
        return false;
    }
    return true;
}

} // namespace kv
