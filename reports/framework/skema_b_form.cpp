/*
 * Lays out the sections of a Danish fertiliser form and fills them with a property's figures.
 * Layout methods place labels under names built from rubric numbers, and fill methods look the
 * same names up later, so a section must be laid out before it is filled: Lbl throws on an unknown
 * name, while Set passes over it. AssignData binds the record lists the fill methods read.
 * StartRows then resets the cursors and running totals, the row callbacks advance and add to them
 * while the bands print, and BalanceRubrics reads the transfer totals at the end.
 */
#include "reports/framework/skema_b_form.h"

#include "reports/framework/report_library.h"

#include <algorithm>
#include <array>

namespace kv::reports {

using namespace kv::report;

bool IsZero(double x) {
    // The comparison is exact: 0.2 is a figure, not zero, even where it would print without
    // decimals.
    return !IsMissingReal(x) && x == 0;
}

std::string YesNo(bool yes) {
    return yes ? "Ja: X" : "Ja:";
}

// The spellings are lookup keys, so "HusrdyrGdn" and "Husrdyrhold" must stay as they are, here and
// in BindLists. BindLists binds twelve of these names; AfsatGdn, Husrdyrhold and
// ForarbejdetHusdyrGdn are left to the edition, which passes such lists in as arguments, as to
// ShowAccountsPage and CorrectedRubric.
std::vector<std::string> SkemaBDataSets() {
    return {"EjendomInfo",  "Periode",           "AddresseInfo", "AfsatGdn",    "Arealsum",
            "Plantedaekke", "Harmoni",           "HandelsGdn",   "NKvote",      "HusrdyrGdn",
            "OrgGdnLagre",  "OverdragetForbrug", "OrgGdnType",   "Husrdyrhold", "ForarbejdetHusdyrGdn"};
}

// Looks up with find, so an unlisted kind adds nothing to the table. The texts in the table must
// not be null, since the result is built as a std::string from them.
std::string KindRubric(const std::map<int32_t, const char*>& rubrics, int32_t kind) {
    const auto it = rubrics.find(kind);
    return it == rubrics.end() ? " " : it->second;
}

// The cursor must start at -1, because it is moved before it is tested. With two records of the
// plan year the calls give rows 0 and 1 and then stop. With two records of another year both still
// print, the third call gives the empty row, and the fourth stops.
void NextRowOrEmpty(int32_t& cursor, bool& emptyRow, const kv_list& list, int32_t planYear, bool& more) {
    ++cursor;
    more = cursor < list.count;
    // Once emptyRow is set, more is already false here, so this return is what ends the section
    // after the empty row.
    if (more || emptyRow)
        return;
    bool lastOfOtherYear = false;
    // Looks at the last record alone: earlier records of another year do not bring the empty row
    // if the last one is of the plan year.
    if (list.count > 0 && cursor == list.count)
        lastOfOtherYear = YearAt(list, list.count - 1) != planYear;
    // The cursor now stands past the last record. The flag stays set so that the print callback
    // shows its notice instead of reading a record there.
    if (list.count == 0 || lastOfOtherYear)
        more = emptyRow = true;
}

// The base must take the data sets first, since BindLists fetches its lists from them. If the base
// gives false, the list pointers keep their former values.
bool TSkemaBForm::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TRubrikForm::AssignData(dataSets))
            return false;
        // A virtual call, so an edition's own lists are bound under the same guard.
        BindLists();
        return true;
    });
}

// Pairs each data set name with the address of the member that is to point at its list. The
// members refer to the lists inside the data sets and hold no copies, so they must be bound again
// whenever new data sets are assigned.
void TSkemaBForm::BindLists() {
    const std::pair<const char*, kv_list**> lists[] = {{"AddresseInfo", &adresse_},
                                                       {"EjendomInfo", &ejendom_},
                                                       {"Periode", &periode_},
                                                       {"Arealsum", &arealsum_},
                                                       {"Plantedaekke", &plantedaekke_},
                                                       {"Harmoni", &harmoni_},
                                                       {"HandelsGdn", &handelsGdn_},
                                                       {"NKvote", &nkvote_},
                                                       {"HusrdyrGdn", &husdyrGdn_},
                                                       {"OrgGdnLagre", &orgGdnLagre_},
                                                       {"OverdragetForbrug", &overdraget_},
                                                       {"OrgGdnType", &orgGdnType_}};
    for (const auto& [request, list] : lists)
        *list = &DataSets().List(request);
}

// Either flag is enough, and so is a factor more than 0.01 away from 1: 1.05 and 0.95 count as
// corrected, 1.005 does not. A missing factor does not count as too low.
bool TSkemaBForm::Corrected(const HusrdyrholdRec& rec) const {
    return rec.Korrigeret1 || rec.Korrigeret2 || rec.KorrFaktor > 1.01 ||
           (!IsMissingReal(rec.KorrFaktor) && rec.KorrFaktor < 0.99);
}

// One corrected record settles the answer, and an empty list gives no cross. The test goes through
// the virtual Corrected, so an edition that overrides it changes this rubric too.
std::string TSkemaBForm::CorrectedRubric(const kv_list& husdyrhold) const {
    bool corrected = false;
    for (int32_t i = 0; i < husdyrhold.count && !corrected; ++i)
        corrected = Corrected(RecordAt<HusrdyrholdRec>(husdyrhold, i));
    // The answer without a cross ends in a space, unlike that of YesNo, so swapping one for the
    // other changes the caption.
    return corrected ? "Ja: X" : "Ja: ";
}

// Must run before ShowPageHeader, which looks up "lblnavn" and would throw without it.
void TSkemaBForm::AddPageHeader(const std::string& title) {
    lblRapportNavn->caption = title;
    Put(*phbRap, "lblnavn", 12, 13.5, 100);
}

// Reads the first record of the period, address and property lists, so each must hold at least
// one. The caller gives the first year, while the last year comes from the period record.
void TSkemaBForm::ShowPageHeader(int32_t firstYear) {
    const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
    lblPeriode->caption = "Planperiode " + FmtFixed0(firstYear) + "/" + FmtFixed0(periode.TilAar);
    Lbl("lblnavn").caption = Text(RecordAt<AddresseInfoRec>(*adresse_, 0).Navn);
    const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
    lblFagcenter->caption = Text(ejendom.Fagcenter);
    lblbruger->caption = Text(ejendom.Bruger);
    lblejendom->caption = Text(ejendom.Ejendom);
}

// idLabel becomes part of two label names: "Id" would give "lblId" and "txtId". ShowAddress must
// get the same idLabel to find the second one.
void TSkemaBForm::AddAddressLabels(ReportBand& band, const std::string& idLabel,
                                   const std::string& idCaption) {
    Put(band, "lblBrugersNavn", 0, 0, 40, "Brugers navn:");
    // The name and address lines are cut at their column, clear of the cessation box beside them.
    Put(band, "txtNavn", 40, 0, 80).shortenToFit = true;
    Put(band, "lblBrugersAdresse", 0, 4.5, 40, "Brugers adresse:");
    // The four lines stand at 4.5, 9, 13.5 and 18 mm, which leaves 22.5 mm free for the telephone
    // line.
    for (int i = 1; i <= 4; ++i)
        Put(band, "txtAdresse" + std::to_string(i), 40, 4.5 * i, 80).shortenToFit = true;
    Put(band, "lblTlfNr", 0, 22.5, 40, "Tlf.nr:");
    Put(band, "txtTlfNr", 40, 22.5, 60);
    Put(band, "lbl" + idLabel, 0, 27, 40, idCaption);
    Put(band, "txt" + idLabel, 40, 27, 60);
    Put(band, "lblJordbrugsAdresse", 0, 31.5, 60, "Jordbrugsbedriftens adresse:");
}

void TSkemaBForm::ShowAddress(const std::string& idLabel) {
    const auto& adr = RecordAt<AddresseInfoRec>(*adresse_, 0);
    Lbl("txtNavn").caption = Text(adr.Navn);
    Lbl("txtAdresse1").caption = Text(adr.Adresse1);
    Lbl("txtAdresse2").caption = Text(adr.Adresse2);
    Lbl("txtAdresse3").caption = Text(adr.Adresse3);
    // The fourth line joins postal code and town. Without a postal code the town stands alone,
    // with no leading space.
    Lbl("txtAdresse4").caption =
        IsMissingInt(adr.PostNr) ? Text(adr.By) : FmtIntPlain(adr.PostNr) + " " + Text(adr.By);
    Lbl("txtTlfNr").caption = Text(adr.TlfNr);
    Lbl("txt" + idLabel).caption = Text(adr.SENr);
}

// Nothing here is filled from data: the date is a line to write on, and the rubric numbers are
// fixed captions.
void TSkemaBForm::AddCessationBox(ReportBand& band, const std::string& heading,
                                  const std::string& successorText, const std::string& ceased,
                                  const std::string& successor) {
    // The shape goes straight into the band and not through Put, so Lbl and HasLabel do not know
    // it. It spans 125 to 190 mm, and the labels inside it end at 188 mm.
    Shape& box = band.Add<Shape>("shpOphoer", 125, 0, 65, 20);
    box.penWidth = 0.3;
    Put(band, "lblOphoer", 127, 1, 60, heading).font = ReportFont("Arial", 8, true);
    Put(band, "lblOphoersdato", 127, 7, 40, "Ophørsdato: ________");
    Put(band, "rub" + ceased, 170, 7, 18, "(" + ceased + ")", TextAlign::Right);
    Put(band, "lblNyBruger", 127, 13, 40, successorText);
    Put(band, "rub" + successor, 170, 13, 18, "(" + successor + ")", TextAlign::Right);
}

double TSkemaBForm::AreaRows(ReportBand& band, double top) {
    return Rows(
        band, top,
        {{"101", "Samlet dyrket og udtaget areal (overføres fra skema A, rubrik a)", "", Column::Outer},
         {"106", "Harmoniareal (overføres fra skema A, rubrik f)", "", Column::Outer}});
}

// Needs a first record in each of the lists it reads, and the labels of all four sections in
// place. The use of processed manure is shown but not returned; an edition that needs it calls
// ProcessedManureRubrics itself.
double TSkemaBForm::ShowAccountsPage(const std::string& idLabel, const kv_list& forarbejdet) {
    ShowAddress(idLabel);
    AreaRubrics(RecordAt<ArealsumRec>(*arealsum_, 0), RecordAt<HarmoniRec>(*harmoni_, 0));
    const double use = LivestockManureRubrics(RecordAt<HusrdyrGdnRec>(*husdyrGdn_, 0));
    ProcessedManureRubrics(RecordAt<ForarbejdetHusdyrGdnRec>(forarbejdet, 0));
    return use;
}

void TSkemaBForm::AreaRubrics(const ArealsumRec& areal, const HarmoniRec& harmoni) {
    const double area = AddM(areal.Areal1, areal.Areal2);
    Set("101", WithUnit(area, FmtReal1(area), " ha"));
    Set("106", WithUnit(harmoni.Harmoniareal, FmtReal1(harmoni.Harmoniareal), " ha"));
}

// The sign of Korrektion decides where it shows. With own areas of 10 and 5, a correction of -3
// gives 12 in rubric 103 and 0 in 111, while +3 leaves 15 in 103 and puts 3 in 111. A missing
// correction counts as neither.
void TSkemaBForm::PlantCoverRubrics(const PlantedaekkeRec& pd) {
    Set("109", YesNo(pd.Fritaget != 0));
    Set("110", YesNo(pd.Flag2 != 0));
    const bool given = !IsMissingReal(pd.Korrektion) && pd.Korrektion > 0;
    const bool handedOver = !IsMissingReal(pd.Korrektion) && pd.Korrektion < 0;
    const double own = AddM(pd.Areal1, pd.Areal2);
    Set("103", FmtReal1(handedOver ? AddM(own, pd.Korrektion) : own));
    Set("111", FmtReal1(given ? pd.Korrektion : 0));
    Set("112", FmtReal1(pd.EfterAfgrOverskudTidl));
    Set("104", FmtReal1(pd.EfterAfgrGrundareal));
    Set("105", FmtReal1(pd.ArealMedEfterAfgr));
}

// Works back to the amount bought and then forward to the use. With 100 used, 20 of it before and
// 30 after, bought is 100 + 20 - 30 = 90, and the use is 90 - 20 + 30 = 100 again.
double TSkemaBForm::OtherOrganicRubrics(const NKvoteRec& kvote) {
    const double bought = SubM(AddM(IntToRealM(kvote.UdnytKravAndenOrgGdn), kvote.AndenOrgForbrugFoer),
                               kvote.AndenOrgForbrugEfter);
    Set("805", FmtReal0(bought));
    Set("806", FmtReal0(kvote.AndenOrgForbrugFoer));
    Set("807", FmtReal0(kvote.AndenOrgForbrugEfter));
    const double use = AddM(SubM(bought, kvote.AndenOrgForbrugFoer), kvote.AndenOrgForbrugEfter);
    Set("804", FmtReal0(use));
    return use;
}

// Adds the two quota parts and takes off factor times area: 5000 + 200 - 17 * 10 = 5030.
double TSkemaBForm::Quota(const NKvoteRec& kvote) {
    return SubM(AddM(kvote.KvoteMarker, kvote.KvoteEkstra),
                MulIntRealM(kvote.ForfrugtFaktor, kvote.ArealEfterAfgrForfrugt));
}

// Joins each fixed rubric with the edition's text at the same index. Both arrays share N, so a
// differing array size does not compile, but an array given too few texts does and holds null
// pointers at its end. Every text must be set, because Rows makes a std::string of it.
template <size_t N>
double TSkemaBForm::SectionRows(ReportBand& band, double top, const std::array<SectionRubric, N>& layout,
                                const std::array<const char*, N>& texts) {
    std::vector<RubricRow> rows;
    for (size_t i = 0; i < N; ++i)
        rows.push_back({layout[i].rubric, texts[i], layout[i].sign, layout[i].column});
    return Rows(band, top, rows);
}

double TSkemaBForm::LivestockManureRows(ReportBand& band, double top,
                                        const std::array<const char*, 8>& texts) {
    // The order is that of the printed form, not of the numbers, and the texts must follow it. 307
    // less 306 is worked out in the inner column; 309 shows the result there and again in the
    // outer column, where its minus sign applies.
    static constexpr std::array<SectionRubric, 8> layout = {{{"310", "", Column::Outer},
                                                             {"303", "+", Column::Outer},
                                                             {"304", "+", Column::Outer},
                                                             {"305", "-", Column::Outer},
                                                             {"307", "+", Column::Inner},
                                                             {"306", "-", Column::Inner},
                                                             {"309", "-", Column::Both},
                                                             {"308", "=", Column::Outer}}};
    return SectionRows(band, top, layout, texts);
}

double TSkemaBForm::ProcessedManureRows(ReportBand& band, double top,
                                        const std::array<const char*, 10>& texts) {
    // The same pattern as for livestock manure: 178 less 179 stands in the inner column, and 180
    // carries it to the outer one.
    static constexpr std::array<SectionRubric, 10> layout = {{{"172", "+", Column::Outer},
                                                              {"173", "-", Column::Outer},
                                                              {"174", "+", Column::Outer},
                                                              {"175", "+", Column::Outer},
                                                              {"176", "-", Column::Outer},
                                                              {"177", "-", Column::Outer},
                                                              {"178", "+", Column::Inner},
                                                              {"179", "-", Column::Inner},
                                                              {"180", "-", Column::Both},
                                                              {"181", "=", Column::Outer}}};
    return SectionRows(band, top, layout, texts);
}

double TSkemaBForm::CommercialRows(ReportBand& band, double top, const std::array<const char*, 6>& texts) {
    // Here 705 less 704 gives 707, the row that shows in both columns. 705 comes before 704, so
    // texts given in number order would land on the wrong rows.
    static constexpr std::array<SectionRubric, 6> layout = {{{"708", "+", Column::Outer},
                                                             {"703", "+", Column::Outer},
                                                             {"705", "+", Column::Inner},
                                                             {"704", "-", Column::Inner},
                                                             {"707", "-", Column::Both},
                                                             {"706", "=", Column::Outer}}};
    return SectionRows(band, top, layout, texts);
}

double TSkemaBForm::UreaRows(ReportBand& band, double top, const std::array<const char*, 6>& texts) {
    // 810 less 811 gives 812, which shows in both columns.
    static constexpr std::array<SectionRubric, 6> layout = {{{"808", "+", Column::Outer},
                                                             {"809", "+", Column::Outer},
                                                             {"810", "+", Column::Inner},
                                                             {"811", "-", Column::Inner},
                                                             {"812", "-", Column::Both},
                                                             {"813", "=", Column::Outer}}};
    return SectionRows(band, top, layout, texts);
}

double TSkemaBForm::PlantCoverRows(ReportBand& band, double top, const std::array<const char*, 7>& texts) {
    // These rows have no signs and no inner column, since the form does not add them up.
    static constexpr std::array<SectionRubric, 7> layout = {{{"109", "", Column::Outer},
                                                             {"110", "", Column::Outer},
                                                             {"103", "", Column::Outer},
                                                             {"111", "", Column::Outer},
                                                             {"112", "", Column::Outer},
                                                             {"104", "", Column::Outer},
                                                             {"105", "", Column::Outer}}};
    return SectionRows(band, top, layout, texts);
}

// The formula printed in row 902 is the one BalanceRubrics works out, so a change to either must
// be made in both.
double TSkemaBForm::BalanceRows(ReportBand& band, double top) {
    return Rows(
        band, top,
        {{"902", "Kvælstofkvote minus forbrug af kvælstof (501-901-914+915)", "", Column::Outer},
         {"401", "Er en eller flere afgrøder korrigeret for højere forventet udbytte?", "", Column::Outer},
         {"404", "Er normproduktionen af husdyrgødning korrigeret i forhold til standardforudsætninger?", "",
          Column::Outer}});
}

// With a quota of 5000, a use of 4500, 200 received and 100 handed over, rubric 902 shows 5000 -
// 4500 - 200 + 100 = 400. The last two are summed as the transfer rows print, so this must run
// after them. The edition must set quota_ and totalUse_ beforehand.
void TSkemaBForm::BalanceRubrics(const kv_list& husdyrhold) {
    Set("902", FmtReal0(AddM(SubM(SubM(quota_, totalUse_), receivedLand_), handedOverLand_)));
    Set("401", YesNo(RecordAt<NKvoteRec>(*nkvote_, 0).SkemaA1 != 0));
    Set("404", CorrectedRubric(husdyrhold));
}

// Call it at the start of each run and before quota_ or totalUse_ is set, as it wipes both.
// Without it a second run would add to the totals of the first and find its cursors past the end.
void TSkemaBForm::StartRows(int32_t planYear) {
    planYear_ = planYear;
    // The totals start as missing and not as 0, so a section without records leaves a missing
    // total.
    quota_ = totalUse_ = manureTotal_ = manureAccounts_ = receivedLand_ = handedOverLand_ = MissingReal;
    manureCursor_ = transferCursor_ = -1;
    manureEmpty_ = transferEmpty_ = false;
}

// Set the band's height before calling, since the heads take theirs from it: with a band of 15 mm
// and top at 5, each head is 10 mm high rather than the 4.2 mm Put gives it.
void TSkemaBForm::AddTypeColumnHeads(ReportBand& band, double top, const std::string& prefix,
                                     const std::string& firstHead) {
    const std::array<std::pair<std::string, double>, 4> columns = {
        {{firstHead, 0},
         {"Kg kvælstof i alt", 80},
         {"Andel, der skal indgå i gødningsregnskabet", 108},
         {"Kg kvælstof, der skal indgå i gødningsregnskabet", 141}}};
    // The two wrapped heads stand 3 mm apart, so that they never read as one.
    for (size_t i = 0; i < columns.size(); ++i) {
        Label& head = Put(band, prefix + std::to_string(i), columns[i].second, top, 30, columns[i].first);
        head.font = ReportFont("Arial", 8, true);
        head.wordWrap = true;
        // The heads' box holds the lines the band leaves below the heading: a head that wraps
        // within it does not push the rows further down.
        head.height = std::max(head.height, band.height - top);
    }
}

// One set of labels serves all the rows: needData moves the cursor, then beforePrint refills the
// labels for the record it points at. Both callbacks keep a pointer to this form, so the form must
// live as long as the band can print.
void TSkemaBForm::AddManureTypeRows(SubDetail& rows, NextRule next, std::string (*rubric)(int32_t kind)) {
    ReportBand& row = *rows.detail;
    AddManureTypeRow(row);
    rows.needData = [this, next](bool& more) {
        next(manureCursor_, manureEmpty_, *orgGdnType_, planYear_, more);
    };
    row.beforePrint = [this, rubric](ReportBand&, bool&) {
        ClearManureTypeRow();
        // Must come before the record is read, because on the empty row the cursor does not point
        // at a record.
        if (manureEmpty_) {
            Lbl("txtGdnType").caption = "Ingen gødningstyper";
            return;
        }
        const auto& rec = RecordAt<OrgGdnTypeRec>(*orgGdnType_, manureCursor_);
        ShowManureType(rec, rubric(rec.Type));
    };
}

// The label names are fixed, and Put keeps the latest label under a name. A second such row in the
// same form would therefore take over the captions, and the first would no longer be filled.
void TSkemaBForm::AddManureTypeRow(ReportBand& row) {
    Put(row, "txtGdnType", 0, 0.5, 80);
    Put(row, "numKgN1", 80, 0.5, 25, "", TextAlign::Right);
    Put(row, "numAndelPct", 110, 0.5, 20, "", TextAlign::Right);
    Put(row, "lblPct", 131, 0.5, 5);
    Put(row, "numKgN2", 140, 0.5, 25, "", TextAlign::Right);
    Put(row, "rubGdnType", 168, 0.5, 20, "", TextAlign::Right);
}

// Names every label that AddManureTypeRow places. A label added there belongs here too, or the
// empty row would repeat the text of the record before it.
void TSkemaBForm::ClearManureTypeRow() {
    for (const char* name : {"txtGdnType", "numKgN1", "numAndelPct", "lblPct", "numKgN2", "rubGdnType"})
        Lbl(name).caption.clear();
}

void TSkemaBForm::ShowManureType(const OrgGdnTypeRec& rec, const std::string& rubric) {
    Lbl("txtGdnType").caption = Text(rec.Navn);
    Lbl("numKgN1").caption = FmtReal0(rec.KgN1);
    Lbl("numAndelPct").caption = FmtReal0(rec.AndelPct);
    Lbl("lblPct").caption = WithUnit(rec.AndelPct, "", "%");
    Lbl("numKgN2").caption = FmtReal0(rec.KgN2);
    Lbl("rubGdnType").caption = rubric;
    // The sums take the figures of the record, not the printed ones. Showing a record also counts
    // it, so this must run once for each record.
    manureTotal_ = AddM(manureTotal_, rec.KgN1);
    manureAccounts_ = AddM(manureAccounts_, rec.KgN2);
}

// Places the labels but leaves the two values blank for the caller to fill, for instance through
// Set. The values stand at 80 and 140 mm, under those of the type rows. The note number is part of
// a label name, so each totals line in a form needs its own.
void TSkemaBForm::AddTypeTotals(ReportBand& foot, int note, const std::string& all,
                                const std::string& accounts, const std::string& allMark,
                                const std::string& accountsMark) {
    const std::string n = std::to_string(note);
    Put(foot, "lblIAlt" + n, 0, 0.5, 40, "I alt (" + n + ")").font = ReportFont("Arial", 8, true);
    Put(foot, "num" + all, 80, 0.5, 25, "", TextAlign::Right);
    Put(foot, "rub" + all, 80, 4.5, 25, "(" + all + ")" + allMark, TextAlign::Right);
    Put(foot, "num" + accounts, 140, 0.5, 25, "", TextAlign::Right);
    Put(foot, "rub" + accounts, 140, 4.5, 25, "(" + accounts + ")" + accountsMark, TextAlign::Right);
}

// The callback keeps a copy of texts, but the copy holds bare pointers, so the strings must
// outlive the band; literals do. The function kgN must not be null, as it is called for each
// record.
void TSkemaBForm::AddTransferRows(SubDetail& rows, NextRule next, TransferTexts texts) {
    ReportBand& row = *rows.detail;
    Put(row, "txtOverdraget", 0, 0.5, 124);
    Put(row, "sgnOverdraget", 125, 0.5, 4, "", TextAlign::Center);
    Put(row, "rubOverdraget", 145, 0.5, 18, "", TextAlign::Right);
    Put(row, "numOverdraget", 164, 0.5, 26, "", TextAlign::Right);
    rows.needData = [this, next](bool& more) {
        next(transferCursor_, transferEmpty_, *overdraget_, planYear_, more);
    };
    row.beforePrint = [this, texts](ReportBand&, bool&) {
        // As with the manure types, the empty row must be handled before a record is read. It
        // names both rubrics, since it stands for either direction.
        if (transferEmpty_) {
            Lbl("txtOverdraget").caption = "Ingen modtagede eller afsatte forbrug af kvælstof";
            Lbl("sgnOverdraget").caption = Lbl("numOverdraget").caption = "";
            Lbl("rubOverdraget").caption = "(914/915)";
            return;
        }
        const auto& rec = RecordAt<OverdragetForbrugRec>(*overdraget_, transferCursor_);
        const double kgN = IntToRealM(rec.KgN);
        // A direction of 1 means received; every other value is counted as handed over.
        if (rec.Retning == 1) {
            Lbl("txtOverdraget").caption = texts.received + Text(rec.SENr);
            Lbl("sgnOverdraget").caption = texts.receivedSign;
            Lbl("rubOverdraget").caption = "(914)";
            receivedLand_ = AddM(receivedLand_, kgN);
        } else {
            Lbl("txtOverdraget").caption = texts.handedOver + Text(rec.SENr);
            Lbl("sgnOverdraget").caption = texts.handedOverSign;
            Lbl("rubOverdraget").caption = "(915)";
            handedOverLand_ = AddM(handedOverLand_, kgN);
        }
        // The printed figure comes from the edition's function, while the totals add the record's
        // own KgN, so an edition can change the display without moving the balance.
        Lbl("numOverdraget").caption = texts.kgN(rec);
    };
}

// Six columns 24.5 mm apart start at 42 mm, so the last ends at 188.5 mm. Under each caption a 16
// mm value and an 8 mm rubric number share its 24 mm. The order is that of print, not of the
// numbers.
double TSkemaBForm::AddLivestockUnits(ReportBand& band, double top) {
    Put(band, "lblSamletNormproduktion", 0, top, 40, "Samlet normproduktion");
    Put(band, "lblIAntalDE", 0, top + 4, 40, " i antal dyreenheder");
    const std::pair<const char*, const char*> units[] = {
        {"201", "Kvæg"},       {"202", "Svin"},         {"207", "Pelsdyr,fjerkræ"},
        {"208", "Får, geder"}, {"203", "Andre husdyr"}, {"204", "I alt, DE"}};
    double left = 42;
    for (const auto& [rubric, caption] : units) {
        Put(band, std::string("txt") + rubric, left, top, 24, caption, TextAlign::Right);
        Put(band, std::string("num") + rubric, left, top + 4, 16, "", TextAlign::Right);
        Put(band, std::string("rub") + rubric, left + 16, top + 4, 8, std::string("(") + rubric + ")",
            TextAlign::Right);
        left += 24.5;
    }
    return top + 9;
}

// The DE fields do not follow the order of the rubrics: 201 takes DE3, while 208 takes DE1.
// AddLivestockUnits places no labels for 209 and 403; in a form that lacks them Set does nothing.
void TSkemaBForm::LivestockUnitRubrics(const HarmoniRec& h) {
    Set("201", FmtReal1(h.DE3));
    Set("202", FmtReal1(h.DE4));
    Set("207", FmtReal1(h.DE2));
    Set("208", FmtReal1(h.DE1));
    Set("203", FmtReal1(h.DE5));
    const double total = AddM(AddM(AddM(AddM(h.DE1, h.DE2), h.DE3), h.DE4), h.DE5);
    Set("204", FmtReal1(total));
    // The three integer terms enter as reals, a missing one as a missing real, so the sum skips it.
    Set("209", FmtReal1(AddM(
                   SubM(SubM(AddM(AddM(total, IntToRealM(h.DETillaeg1)), h.HarmoniTillaeg), h.HarmoniFradrag),
                        IntToRealM(h.DEFradrag)),
                   IntToRealM(h.DETillaeg2))));
    Set("403", YesNo(h.Erklaering != 0));
}

// The signature line stands 12 mm below the top of the text, which leaves room for the declaration
// to take more than its 4 mm.
double TSkemaBForm::AddDeclaration(ReportBand& band, double top) {
    Memo& text = band.Add<Memo>("mmoErklaering", 0, top + 2, 190, 4);
    text.font = ReportFont("Arial", 8);
    text.lines = {
        "Det erklæres herved, at ovenstående udfyldte gødningsregnskab er i overensstemmelse med de "
        "faktiske forhold på virksomheden"};
    Put(band, "lblDato", 0, top + 14, 60, "Dato: ____________________");
    Put(band, "rub910", 60, top + 14, 12, "(910)");
    Put(band, "lblUnderskrift", 90, top + 14, 80, "Underskrift: ______________________________");
    Put(band, "rub911", 172, top + 14, 12, "(911)");
    return top + 20;
}

double TSkemaBForm::LivestockManureRubrics(const HusrdyrGdnRec& g) {
    Set("310", FmtReal0(g.StartKgN));
    Set("303", FmtReal0(g.Post2));
    Set("304", FmtReal0(g.ModtagetKgN));
    Set("305", FmtReal0(g.AfsatKgN));
    Set("307", FmtReal0(g.Post5));
    Set("306", FmtReal0(g.Post6));
    Set("309", FmtReal0(g.Post7));
    // The closing stock is taken off by adding 306 less 307: 100 + 500 + 50 - 30 + (20 - 80) =
    // 560. Post7 is shown in 309 but not used here, so the printed column adds up when Post7
    // equals Post5 less Post6.
    const double use =
        AddM(SubM(AddM(AddM(g.StartKgN, g.Post2), g.ModtagetKgN), g.AfsatKgN), SubM(g.Post6, g.Post5));
    Set("308", FmtReal0(use));
    return use;
}

double TSkemaBForm::ProcessedManureRubrics(const ForarbejdetHusdyrGdnRec& f) {
    Set("172", FmtReal0(f.StartKgN));
    Set("173", FmtReal0(f.UdbragtEfterPeriode));
    Set("174", FmtReal0(AddM(f.Modtaget1, f.NormProdKgN)));
    Set("175", FmtReal0(f.Modtaget2));
    Set("176", FmtReal0(f.Afsat1));
    Set("177", FmtReal0(f.Afsat2));
    Set("178", FmtReal0(f.Post8));
    Set("179", FmtReal0(f.Post9));
    Set("180", FmtReal0(f.Post10));
    // Rubric 174 holds two fields, and both count here. For example, 100 - 10 + (20 + 200) + 30 -
    // 40 - 15 - (60 - 25) = 250. Post10 is shown in 180 and does not enter the sum.
    const double use =
        SubM(SubM(SubM(AddM(AddM(SubM(f.StartKgN, f.UdbragtEfterPeriode), AddM(f.Modtaget1, f.NormProdKgN)),
                            f.Modtaget2),
                       f.Afsat1),
                  f.Afsat2),
             SubM(f.Post8, f.Post9));
    Set("181", FmtReal0(use));
    return use;
}

TSkemaBForm::CommercialAndUrea TSkemaBForm::CommercialAndUreaRubrics(const HandelsGdnRec& h) {
    CommercialAndUrea result;
    Set("708", FmtReal0(h.Post1));
    Set("703", FmtReal0(h.Post2));
    Set("705", FmtReal0(h.Post3));
    Set("704", FmtReal0(h.Post4));
    Set("707", FmtReal0(SubM(h.Post3, h.Post4)));
    // No movement at all: nothing was used, whatever the opening stock.
    if (IsZero(h.Post2) && IsZero(h.Post3) && IsZero(h.Post4)) {
        // With an opening stock of 50 and nothing else, the sum below would report 50 as used.
        // commercialUse stays missing here although the form prints 0. A missing movement is not a
        // zero, so it leads to the sum instead.
        Set("706", "0");
    } else {
        // Opening stock and purchases less the closing stock of 707: 50 + 300 + 20 - 70 = 300.
        result.commercialUse = SubM(AddM(AddM(h.Post1, h.Post2), h.Post4), h.Post3);
        Set("706", FmtReal0(result.commercialUse));
    }
    Set("808", FmtReal0(h.Post5));
    Set("809", FmtReal0(h.Post6));
    Set("810", FmtReal0(h.Post7));
    Set("811", FmtReal0(h.Post8));
    // Urea has no special case for a year without movement: 40 + 100 - (30 - 10) = 120, and an
    // opening stock of 40 with zeros elsewhere gives a use of 40.
    const double ureaStock = SubM(h.Post7, h.Post8);
    Set("812", FmtReal0(ureaStock));
    result.ureaUse = SubM(AddM(h.Post5, h.Post6), ureaStock);
    Set("813", FmtReal0(result.ureaUse));
    return result;
}

} // namespace kv::reports
