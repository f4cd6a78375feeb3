/*
 * Builds the section on data basis and accounting practice and fills its lists while it prints.
 * The constructor lays out the bands, ties each rich text to a field of the period and hooks a
 * handler to each of the two list bands. When printing starts, the data modules are looked up
 * first. Each handler then opens its data sets, drops its band if they are all empty and otherwise
 * copies them into the memos. Both handlers touch the shared norm texts and must leave them as
 * they found them.
 */
#include "evledger/reports/qr_ev_datagrundlag.h"

#include <algorithm>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"
#include "evledger/reports/report_environment.h"
#include "platform/platform_errors.h"

namespace kv {

using namespace report;

namespace {

// Position and width are given in design pixels. The height of 12 is one line, the same step the
// data source band uses to work out its layout, so change them together.
Memo& ListMemo(ReportBand& band, const std::string& name, double left, double top, double width) {
    Memo& memo = band.Add<Memo>(name, Px(left), Px(top), Px(width), Px(12));
    memo.font = ReportFont("Arial", 8);
    memo.stretch = true;
    return memo;
}

Label& Heading(ReportBand& band, const std::string& name, const std::string& caption, double left,
               double top) {
    Label& label = band.AddLabel(name, Px(left), Px(top), Px(180), Px(14), caption);
    label.font = ReportFont("Arial", 8, true);
    return label;
}

// The width is used as it comes, in report units, because callers pass the printable width. Only
// the top and height are converted from pixels.
RichText& PeriodRichText(ReportBand& band, const std::string& name, double width) {
    RichText& rich = band.Add<RichText>(name, 0, Px(4), width, Px(16));
    rich.font = ReportFont("Arial", 9);
    rich.stretch = true;
    return rich;
}

// Looks the module up afresh at each call and throws if the slot does not hold one, so callers can
// use the reference without a check.
TdmDatagrundlagRegnskabspraksis& DataBasis(TReportEnvironment& env) {
    auto* dm = env.As<TdmDatagrundlagRegnskabspraksis>(EvSlot::dmDatagrundlagRegnskabspraksis);
    if (!dm) {
        throw Exception("dmDatagrundlagRegnskabspraksis mangler");
    }
    return *dm;
}

} // namespace

// Members are initialised in the order the header declares them, whatever the order here. Each
// band must therefore be declared before the memos, labels and rich texts placed on it.
TqrEvDatagrundlagOgRegnskabspraksis::TqrEvDatagrundlagOgRegnskabspraksis(TReportEnvironment& env)
    : TqrEv(env, "TqrEvDatagrundlagOgRegnskabspraksis", "Datagrundlag og regnskabspraksis"),
      rtfIndledning(PeriodRichText(DetailBand1, "rtfIndledning", Report.PrintableWidth())),
      chbDatakilder(Report.AddChild(DetailBand1, "chbDatakilder", Px(115))),
      memNaeringsstoffer(ListMemo(chbDatakilder, "memNaeringsstoffer", 8, 48, 230)),
      memPesticider(ListMemo(chbDatakilder, "memPesticider", 246, 48, 182)),
      memEnergi(ListMemo(chbDatakilder, "memEnergi", 436, 48, 260)),
      lblVand(Heading(chbDatakilder, "lblVand", "Vand", 8, 72)),
      lblOevrige(Heading(chbDatakilder, "lblOevrige", "Øvrige", 246, 72)),
      memVand(ListMemo(chbDatakilder, "memVand", 8, 88, 230)),
      memOevrige(ListMemo(chbDatakilder, "memOevrige", 246, 88, 450)),
      chbBemDatakilder(Report.AddChild(DetailBand1, "chbBemDatakilder", Px(24))),
      rtfDatakilder(PeriodRichText(chbBemDatakilder, "rtfDatakilder", Report.PrintableWidth())),
      chbBeholdningsopgoerelse(Report.AddChild(DetailBand1, "chbBeholdningsopgoerelse", Px(70))),
      memBeholdninger(ListMemo(chbBeholdningsopgoerelse, "memBeholdninger", 8, 48, 164)),
      memJordbeholdninger(ListMemo(chbBeholdningsopgoerelse, "memJordbeholdninger", 180, 48, 400)),
      chbBemBeholdningsopgoerelse(Report.AddChild(DetailBand1, "chbBemBeholdningsopgoerelse", Px(24))),
      rtfBeholdningsopgoerelser(
          PeriodRichText(chbBemBeholdningsopgoerelse, "rtfBeholdningsopgoerelser", Report.PrintableWidth())),
      chbBemAfslutning(Report.AddChild(DetailBand1, "chbBemAfslutning", Px(24))),
      rtfAfslutning(PeriodRichText(chbBemAfslutning, "rtfAfslutning", Report.PrintableWidth())) {
    DetailBand1.height = Px(24);
    FramedHeading(chbDatakilder, "lblDatakilder", "Datakilder", Px(4));
    Heading(chbDatakilder, "lblNaeringsstoffer", "Næringsstoffer", 8, 32);
    Heading(chbDatakilder, "lblPesticider", "Pesticider", 246, 32);
    Heading(chbDatakilder, "lblEnergi", "Energi", 436, 32);
    FramedHeading(chbBeholdningsopgoerelse, "lblBeholdningsopgoerelse", "Beholdningsopgørelse", Px(4));
    Heading(chbBeholdningsopgoerelse, "lblBeholdninger", "Beholdninger", 8, 32);
    Heading(chbBeholdningsopgoerelse, "lblJordbeholdninger", "Jordbeholdninger", 180, 32);

    // The handlers capture this, so the section must stay at its address for as long as the report
    // can call them.
    chbDatakilder.beforePrint = [this](ReportBand&, bool& print) { chbDatakilderBeforePrint(print); };
    chbBeholdningsopgoerelse.beforePrint = [this](ReportBand&, bool& print) {
        chbBeholdningsopgoerelseBeforePrint(print);
    };
    BindPeriodText(DetailBand1, rtfIndledning, "f_per_bem_datagl_indledn");
    BindPeriodText(chbBemDatakilder, rtfDatakilder, "f_per_bem_datagl_datakilder");
    BindPeriodText(chbBemBeholdningsopgoerelse, rtfBeholdningsopgoerelser, "f_per_bem_datagl_beholdnopg");
    BindPeriodText(chbBemAfslutning, rtfAfslutning, "f_per_bem_datagl_afslutning");
}

// The results of both look-ups are dropped. They are made for their effect: a missing data basis
// module throws here and not halfway through the pages.
void TqrEvDatagrundlagOgRegnskabspraksis::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    // The data modules must be there before the first band asks for them.
    DataBasis(Env());
    SharedNormTexts(Env());
}

// Fills the three upper lists first, since the longest of them decides where the two lower ones
// start, and sets the band height last, when all five line counts are known.
void TqrEvDatagrundlagOgRegnskabspraksis::chbDatakilderBeforePrint(bool& printBand) {
    TdmDatagrundlagRegnskabspraksis& dm = DataBasis(Env());
    TClientDataSet& texts = SharedNormTexts(Env());
    // Closing the lists closes the norm texts the introduction's look-ups share: put them back.
    const TKeptDataSetState keep(texts);
    // Declared after keep on purpose: locals are destroyed in reverse order, so the lists are
    // closed first and the norm texts put back afterwards. This also holds for the early return
    // below.
    TReopenedDataSets sets{&dm.cdsDatagrundlagNs, &dm.cdsDatagrundlagPesticider, &dm.cdsDatagrundlagEnergi,
                           &dm.cdsDatagrundlagVand, &dm.cdsDatakildeOevrige};
    if (sets.AllEmpty()) {
        printBand = false;
        return;
    }
    // Every standard text resolves while the lists are read, whatever filter the pages left.
    struct FilterBack {
        TClientDataSet& ds;
        // Turns the filter on again whatever it was before. An exception leaving a destructor
        // would end the program, hence the empty catch.
        ~FilterBack() {
            try {
                ds.SetFiltered(true);
            } catch (...) {
            }
        }
    } back{texts};
    // Comes after the guard has been built, so the filter is switched back even if this call or
    // one of the fills throws.
    texts.SetFiltered(false);
    FillMemo(memNaeringsstoffer, dm.cdsDatagrundlagNs, "lf_dns_datakilde");
    FillMemo(memPesticider, dm.cdsDatagrundlagPesticider, "lf_dpe_datakilde");
    FillMemo(memEnergi, dm.cdsDatagrundlagEnergi, "lf_den_datakilde");
    const auto n = static_cast<double>(
        std::max({memNaeringsstoffer.lines.size(), memPesticider.lines.size(), memEnergi.lines.size()}));
    // Counts from the fixed design tops, not from the current ones, so printing again does not
    // push the controls further down. With three lines in the longest upper list the headings land
    // at 72 + 36 = 108 and the lists at 124.
    lblVand.top = lblOevrige.top = Px(72 + 12 * n);
    memVand.top = memOevrige.top = Px(88 + 12 * n);
    FillMemo(memVand, dm.cdsDatagrundlagVand, "lf_dva_datakilde");
    FillMemo(memOevrige, dm.cdsDatakildeOevrige, "lf_doe_datakilde");
    const auto m = static_cast<double>(std::max(memVand.lines.size(), memOevrige.lines.size()));
    // The space for both rows of lists plus 8 pixels, but at least the design height. Three upper
    // and two lower lines give 88 + 36 + 24 + 8 = 156; one upper line and no lower one gives 108,
    // so 115 is used.
    chbDatakilder.height = std::max(Px(115), Px(88 + 12 * n + 12 * m + 8));
}

// Works like the data source handler but leaves the filter of the norm texts alone. The two lists
// stand side by side with nothing below them, so no control has to move.
void TqrEvDatagrundlagOgRegnskabspraksis::chbBeholdningsopgoerelseBeforePrint(bool& printBand) {
    TdmDatagrundlagRegnskabspraksis& dm = DataBasis(Env());
    // Must stay ahead of the data sets, so that it is destroyed after them and restores the norm
    // texts once they are closed.
    const TKeptDataSetState keep(SharedNormTexts(Env()));
    TReopenedDataSets sets{&dm.cdsBeholdningsopgoerelse, &dm.cdsJordbeholdninger};
    if (sets.AllEmpty()) {
        printBand = false;
        return;
    }
    FillMemo(memBeholdninger, dm.cdsBeholdningsopgoerelse, "lf_bop_beholdning");
    FillMemo(memJordbeholdninger, dm.cdsJordbeholdninger, "lf_jop_jordbeholdning");
}

} // namespace kv
