/*
 * Builds a printed overview that sets the figures of the previous and the current plan period side
 * by side, one band per topic. KeyfigInfo declares the data sets, AssignData stores pointers to
 * them, and CreateForm lays out the bands once, without reading figures. Topic turns a list of
 * rows into a band; the rows carry functions, so records are read and formatted while the band
 * prints. Record index 0 gives the previous period and index 1 the current one, and limits are
 * computed from index 1. The edition chosen at construction decides which topics and rows are
 * added.
 */
#include "reports/keyfig001/tnogletals_rapport.h"

#include "platform/date_time.h"
#include "platform/report/text_measure.h"
#include "reports/framework/value_helpers.h"

namespace kv::reports {

using namespace kv::report;

namespace {

// Dashes flanks the years in the heading of the current period; Underline fills places where a row
// has no figure to compute.
const char* const Dashes = "--------------";
const char* const Underline = "______________";

// Column positions (mm) of a topic band.
constexpr double TitleLeft = 0, TitleWidth = 89;
// The columns run 90-114 mm, 116-140 mm, 142-161 mm and 162-190 mm. ValueWidth serves both value
// columns, so a wider value needs CurrentLeft, UnitLeft and LimitLeft moved as well.
constexpr double PreviousLeft = 90, ValueWidth = 24;
constexpr double CurrentLeft = 116;
constexpr double NameValueInset = 3;
constexpr double UnitLeft = 142, UnitWidth = 19;
constexpr double LimitLeft = 162, LimitWidth = 28;
constexpr double RowHeight = 4.5, FirstRow = 5.5;

// Year numbers take the same path as other whole figures: converted to a real, then formatted
// without decimals.
std::string Year(int32_t year) {
    return FmtFixed0(IntToRealM(year));
}

// Compares directly with the marker value, while other places call IsMissingReal. The two tests
// are used side by side, so check both definitions before replacing one with the other.
bool ExactlyMissing(double x) {
    return x == MissingReal;
}

// Lets a constant text stand in a Row field that expects a function. The lambda owns its string
// and returns a copy, so it can be called again for every printing. An empty {} in the same field
// means that the row has no such part.
std::function<std::string()> Fixed(std::string text) {
    return [text = std::move(text)] { return text; };
}

} // namespace

// Both editions share the number, the title and the data sets; they differ in the first valid
// date, 1 August 2000 or 1 August 2004.
DllInfo KeyfigInfo(KeyfigEdition edition) {
    DllInfo info;
    info.no = 1010;
    info.validFrom = edition == KeyfigEdition::From2000 ? EncodeDate(2000, 8, 1) : EncodeDate(2004, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Nøgletalsoversigt";
    // AssignData looks up these fourteen names one by one with the same spelling, "HusrdyrGdn"
    // included. A name changed or added here must be changed or added there too.
    info.dataSets = {"Periode",      "AddresseInfo", "Arealsum",       "Plantedaekke",        "HektarStotte",
                     "NKvote",       "Harmoni",      "HusrdyrGdn",     "Pesticider",          "Okologi",
                     "DelMarkListe", "EjendomInfo",  "Nogletalsemner", "ForarbejdetHusdyrGdn"};
    info.params = {"Nogletalsemner", "PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"};
    return info;
}

// The base class takes the data sets first; if it refuses them, the result is false and the list
// pointers keep their earlier values. The pointers refer to lists reached through DataSets(), so
// they are fetched anew with each successful assignment.
bool TNogletalsRapport::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        adresse_ = &DataSets().List("AddresseInfo");
        periode_ = &DataSets().List("Periode");
        arealsum_ = &DataSets().List("Arealsum");
        plantedaekke_ = &DataSets().List("Plantedaekke");
        hektarStotte_ = &DataSets().List("HektarStotte");
        delMark_ = &DataSets().List("DelMarkListe");
        nKvote_ = &DataSets().List("NKvote");
        harmoni_ = &DataSets().List("Harmoni");
        husdyrGdn_ = &DataSets().List("HusrdyrGdn");
        pesticider_ = &DataSets().List("Pesticider");
        okologi_ = &DataSets().List("Okologi");
        ejendom_ = &DataSets().List("EjendomInfo");
        nogletal_ = &DataSets().List("Nogletalsemner");
        forarbejdet_ = &DataSets().List("ForarbejdetHusdyrGdn");
        return true;
    });
}

// Called from Rapport.beforePrint rather than while the form is built, so the captions come from
// the data sets assigned when printing starts.
void TNogletalsRapport::StartRun() {
    const PeriodeRec& periode = Period();
    lblPeriode->caption = "Planperiode " + Year(periode.FraAar) + "/" + Year(periode.TilAar);
    const auto& ejendom = Rec<EjendomInfoRec>(ejendom_, 0);
    lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
    lblbruger->caption = DataSets().Text(ejendom.Bruger);
    lblejendom->caption = DataSets().Text(ejendom.Ejendom);
}

// Lays out the form and hooks up the callbacks. The two editions share this sequence except for
// AddPlantCover; differences within a topic are settled in the topic's own method.
void TNogletalsRapport::CreateForm() {
    TBasisRapport::CreateForm();
    lblRapportNavn->caption = "Nøgletalsoversigt";
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    // No master data set: one master record carries the topic bands.
    Rapport.recordCount = 1;
    // Each band hands out its one record while its counter is 0. Without this reset a second run
    // over the same form would find the counters already used and print no bands.
    Rapport.first = [this] {
        for (const auto& counter : counters_)
            *counter = 0;
    };
    // The master band has height 0: it prints nothing itself and exists to carry the sub-bands
    // added below.
    Rapport.AddBand(BandType::Detail, "detRapport", 0);

    AddNameBand();
    AddAreas();
    AddCatchCrops();
    // The edition from 2004 has no separate plant-cover topic; AddCatchCrops shows PlantedaekkePct
    // as one of its own rows there.
    if (edition_ == KeyfigEdition::From2000)
        AddPlantCover();
    AddSupport();
    AddFertiliser();
    AddHarmony();
    AddLivestockManure();
    AddPesticides();
    AddOrganicFarming();
    AddSignatures();
}

// Builds the band for one topic: a heading line, then one line per Row with title, two values and,
// where given, unit and limit. The flag is a pointer to the member of the topics record that
// switches the band on, read at print time. The band is returned so that callers can add controls
// and extend its beforePrint.
ReportBand& TNogletalsRapport::Topic(const std::string& band, const std::string& title, std::vector<Row> rows,
                                     uint8_t NogletalsemnerRec::*flag, double extraHeight) {
    // The height is the heading, the rows, any room the caller asks for and 3 mm of air. Three
    // rows without extra height give 5.5 + 3 * 4.5 + 3 = 22 mm.
    SubDetail& sub =
        Rapport.AddSubDetail(band, FirstRow + RowHeight * static_cast<double>(rows.size()) + extraHeight + 3);
    // The counter is shared between counters_, which resets it, and the callback, which advances
    // it. The first call sees 0 and reports a record, the next sees 1 and ends the band.
    auto counter = std::make_shared<int>(0);
    counters_.push_back(counter);
    sub.needData = [counter](bool& more) { more = (*counter)++ == 0; };
    ReportBand& detail = *sub.detail;
    detail.growthMovesBelow = true; // a row whose value wraps pushes the rows below down
    const QFont bold = ReportFont("Arial", 9, true);
    const QFont plain = ReportFont("Arial", 9);

    Label& heading = detail.AddLabel("lbl" + band + "Titel", TitleLeft, 0, TitleWidth, 5, title);
    heading.font = bold;
    DataText& previous = detail.Add<DataText>("dt" + band + "Forrige", PreviousLeft, 0, ValueWidth, 5);
    previous.font = bold;
    previous.alignment = TextAlign::Right;
    // The previous period is derived from the current one: with FraAar 2003 this heading uses the
    // years 2002 and 2003.
    previous.value = [this] { return Year(Period().FraAar - 1) + "/" + Year(Period().FraAar); };
    // The heading spans from the current value column to the right edge of the limit column, 162 +
    // 28 - 116 = 74 mm, because unit and limit belong to the current period.
    DataText& current =
        detail.Add<DataText>("dt" + band + "Aktuel", CurrentLeft, 0, LimitLeft + LimitWidth - CurrentLeft, 5);
    current.font = bold;
    current.alignment = TextAlign::Center;
    current.value = [this] {
        return std::string(Dashes) + Year(Period().FraAar) + "/" + Year(Period().TilAar) + Dashes;
    };

    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const double top = FirstRow + RowHeight * static_cast<double>(i);
        const std::string name = band + "R" + std::to_string(i + 1);
        // Adds one cell on the current row's line. The captures by reference are used within this
        // loop pass alone; what lasts until printing is the value function moved into the control.
        // The returned pointer lets the caller set wrapping or visibility.
        auto text = [&](const std::string& control, double left, double width, TextAlign align, Text value) {
            DataText& t = detail.Add<DataText>(control, left, top, width, RowHeight);
            t.font = plain;
            t.alignment = align;
            t.value = std::move(value);
            return &t;
        };
        text("dt" + name + "Tekst", TitleLeft, TitleWidth, TextAlign::Left, row.title);
        // The cells capture copies of this function, since rows is gone when Topic returns while
        // the cells are evaluated later, during printing.
        auto value = row.value;
        // The operation type, the one value given as a name, takes a second line when it is long.
        const bool nameValue = band == "SbdtHarmoni" && i == 0;
        // Its two periods' lines wrap short of the column's left edge, so that the two blocks of
        // lines stand apart and do not read as one.
        const double inset = nameValue ? NameValueInset : 0;
        // The inset moves the left edge and shortens the width by the same amount, so the right
        // edge stays put: 93 mm plus 21 mm still ends at 114 mm.
        text("dt" + name + "Forrige", PreviousLeft + inset, ValueWidth - inset, TextAlign::Right, [value] {
            return value(0);
        })->wordWrap = nameValue;
        text("dt" + name + "Aktuel", CurrentLeft + inset, ValueWidth - inset, TextAlign::Right, [value] {
            return value(1);
        })->wordWrap = nameValue;
        // An empty unit function means no unit cell is created, so rows with yes/no answers leave
        // that column blank.
        if (row.unit)
            text("dt" + name + "Enhed", UnitLeft, UnitWidth, TextAlign::Left, row.unit);
        if (row.limit) {
            // Holds the computed limit between two callbacks: beforePrint writes it, and the
            // label's value function reads it when the label is printed.
            auto limit = std::make_shared<std::optional<std::string>>();
            DataText* label = text("dt" + name + "Graense", LimitLeft, LimitWidth, TextAlign::Left,
                                   [limit] { return limit->value_or(""); });
            // The limit is read when the band is about to print, so that it can hide its label.
            Limit compute = row.limit;
            // Each row with a limit wraps the handler set so far, so the limits are computed from
            // the top row down. The copy is needed because detail.beforePrint is overwritten on
            // the next line.
            auto previousBefore = detail.beforePrint;
            detail.beforePrint = [previousBefore, compute, limit, label](ReportBand& b, bool& print) {
                if (previousBefore)
                    previousBefore(b, print);
                *limit = compute();
                // Set on every printing and in both directions, so a label hidden for one run
                // comes back when the next run has a limit.
                label->visible = limit->has_value();
            };
        }
    }
    // Empty when no row of the topic has a limit, as in AddAreas; hence the test before the call
    // below.
    auto limitsFirst = detail.beforePrint;
    // The outermost handler decides first whether the topic prints, and skips the limits when it
    // does not. AddHarmony and AddLivestockManure wrap it once more and rely on print being
    // settled when it returns.
    detail.beforePrint = [this, flag, limitsFirst](ReportBand& b, bool& print) {
        print = Topics().*flag != 0;
        if (print && limitsFirst)
            limitsFirst(b, print);
    };
    return detail;
}

// The name band sets no beforePrint and so has no topic flag, unlike the topics and the
// signatures. It supplies its single record with the same counter scheme as Topic.
void TNogletalsRapport::AddNameBand() {
    SubDetail& sub = Rapport.AddSubDetail("SbdtNavn", 24);
    auto counter = std::make_shared<int>(0);
    counters_.push_back(counter);
    sub.needData = [counter](bool& more) { more = (*counter)++ == 0; };
    const char* names[] = {"dtNavn", "dtAdresse1", "dtAdresse2", "dtPostBy"};
    for (int i = 0; i < 4; ++i) {
        // The four lines start at 2, 7, 12 and 17 mm, so the last ends at 22 mm within the 24 mm
        // band.
        DataText& t = sub.detail->Add<DataText>(names[i], 0, 2 + 5 * i, 120, 5);
        // The loop index is captured by value, because the function runs at print time, long after
        // the loop has ended.
        t.value = [this, i] {
            const auto& a = Rec<AddresseInfoRec>(adresse_, 0);
            switch (i) {
            case 0:
                return DataSets().Text(a.Navn);
            case 1:
                return DataSets().Text(a.Adresse1);
            case 2:
                return DataSets().Text(a.Adresse2);
            default:
                // A missing postal number replaces the whole line with a dash; the town is then
                // left out too.
                return IsMissingInt(a.PostNr) ? std::string("-")
                                              : FmtIntPlain(a.PostNr) + " " + DataSets().Text(a.By);
            }
        };
    }
}

void TNogletalsRapport::AddAreas() {
    // Turns a member pointer into a value function for a row. The record is looked up again on
    // each call, so nothing from an earlier data set is kept.
    auto area = [this](double ArealsumRec::*field) {
        return [this, field](int p) { return FmtFixed2(Rec<ArealsumRec>(arealsum_, p).*field); };
    };
    Topic("SbdtArealer", "Arealer",
          {{Fixed("Samlet dyrket"), area(&ArealsumRec::SamletDyrket), Fixed("ha"), {}},
           {Fixed("Heraf ejet areal"), area(&ArealsumRec::Areal1), Fixed("ha"), {}},
           {Fixed("Areal ikke til rådighed"), area(&ArealsumRec::IkkeTilRaadighed), Fixed("ha"), {}}},
          &NogletalsemnerRec::VisArealer);
}

// Builds the catch-crop rows in a list, as the edition from 2004 inserts three extra rows after
// the first. In an exempt period the area figures become dashes, and when the current period is
// exempt the limits disappear.
void TNogletalsRapport::AddCatchCrops() {
    const bool from2004 = edition_ == KeyfigEdition::From2004;
    auto rec = [this](int p) -> const PlantedaekkeRec& { return Rec<PlantedaekkeRec>(plantedaekke_, p); };
    // The exemption for catch crops is read from Flag2, while AddPlantCover reads Fritaget from
    // the same record. The two topics can therefore give different answers for one period.
    auto exempt = [rec](int p) { return rec(p).Flag2 != 0; };
    auto figure = [rec, exempt](double PlantedaekkeRec::*field) {
        return
            [rec, exempt, field](int p) { return exempt(p) ? std::string("-") : FmtFixed2(rec(p).*field); };
    };
    std::vector<Row> rows;
    rows.push_back({Fixed("Virksomheden er fritaget for reglerne"),
                    [exempt](int p) { return FmtJaNej(exempt(p)); },
                    {},
                    {}});
    if (from2004) {
        rows.push_back({Fixed("Udbragt 0,8 DE/Ha eller mere sidste år"),
                        [rec](int p) { return FmtJaNej(rec(p).UdbragtDESidsteAar != 0); },
                        {},
                        {}});
        rows.push_back({Fixed("Vintergrønne marker"),
                        [rec](int p) {
                            // The percent sign is joined to the value through WithUnit, and the
                            // unit column of this row stays empty.
                            const double pct = rec(p).PlantedaekkePct;
                            return WithUnit(pct, FmtFixed1(pct), "%");
                        },
                        {},
                        {}});
        // Answers yes as soon as a reduction is recorded; its size is not looked at.
        rows.push_back({Fixed("Reduktion i efterafgrødekrav pga. vintergrønne marker"),
                        [rec](int p) { return FmtJaNej(!IsMissingReal(rec(p).Reduktion)); },
                        {},
                        {}});
    }
    rows.push_back({Fixed("Efterafgrødeoverskud fra tidligere år"),
                    figure(&PlantedaekkeRec::EfterAfgrOverskudTidl),
                    Fixed("ha"),
                    {}});
    // The catch-crop area of a plan period belongs to the autumn of its last year.
    rows.push_back({[this] {
                        // The title is a function, not a fixed text, because the years are known
                        // first when a period has been assigned.
                        return "Efterafgrødeareal i år (efterår " + Year(Period().FraAar) + " og  " +
                               Year(Period().TilAar) + ")";
                    },
                    figure(&PlantedaekkeRec::ArealMedEfterAfgr),
                    Fixed("ha"),
                    {}});
    rows.push_back({Fixed("Samlet efterafgrødeareal"),
                    [rec, exempt](int p) {
                        // Adds the two rows above: 3.50 ha carried over and 10.25 ha this year
                        // give 13.75 ha, to be held against the requirement in the limit column.
                        return exempt(p)
                                   ? std::string("-")
                                   : FmtFixed2(AddM(rec(p).EfterAfgrOverskudTidl, rec(p).ArealMedEfterAfgr));
                    },
                    Fixed("ha"),
                    [rec, exempt]() -> std::optional<std::string> {
                        if (exempt(1))
                            return std::nullopt;
                        return "Krav. " + FmtFixed2(rec(1).EfterAfgrKrav) + " ha";
                    }});
    rows.push_back({Fixed("Efterafgrøde overskud efter i år"),
                    [rec, exempt](int p) {
                        if (exempt(p))
                            return std::string("-");
                        const double x = rec(p).EfterAfgrOverskud;
                        // A missing surplus prints as zero here, not as a dash, so a dash in this
                        // row points to the exemption. The comparison with 0 also catches a
                        // negative zero, which could otherwise be formatted with a minus sign.
                        return ExactlyMissing(x) || x == 0 ? std::string("0,00") : FmtFixed2(x);
                    },
                    Fixed("ha"),
                    [exempt]() -> std::optional<std::string> {
                        if (exempt(1))
                            return std::nullopt;
                        return std::string("Min. 0,00 ha");
                    }});
    // The heading carries the 6% only in the edition from 2000; the band name and the flag are the
    // same for both.
    Topic("SbdtEfterafgroeder", from2004 ? "Efterafgrøder" : "6% Efterafgrøder", std::move(rows),
          &NogletalsemnerRec::VisEfterafgroeder);
}

// Plant cover for the edition from 2000, with its own exemption. An exempt period shows dashes for
// the figures, and an exempt current period hides both limits.
void TNogletalsRapport::AddPlantCover() {
    auto rec = [this](int p) -> const PlantedaekkeRec& { return Rec<PlantedaekkeRec>(plantedaekke_, p); };
    auto exempt = [rec](int p) { return rec(p).Fritaget != 0; };
    Topic("SbdtplanteDaekke", "Plantedække",
          {{Fixed("Virksomheden er fritaget for reglerne"),
            [exempt](int p) { return FmtJaNej(exempt(p)); },
            {},
            {}},
           {[this] {
                // These autumns lie one year before those in the catch-crop title: a period from
                // 2003 to 2004 names 2002 and 2003 here, but 2003 and 2004 there.
                return "Plantedække (efterår " + Year(Period().FraAar - 1) + " og  " + Year(Period().FraAar) +
                       ")";
            },
            [rec, exempt](int p) { return exempt(p) ? std::string("-") : FmtFixed1(rec(p).PlantedaekkePct); },
            Fixed("%"),
            [rec, exempt]() -> std::optional<std::string> {
                if (exempt(1))
                    return std::nullopt;
                return "Min." + FmtFixed1(rec(1).PlantedaekkeMinPct) + " %";
            }},
           {Fixed("Ha med pl.dække hos anden virksomhed"),
            [rec, exempt](int p) {
                const double x = rec(p).Korrektion;
                // A negative correction is shown as a dash, the same as a missing one or an exempt
                // period; zero is printed as a figure.
                return exempt(p) || IsMissingReal(x) || x < 0 ? std::string("-") : FmtFixed2(x);
            },
            Fixed("ha"),
            [rec, exempt]() -> std::optional<std::string> {
                if (exempt(1))
                    return std::nullopt;
                const PlantedaekkeRec& r = rec(1);
                // The area still needed from others is the required share less the two areas
                // already counted. With a basis of 100 ha, a minimum of 65 % and areas of 40 and
                // 15 ha, it is 65 - 55 = 10 ha. If the areas came to 70 ha the result would be -5,
                // and a dash is printed instead.
                const double needed = SubM(DivM(MulSkipM(r.ArealGrundlag, r.PlantedaekkeMinPct), 100.0),
                                           AddM(r.Areal1, r.Areal2));
                return "Nødv. " + (!IsMissingReal(needed) && needed > 0 ? FmtFixed2(needed) : "-") + " ha";
            }}},
          &NogletalsemnerRec::VisPlantedaekke);
}

// Both editions use the same band name and flag but different rows. The limits for set-aside area
// and percentage are defined once, before the choice, and shared by the two lists.
void TNogletalsRapport::AddSupport() {
    auto rec = [this](int p) -> const HektarStotteRec& { return Rec<HektarStotteRec>(hektarStotte_, p); };
    auto f2 = [rec](double HektarStotteRec::*field) {
        return [rec, field](int p) { return FmtFixed2(rec(p).*field); };
    };
    Limit minimum = [rec]() -> std::optional<std::string> {
        // A missing minimum prints "-" as every other missing figure of the overview does.
        const double least = rec(1).UdtagetMin;
        // The missing test comes before FmtUp2 is called. This minimum uses FmtUp2, whereas the
        // other areas in the topic use FmtFixed2.
        return "Min. " + (IsMissingReal(least) ? std::string("-") : FmtUp2(least)) + " ha";
    };
    Limit minimumPct = [rec]() -> std::optional<std::string> {
        return "Min. " + FmtFixed2(rec(1).UdtagningsPctMin) + " %";
    };
    auto pct = [rec](int p) { return FmtFixed3(rec(p).UdtagningsPct); };
    if (edition_ == KeyfigEdition::From2000) {
        Topic("SbdtHektarStoette", "Hektarstøtte",
              {{Fixed("Reformareal"), f2(&HektarStotteRec::Reformareal), Fixed("ha"), {}},
               {Fixed("Udtaget areal (brak og nonfood)"), f2(&HektarStotteRec::UdtagetAreal), Fixed("ha"),
                minimum},
               {Fixed("Støtteareal"), f2(&HektarStotteRec::Stoetteareal), Fixed("ha"), {}},
               {Fixed("Andre afgrøder"), f2(&HektarStotteRec::AndreAfgroeder), Fixed("ha"), {}},
               {Fixed("Foderafgrøder (krav er uden ekstensivering)"), f2(&HektarStotteRec::Foderafgroeder),
                Fixed("ha"),
                [rec]() -> std::optional<std::string> {
                    return "Krav " + FmtFixed2(rec(1).FoderKrav) + " ha";
                }},
               {Fixed("Areal i alt med oplyst reformtype"),
                [rec](int p) {
                    // The total is built from the three fields named here: 60 ha, 10 ha and 5 ha
                    // give 75 ha. Reformareal and the set-aside area have rows of their own but do
                    // not enter the sum.
                    return FmtFixed2(
                        AddM(AddM(rec(p).Stoetteareal, rec(p).AndreAfgroeder), rec(p).Foderafgroeder));
                },
                Fixed("ha"),
                {}},
               {Fixed("Brak procent"), pct, Fixed("%"), minimumPct}},
              &NogletalsemnerRec::VisStoette);
        // Leaving here keeps the rows below to the edition from 2004, so that one support band is
        // added, not two under the same name.
        return;
    }
    Topic(
        "SbdtHektarStoette", "Støtte",
        {{Fixed("Areal til ber. af udtagningspligt"), f2(&HektarStotteRec::UdtagGrundareal), Fixed("ha"), {}},
         {Fixed("Udtaget areal (brak og nonfood)"), f2(&HektarStotteRec::UdtagetAreal), Fixed("ha"), minimum},
         {Fixed("Støtteareal"), f2(&HektarStotteRec::Stoetteareal), Fixed("ha"), {}},
         {Fixed("Gartneriafgrøder"), f2(&HektarStotteRec::Gartneriafgroeder), Fixed("ha"), {}},
         {Fixed("Energiafgrøder"), f2(&HektarStotteRec::Energiafgroeder), Fixed("ha"), {}},
         {Fixed("Bælgsædsafgrøder"), f2(&HektarStotteRec::Baelgsaed), Fixed("ha"), {}},
         {Fixed("Permanent græs"), f2(&HektarStotteRec::PermanentGraes), Fixed("ha"), {}},
         {Fixed("Andre afgrøder"), f2(&HektarStotteRec::AndreAfgroeder), Fixed("ha"), {}},
         {Fixed("Areal i alt med oplyst reformtype"),
          [rec](int p) {
              // Same sum as in the older edition, except that PermanentGraes takes the place of
              // Foderafgroeder.
              return FmtFixed2(AddM(AddM(rec(p).Stoetteareal, rec(p).AndreAfgroeder), rec(p).PermanentGraes));
          },
          Fixed("ha"),
          {}},
         {Fixed("Udtagningsprocent"), pct, Fixed("%"), minimumPct}},
        &NogletalsemnerRec::VisStoette);
}

// Follows the nitrogen quota from the fields' quota down to what is left after commercial
// fertiliser. Two rows combine stored figures, and the rest quota reuses the planned use computed
// for the row above it.
void TNogletalsRapport::AddFertiliser() {
    auto rec = [this](int p) -> const NKvoteRec& { return Rec<NKvoteRec>(nKvote_, p); };
    // For fields that are printed as stored. UdnytKravAndenOrgGdn has to pass through IntToRealM
    // first and therefore has its own function in the list.
    auto f0 = [rec](double NKvoteRec::*field) {
        return [rec, field](int p) { return FmtFixed0(rec(p).*field); };
    };
    // The combined figure wins when it is present. If it is missing, the two part figures are
    // added: 4000 and 1500 give 5500 kg.
    auto planned = [rec](int p) {
        const NKvoteRec& r = rec(p);
        return ExactlyMissing(r.PlanHandelsGdn) ? AddM(r.PlanHandelsGdn1, r.PlanHandelsGdn2)
                                                : r.PlanHandelsGdn;
    };
    std::vector<Row> rows = {
        {Fixed("N-kvote før eftervirkning"), f0(&NKvoteRec::KvoteMarker), Fixed("Kg N"), {}},
        {Fixed("Eftervirkning, incl 6 % efterafgr."), f0(&NKvoteRec::Eftervirkning), Fixed("Kg N"), {}},
        {Fixed("Forbrug (udnyttet) i husdyrgødning"), f0(&NKvoteRec::UdnytKravHusdyrGdn), Fixed("Kg N"), {}},
        {Fixed("Forbrug (udnyttet) i anden org. gødning"),
         [rec](int p) { return FmtFixed0(IntToRealM(rec(p).UdnytKravAndenOrgGdn)); },
         Fixed("Kg N"),
         {}},
        {Fixed("Maks. forbrug i handelsgødning før prognose (N-kvote)"),
         f0(&NKvoteRec::MaksHandelsGdn),
         Fixed("Kg N"),
         {}},
        {Fixed("N-Prognose"), f0(&NKvoteRec::KvoteEkstra), Fixed("Kg N"), {}},
        {Fixed("Maks. forbrug i handelsgødning efter prognose (N-kvote)"),
         [rec](int p) {
             const NKvoteRec& r = rec(p);
             // Without a prognosis there is no maximum after prognosis, so the row shows a dash
             // and does not repeat the maximum before it.
             return ExactlyMissing(r.KvoteEkstra) ? std::string("-")
                                                  : FmtFixed0(AddM(r.MaksHandelsGdn, r.KvoteEkstra));
         },
         Fixed("Kg N"),
         {}},
        {Fixed("Planlagt/registreret forbrug af handelsgødning"),
         [planned](int p) { return FmtFixed0(planned(p)); },
         Fixed("Kg N"),
         {}},
        {Fixed("Restkvote"),
         [rec, planned](int p) {
             const NKvoteRec& r = rec(p);
             // Here a missing prognosis falls back to the maximum before prognosis, so a rest
             // quota can still be given. With a maximum of 12000, a prognosis of 500 and planned
             // use of 11800 the rest is 700 kg; without the prognosis it is 200 kg.
             const double maximum =
                 ExactlyMissing(r.KvoteEkstra) ? r.MaksHandelsGdn : AddM(r.MaksHandelsGdn, r.KvoteEkstra);
             return FmtFixed0(SubM(maximum, planned(p)));
         },
         Fixed("Kg N"),
         {}},
        {Fixed("Krav om dokumentation af forhøjede udbytter"),
         [rec](int p) { return FmtJaNej(rec(p).SkemaA1 != 0); },
         {},
         {}},
    };
    // This row reads no data: both periods get an empty line to write on.
    if (edition_ == KeyfigEdition::From2000)
        rows.push_back({Fixed("N-kvote forhøjet ved konsulenterklæring"),
                        [](int) { return std::string(Underline); },
                        {},
                        {}});
    Topic("SbdtGoedning", "Gødning", std::move(rows), &NogletalsemnerRec::VisGoedning);
}

// Weighs livestock units against the area available for them. The small functions at the top are
// shared by values and limits, so the total, the maximum and the limits for received and
// handed-over units rest on the same terms.
void TNogletalsRapport::AddHarmony() {
    auto rec = [this](int p) -> const HarmoniRec& { return Rec<HarmoniRec>(harmoni_, p); };
    auto herd = [rec](int p) {
        const HarmoniRec& r = rec(p);
        // The sum starts from the first herd and not from 0, so that AddM itself meets a missing
        // first figure.
        double sum = r.DEBesaetning1;
        for (const double de : {r.DEBesaetning2, r.DEBesaetning3, r.DEBesaetning4, r.DEBesaetning5})
            sum = AddM(sum, de);
        return sum;
    };
    // The storage shift is computed in whole units and converted last: 12 - 3 - 4 gives 5.
    auto shift = [rec](int p) {
        const HarmoniRec& r = rec(p);
        return IntToRealM(SubIntM(SubIntM(r.DEFradrag, r.DETillaeg2), r.DETillaeg1));
    };
    // Herd, less the deduction for areas without quota, plus received, less handed over, less the
    // storage shift: 200 - 10 + 30 - 20 - 5 = 195. The row for units per hectare divides this same
    // total by Harmoniareal.
    auto total = [rec, herd, shift](int p) {
        const HarmoniRec& r = rec(p);
        return SubM(SubM(AddM(SubM(herd(p), r.FradragDEUdenNKvote), r.HarmoniTillaeg), r.HarmoniFradrag),
                    shift(p));
    };
    // The ceiling in livestock units for the current period: 100 ha at 1.7 units per ha allows
    // 170.
    auto maximum = [rec] { return MulSkipM(rec(1).Harmoniareal, rec(1).MaxDEPrHa); };
    // Codes 2 and 5 both count as cattle for the grass and requirement rows, but code 5 alone
    // brings the (1) mark and the notes below.
    auto cattle = [rec](int p) { return rec(p).HarmoniKode == 2 || rec(p).HarmoniKode == 5; };
    auto f1 = [rec](double HarmoniRec::*field) {
        return [rec, field](int p) { return FmtFixed1(rec(p).*field); };
    };
    // A missing or negative limit becomes a dash after the heading text, while zero is printed.
    // The result always holds a text, so the label stays visible.
    auto atLeastZero = [](const std::string& head, double x) -> std::optional<std::string> {
        return head + (!IsMissingReal(x) && x >= 0 ? FmtFixed1(x) : "-");
    };
    ReportBand& band = Topic(
        "SbdtHarmoni", "Harmoni",
        {{[rec] { return std::string("Driftstype") + (rec(1).HarmoniKode == 5 ? " (1)" : ""); },
          [this, rec](int p) { return DataSets().Text(rec(p).Driftstype); },
          {},
          {}},
         {Fixed("Dyreenheder besætning"), [herd](int p) { return FmtFixed1(herd(p)); }, Fixed("DE"), {}},
         {Fixed("Fradrag i DE på arealer uden N-kvote"),
          f1(&HarmoniRec::FradragDEUdenNKvote),
          Fixed("DE"),
          {}},
         {Fixed("Dyreenheder modtaget"), f1(&HarmoniRec::HarmoniTillaeg), Fixed("DE"),
          [rec, herd, maximum, atLeastZero] {
              // What may be received is the ceiling less what is already on the farm. With a
              // ceiling of 170, a herd of 150, a deduction of 10 and 20 handed over, it is 170 -
              // 120 = 50. The storage shift is not part of this limit.
              const HarmoniRec& r = rec(1);
              return atLeastZero(
                  "Max. ", SubM(maximum(), SubM(SubM(herd(1), r.FradragDEUdenNKvote), r.HarmoniFradrag)));
          }},
         {Fixed("Dyreenheder afsat"), f1(&HarmoniRec::HarmoniFradrag), Fixed("DE"),
          [rec, herd, maximum, atLeastZero] {
              // The mirror image for units handed over: herd 200, deduction 10, received 30 and a
              // ceiling of 170 give 220 - 170 = 50. When the farm is below the ceiling the result
              // is negative and shows as a dash.
              const HarmoniRec& r = rec(1);
              return atLeastZero(
                  "Min. ", SubM(AddM(SubM(herd(1), r.FradragDEUdenNKvote), r.HarmoniTillaeg), maximum()));
          }},
         {Fixed("Lagerforskydning"), [shift](int p) { return FmtFixed1(shift(p)); }, Fixed("DE"), {}},
         {Fixed("Dyreenheder i alt"), [total](int p) { return FmtFixed1(total(p)); }, Fixed("DE"),
          [maximum]() -> std::optional<std::string> { return "Max. " + FmtFixed1(maximum()); }},
         {Fixed("Harmoniareal"), f1(&HarmoniRec::Harmoniareal), Fixed("ha"), {}},
         {Fixed("DE/ha incl. modtaget/afsat"),
          [rec, total](int p) { return FmtFixed2(DivM(total(p), rec(p).Harmoniareal)); }, Fixed("DE/ha"),
          [rec]() -> std::optional<std::string> { return "Max. " + FmtFixed2(rec(1).MaxDEPrHa); }},
         {Fixed("Roer/græs/græsefterafgr."),
          [rec, cattle](int p) { return cattle(p) ? FmtFixed1(rec(p).ArealRoerGraes) : std::string("-"); },
          Fixed("ha"),
          {}},
         {Fixed("Krav kvæg2"),
          [rec, cattle](int p) {
              // A requirement of 70 % on 100 ha prints as 70 ha. The percentage and the area come
              // from the period of the column.
              return cattle(p) ? FmtFixed1(DivM(MulSkipM(rec(p).KravKvaegPct, rec(p).Harmoniareal), 100.0))
                               : std::string("-");
          },
          [rec, cattle] {
              // The unit depends on the current period alone and repeats its percentage, as in "ha
              // / 70%".
              return cattle(1) ? "ha / " + FmtFixed0(rec(1).KravKvaegPct) + "%" : std::string("DE");
          },
          {}}},
        &NogletalsemnerRec::VisHarmoni, 16);

    // The notes on the cattle-farm rule, shown for a current cattle farm 2 only.
    const double top = band.height - 19;
    // One sentence in three labels, the middle one bold: each starts a blank after the one before.
    const QFont plain = ReportFont("Arial", 8), bold = ReportFont("Arial", 8, true);
    // The widths are measured with the trailing blank that the captions leave out. Wording and
    // font here must match the labels below, or the sentence gets gaps or overlaps.
    const double kvaegLeft = TextWidthMm(plain, "(1) Ved ");
    const double checkerLeft = kvaegLeft + TextWidthMm(bold, "kvægbrug 2 ");
    Label& ved = band.AddLabel("lblNote1", 0, top, kvaegLeft, 4, "(1) Ved");
    Label& kvaeg = band.AddLabel("lblNote2", kvaegLeft, top, checkerLeft - kvaegLeft, 4, "kvægbrug 2");
    kvaeg.font = bold;
    Label& checker = band.AddLabel("lblNote3", checkerLeft, top, 190 - checkerLeft, 4,
                                   "checker programmet alene for 70 % arealkravet og at mindst 2/3 af "
                                   "dyreenhederne er kvæg.");
    Memo& more = band.Add<Memo>("memNote4", 0, top + 4, 190, 12);
    more.lines = {"Der gælder yderligere betingelser for at måtte have 2,3 dyreenheder pr. ha:",
                  "blandt andet krav til efterafgrøder, græs og udbringning af husdyrgødningen.",
                  "Se reglerne for kvægbrug, før planen lægges til grund."};
    // The memo keeps its 12 mm, which is the room reserved for it at the bottom of the band.
    more.stretch = false;
    // The bold middle label is left out on purpose, as it already has its font.
    for (TextControl* note : std::initializer_list<TextControl*>{&ved, &checker, &more})
        note->font = plain;
    // Topic has always set a handler, so the copy can be called without a test. It must run first,
    // because it decides print and computes the limits.
    auto earlier = band.beforePrint;
    band.beforePrint = [earlier, rec, notes = std::vector<ReportControl*>{&ved, &kvaeg, &checker, &more}](
                           ReportBand& b, bool& print) {
        earlier(b, print);
        if (!print)
            return;
        for (ReportControl* note : notes)
            note->visible = rec(1).HarmoniKode == 5;
    };
}

// Adds ordinary manure, h, and processed manure, f, into one stock account. The named functions
// each give one side of the account, so that the use row can be worked out from the same figures
// the rows above print.
void TNogletalsRapport::AddLivestockManure() {
    auto h = [this](int p) -> const HusrdyrGdnRec& { return Rec<HusrdyrGdnRec>(husdyrGdn_, p); };
    auto f = [this](int p) -> const ForarbejdetHusdyrGdnRec& {
        return Rec<ForarbejdetHusdyrGdnRec>(forarbejdet_, p);
    };
    // Manure spread after the period is taken off the opening stock: 1000 + 200 - 50 = 1150 kg.
    auto start = [h, f](int p) { return SubM(AddM(h(p).StartKgN, f(p).StartKgN), f(p).UdbragtEfterPeriode); };
    // NormProdKgN of the processed manure is counted as received; the row for standard production
    // shows Post2 of the ordinary manure alone.
    auto received = [h, f](int p) {
        return AddM(AddM(AddM(h(p).ModtagetKgN, f(p).Modtaget1), f(p).Modtaget2), f(p).NormProdKgN);
    };
    auto handed = [h, f](int p) { return AddM(AddM(h(p).AfsatKgN, f(p).Afsat1), f(p).Afsat2); };
    auto closing = [h, f](int p) { return AddM(h(p).Post7, f(p).Post10); };
    // Wraps a numeric function as a row text. The numeric functions stay unformatted so that they
    // can be added and subtracted before rounding for print.
    auto kg = [](auto value) { return [value](int p) { return FmtFixed0(value(p)); }; };
    ReportBand& band = Topic(
        "SbdtHusdyrGoedning", "Husdyrgødning",
        {{Fixed("Startlager pr. 01.08"), kg(start), Fixed("Kg N"), {}},
         {Fixed("Normproduktion"), kg([h](int p) { return h(p).Post2; }), Fixed("Kg N"), {}},
         {Fixed("Modtaget"), kg(received), Fixed("Kg N"), {}},
         {Fixed("Afsat"), kg(handed), Fixed("Kg N"), {}},
         {Fixed("Lagerstatus pr. 31.07"),
          kg([h, f](int p) { return AddM(h(p).Post5, f(p).Post8); }),
          Fixed("Kg N"),
          {}},
         {Fixed("Forbrug i den forlængede periode (01.08 - 30.09)"),
          kg([h, f](int p) { return AddM(h(p).Post6, f(p).Post9); }),
          Fixed("Kg N"),
          {}},
         {Fixed("Slutlager pr. 31.07"), kg(closing), Fixed("Kg N"),
          []() -> std::optional<std::string> { return std::string(Underline); }},
         {Fixed("Forbrug"),
          kg([h, start, received, handed, closing](int p) {
              // Use is what remains of the account: opening stock 1150, production 5000 and
              // received 800, less 600 handed over and 900 in closing stock, give 5450 kg.
              return SubM(SubM(AddM(AddM(start(p), h(p).Post2), received(p)), handed(p)), closing(p));
          }),
          Fixed("Kg N"),
          {}},
         {Fixed("Intern afsat gødning"), kg([h](int p) { return h(p).InternAfsatKgN; }), Fixed("Kg N"), {}},
         {Fixed("Intern modtaget gødning"),
          kg([h](int p) { return h(p).InternModtagetKgN; }),
          Fixed("Kg N"),
          {}}},
        &NogletalsemnerRec::VisHusdyrgoedning, 5);
    // Ten rows and 5 mm extra give 58.5 mm, so the warning sits at 50.5 mm, directly under the
    // last row in the limit column.
    Label& warning =
        band.AddLabel("lblIntOverf", LimitLeft, band.height - 8, LimitWidth, 5, "Int. overf. stemmer ikke");
    warning.font = ReportFont("Arial", 9, true);
    warning.wordWrap = true; // two lines in the limit column
    warning.color = QColor(200, 0, 0);
    auto earlier = band.beforePrint;
    // The warning is captured by reference to the control in the band, not to a local copy, and so
    // can be reached when the band prints.
    band.beforePrint = [earlier, h, &warning](ReportBand& b, bool& print) {
        earlier(b, print);
        if (!print)
            return;
        const HusrdyrGdnRec& r = h(1);
        const bool bothMissing = IsMissingReal(r.InternModtagetKgN) && IsMissingReal(r.InternAfsatKgN);
        // Internal transfers in and out should cancel. The test is exact, so a difference too
        // small to see in the whole kilograms printed above still brings up the warning; with both
        // figures missing there is nothing to compare.
        warning.visible = !bothMissing && SubM(r.InternModtagetKgN, r.InternAfsatKgN) != 0;
    };
}

// Treatment indices against their targets. The value is read for the column's period, the target
// for the current period.
void TNogletalsRapport::AddPesticides() {
    auto rec = [this](int p) -> const PesticiderRec& { return Rec<PesticiderRec>(pesticider_, p); };
    // Covers the rows that pair one stored index with one stored target. The last two rows of the
    // topic are written out because one adds two indices and the other has no target.
    auto row = [rec](const char* title, double PesticiderRec::*value, double PesticiderRec::*target) -> Row {
        return {
            Fixed(title), [rec, value](int p) { return FmtFixed2(rec(p).*value); }, Fixed("BI"),
            [rec, target]() -> std::optional<std::string> { return "Måltal " + FmtFixed2(rec(1).*target); }};
    };
    Topic(
        "SbdtPesticider", "Pesticider",
        {row("Ukrudt", &PesticiderRec::BIUkrudt, &PesticiderRec::MaaltalUkrudt),
         row("Sygdomme", &PesticiderRec::BISygdomme, &PesticiderRec::MaaltalSygdomme),
         row("Skadedyr", &PesticiderRec::BISkadedyr, &PesticiderRec::MaaltalSkadedyr),
         row("Vækstregulering", &PesticiderRec::BIVaekstregulering, &PesticiderRec::MaaltalVaekstregulering),
         row("Behandlingsindeks for ejendommen (plan. + reg.)", &PesticiderRec::BI,
             &PesticiderRec::MaaltalBI),
         row("Glyphosatmidler", &PesticiderRec::BIGlyphosat, &PesticiderRec::MaaltalGlyphosat),
         {Fixed("Behandlingsindeks for ejd. incl glyphosatmidler"),
          [rec](int p) { return FmtFixed2(AddM(rec(p).BI, rec(p).BIGlyphosat)); }, Fixed("BI"),
          [rec]() -> std::optional<std::string> {
              // The target is summed in the same way as the value beside it: 1.50 plus 0.40 gives
              // 1.90.
              return "Måltal " + FmtFixed2(AddM(rec(1).MaaltalBI, rec(1).MaaltalGlyphosat));
          }},
         {Fixed("I gns. er der anvendt flyvehavremidler svarende til "),
          [rec](int p) { return FmtFixed2(rec(p).BIFlyvehavre); },
          Fixed("BI"),
          {}}},
        &NogletalsemnerRec::VisPesticider);
}

// Nitrogen on organic areas, shown per hectare and in total from the same fields, with limits
// formed in the same two ways.
void TNogletalsRapport::AddOrganicFarming() {
    auto rec = [this](int p) -> const OkologiRec& { return Rec<OkologiRec>(okologi_, p); };
    auto perHa = [rec](double OkologiRec::*field) {
        // Divides by the organic area of the same period: 7000 kg on 50 ha is 140 kg per ha. An
        // area of zero or a missing one is left for DivM to deal with.
        return [rec, field](int p) { return DivM(rec(p).*field, rec(p).OekoHarmoniareal); };
    };
    // Takes a function and not a number, so the limit is read when the band prints and not while
    // the form is built.
    auto max = [](std::function<double()> limit) -> Limit {
        return [limit]() -> std::optional<std::string> { return "Max. " + FmtFixed0(limit()); };
    };
    auto f0 = [](std::function<double(int)> value) { return [value](int p) { return FmtFixed0(value(p)); }; };
    auto field = [rec](double OkologiRec::*f) { return [rec, f](int p) { return rec(p).*f; }; };
    Topic(
        "SbdtOekologi", "Økologi",
        {{Fixed("Forbrug af total N i organisk gødning på økologiske arealer pr. ha"),
          f0(perHa(&OkologiRec::TotalNOrgGdn)), Fixed("Kg N"),
          max([perHa] { return perHa(&OkologiRec::MaxTotalNOrgGdn)(1); })},
         {Fixed("Forbrug af total N i organisk gødning på økologiske arealer i alt"),
          f0(field(&OkologiRec::TotalNOrgGdn)), Fixed("Kg N"), max([rec] { return rec(1).MaxTotalNOrgGdn; })},
         {Fixed("Forbrug af total N i ikke økologisk gødning på økologiske arealer pr. ha"),
          f0(perHa(&OkologiRec::TotalNIkkeOekoGdn)), Fixed("Kg N/ha"),
          max([perHa] { return perHa(&OkologiRec::MaxTotalNIkkeOekoGdn)(1); })},
         {Fixed("Forbrug af total N i ikke økologisk gødning på økologiske arealer ialt"),
          f0(field(&OkologiRec::TotalNIkkeOekoGdn)), Fixed("Kg N"),
          max([rec] { return rec(1).MaxTotalNIkkeOekoGdn; })},
         {Fixed("Økologisk hamoniareal"), f0(field(&OkologiRec::OekoHarmoniareal)), Fixed("ha"), {}}},
        &NogletalsemnerRec::VisOekologi);
}

// Closes the report with space for remarks, signatures and a declaration. It is built without
// Topic since it has no period columns, and so sets up its own counter and print flag.
void TNogletalsRapport::AddSignatures() {
    SubDetail& sub = Rapport.AddSubDetail("SubDUnderskrift", 48);
    auto counter = std::make_shared<int>(0);
    counters_.push_back(counter);
    sub.needData = [counter](bool& more) { more = (*counter)++ == 0; };
    ReportBand& band = *sub.detail;
    Label& title = band.AddLabel("lblBemaerkning", 0, 2, 80, 5, "Bemærkningsfelt");
    title.font = ReportFont("Arial", 9, true);
    // Two writing lines at 13 and 20 mm across the full 190 mm.
    for (int i = 0; i < 2; ++i) {
        Shape& line = band.Add<Shape>("shpLinje" + std::to_string(i + 1), 0, 13 + 7 * i, 190, 0);
        line.shape = ShapeType::HorizontalLine;
    }
    const char* signers[] = {"Dato", "Konsulent", "Landmand"};
    // Three fields of 58 mm start at 0, 64 and 128 mm, which leaves 6 mm between them. The rule
    // lies at 34 mm with its caption just below.
    for (int i = 0; i < 3; ++i) {
        Shape& line = band.Add<Shape>(std::string("shp") + signers[i], 64.0 * i, 34, 58, 0);
        line.shape = ShapeType::HorizontalLine;
        Label& label = band.AddLabel(std::string("lbl") + signers[i], 64.0 * i, 35, 58, 5, signers[i]);
        label.font = ReportFont("Arial", 9);
    }
    Label& sentence =
        band.AddLabel("lblUdarbejdet", 0, 42, 190, 5,
                      "Zuzi- og gødningsplanen er udarbejdet udfra ejerens oplysninger ifølge ovenstående.");
    sentence.font = ReportFont("Arial", 9);
    // The flag is read at print time, as for the topics, so this band can be switched off without
    // rebuilding the form.
    band.beforePrint = [this](ReportBand&, bool& print) { print = Topics().VisUnderskrift != 0; };
}

} // namespace kv::reports
