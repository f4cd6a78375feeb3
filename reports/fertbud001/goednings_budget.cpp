/*
 * Lays out the printed fertiliser budget for 2002/03 and fills it from the plan year's records.
 * CreateForm builds the bands once and gives them beforePrint handlers; the figures are worked out
 * in these, band by band, while the report prints. The order of the bands therefore matters:
 * StartRun sets the year, the first band leaves planned_ and the manure band otherOrganic_, and
 * the summary adds both to manureAccounts_. The summary's head in turn leaves quota_ and totalUse_
 * for its footer.
 */
#include "reports/fertbud001/goednings_budget.h"

#include "platform/date_time.h"

#include <array>
#include <cstring>
#include <map>

namespace kv::reports {

using namespace kv::report;

namespace {

const char* const Requests[] = {"EjendomInfo",  "Periode",     "AddresseInfo",      "Arealsum",
                                "Plantedaekke", "Harmoni",     "HandelsGdn",        "NKvote",
                                "HusrdyrGdn",   "OrgGdnLagre", "OverdragetForbrug", "OrgGdnType"};

// Each entry of lines begins a new line. Neighbouring literals with no comma between them are one
// entry, so a comma added or lost in the table changes the line breaks.
struct Note {
    int number;
    std::vector<std::string> lines;
};

// The form's footnotes by number; a note of two parts prints on two lines.
const std::vector<Note>& Notes2002() {
    // Built at the first call and kept to the end of the program, so the returned reference stays
    // valid.
    static const std::vector<Note> notes = {
        {1, {"1)   Virksomheder med et samlet areal under 10 ha er ikke omfattet af plantedækkereglerne"}},
        {2,
         {"2)   Hvis efterafgrødegrundarealet er mindre end 2 ha, eller hvis mindst 90% af "
          "efterafgrødegrundarealet udgøres af 1 årig brak eller afgrøder med græsudlæg, er virksomheden",
          "fritaget for at etablere 6% efterafgrøder"}},
        {3, {"3)   Fratrukket evt. afgivet areal med plantedække jf. naboaftale"}},
        {4,
         {"4) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om startlager "
          "pr.01.08.2002,",
          "svarende til slutlager pr. 31.07.2002 fra indsendt gødningsregnskab for 2001/2002"}},
        {5,
         {"5) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om indkøbt "
          "handelsgødning,",
          "fratrukket evt. videresolgt handelsgødning"}},
        {6, {"6) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2003"}},
        {7,
         {"7) Slutlager pr. 31.07.2003 af kvælstof i handelsgødning trækkes fra i rubrikken til højre. "
          "Slutlageret i rubrik w skal indgå som startlager i",
          "planperioden 2003/04"}},
        {8,
         {"8) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om indkøbt eller "
          "modtaget anden organisk gødning"}},
        {9, {"9) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2002"}},
        {10, {"10) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2003"}},
        {11,
         {"11) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysninger om startlager "
          "pr. 01.08.2002, svarende til slutlager",
          "pr. 31.07.2002 fra indsendt gødningsregnskab 2001/2002"}},
        {12, {"12) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2003"}},
        {13,
         {"13) Slutlager pr. 31.07.2003 af N i husdyrgødning i hhv. kg kvælstof og dyreenheder trækkes fra i "
          "rubrikkerne til højre. Slutlagerene i rubrik z",
          "skal indgå som startlager i planperioden 2003/04 af hhv. kg kvælstof og dyreenheder."}},
        {14,
         {"14) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysninger om biomasse "
          "leveret fra biogasfællesanlæg"}},
        {15, {"15) Mængden i rubrik ø skal være den samme som mængden angivet i rubrik æ"}},
        {16,
         {"16)   Ved tilforpagtning i løbet af planperioden skal summen af kg N i handelsgødning, effektivt "
          "kg N i husdyrgødning og anden organisk gødning, der er udbragt på det modtagne areal af den "
          "tidligere bruger, lægges til virksomhedens samlede forbrug"}},
        {17,
         {"17)   Ved bortforpagtning i løbet af planperioden skal mængden af effektivt kvælstof i "
          "handelsgødning, husdyrgødning og anden organisk gødning, der er udbragt på arealet før "
          "overdragelsestidspunktet, fratrækkes virksomhedens samlede forbrug"}},
    };
    return notes;
}

std::string ManureRubric(int32_t kind) {
    // The rubric numbers do not follow the kinds: kind 4 has (607) while kind 5 has (603), so the
    // number cannot be calculated from the kind.
    static const std::map<int32_t, const char*> rubrics = {{1, "(601)"}, {2, "(602)"}, {3, "(606)"},
                                                           {4, "(607)"}, {5, "(603)"}, {6, "(604)"},
                                                           {7, "(605)"}, {8, "(611)"}, {9, "(608)"}};
    return KindRubric(rubrics, kind);
}

// The next record of the plan year; after the last, once the empty row when the list is empty
// or its last record is of another year.
void NextOfYear(int32_t& cursor, bool& emptyRow, const kv_list& list, int32_t planYear, bool& more) {
    // The step comes before the look, so a search from the first record starts with cursor at -1.
    // With the years 2002, 2003 and 2003 and plan year 2003, the calls stop at 1, then at 2, and
    // then end.
    ++cursor;
    while (cursor < list.count && YearAt(list, cursor) != planYear)
        ++cursor;
    more = cursor < list.count;
    // emptyRow remembers that the empty row has been given; without it the loop of the caller
    // would never end. For that row cursor is not below list.count, so it must not be used to read
    // a record.
    if (!more && !emptyRow && (list.count == 0 || YearAt(list, list.count - 1) != planYear))
        more = emptyRow = true;
}

} // namespace

DllInfo GoedningsBudgetInfo() {
    DllInfo info;
    info.no = 135;
    info.validFrom = EncodeDate(2002, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Gødningsbudget";
    // The list is copied from Requests, so a data set added there is requested without a change
    // here.
    info.dataSets = {std::begin(Requests), std::end(Requests)};
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"};
    return info;
}

// Collects the notes first to last, both included, into one memo named after the first: 4 to 7
// give mmoNoter4. Two calls must not begin with the same number, or two memos would share a name.
// The returned position is where the caller goes on.
double TGoedningsBudget::Notes(ReportBand& band, double top, int first, int last) {
    std::vector<std::string> lines;
    for (const Note& note : Notes2002())
        if (note.number >= first && note.number <= last)
            lines.insert(lines.end(), note.lines.begin(), note.lines.end());
    return NoteMemo(band, top, "mmoNoter" + std::to_string(first), lines);
}

void TGoedningsBudget::StartRun() {
    const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
    // The period is known by the year it starts in and the records by the year it ends in: FraAar
    // 2002 makes 2003 the plan year.
    StartRows(periode.FraAar + 1);
    // Cleared so that a new run cannot add up figures left by an earlier one; the bands fill both
    // again as they print.
    otherOrganic_ = planned_ = MissingReal;
    ShowPageHeader(periode.FraAar);
}

void TGoedningsBudget::CreateForm() {
    TSkemaBForm::CreateForm();
    AddPageHeader("Gødningsbudget (skal ikke indsendes)");
    // The year has to be in place before a band looks up its records, so StartRun hangs on the
    // report and not on a band.
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    // CreateDiverse must run first, because CreateManure hangs its band on the header of the rows
    // returned here.
    CreateManure(CreateDiverse());
    CreateSummary();
}

// One line with the same quantity twice, in kg of nitrogen and in livestock units. Each half is 40
// wide: 14 for an inner figure, 10 for the rubric number and 16 for an outer figure, so the halves
// cover 106 to 146 and 150 to 190. column says which of the two figures gets a label.
double TGoedningsBudget::TwoColumnRow(ReportBand& band, double top, const char* kgRubric,
                                      const char* unitRubric, const char* text, const char* sign,
                                      Column column) {
    // The text wraps within its width of 100, and a second line would print over the next row if
    // the labels below did not move down.
    band.growthMovesBelow = true;
    Put(band, std::string("txt") + kgRubric, 0, top, 100, text).wordWrap = true;
    Put(band, std::string("sgn") + kgRubric, 101, top, 4, sign, TextAlign::Center);
    const std::array<std::pair<const char*, double>, 2> parts = {{{kgRubric, 106}, {unitRubric, 150}}};
    for (const auto& [rubric, left] : parts) {
        // Made a string because + cannot join a literal and a const char*.
        const std::string r = rubric;
        if (column != Column::Outer)
            Put(band, "num" + r + "Inner", left, top, 14, "", TextAlign::Right);
        Put(band, "rub" + r, left + 14, top, 10, "(" + r + ")", TextAlign::Right);
        if (column != Column::Inner)
            Put(band, "num" + r, left + 24, top, 16, "", TextAlign::Right);
    }
    // Counts a row of one line; what a wrapped text needs beyond that is added when the band grows
    // in print.
    return top + RowHeight;
}

// Builds the first page as the header band of the manure rows and returns these rows, so that the
// next page can be hung on the same header. From the first heading on, top carries the position:
// each helper takes the top of its part and returns the top of the next, so a part can be added
// without moving the others by hand.
report::SubDetail& TGoedningsBudget::CreateDiverse() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlHusdyrgoedning", 5);
    ReportBand& diverse = Rapport.AddSubDetailHeader(rows, "grpDiverse", 10);
    diverse.forceNewPage = true;
    Put(diverse, "lblJordbrugsAdresse", 0, 0, 60, "Jordbrugsbedriftens adresse:");
    Put(diverse, "lblSENr", 0, 16, 40, "SE_nr:");
    Put(diverse, "txtSENr", 40, 16, 60);
    Put(diverse, "lblBrugersNavn", 0, 20.5, 40, "Brugers navn:");
    Put(diverse, "txtNavn", 40, 20.5, 80);
    Put(diverse, "lblTlfNr", 0, 25, 40, "Tlf.nr:");
    Put(diverse, "txtTlfNr", 40, 25, 60);
    Put(diverse, "lblBrugersAdresse", 0, 29.5, 40, "Brugers adresse:");
    for (int i = 1; i <= 4; ++i)
        Put(diverse, "txtAdresse" + std::to_string(i), 40, 25 + 4.5 * i, 80);
    AddCessationBox(diverse, "Udfyldes kun ved ophør", "Ny brugers Se-nr: ________", "912", "913");
    double top = Heading(diverse, 48, "Arealopgørelse");
    top = AreaRows(diverse, top);
    top = Heading(diverse, top, "Plantedække");
    // The texts are matched to the rows by their place in the list, so their order must be kept.
    top = PlantCoverRows(
        diverse, top,
        {"Virksomheden er fritaget for reglerne om plantedække (65% plantedække og 6% efterafgrøder) (1)",
         "Virksomheden er fritaget for reglerne om 6% efterafgrøder (2)",
         "Areal med 65% plantedække i efteråret 2002 på egen virksomhed (overføres fra skema A, rubrik b) "
         "(3)",
         "Aftale om 65% plantedække opfyldt på anden virksomhed (naboaftale)",
         "Efterafgrødeoverskud overført til 2002/03(overføres fra skema A, 2001/02)",
         "Efterafgrødegrundareal, 2002/03 (overføres fra skema A, rubrik e)",
         "Areal med efterafgrøder i efteråret 2003 (overføres fra skema A, rubrik c)"});
    top = Notes(diverse, top, 1, 3);
    top = Heading(diverse, top,
                  "Antal dyreenheder i perioden 1. august 2002 til 31. juli 2003 (Opgøres efter "
                  "husdyrgødningsbekendtgørelsen, vejledningen tabel 8)");
    Put(diverse, "lblSamletNormproduktion", 0, top + 4, 50, "Samlet normproduktion i antal dyreenheder");
    // The columns print in this order, not by rubric number: 205 stands between 202 and 203. Five
    // columns of 26 starting at 60 end at 190, the right edge of the other figures.
    const std::pair<const char*, const char*> units[] = {{"201", "Kvæg/får/geder"},
                                                         {"202", "Svin"},
                                                         {"205", "fjerkræ/pelsdyr"},
                                                         {"203", "Andre husdyr"},
                                                         {"204", "I alt"}};
    double left = 60;
    for (const auto& [rubric, caption] : units) {
        // Caption above, figure and rubric number below: 17 and 9 together fill the column's 26.
        Put(diverse, std::string("txt") + rubric, left, top, 26, caption, TextAlign::Right);
        Put(diverse, std::string("num") + rubric, left, top + 4, 17, "", TextAlign::Right);
        Put(diverse, std::string("rub") + rubric, left + 17, top + 4, 9, std::string("(") + rubric + ")",
            TextAlign::Right);
        left += 26;
    }
    // The captions stand at top and the figures 4 below, so 9 clears both lines.
    top = Heading(diverse, top + 9, "Samlet forbrug af kvælstof i handelsgødning");
    top = CommercialRows(
        diverse, top,
        {"Startlager pr. 01.08.2002 (overføres fra rubrik w i gødningsregnskabet for planperioden "
         "2001/2002) (4)",
         "Indkøbt handelsgødning i perioden 01.08.2002 - 31.07.2003 (5)", "Lagerstatus pr. 31.07.2003",
         "Forbrug fra 01.08.2003 til 30.09.2003 (6)", "Slutlager pr. 31.07.2003 (7)  w",
         "Samlet forbrug af handelsgødning i kg kvælstof i planperioden 2002/2003  x"});
    // The band's height follows from the last note, with 1 to spare, so added rows or notes need
    // no new number here.
    diverse.height = Notes(diverse, top, 4, 7) + 1;
    // Runs at print time, when the lists hold the data of the run. Labels are found by the names
    // given to Put above, so a name changed in one place must be changed in the other.
    diverse.beforePrint = [this](ReportBand&, bool&) {
        // The address is taken from record 0 whatever its year; the records below are looked up by
        // plan year.
        const auto& adr = RecordAt<AddresseInfoRec>(*adresse_, 0);
        Lbl("txtSENr").caption = Text(adr.SENr);
        Lbl("txtNavn").caption = Text(adr.Navn);
        Lbl("txtTlfNr").caption = Text(adr.TlfNr);
        Lbl("txtAdresse1").caption = Text(adr.Adresse1);
        Lbl("txtAdresse2").caption = Text(adr.Adresse2);
        Lbl("txtAdresse3").caption = Text(adr.Adresse3);
        Lbl("txtAdresse4").caption = FmtIntPlain(adr.PostNr) + " " + Text(adr.By);
        const auto& areal = RecordForYear<ArealsumRec>(*arealsum_, planYear_);
        const auto& harm = RecordForYear<HarmoniRec>(*harmoni_, planYear_);
        AreaRubrics(areal, harm);
        PlantCoverRubrics(RecordForYear<PlantedaekkeRec>(*plantedaekke_, planYear_));
        // Rubric 201 joins two fields, DE1 and DE3, so the four groups together hold the five
        // fields that 204 adds up.
        Set("201", FmtReal1(AddM(harm.DE1, harm.DE3)));
        Set("202", FmtReal1(harm.DE4));
        Set("205", FmtReal1(harm.DE2));
        Set("203", FmtReal1(harm.DE5));
        Set("204", FmtReal1(AddM(AddM(AddM(AddM(harm.DE1, harm.DE2), harm.DE3), harm.DE4), harm.DE5)));

        // The plan year's own NKvote record gives every planned figure.
        const auto& h = RecordForYear<HandelsGdnRec>(*handelsGdn_, planYear_);
        const auto& kvote = RecordForYear<NKvoteRec>(*nkvote_, planYear_);
        // Use after the period is read from the two Efter fields of NKvote. Post4 of HandelsGdn is
        // not read, so a change there moves no figure.
        const double later = AddM(kvote.PlanHandelsGdnEfter1, kvote.PlanHandelsGdnEfter2);
        const double closing = SubM(h.Post3, later);
        // Kept in a member because the summary adds it to the total use.
        planned_ = AddM(kvote.PlanHandelsGdn1, kvote.PlanHandelsGdn2);
        Set("708", FmtReal0(h.Post1));
        Set("705", FmtReal0(h.Post3));
        Set("704", FmtReal0(later));
        Set("707", FmtReal0(closing));
        // The purchase is worked backwards from the planned use, so that opening stock plus
        // purchase minus closing stock gives that use. With a stock of 2000 and later use of 500,
        // closing is 1500; planned use of 10000 and an opening stock of 1000 then give 1500 +
        // 10000 - 1000 = 10500.
        Set("703", FmtReal0(SubM(AddM(closing, planned_), h.Post1)));
        Set("706", FmtReal0(planned_));
    };
    return rows;
}

void TGoedningsBudget::CreateManure(SubDetail& rows) {
    // A child of the header prints after it and before the rows, which puts this page between the
    // first page and the table of manure types.
    ReportBand& heads = Rapport.AddChild(*rows.header, "grpNForbrugHusdyrgdn", 10);
    heads.forceNewPage = true;
    double top = Heading(heads, 0, "Samlet forbrug af kvælstof i anden organisk gødning end husdyrgødning");
    // The signs are printed text and take no part in the calculation; a sign changed here must be
    // matched where the figures are worked out.
    top = Rows(
        heads, top,
        {{"805",
          "Indkøbt eller modtaget anden organisk gødning i perioden 01.08.2002 - 31.07.2003 (andel, der skal "
          "indgå i gødningsregnskabet) (8)",
          "", Column::Outer},
         {"806", "Forbrug (andel) af kvælstof fra 01.08.2002 til 30.09.2002 (9)", "-", Column::Outer},
         {"807", "Forbrug (andel) af kvælstof fra 01.08.2003 til 30.09.2003 (10)", "+", Column::Outer},
         {"804", "Samlet forbrug af kvælstof i anden organisk gødning, der skal indgå i regnskabet  y", "=",
          Column::Outer}});
    top = Notes(heads, top, 8, 10);
    top = Heading(heads, top, "Samlet forbrug af kvælstof i husdyrgødning");
    Put(heads, "hdKgKvaelstof", 106, top, 40, "Kg kvælstof", TextAlign::Right).font =
        ReportFont("Arial", 8, true);
    Put(heads, "hdDyreenhed", 150, top, 40, "Dyreenhed", TextAlign::Right).font =
        ReportFont("Arial", 8, true);
    Put(heads, "hdKgN", 106, top + 4, 14, "Kg N", TextAlign::Right);
    Put(heads, "hdDE", 150, top + 4, 14, "DE", TextAlign::Right);
    // Clears the two lines of column heads, at top and 4 below it.
    top += 8.5;
    // The first number is the rubric of the kg figure, the second that of the livestock units on
    // the same line.
    top =
        TwoColumnRow(heads, top, "310", "311",
                     "Startlager pr. 01.08.2002 (overføres fra skema A2, rubrik t) (11)", "", Column::Outer);
    top = TwoColumnRow(heads, top, "303", "312",
                       "Normproduktion 01.08.2002 - 31.07.2003 (overføres fra skema A2, rubrik s)", "+",
                       Column::Outer);
    top = TwoColumnRow(heads, top, "304", "313",
                       "Husdyrgødningsaftaler: modtaget i perioden 01.08.2002 - 31.07.2003", "+",
                       Column::Outer);
    top = TwoColumnRow(
        heads, top, "305", "314",
        "Husdyrgødningsaftaler: afsat i perioden 01.08.2002 - 31.07.2003 (overføres fra skema B1, rubrik "
        "åå) samt kg N afsat til biogasanlæg og forarbejdningsanlæg",
        "-", Column::Outer);
    // This row and the next hold steps towards the closing stock, so they use the inner column;
    // the closing stock itself stands in both, as the result of the inner sum and as a deduction
    // in the outer one.
    top = TwoColumnRow(heads, top, "307", "315", "Lagerstatus pr. 31.07.2003", "+", Column::Inner);
    top = TwoColumnRow(heads, top, "306", "316", "Forbrug fra 01.08.2003 til 30.09.2003 (12)", "-",
                       Column::Inner);
    top = TwoColumnRow(heads, top, "309", "317", "Slutlager pr. 31.07.2003 (13)  z", "-", Column::Both);
    top = TwoColumnRow(heads, top, "308", "318",
                       "Samlet forbrug af husdyrgødning i kg kvælstof i planperioden 2002/2003  æ", "=",
                       Column::Outer);
    top = Notes(heads, top, 11, 13);
    top = Heading(heads, top, "Andel af kvælstof i husdyrgødning, der skal indgå i gødningsregnskabet");
    AddTypeColumnHeads(heads, top, "hdKolonne_", "Gødningstype (14)");
    heads.height = top + 9;
    heads.beforePrint = [this](ReportBand&, bool&) {
        // The figure is kept for the summary, which prints later and needs it for the total use.
        otherOrganic_ = OtherOrganicRubrics(RecordForYear<NKvoteRec>(*nkvote_, planYear_));
        const auto& g = RecordForYear<HusrdyrGdnRec>(*husdyrGdn_, planYear_);
        const auto& h = RecordForYear<HarmoniRec>(*harmoni_, planYear_);
        // The field names do not tell their use here: DETillaeg1 is the opening stock, DEFradrag
        // the stock at the end of the period and DETillaeg2 the use after it. All three pass
        // through IntToRealM before they are added to real numbers.
        const double start = IntToRealM(h.DETillaeg1);
        // The same five fields as in rubric 204, so 312 and 204 print the same figure.
        const double production = AddM(AddM(AddM(AddM(h.DE1, h.DE2), h.DE3), h.DE4), h.DE5);
        const double stock = IntToRealM(h.DEFradrag);
        const double later = IntToRealM(h.DETillaeg2);
        const double closing = SubM(stock, later);
        // The kg N column is Skema B's; the budget adds the livestock units beside it.
        LivestockManureRubrics(g);
        Set("311", FmtReal1(start));
        Set("312", FmtReal1(production));
        Set("313", FmtReal1(h.HarmoniTillaeg));
        Set("314", FmtReal1(h.HarmoniFradrag));
        Set("315", FmtReal1(stock));
        Set("316", FmtReal1(later));
        Set("317", FmtReal1(closing));
        // Opening stock, production and manure received, less manure delivered and closing stock.
        // With 10, 50, 5 and 8, a stock of 12 and later use of 4, closing is 8 and the use 10 + 50
        // + 5 - 8 - 8 = 49.
        Set("318",
            FmtReal1(SubM(SubM(AddM(AddM(start, production), h.HarmoniTillaeg), h.HarmoniFradrag), closing)));
    };

    // NextOfYear steps through the records for these rows, so types of other years are passed over
    // and a plan year without types can still get one empty row.
    AddManureTypeRows(rows, NextOfYear, ManureRubric);

    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterHusdyrgoedning", 10);
    AddTypeTotals(foot, 15, "609", "610", "  ø", "  å");
    // The notes start at 9, below the line of totals.
    foot.height = Notes(foot, 9, 14, 15) + 1;
    // The totals are read when the footer prints, after the rows; while the form is being built
    // there is nothing to show yet.
    foot.beforePrint = [this](ReportBand&, bool&) {
        Set("609", FmtReal0(manureTotal_));
        Set("610", FmtReal0(manureAccounts_));
    };
}

void TGoedningsBudget::CreateSummary() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlAndenOrganiskGdn", 5);
    ReportBand& head = Rapport.AddSubDetailHeader(rows, "grpAndenOrgansikGdn", 10);
    double top = Heading(head, 0, "Samlet opgørelse");
    // Heading has already moved top past its own line, so 5.5 is taken off to set the column head
    // level with it. 164 plus 26 ends at 190, above the figures.
    Put(head, "hdKgKvaelstof2", 164, top - 5.5, 26, "Kg kvælstof", TextAlign::Right).font =
        ReportFont("Arial", 8, true);
    top = Rows(
        head, top,
        {{"501", "Virksomhedens samlede kvælstofkvote (overføres fra skema A, rubrik r)", "", Column::Outer},
         {"901", "Virksomhedens samlede forbrug af kvælstof (rubrik x + y + å + ø (fra skema B2))", "",
          Column::Outer}});
    // The band ends directly under this heading, so the transfer rows follow it without a gap.
    head.height = Heading(head, top, "Overdraget forbrug i planperioden (16,17)");
    head.beforePrint = [this](ReportBand&, bool&) {
        const auto& kvote = RecordForYear<NKvoteRec>(*nkvote_, planYear_);
        // The quota is the two quota fields less a deduction of factor times area: 3000 + 100 with
        // factor 25 on 8 ha gives 3100 - 200 = 2900.
        quota_ = SubM(AddM(kvote.KvoteMarker, kvote.KvoteEkstra),
                      MulM(IntToRealM(kvote.ForfrugtFaktor), kvote.ArealEfterAfgrForfrugt));
        // The three parts come from bands printed earlier, so this band cannot be moved ahead of
        // them. Parts of 2290, 100 and 1200 give 3590.
        totalUse_ = AddM(AddM(manureAccounts_, otherOrganic_), planned_);
        Set("501", FmtReal0(quota_));
        Set("901", FmtReal0(totalUse_));
    };

    // Walks the records with the same NextOfYear as the manure types, so a plan year without
    // transfers may still show an empty row. Use on land received carries a plus, use on land
    // handed over a minus, as in the sum in the footer.
    AddTransferRows(rows, NextOfYear,
                    {"kg N udbragt på modtaget areal af SE-nr. (906): ", "+",
                     "kg N udbragt på areal overdraget af SE-nr. (904): ", "-",
                     [](const OverdragetForbrugRec& rec) { return FmtReal2(IntToRealM(rec.KgN)); }});

    // The correction needs the sums of the transfer rows, so it stands in the footer, which prints
    // after them.
    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterAndenOrganiskGdn", 10);
    top = Rows(
        foot, 1,
        {{"916", "Samlet forbrug, korrigeret for overdraget forbrug på forpagtede arealer i planperioden", "",
          Column::Outer},
         {"902", "Kvælstofkvote minus forbrug af kvælstof", "", Column::Outer}});
    top = Notes(foot, top, 16, 17);
    top = Rows(
        foot, top,
        {{"401", "Er en eller flere afgrøder korrigeret for højere forventet udbytte?", "", Column::Outer},
         {"402",
          "Er kvælstofkvoten korrigeret på baggrund af konsulenterklæring godkendt af Plantedirektoratet?",
          "", Column::Outer},
         {"403", "Er der anvendt undtagelsen på 2,3 DE/ha for harmonikravet for kvægbrug?", "",
          Column::Outer}});
    // The budget is not sent in: the form's declaration is left out and the band ends here.
    foot.height = top + 1;
    foot.beforePrint = [this](ReportBand&, bool&) {
        // Use on land taken over is added and use on land given up is taken off: 3590 + 250 - 0 =
        // 3840. Against a quota of 2924, rubric 902 then shows -916; a negative figure means more
        // used than allowed.
        const double corrected = SubM(AddM(totalUse_, receivedLand_), handedOverLand_);
        Set("916", FmtReal0(corrected));
        Set("902", FmtReal0(SubM(quota_, corrected)));
        Set("401", YesNo(RecordForYear<NKvoteRec>(*nkvote_, planYear_).SkemaA1 != 0));
        // No record is read for this answer; the blank is printed for the user to fill in by hand.
        Set("402", "Ja:  __");
        // Code 5 alone gives "Ja: X"; with another code the answer prints without the cross.
        Set("403", YesNo(RecordForYear<HarmoniRec>(*harmoni_, planYear_).HarmoniKode == 5));
    };
}

} // namespace kv::reports
