// The waste section.
#include "evledger/reports/qr_affald.h"

#include "evledger/registration/dm_affald.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/section_layout.h"
#include "evledger/reports/waste_data.h"

namespace kv {

using namespace report;
using section::RowHeight;

// Only the layout is built here: introduction, waste table and closing text, each band hung on the
// one before. The waste lines are read when the table band is about to print.
TqrAffald::TqrAffald(TReportEnvironment& env) : TqrEv(env, "TqrAffald", "Affald") {
    const double width = Report.PrintableWidth();
    ReportBand& intro = section::TextBand(*this, DetailBand1, "cbIndledning", "f_per_bem_affald_indledning",
                                          section::TextPrint::Always);
    // Titles stand at 8 and memos at 9 + RowHeight, so a memo one row high ends 3 above the band's
    // lower edge.
    ReportBand& waste = Report.AddChild(intro, "cbAffald", 10 + RowHeight + 2 + RowHeight);
    section::Heading(waste, "qrlAffaldOverskrift", width, 6, "Affald, opbevaring og bortskaffelse");
    const struct {
        const char* memo;
        const char* title;
        double left, width;
        TextAlign align;
    } columns[] = {
        {"memAffaldArt", "Type", 0, 50, TextAlign::Left},
        {"memAffaldOpbevaring", "Opbevaring", 51, 45, TextAlign::Left},
        {"memAffaldBortskaffelse", "Bortskaffelse", 97, 45, TextAlign::Left},
        {"memAffaldMaengde", "Mængde pr. år", 143, 26, TextAlign::Right},
        {"memEnhed", "", 171, width - 171, TextAlign::Left},
    };
    // memos_ sets the count, so columns needs an entry for each memo, in the order the print step
    // fills them.
    for (std::size_t i = 0; i < memos_.size(); ++i) {
        const auto& c = columns[i];
        if (*c.title != '\0') {
            // Skipping the three letters "mem" turns memAffaldArt into qrlAffaldArt.
            section::Text(waste, std::string("qrl") + (c.memo + 3), c.left, 8, c.width, c.title, true,
                          c.align);
        }
        memos_[i] = &section::ColumnMemo(waste, c.memo, c.left, 8 + RowHeight + 1, c.width, c.align);
    }
    waste.beforePrint = [this](ReportBand&, bool&) {
        TdmAffald& area = section::Module<TdmAffald>(Env().App, EvSlot::dmAffald);
        TClientDataSet& c = area.cdsAffald;
        // Noted before the close below, since it decides both whether edits are sent and whether
        // the dataset is left open.
        const bool wasOpen = c.Active();
        if (wasOpen) {
            // Pending edits are sent before the dataset is closed and reopened, so that the fresh
            // read can include them.
            c.ApplyUpdates(0);
        }
        c.Close();
        c.Open();
        // Puts the dataset back as it was found: closed again if it was closed, left open
        // otherwise. As a destructor it also runs when reading the lines throws.
        struct CloseAgain {
            TClientDataSet& c;
            bool wasOpen;
            ~CloseAgain() {
                if (!wasOpen && c.Active()) {
                    c.Close();
                }
            }
        } closeAgain{c, wasOpen};
        // The memos outlive one print, so without this a second one would add its lines below the
        // first's.
        for (Memo* m : memos_) {
            m->lines.clear();
        }
        // Each waste line adds one entry to all five memos, even an empty one, which keeps the
        // columns level.
        for (const TWasteLine& l : ReadWasteLines(c, Env().Format)) {
            memos_[0]->lines.push_back(l.Type);
            memos_[1]->lines.push_back(l.Storage);
            memos_[2]->lines.push_back(l.Disposal);
            memos_[3]->lines.push_back(l.Amount);
            memos_[4]->lines.push_back(l.Unit);
        }
    };
    section::TextBand(*this, waste, "cbAfslutning", "f_per_bem_affald_afslutning",
                      section::TextPrint::Always);
}

} // namespace kv
