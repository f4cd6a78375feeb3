/*
 * Prints the introduction of the report: the owner block, the authorities, the farm's activities,
 * approvals, parameters and key figures, with a comment band after each subject. The constructor
 * creates the bands and links them into one chain, and each band's beforePrint handler fills its
 * texts and may suppress the band. The key figures share Columns, one entry for each of up to
 * three periods, which the handler of the key figure header fills. That header must therefore come
 * before the key figure bands in the chain. The norm lists are opened before the report runs and
 * closed after printing or preview.
 */
#include "evledger/reports/qr_ev_indledning.h"

#include <algorithm>
#include <functional>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/dm_ammoniak_til_halm.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_energi_halm_trae.h"
#include "evledger/registration/dm_koeb_af_dyr.h"
#include "evledger/registration/dm_koeb_af_grovfoder.h"
#include "evledger/registration/dm_koeb_beholdning_foder_halm.h"
#include "evledger/registration/dm_koeb_beholdning_handels_goedning.h"
#include "evledger/registration/dm_koeb_beholdning_udsaed.h"
#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"
#include "evledger/registration/dm_koeb_organisk_goedning.h"
#include "evledger/registration/dm_pesticider_aktivstof.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/registration/dm_salg_aeg.h"
#include "evledger/registration/dm_salg_beholdning_afgroeder.h"
#include "evledger/registration/dm_salg_beholdning_grovfoder.h"
#include "evledger/registration/dm_salg_beholdning_organisk_goedning.h"
#include "evledger/registration/dm_salg_dyr.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/registration/dm_vand_markvanding.h"
#include "evledger/registration/dm_vand_stald_mark.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/report_environment.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/period_selection.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

using namespace report;

namespace {

// Column 1, the current period, stands rightmost; its 88 pixels end at the printable width (703 pixels), as
// the other sections' columns do.
constexpr double kColumnLeft[3] = {615, 519, 415};

// A missing field and a null both read as 0, so callers cannot tell them from a real zero. Code
// that needs the difference, such as the reading of field irrigation, looks at the field itself. A
// misspelt field name also gives 0 without an error.
double Num(const TDataSet& ds, const std::string& field) {
    const TField* f = ds.FindField(field);
    return f == nullptr || f->IsNull() ? 0.0 : f->AsFloat();
}

// Opens a report source for the job's periods and closes it at the end.
class OpenSource {
public:
    OpenSource(TqrEv& report, TDataSet& ds) : ds_(ds) {
        // The period filter is set before the data set is opened, so that opening happens with the
        // filter in place. First then puts the cursor on the first row, also when the data set was
        // already open and may have been left at another row.
        report.SetPeriodFilter(ds_, report.PreviousPeriods);
        if (!ds_.Active()) {
            ds_.Open();
        }
        ds_.First();
    }
    // Closes the data set on every way out of the reading scope, also when it was open before.
    // Exceptions are swallowed because a destructor that throws, above all while another exception
    // is unwinding, would end the program.
    ~OpenSource() {
        try {
            ds_.Close();
        } catch (...) {
        }
    }
    TDataSet& operator*() { return ds_; }

private:
    TDataSet& ds_;
};

// Gives null when the slot yields no module of this type. Callers test the pointer and leave out
// that source, so the rest of the section still prints.
template <class T> T* Module(TReportEnvironment& env, EvSlot slot) {
    return env.As<T>(slot);
}

// For modules the section cannot do without: a null from the slot becomes an exception that names
// the slot, so the returned reference can be used without a test.
template <class T> T& Required(TReportEnvironment& env, EvSlot slot) {
    T* m = env.As<T>(slot);
    if (!m) {
        throw Exception(std::string(EvSlotName(slot)) + " mangler");
    }
    return *m;
}

// Endings of the nutrient columns. Their order must match the supplied and removed arrays, where
// index 0 is N, 1 is P and 2 is K: the stem "f_smk_kg_" with index 1 reads "f_smk_kg_p".
const char* const kNutrients[3] = {"n", "p", "k"};

} // namespace

// Members are initialised in the order in which the class declares them, not in the order written
// here. Each child band must therefore be declared before the labels and memos that are created on
// it, or they would be added to a band that does not exist yet.
TqrEvindledning::TqrEvindledning(TReportEnvironment& env)
    : TqrEv(env, "TqrEvindledning", "Indledning"),
      qrlMedlemsnavn(DetailBand1.AddLabel("qrlMedlemsnavn", Px(112), Px(8), Px(400), Px(14), "")),
      qrlAdresse(DetailBand1.Add<Memo>("qrlAdresse", Px(112), Px(24), Px(400), Px(13))),
      qrlSEnr1(DetailBand1.AddLabel("qrlSEnr1", Px(8), Px(56), Px(96), Px(14), "SE-nr:")),
      qrlSEnr(DetailBand1.AddLabel("qrlSEnr", Px(112), Px(56), Px(200), Px(14), "")),
      chbMiljoetilsynsmyndighed(Report.AddChild(DetailBand1, "chbMiljoetilsynsmyndighed", Px(64))),
      lblKommune(chbMiljoetilsynsmyndighed.AddLabel("lblKommune", Px(112), Px(28), Px(300), Px(14), "")),
      lblAmtet(chbMiljoetilsynsmyndighed.AddLabel("lblAmtet", Px(112), Px(44), Px(300), Px(14), "")),
      chbBedriftsbeskrivelse(Report.AddChild(DetailBand1, "chbBedriftsbeskrivelse", Px(100))),
      memHovedakt(chbBedriftsbeskrivelse.Add<Memo>("memHovedakt", Px(8), Px(44), Px(300), Px(13))),
      memBiakt(chbBedriftsbeskrivelse.Add<Memo>("memBiakt", Px(344), Px(44), Px(300), Px(13))),
      lblArealIalt(chbBedriftsbeskrivelse.AddLabel("lblArealIalt", Px(112), Px(68), Px(150), Px(14), "")),
      lblAntalDEIalt(chbBedriftsbeskrivelse.AddLabel("lblAntalDEIalt", Px(448), Px(68), Px(150), Px(14), "")),
      chbMiljoegodkendelser(Report.AddChild(DetailBand1, "chbMiljoegodkendelser", Px(48))),
      memMiljoegodkendelser(
          chbMiljoegodkendelser.Add<Memo>("memMiljoegodkendelser", Px(8), Px(28), Px(400), Px(13))),
      memDyreenheder(chbMiljoegodkendelser.Add<Memo>("memDyreenheder", Px(416), Px(28), Px(200), Px(13))),
      chbParametre(Report.AddChild(DetailBand1, "chbParametre", Px(48))),
      memResMiljo(chbParametre.Add<Memo>("memResMiljo", Px(8), Px(28), Px(680), Px(13))),
      chbNoegletalHeader(Report.AddChild(DetailBand1, "chbNoegletalHeader", Px(56))) {
    DetailBand1.height = Px(76);
    for (Memo* m :
         {&qrlAdresse, &memHovedakt, &memBiakt, &memMiljoegodkendelser, &memDyreenheder, &memResMiljo}) {
        m->font = ReportFont("Arial", 8);
        m->stretch = true;
    }
    for (Label* l :
         {&qrlMedlemsnavn, &qrlSEnr1, &qrlSEnr, &lblKommune, &lblAmtet, &lblArealIalt, &lblAntalDEIalt}) {
        l->font = ReportFont("Arial", 8);
    }
    auto caption = [](ReportBand& band, const char* name, const char* text, double left, double top) {
        band.AddLabel(name, Px(left), Px(top), Px(100), Px(14), text).font = ReportFont("Arial", 8, true);
    };
    caption(DetailBand1, "lblEjer", "Ejer:", 8, 8);
    caption(DetailBand1, "lblAdresse", "Adresse:", 8, 24);
    qrlSEnr1.font = ReportFont("Arial", 8, true);
    // The name and the SE number are fetched while the control prints, not here, so a run shows
    // the values that hold at that time even if the report object was made earlier.
    qrlMedlemsnavn.onPrint = [this](TextControl&, std::string& text) { text = qrlEvTopMedlemsnavn.caption; };
    qrlSEnr.onPrint = [this](TextControl&, std::string& text) { text = Env().Sess().SeNumber; };
    DetailBand1.beforePrint = [this](ReportBand&, bool&) { DetailBand1BeforePrint(); };

    AddCommentBand("chbBemNavnOgAdresse", "f_per_bem_gropl_navn_adr");

    FramedHeading(chbMiljoetilsynsmyndighed, "lblMiljoetilsynsmyndighed", "Miljøtilsynsmyndighed", Px(2));
    caption(chbMiljoetilsynsmyndighed, "lblKommuneTekst", "Kommune:", 8, 28);
    caption(chbMiljoetilsynsmyndighed, "lblAmtTekst", "Amt:", 8, 44);
    chbMiljoetilsynsmyndighed.beforePrint = [this](ReportBand&, bool& print) {
        chbMiljoetilsynsmyndighedBeforePrint(print);
    };
    AddCommentBand("chbBemMiljoetilsynsmyndighed", "f_per_bem_gropl_miljoetilsmynd");
    // The band is looked up by name, so its AddCommentBand call has to come first. The same holds
    // for the parameters and their comment below.
    chbMiljoetilsynsmyndighed.keepWithNext = Report.FindBand("chbBemMiljoetilsynsmyndighed");

    FramedHeading(chbBedriftsbeskrivelse, "lblBedriftbeskrivelse", "Bedriftbeskrivelse", Px(2));
    caption(chbBedriftsbeskrivelse, "lblHovedaktiviteter", "Hovedaktiviteter", 8, 28);
    caption(chbBedriftsbeskrivelse, "lblBiaktiviteter", "Biaktiviteter", 344, 28);
    caption(chbBedriftsbeskrivelse, "lblArealTekst", "Areal i alt:", 8, 68);
    caption(chbBedriftsbeskrivelse, "lblDETekst", "Antal DE:", 344, 68);
    chbBedriftsbeskrivelse.beforePrint = [this](ReportBand&, bool& print) {
        chbBedriftsbeskrivelseBeforePrint(print);
    };
    AddCommentBand("chbBemBedriftsbeskrivelse", "f_per_bem_gropl_bedriftsbeskr");

    FramedHeading(chbMiljoegodkendelser, "lblMiljoegodkendelser", "Miljøgodkendelser", Px(2));
    chbMiljoegodkendelser.beforePrint = [this](ReportBand&, bool& print) {
        chbMiljoegodkendelserBeforePrint(print);
    };
    AddCommentBand("chbBemMiljoegodkendelser", "f_per_bem_gropl_miljoegodk");

    FramedHeading(chbParametre, "lblParametre", "Væsentligt ressource- og miljømæssige parametre", Px(2));
    chbParametre.beforePrint = [this](ReportBand&, bool& print) { chbParametreBeforePrint(print); };
    AddCommentBand("chbBemParametre", "f_per_bem_gropl_miljoeparam");
    chbParametre.keepWithNext = Report.FindBand("chbBemParametre");

    FramedHeading(chbNoegletalHeader, "lblNoegletal", "Bedriftens vigtigste nøgletal", Px(2));
    // The labels are stored in pairs, start date before end date, at index 2 * c + row. Column 0
    // gets indexes 0 and 1, column 2 gets 4 and 5. chbNoegletalHeaderBeforePrint fills them by the
    // same formula, so the two loops must change together.
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 2; ++row) {
            Label& date = chbNoegletalHeader.AddLabel(
                "lblPeriode" + std::string(row == 0 ? "Start" : "Slut") + std::to_string(c + 1),
                Px(kColumnLeft[c]), Px(26 + 13 * row), Px(88), Px(13), "");
            date.font = ReportFont("Arial", 8, true);
            date.alignment = TextAlign::Right;
            periodLabels_[static_cast<std::size_t>(2 * c + row)] = &date;
        }
    }
    chbNoegletalHeader.beforePrint = [this](ReportBand&, bool&) { chbNoegletalHeaderBeforePrint(); };

    // Builds the value function for one nutrient: supplied minus removed, per hectare. With 18000
    // kg supplied, 12000 kg removed and 100 ha the result is 60. An area of 0 returns false, which
    // leaves the column blank and avoids a division by zero.
    auto surplus = [](int nutrient) {
        return [nutrient](const TColumn& c, double& v) {
            if (c.Area == 0) {
                return false;
            }
            const double supplied[3] = {c.NSupplied, c.PSupplied, c.KSupplied};
            const double removed[3] = {c.NRemoved, c.PRemoved, c.KRemoved};
            v = (supplied[nutrient] - removed[nutrient]) / c.Area;
            return true;
        };
    };
    AddKeyFigure("chbNoegletalKvaelstofoverskud", "Kvælstofoverskud, kg N pr. ha", 0, surplus(0));
    AddKeyFigure("chbNoegletalFosforoverskud", "Fosforoverskud, kg P pr. ha", 0, surplus(1));
    AddKeyFigure("chbNoegletalKaliumoverskud", "Kaliumoverskud, kg K pr. ha", 0, surplus(2));
    // The value functions return false when Start is empty, that is, when ReadFarmGate found no
    // row for the column. Values from other sources are then not shown under a blank period
    // heading.
    AddKeyFigure("chbNoegletalAktivstof", "Pesticidforbrug, kg aktivstof pr. ha", 2,
                 [](const TColumn& c, double& v) {
                     v = c.ActiveSubstancePerHa;
                     return !c.Start.empty();
                 });
    AddKeyFigure("chbNoegletalBehandlingsindex", "Pesticidforbrug, behandlingsindex", 2,
                 [](const TColumn& c, double& v) {
                     v = c.TreatmentIndex;
                     return !c.Start.empty();
                 });
    // Energy per livestock unit in thousands of MJ: 450000 MJ and 150 units give 3. The test is
    // written as not greater than 0, so it turns away zero, negative and NaN divisors alike.
    AddKeyFigure("chbNoegletalEnergiStald", "Energiforbrug i stalden, 1000 MJ pr. DE", 1,
                 [](const TColumn& c, double& v) {
                     if (c.Start.empty() || !(c.LivestockUnits > 0)) {
                         return false;
                     }
                     v = c.StableMJ / 1000 / c.LivestockUnits;
                     return true;
                 });
    AddKeyFigure("chbNoegletalEnergiMark", "Energiforbrug i marken, 1000 MJ pr. ha", 1,
                 [](const TColumn& c, double& v) {
                     if (c.Start.empty() || !(c.Area > 0)) {
                         return false;
                     }
                     v = c.FieldMJ / 1000 / c.Area;
                     return true;
                 });
    AddKeyFigure("chbNoegletalEnergiIalt", "Elforbrug i alt, kWh", 0, [](const TColumn& c, double& v) {
        v = c.ElectricityKWh;
        return !c.Start.empty();
    });
    // The value -1 marks a period without an irrigation figure, as set by ReadSources, and leaves
    // the column blank. A recorded 0 is passed on as a real value.
    AddKeyFigure("chbNoegletalMarkvanding", "Markvanding, m³", 0, [](const TColumn& c, double& v) {
        v = c.FieldIrrigation;
        return !c.Start.empty() && c.FieldIrrigation != -1;
    });
    AddKeyFigure("chbNoegletalVandingStald", "Vandforbrug i stalden, m³", 0, [](const TColumn& c, double& v) {
        v = c.StableWater;
        return !c.Start.empty();
    });
    AddCommentBand("chbBemNoegletal", "f_per_bem_gropl_noegletal");
    AddCommentBand("chbBemAfslutning", "f_per_bem_gropl_afslutning");
    // The bands print in this order below the owner block, each comment after its subject.
    std::vector<std::string> order = {"chbBemNavnOgAdresse",
                                      "chbMiljoetilsynsmyndighed",
                                      "chbBemMiljoetilsynsmyndighed",
                                      "chbBedriftsbeskrivelse",
                                      "chbBemBedriftsbeskrivelse",
                                      "chbMiljoegodkendelser",
                                      "chbBemMiljoegodkendelser",
                                      "chbParametre",
                                      "chbBemParametre",
                                      "chbNoegletalHeader"};
    // The key figure bands follow the header in the order of the AddKeyFigure calls above, so
    // moving a call moves its line in the print.
    for (ReportBand* band : keyFigureBands_) {
        order.push_back(band->Name());
    }
    order.push_back("chbBemNoegletal");
    order.push_back("chbBemAfslutning");
    ReportBand* last = &DetailBand1;
    // Each band becomes the child of the one before it, starting from the owner band. Each name in
    // the list must belong to a band that has already been added, since the next round goes on
    // from the band found. A new band has to be entered in the list to get its place in the chain.
    for (const std::string& name : order) {
        last->child = Report.FindBand(name);
        last = last->child;
    }
    // Ends the chain explicitly, so that no earlier link from the last band leads back into it or
    // on to another band.
    last->child = nullptr;

    // The active-substance totals per period of the job, as the other areas' print datasets.
    aktivstof_.Wire(
        Env().dmEvMain().dbEvEjendom,
        "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, pk.f_pak_kg_aktivstof_ialt, "
        "pk.f_pak_kg_aktivstof_gns_pr_ha FROM tbl_periode tp "
        "LEFT JOIN tbl_pesticider_aktivstof_kons pk ON pk.f_pak_per_id = tp.f_per_id "
        "WHERE " +
            ThreeLatestPeriodsCondition("tp", "par_Slutdato", "par_per_med_id") + " ORDER BY " +
            ThreeLatestPeriodsOrder("tp"));
    // Only the names and types are fixed here. The values are set in BeforeOpen from the session,
    // so each opening uses the member and period end that are current then. The left join in the
    // query keeps a period that has no active-substance row, which matters because ReadSources
    // assigns rows to columns by position.
    aktivstof_.cds.Params.CreateParam(TFieldType::ftDateTime, "par_Slutdato");
    aktivstof_.cds.Params.CreateParam(TFieldType::ftInteger, "par_per_med_id");
    aktivstof_.cds.BeforeOpen = [this](TDataSet&) {
        const TEvSession& s = Env().Sess();
        aktivstof_.cds.Params.ParamByName("par_Slutdato").SetAsDateTime(s.CurrentPeriodEnd);
        aktivstof_.cds.Params.ParamByName("par_per_med_id").SetAsInteger(s.CurrentMemberId);
    };
    // A preview has its own end event, so the norm lists are closed here as well as in AfterPrint.
    Report.afterPreview = [this](BandReport&) { CloseNormLists(); };
}

// Adds a band for one of the period's free texts, taken from the given column. The control's name
// is made by replacing the first three letters, so "chbBemNoegletal" gets "rtfBemNoegletal"; band
// names must therefore start with a three-letter prefix.
void TqrEvindledning::AddCommentBand(const std::string& name, const std::string& column) {
    ReportBand& band = Report.AddChild(DetailBand1, name, Px(24));
    RichText& rich = band.Add<RichText>("rtf" + name.substr(3), 0, Px(4), Report.PrintableWidth(), Px(16));
    rich.font = ReportFont("Arial", 9);
    rich.stretch = true;
    // A period without this text suppresses the whole band, so no empty space is left. The column
    // name is captured by copy because the handler runs long after this method has returned.
    band.beforePrint = [this, column](ReportBand&, bool& print) { print = PeriodTextPresent(column); };
    BindPeriodText(band, rich, column);
}

// Adds one line of the key figure table: a caption and three right-aligned values. The value
// function returns false for a column that has nothing to show. For "chbNoegletalAktivstof" the
// caption label is named "lblNoegletalAktivstof" and the values have 1 to 3 appended.
void TqrEvindledning::AddKeyFigure(const std::string& name, const std::string& caption, int decimals,
                                   std::function<bool(const TColumn&, double&)> value) {
    ReportBand& band = Report.AddChild(DetailBand1, name, Px(16));
    band.AddLabel("lbl" + name.substr(3), Px(8), Px(1), Px(400), Px(14), caption).font =
        ReportFont("Arial", 8);
    std::array<Label*, 3> labels{};
    for (int c = 0; c < 3; ++c) {
        Label& l = band.AddLabel("lbl" + name.substr(3) + std::to_string(c + 1), Px(kColumnLeft[c]), Px(1),
                                 Px(88), Px(14), "");
        l.font = ReportFont("Arial", 8);
        l.alignment = TextAlign::Right;
        l.onPrint = [this](TextControl& sender, std::string& text) { PrintVaerdi(sender, text); };
        labels[static_cast<std::size_t>(c)] = &l;
    }
    // Runs while printing and reads Columns, which the header band has filled by then. Captions
    // are set again for all three columns, so nothing from an earlier run stays behind. The line
    // is dropped only when all three captions are empty; one filled column is enough to print it.
    band.beforePrint = [this, labels, decimals, value = std::move(value)](ReportBand&, bool& print) {
        bool any = false;
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            Label& l = *labels[static_cast<std::size_t>(c)];
            l.caption = value(Columns[static_cast<std::size_t>(c)], v) ? Number(v, decimals) : std::string();
            any = any || !l.caption.empty();
        }
        print = any;
    };
    keyFigureBands_.push_back(&band);
}

// The name must match exactly; an unknown name gives null, which the caller has to test for.
ReportBand* TqrEvindledning::KeyFigureBand(const std::string& name) const {
    for (ReportBand* band : keyFigureBands_) {
        if (band->Name() == name) {
            return band;
        }
    }
    return nullptr;
}

// The base class prepares the report first. A norm list that is already open stays open and has
// its pending edits applied, while a closed one is opened, so both are open when the bands begin
// to print.
void TqrEvindledning::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    TdmNormerAndet& norms = Required<TdmNormerAndet>(Env(), EvSlot::dmNormerAndet);
    for (TClientDataSet* ds : {&norms.cdsNormKommune, &norms.cdsNormAmt}) {
        if (ds->Active()) {
            ds->ApplyUpdates(0);
        } else {
            ds->Open();
        }
    }
}

void TqrEvindledning::AfterPrint() {
    CloseNormLists();
}

// Called from both AfterPrint and the end of a preview, so it can run more than once for a report.
// It uses Module, not Required, so an absent module is passed over without an exception at the end
// of a run.
void TqrEvindledning::CloseNormLists() {
    if (auto* norms = Module<TdmNormerAndet>(Env(), EvSlot::dmNormerAndet)) {
        norms->cdsNormKommune.Close();
        norms->cdsNormAmt.Close();
    }
}

// Rebuilds the address and moves what stands below it. Empty address lines are skipped, and the
// city prints only together with a post code above 0. The list is cleared first because the same
// memo is used again in a later run.
void TqrEvindledning::DetailBand1BeforePrint() {
    const TEvSession& s = Env().Sess();
    qrlAdresse.lines.clear();
    for (const std::string* line : {&s.Address1, &s.Address2, &s.Address3}) {
        if (!line->empty()) {
            qrlAdresse.lines.push_back(*line);
        }
    }
    if (s.PostCode > 0) {
        qrlAdresse.lines.push_back(IntToStr(s.PostCode) + " " + s.City);
    }
    // The closing empty line is always added and counts in the height below. One street line and a
    // post code line thus make three lines: the SE number goes to 56 + 13 * 2 = 82 and the band
    // becomes 102 high. With no address at all the single line gives 56, and the height stays at
    // its minimum of 76.
    qrlAdresse.lines.push_back("");
    const double lines = static_cast<double>(qrlAdresse.lines.size());
    qrlSEnr.top = Px(56 + 13 * (lines - 1));
    // The caption stands beside its value (it slid 4 pixels further per address line).
    qrlSEnr1.top = qrlSEnr.top;
    DetailBand1.height = std::max(Px(76), qrlSEnr1.top + Px(20));
}

// Finds the member's municipality and, through it, the county. Without a member row, a
// municipality id or a match in the norm list the band is suppressed. A missing county only leaves
// its label empty.
void TqrEvindledning::chbMiljoetilsynsmyndighedBeforePrint(bool& printBand) {
    TdmNormerAndet& norms = Required<TdmNormerAndet>(Env(), EvSlot::dmNormerAndet);
    TClientDataSet& member = Env().dmGrundoplysninger().cdsMedlem();
    // The state of both lists is noted before anything is opened. The destructor of the local
    // struct then closes just those that were closed on entry, on early returns and exceptions
    // too. It must be created before the first Open below, or a failure there would leave a list
    // open.
    const bool kommuneClosed = !norms.cdsNormKommune.Active();
    const bool amtClosed = !norms.cdsNormAmt.Active();
    struct CloseAgain {
        TClientDataSet& kommune;
        TClientDataSet& amt;
        bool k, a;
        ~CloseAgain() {
            try {
                if (k) {
                    kommune.Close();
                }
                if (a) {
                    amt.Close();
                }
            } catch (...) {
            }
        }
    } again{norms.cdsNormKommune, norms.cdsNormAmt, kommuneClosed, amtClosed};
    if (!member.Active()) {
        member.Open();
    }
    member.First();
    if (!norms.cdsNormKommune.Active()) {
        norms.cdsNormKommune.Open();
    }
    // The order of the tests matters: the id is read only when there is a row, and the search runs
    // only when the id is not null. Locate also moves the cursor to the municipality, from which
    // the name and the county id are read below.
    if (member.IsEmpty() || member.FieldByName("f_med_kom_id").IsNull() ||
        !norms.cdsNormKommune.Locate("f_kom_id", {member.FieldByName("f_med_kom_id").Value()})) {
        printBand = false;
        return;
    }
    lblKommune.caption = norms.cdsNormKommune.FieldByName("f_kom_kommune").AsString();
    // Every county whatever its validity dates.
    norms.cdsNormAmt.Close();
    // Dates count in days, so the range reaches about a thousand years to each side of today. The
    // list is closed before the change and opened after it, so that it is loaded with the new
    // range.
    norms.NormAmt.SetPeriod(Now() - 365000, Now() + 365000);
    norms.cdsNormAmt.Open();
    const Variant county = norms.cdsNormKommune.FieldByName("f_kom_amt_id").Value();
    // The null test comes first, so no search is made without a county id. The caption is assigned
    // in either case, which removes the county of an earlier run.
    lblAmtet.caption = !county.IsNull() && norms.cdsNormAmt.Locate("f_amt_id", {county})
                           ? norms.cdsNormAmt.FieldByName("f_amt_amt").AsString()
                           : std::string();
}

void TqrEvindledning::chbBedriftsbeskrivelseBeforePrint(bool& printBand) {
    TdmGrundoplysninger& base = Env().dmGrundoplysninger();
    auto& area = Required<TdmArealOgProduktion>(Env(), EvSlot::dmArealOgProduktion);
    auto& herd = Required<TdmBesaetning>(Env(), EvSlot::dmBesaetning);
    // The look-ups of activities, approvals and parameters read the norm texts: each band opens
    // them for its own reading, whatever the sections before left.
    TReopenedDataSets sets;
    // The norm texts are added before the data sets whose look-up fields, those with names
    // starting with lf_, take their texts from them.
    sets.Add(&SharedNormTexts(Env()));
    for (TDataSet* ds : std::initializer_list<TDataSet*>{&base.Hovedaktivitet.cds, &base.Biaktivitet.cds,
                                                         &area.cdsAreal, &herd.cdsBesaetningKons}) {
        sets.Add(ds);
    }
    // The crops are not among the data sets added above, so whether they are open has to be tested
    // before they are asked for rows. Crops that are not open count as none.
    const bool crops = area.cdsAfgroeder.Active() && !area.cdsAfgroeder.IsEmpty();
    // The band is left out only if activities of both kinds, crops and herd are all empty. One of
    // them is enough to print it, and the labels without data are then blank.
    if (base.Hovedaktivitet.cds.IsEmpty() && base.Biaktivitet.cds.IsEmpty() && !crops &&
        herd.cdsBesaetningKons.IsEmpty()) {
        printBand = false;
        return;
    }
    base.Hovedaktivitet.cds.First();
    FillMemo(memHovedakt, base.Hovedaktivitet.cds, "lf_hak_hovedaktivitet");
    base.Biaktivitet.cds.First();
    FillMemo(memBiakt, base.Biaktivitet.cds, "lf_bak_biaktivitet");
    lblArealIalt.caption.clear();
    if (!area.cdsAreal.IsEmpty()) {
        area.cdsAreal.First();
        const TField& ha = area.cdsAreal.FieldByName("f_are_samlet_ha");
        // An area of 0 is printed, while a null or negative one leaves the label blank. The
        // livestock units below differ: they must be above 0, as Num has already turned a null
        // into 0.
        if (!ha.IsNull() && ha.AsFloat() >= 0) {
            lblArealIalt.caption = FormatNumber(1, ha.AsFloat()) + " ha";
        }
    }
    lblAntalDEIalt.caption.clear();
    if (!herd.cdsBesaetningKons.IsEmpty()) {
        herd.cdsBesaetningKons.First();
        const double units = Num(herd.cdsBesaetningKons, "f_bek_antal_de_ialt");
        if (units > 0) {
            lblAntalDEIalt.caption = FormatNumber(1, units);
        }
    }
    // The totals stand below the longer of the two activity lists. With three main activities and
    // one secondary the top is 48 + 13 * 3 = 87 and the height 107. No rows count as one, which
    // gives a top of 61 and the minimum height of 100.
    const double rows = static_cast<double>(std::max(memHovedakt.lines.size(), memBiakt.lines.size()));
    lblArealIalt.top = Px(48 + 13 * std::max(rows, 1.0));
    lblAntalDEIalt.top = lblArealIalt.top;
    chbBedriftsbeskrivelse.height = std::max(Px(100), lblArealIalt.top + Px(20));
    // The two captions have no member of their own, so they are found by the names given in the
    // constructor. If they are renamed there without a change here, they stay at their old height
    // while the values move.
    for (const auto& control : chbBedriftsbeskrivelse.Controls()) {
        if (control->Name() == "lblArealTekst" || control->Name() == "lblDETekst") {
            control->top = lblArealIalt.top;
        }
    }
}

void TqrEvindledning::chbMiljoegodkendelserBeforePrint(bool& printBand) {
    TClientDataSet& approvals = Env().dmGrundoplysninger().Miljoegodkendelse.cds;
    TReopenedDataSets sets;
    sets.Add(&SharedNormTexts(Env()));
    sets.Add(&approvals);
    // Cleared before the test for rows, so that lines from an earlier run cannot remain in either
    // memo.
    memMiljoegodkendelser.lines.clear();
    memDyreenheder.lines.clear();
    if (approvals.IsEmpty()) {
        printBand = false;
        return;
    }
    for (approvals.First(); !approvals.Eof(); approvals.Next()) {
        const double units = Num(approvals, "f_mil_godkendt_til_antal_de");
        // Approvals for 0 units, nulls included, are skipped. Both memos receive a line in the
        // same step, so approval and units stay on the same row; adding to only one would shift
        // the rows that follow.
        if (units != 0) {
            memMiljoegodkendelser.lines.push_back(
                approvals.FieldByName("lf_mil_miljoegodkendelse").AsString());
            memDyreenheder.lines.push_back("til     " + Number(units, 1) + " DE");
        }
    }
}

void TqrEvindledning::chbParametreBeforePrint(bool& printBand) {
    TClientDataSet& parameters = Env().dmGrundoplysninger().RessourceMiljoe.cds;
    TReopenedDataSets sets;
    sets.Add(&SharedNormTexts(Env()));
    sets.Add(&parameters);
    if (parameters.IsEmpty()) {
        printBand = false;
        return;
    }
    parameters.First();
    FillMemo(memResMiljo, parameters, "lf_res_ressource_miljoe");
}

void TqrEvindledning::chbNoegletalHeaderBeforePrint() {
    // The reset is needed for repeated runs: ReadSources adds the energy figures with +=, so old
    // values would otherwise be counted again. It also blanks the columns of periods that no
    // longer exist.
    Columns = {};
    // Pending edits of the registration areas are stored first, so that the sources below
    // read stored totals.
    {
        TReportEnvironment& env = Env();
        // The object lives only inside this block, so it is gone before the two readers open their
        // print data sets. A registration area that feeds a key figure belongs in the list below,
        // or its latest edits may be absent from the totals. Modules that the environment does not
        // give are passed over.
        TReopenedDataSets sets;
        auto add = [&sets](TClientDataSet* ds) { sets.Add(ds); };
        if (auto* m = Module<TdmKoebBeholdningFoderHalm>(env, EvSlot::dmKoebBeholdningFoderHalm))
            add(&m->cdsKoebBeholdningFoderHalmKons);
        if (auto* m = Module<TdmKoebAfGrovfoder>(env, EvSlot::dmKoebAfGrovfoder))
            add(&m->cdsKoebAfGrovfoderKons);
        if (auto* m = Module<TdmKoebBeholdningHandelsGoedning>(env, EvSlot::dmKoebBeholdningHandelsGoedning))
            add(&m->cdsKoebBeholdningHandelsGoedningKons);
        if (auto* m = Module<TdmKoebOrganiskGoedning>(env, EvSlot::dmKoebOrganiskGoedning))
            add(&m->cdsKoebBeholdningOrganiskGoedningKons);
        if (auto* m = Module<TdmKoebBeholdningUdSaed>(env, EvSlot::dmKoebBeholdningUdSaed))
            add(&m->cdsKoebBeholdningUdsaedKons);
        if (auto* m = Module<TdmKoebAfDyr>(env, EvSlot::dmKoebAfDyr))
            add(&m->cdsKoebAfDyrKons);
        if (auto* m = Module<TdmKoebKvaelstoffiksering>(env, EvSlot::dmKoebKvaelstoffiksering))
            add(&m->cds_koeb_kvaelstoffiksering_kons);
        if (auto* m = Module<TdmDepositionVanding>(env, EvSlot::dmDepositionVanding)) {
            add(&m->cdsDeposition);
            add(&m->cdsVandingKons);
        }
        if (auto* m = Module<TdmVandMarkvanding>(env, EvSlot::dmVandMarkvanding))
            add(&m->cdsMarkvandingKons);
        if (auto* m = Module<TdmSalgBeholdningAfgroeder>(env, EvSlot::dmSalgBeholdningAfgroeder))
            add(&m->cdsSalgBeholdningAfgroederKons);
        if (auto* m = Module<TdmSalgBeholdningGrovfoder>(env, EvSlot::dmSalgBeholdningGrovfoder))
            add(&m->cdsSalgBeholdningGrovfoderKons);
        if (auto* m =
                Module<TdmSalgBeholdningOrganinskGoedning>(env, EvSlot::dmSalgBeholdningOrganinskGoedning))
            add(&m->cdsSalgBeholdningOrganiskGoedningKons);
        if (auto* m = Module<TdmSalgDyr>(env, EvSlot::dmSalgDyr))
            add(&m->cdsSalgDyrKons);
        if (auto* m = Module<TdmBesaetning>(env, EvSlot::dmBesaetning))
            add(&m->cdsBesaetningKons);
        if (auto* m = Module<TdmSalgMaelk>(env, EvSlot::dmSalgMaelk))
            add(&m->cdsSalgMaelkKons);
        if (auto* m = Module<TdmSalgAeg>(env, EvSlot::dmSalgAeg))
            add(&m->cdsSalgAegKons);
        if (auto* m = Module<TdmAmmoniakTilHalm>(env, EvSlot::dmAmmoniakTilHalm))
            add(&m->cdsAmmoniakHalmKons);
        if (auto* m = Module<TdmArealOgProduktion>(env, EvSlot::dmArealOgProduktion))
            add(&m->cdsAreal);
        if (auto* m = Module<TdmPesticiderAktivstof>(env, EvSlot::dmPesticiderAktivstof))
            add(&m->cdsPesticiderAktivstofKons);
        if (auto* m = Module<TdmPesticiderBehandlingsindex>(env, EvSlot::dmPesticiderBehandlingsindex))
            add(&m->cdsPesticiderBehandlingsindexKons);
        if (auto* m = Module<TdmEnergiEl>(env, EvSlot::dmEnergiEl))
            add(&m->cdsEnergiElKons);
        if (auto* m = Module<TdmEnergiFossil>(env, EvSlot::dmEnergiFossil))
            add(&m->cdsEnergiFossilKons);
        if (auto* m = Module<TdmEnergiHalmTrae>(env, EvSlot::dmEnergiHalmTrae))
            add(&m->cdsEnergiHalmTraeKons);
        if (auto* m = Module<TdmVandStaldMark>(env, EvSlot::dmVandStaldMark))
            add(&m->cdsVandOevrigtKons);
    }
    // Sets the period dates on which most key figures depend. Its module is required, so the
    // section fails with an exception if that is absent, whereas ReadSources skips most of its
    // sources when their module is absent.
    ReadFarmGate();
    ReadSources();
    // A column without a period still has empty dates, so its heading is blank like the values
    // below it.
    for (int c = 0; c < 3; ++c) {
        periodLabels_[static_cast<std::size_t>(2 * c)]->caption = Columns[static_cast<std::size_t>(c)].Start;
        periodLabels_[static_cast<std::size_t>(2 * c + 1)]->caption =
            Columns[static_cast<std::size_t>(c)].End;
    }
}

// Fills the dates, the area and the nutrient totals from the farm's balance rows. The first row
// goes to column 0, the rightmost in print, so the source must give the current period first. With
// fewer than three rows the remaining columns keep their reset state.
void TqrEvindledning::ReadFarmGate() {
    TClientDataSet& farm = Required<TdmUdskrifter>(Env(), EvSlot::dmUdskrifter).cdsNSBedriftUdskrift;
    OpenSource open(*this, farm);
    const FormatSettings& fs = Env().Format;
    for (std::size_t k = 0; k < 3 && !farm.Eof(); ++k, farm.Next()) {
        TColumn& c = Columns[k];
        c.Start = DateToStr(farm.FieldByName("f_per_periode_start").AsDateTime(), fs);
        c.End = DateToStr(farm.FieldByName("f_per_periode_slut").AsDateTime(), fs);
        c.Area = Num(farm, "f_are_dyrket_ha");
        // The pointers let one loop fill the three nutrients by index; their order must be the
        // same as in kNutrients.
        double* supplied[3] = {&c.NSupplied, &c.PSupplied, &c.KSupplied};
        double* removed[3] = {&c.NRemoved, &c.PRemoved, &c.KRemoved};
        for (int n = 0; n < 3; ++n) {
            const std::string x = kNutrients[n];
            double in = 0;
            // Opening stocks count as supplied and closing stocks as removed, so only the change
            // in stock affects the surplus: 500 kg at the start and 300 kg at the end add 200 kg.
            // A stock stem added to one list therefore needs its partner in the other.
            for (const char* stem :
                 {"f_kfk_opfodret_kg_", "f_kgk_opfodret_kg_", "f_khk_udbragt_mgd_kg_", "f_kok_husdg_kg_",
                  "f_kok_anden_org_goedn_kg_", "f_kuk_udbragt_mgd_kg_", "f_kdk_kg_", "f_vak_deposition_",
                  "f_vak_vanding_kg_", "f_sak_beholdn_start_kg_", "f_sgk_start_beholdn_kg_",
                  "f_sok_husdg_start_beh_kg_", "f_sok_husdg_start_jordb_kg_", "f_sok_and_org_start_beh_kg_",
                  "f_sok_and_org_start_jord_kg_"}) {
                in += Num(farm, std::string(stem) + x);
            }
            // These two fields exist for nitrogen alone and do not follow the stem and ending
            // pattern, so they are added apart and only in the first round.
            if (n == 0) {
                in += Num(farm, "f_kvk_kg_n_fikseret") + Num(farm, "f_amh_kg_n");
            }
            double out = Num(farm, "f_kok_husdg_solgt_" + x);
            for (const char* stem : {"f_smk_kg_", "f_sek_kg_", "f_sdk_solgt_kg_", "f_sdk_tilvaekst_kg_",
                                     "f_bek_besaetnforsk_kg_", "f_sak_solgt_mgd_kg_", "f_sgk_solgt_mgd_kg_",
                                     "f_sak_beholdn_slut_kg_", "f_sgk_slut_beholdn_kg_",
                                     "f_sok_husdg_slut_beh_kg_", "f_sok_husdg_slut_jordb_kg_",
                                     "f_sok_and_org_slut_beh_kg_", "f_sok_and_org_slut_jord_kg_"}) {
                out += Num(farm, std::string(stem) + x);
            }
            *supplied[n] = in;
            *removed[n] = out;
        }
    }
}

void TqrEvindledning::ReadSources() {
    TReportEnvironment& env = Env();
    // Rows k = 0..2 of a source, while it has rows, into column k + 1.
    auto each = [this](TDataSet& ds, const std::function<void(TColumn&, TDataSet&)>& read) {
        // Rows are matched to columns by position, not by period id. Each source passed in must
        // therefore have one row per period, in the same order as the farm balance. A source that
        // leaves out a period would move its older figures one column to the right.
        OpenSource open(*this, ds);
        for (std::size_t k = 0; k < 3 && !ds.Eof(); ++k, ds.Next()) {
            read(Columns[k], ds);
        }
    };
    each(aktivstof_.cds,
         [](TColumn& c, TDataSet& ds) { c.ActiveSubstancePerHa = Num(ds, "f_pak_kg_aktivstof_gns_pr_ha"); });
    if (auto* m = Module<TdmPesticiderBehandlingsindex>(env, EvSlot::dmPesticiderBehandlingsindex)) {
        each(m->cdsPesticiderBehIndexUdskriftIndledning,
             [](TColumn& c, TDataSet& ds) { c.TreatmentIndex = Num(ds, "f_pbk_sumBI_incl_Kvik"); });
    }
    if (auto* m = Module<TdmEnergiEl>(env, EvSlot::dmEnergiEl)) {
        // The MJ figures are added up over electricity, fossil fuel, and straw and wood: 100000,
        // 50000 and 20000 MJ give 170000. The kWh and the livestock units come from this source
        // alone and are assigned. Without this module the energy per livestock unit has no divisor
        // from any reader.
        each(m->cdsEnergiElUdskriftIndledning, [](TColumn& c, TDataSet& ds) {
            c.StableMJ += Num(ds, "f_eek_forbrug_stald_mj");
            c.FieldMJ += Num(ds, "f_eek_forbrug_mark_mj");
            c.ElectricityKWh = Num(ds, "f_eek_forbrug_bedrift_kwh");
            c.LivestockUnits = Num(ds, "f_bek_antal_de_ialt");
        });
    }
    if (auto* m = Module<TdmEnergiFossil>(env, EvSlot::dmEnergiFossil)) {
        each(m->cdsEnergiFossilUdskriftIndledning, [](TColumn& c, TDataSet& ds) {
            c.StableMJ += Num(ds, "f_efk_forbrug_stald_mj");
            c.FieldMJ += Num(ds, "f_efk_forbrug_mark_mj");
        });
    }
    if (auto* m = Module<TdmEnergiHalmTrae>(env, EvSlot::dmEnergiHalmTrae)) {
        each(m->cdsEnergiHalmTraeUdskriftIndledning, [](TColumn& c, TDataSet& ds) {
            c.StableMJ += Num(ds, "f_ehk_forbrug_stald_mj");
            c.FieldMJ += Num(ds, "f_ehk_forbrug_mark_mj");
        });
    }
    if (auto* m = Module<TdmVandStaldMark>(env, EvSlot::dmVandStaldMark)) {
        // One row per meter line: the rows of one period count as one column.
        TDataSet& ds = m->cdsVandOevrigtUdskriv;
        OpenSource open(*this, ds);
        // Moves to the next column only when the period id changes, so rows of one period must be
        // adjacent. Ids 7, 7, 6, 5, 5, 4 fill column 0 from the first 7, column 1 from 6 and
        // column 2 from the first 5; at 4 the index reaches 3 and the loop ends.
        std::size_t k = 0;
        Variant period;
        for (; !ds.Eof(); ds.Next()) {
            const Variant id = ds.FieldByName("f_per_id").Value();
            if (!period.IsNull() && id.AsInt() == period.AsInt()) {
                continue;
            }
            // The id is still null at the first row, which keeps that row in column 0. Without
            // this test the current period would land in column 1.
            if (!period.IsNull()) {
                ++k;
            }
            if (k >= 3) {
                break;
            }
            period = id;
            // Only the first row of a period is read, so the field is taken as the period's total
            // and is not summed over the meter lines.
            Columns[k].StableWater = Num(ds, "f_vok_vandforb_stald_m3");
        }
    }
    if (auto* m = Module<TdmVandMarkvanding>(env, EvSlot::dmVandMarkvanding)) {
        each(m->cdsMarkvandingUdskrift, [](TColumn& c, TDataSet& ds) {
            // Num would turn a missing figure into 0. Here it becomes -1, which the key figure for
            // field irrigation takes as nothing to show, so a period with a recorded 0 stays
            // distinct from one without a record.
            const TField* f = ds.FindField("f_vnk_markvand_m3");
            c.FieldIrrigation = f == nullptr || f->IsNull() ? -1 : f->AsFloat();
        });
    }
}

} // namespace kv
