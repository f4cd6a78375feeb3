/*
 * Lays out the bands of the fertiliser accounts once, in CreateForm, and fills them from callbacks
 * while the report prints. Three parts follow each other: manure and commercial fertiliser, other
 * organic fertiliser, and the summary with catch crops and livestock units. Figures pass between
 * the parts through members, so print order matters: the manure footer stores manureCarried_,
 * commercialUse_ and ureaUse_, and the next part's header adds them into totalUse_. StartRun
 * clears this state before each run. The layout code threads a running top position from one block
 * to the next and sets a band's height from the last one.
 */
#include "reports/frmb005/skema_b.h"

#include "platform/date_time.h"
#include "reports/frmb005/skema_b_notes.h"

namespace kv::reports {

using namespace kv::report;

namespace {

// The manure kinds and the rubric each is accounted under.
std::string ManureRubric(int32_t kind) {
    // The rubrics don't rise with the kind: kind 3 goes to 606 while kind 5 goes to 603. Each pair
    // must be looked up, not worked out from its neighbours.
    static const std::map<int32_t, const char*> rubrics = {
        {1, "(601)"}, {2, "(602)"}, {3, "(606)"}, {4, "(607)"},  {5, "(603)"},  {6, "(604)"},
        {7, "(605)"}, {8, "(611)"}, {9, "(613)"}, {51, "(608)"}, {100, "(612)"}};
    return KindRubric(rubrics, kind);
}

std::string OtherOrganicRubric(int32_t kind) {
    // The kinds run from 11 to 18 but 12 has no rubric here, so the rubric can't be had by adding
    // an offset: 11 gives 185 and 13 gives 186.
    static const std::map<int32_t, const char*> rubrics = {{11, "185"}, {13, "186"}, {14, "187"}, {15, "188"},
                                                           {16, "189"}, {17, "190"}, {18, "191"}};
    return KindRubric(rubrics, kind);
}

} // namespace

DllInfo SkemaBInfo() {
    DllInfo info;
    info.no = 140;
    // The period opens on the first day of the planning year that the captions are written for, 1
    // August 2004.
    info.validFrom = EncodeDate(2004, 8, 1);
    // This is the same day that the host's data sets write into a date field without a value. It
    // lies before validFrom, so it can't be read as a real closing date.
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Gødningsregnskab";
    // The 2004/05 form adds the other organic fertiliser to the data sets of 2003/04.
    info.dataSets = SkemaBDataSets();
    // Appended after the common names have been assigned, since the assignment would overwrite
    // them. BindLists asks for both under exactly these names.
    info.dataSets.insert(info.dataSets.end(), {"OrgGdnType_AndenOrg", "AndenOrgGdn"});
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"};
    return info;
}

void TSkemaB::BindLists() {
    // The base binds the lists that this class uses without binding them itself, such as periode_,
    // orgGdnType_ and nkvote_.
    TSkemaBForm::BindLists();
    // The strings are lookup keys, not captions: changing a letter asks for another data set. Each
    // is paired with the address of the member that receives the list, so a new list needs one
    // more pair and a field.
    const std::pair<const char*, kv_list**> lists[] = {{"ForarbejdetHusdyrGdn", &forarbejdet_},
                                                       {"OrgGdnType_AndenOrg", &andenOrgType_},
                                                       {"Husrdyrhold", &husdyrhold_},
                                                       {"AndenOrgGdn", &andenOrgGdn_}};
    for (const auto& [request, list] : lists)
        *list = &DataSets().List(request);
}

double TSkemaB::Notes(ReportBand& band, double top, int first, int last) {
    // The memo is named after its first note, so two calls must not start at the same number. The
    // calls in this file cover notes 1 to 31 in ranges that don't overlap. The result is the top
    // for whatever follows the notes.
    return NoteMemo(band, top, "mmoNoter" + std::to_string(first), SkemaBNoteLines(first, last));
}

// Called from Rapport.beforePrint, so a second run of the same form starts afresh instead of
// adding to the sums of the first.
void TSkemaB::StartRun() {
    const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
    StartRows(periode.FraAar);
    livestockUse_ = MissingReal;
    // The sums start as missing, not as 0, so otherTotal_ and otherAccounts_ stay missing when the
    // list of other organic types is empty.
    manureCarried_ = commercialUse_ = ureaUse_ = otherTotal_ = otherAccounts_ = MissingReal;
    // needData counts up before it tests, so -1 makes the first row record 0.
    otherCursor_ = -1;
    otherEmpty_ = false;
    // The header gets the year before FraAar: 2005 gives 2004.
    ShowPageHeader(periode.FraAar - 1);
}

// The base form comes first, then the three parts in the order they print, which is also the order
// in which their callbacks hand figures on. The callbacks capture this, so the form has to stay
// alive and in place as long as Rapport can print.
void TSkemaB::CreateForm() {
    TSkemaBForm::CreateForm();
    AddPageHeader("Skema B: Gødningsregnskab (obligatorisk)");
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    CreateManure();
    CreateOtherOrganic();
    CreateSummary();
}

// Builds sections 1 to 6. The header band carries two chained child bands, for the notes and for
// the column heads of section 4; the detail band then prints one row per manure type, and the
// footer holds the totals with sections 5 and 6.
void TSkemaB::CreateManure() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlHusdyrgoedning", 5);
    ReportBand& diverse = Rapport.AddSubDetailHeader(rows, "grpDiverse", 10);
    diverse.forceNewPage = true;
    AddAddressLabels(diverse, "CVRNr", "CVR_nr:");
    AddCessationBox(diverse, "Denne rubrik udfyldes kun ved ophør", "Ny brugers CVR-nr: ________", "917",
                    "918");
    // The text starts at 46 and leaves the upper part of the band to the address labels and the
    // cessation box.
    double top = Heading(diverse, 46, "1. Arealopgørelse");
    top = AreaRows(diverse, top);
    top = Notes(diverse, top, 1, 2);
    top = Heading(diverse, top, "Opgørelse af gødningsforbrug");
    top = Heading(diverse, top, "2. Samlet forbrug af kvælstof i husdyrgødning");
    // The captions are matched by position, so their order and number must stay as the helper
    // expects. The numbers in brackets point to the footnotes and must follow any renumbering in
    // the notes table.
    top = LivestockManureRows(
        diverse, top,
        {"Startlager pr. 01.08.2004 (3)", "Normproduktion 01.08.2004 til 31.07.2005",
         "Modtaget husdyrgødning i perioden 01.08.2004 - 31.07.2005",
         "Afsat husdyrgødning i perioden 01.08.2004 - 31.07.2005 (overføres fra skema B1)",
         "Lagerstatus pr. 31.07.2005", "Forbrug  fra 01.08.2005 til 30.09.2005 (4)",
         "Slutlager pr. 31.07.2005 (5)  ø",
         "Samlet forbrug af husdyrgødning i kg kvælstof i planperioden 2004/2005"});
    top = Notes(diverse, top, 3, 5);
    top = Heading(diverse, top, "3. Samlet forbrug af kvælstof i forarbejdet husdyrgødning");
    // The bracketed numbers 6 to 12 refer to the notes printed in childNotes below.
    top = ProcessedManureRows(
        diverse, top,
        {"Lagerstatus pr. 01.08.2004 (6)", "Forbrug fra 01.08.2004 - 30.09.2004 (7)",
         "Modtaget husdyrgødning til forarbejdningsanlæg (8)",
         "Modtaget forarbejdet husdyrgødning i perioden 01.08.2004 - 31.07.2005",
         "Afsat forarbejdet husdyrgødning i perioden 01.08.2004 - 31.07.2005 (overføres fra skema B1) (9)",
         "Afsat til ikke-registreret virksomhed (10)", "Lagerstatus pr 31.07.2005",
         "Forbrug fra 01.08.2005 - 30.09.2005 (11)", "Slutlager pr 31.07.2005 (12)  æ",
         "Samlet forbrug af forarbejdet husdyrgødning i kg kvælstof i planperioden 2004/2005"});
    diverse.height = top + 1;
    // The list is dereferenced when the band prints, not while the form is built, so BindLists
    // need only have run before printing starts.
    diverse.beforePrint = [this](ReportBand&, bool&) {
        livestockUse_ = ShowAccountsPage("CVRNr", *forarbejdet_);
    };

    ReportBand& notes = Rapport.AddChild(diverse, "childNotes", 1);
    notes.height = Notes(notes, 0, 6, 12) + 1;

    ReportBand& heads = Rapport.AddChild(notes, "grpNForbrugHusdyrgdn", 22);
    // Section 4 opens on a new page, and its type rows follow straight below these column heads.
    heads.forceNewPage = true;
    top = Heading(heads, 0, "Opgørelse af gødningsforbrug (fortsat)");
    top = Heading(heads, top,
                  "4. Andel af kvælstof i husdyrgødning og forarbejdet husdyrgødning, der skal indgå i "
                  "gødningsregnskabet");
    AddTypeColumnHeads(heads, top, "hdKolonne4_", "Gødningstype (13)");

    ReportBand& row = *rows.detail;
    AddManureTypeRow(row);
    // Offers one row more than the list holds. From -1, a list of 3 gives the cursors 0, 1, 2 and
    // 3 before 4 stops it, and beforePrint drops the row at 3. An empty list gives the single
    // cursor 0, which carries the text saying there are no types.
    rows.needData = [this](bool& more) {
        ++manureCursor_;
        more = manureCursor_ <= orgGdnType_->count;
    };
    row.beforePrint = [this](ReportBand&, bool& print) {
        // The same labels serve each row, so the former row's figures are wiped before the early
        // returns below.
        ClearManureTypeRow();
        // Must be tested before the cursor: with an empty list the cursor 0 also meets the next
        // condition, which would suppress the line.
        if (orgGdnType_->count == 0) {
            Lbl("txtGdnType").caption = "Ingen gødningstyper";
            return;
        }
        if (manureCursor_ >= orgGdnType_->count) {
            print = false;
            return;
        }
        const auto& rec = RecordAt<OrgGdnTypeRec>(*orgGdnType_, manureCursor_);
        ShowManureType(rec, ManureRubric(rec.Type));
    };

    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterHusdyrgoedning", 10);
    AddTypeTotals(foot, 14, "609", "610");
    top = Notes(foot, 9, 13, 14);
    top = Heading(foot, top, "5. Samlet forbrug af kvælstof i handelsgødning");
    top = CommercialRows(
        foot, top,
        {"Startlager pr. 01.08.2004 (overføres fra rubrik w i gødn.regnsk. for 2003/04) (15)",
         "Indkøbt handelsgødning i perioden 01.08.2004 til 31.07.2005 (16)", "Lagerstatus pr. 31.07.2005",
         "Forbrug fra 01.08.2005 til 30.09.2005 (17)  ", "Slutlager pr 31.07.2005 (18)  w",
         "Samlet forbrug af handelsgødning i kg N i planperioden 2004/2005"});
    top = Heading(foot, top, "6. Samlet forbrug af kvælstof i urea og lagerfast pelleret organisk gødning");
    top = UreaRows(foot, top,
                   {"Startlager pr. 01.08.2004 (andel der skal indgå i gødningsregnskabet)",
                    "Indkøbt urea (andel) i perioden 01.08.2004 til 31.07.2005 (19)",
                    "Lagerstatus  (andel) pr. 31.07.2005 ",
                    "Forbrug (andel) fra 01.08.2005 til 30.09.2005 (20)  ",
                    "Slutlager (andel) pr 31.07.2005 (21)  z",
                    "Samlet forbrug af urea i kg N i planperioden 2004/2005 "});
    foot.height = Notes(foot, top, 15, 21) + 1;
    // Prints after the type rows. It keeps the manure figure and the two uses from sections 5 and
    // 6 for the header of section 7, which needs all three for rubric 901.
    foot.beforePrint = [this](ReportBand&, bool&) {
        Set("609", FmtReal0(manureTotal_));
        Set("610", FmtReal0(manureAccounts_));
        manureCarried_ = manureAccounts_;
        const CommercialAndUrea use = CommercialAndUreaRubrics(RecordAt<HandelsGdnRec>(*handelsGdn_, 0));
        commercialUse_ = use.commercialUse;
        ureaUse_ = use.ureaUse;
    };
    // Puts the cursor back before the first record, so that needData begins at 0 the next time the
    // rows are asked for.
    foot.afterPrint = [this](ReportBand&, bool) { manureCursor_ = -1; };
}

// Builds sections 7 and 8. The header callback does the arithmetic for the whole part, including
// the footer's sums and rubrics 501 and 901, whose cells CreateSummary lays out later; that works
// because callbacks run only once the whole form is built.
void TSkemaB::CreateOtherOrganic() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlGoedningsType", 5);
    ReportBand& head = Rapport.AddSubDetailHeader(rows, "grpAndenOrgansikGdn", 10);
    double top = Heading(head, 0,
                         "7. Samlet forbrug af kvælstof i anden organisk gødning (bortset fra husdyrgødning, "
                         "forarbejdet husdyrgødning og urea)  ");
    // The signs are only printed beside the rows. The calculation itself stands in the callback
    // below, so a changed sign needs a matching change there.
    top = Rows(
        head, top,
        {{"814", "Startlager pr. 01.08.2004", "", Column::Outer},
         {"805", "Indkøbt eller modtaget anden organisk gødning  i perioden 01.08.2004 til 31.07.2005 (22) ",
          "+", Column::Outer},
         {"815", "Lagerstatus pr. 31.07.2005", "+", Column::Inner},
         {"816", "Forbrug fra 01.08.2005 til 30.09.2005 (23) ", "", Column::Inner},
         {"817", "Slutlager pr 31.07.2005 (24)  y", "-", Column::Both},
         {"804", "Samlet forbrug af kg N i anden organisk gødning, der skal indgå i gødningsregnskabet ", "=",
          Column::Outer}});
    head.height = Notes(head, top, 22, 24) + 1;
    head.beforePrint = [this](ReportBand&, bool&) {
        const auto& a = RecordAt<AndenOrgGdnRec>(*andenOrgGdn_, 0);
        Set("814", FmtReal0(a.StartKgN));
        Set("805", FmtReal0(a.IndkoebtKgN));
        Set("815", FmtReal0(a.LagerSlutKgN));
        Set("816", FmtReal0(a.ForbrugEfterKgN));
        // Closing stock is what was in store less what was used from it afterwards: 40 in store
        // and 10 used gives 30.
        Set("817", FmtReal0(SubM(a.LagerSlutKgN, a.ForbrugEfterKgN)));
        // When purchases, stock and later use are all zero, the rubric shows 0 whatever the
        // opening stock is. Otherwise it is opening stock plus purchases less rubric 817: 100 + 50
        // + 10 - 40 gives 120, the same as 150 - 30.
        if (IsZero(a.IndkoebtKgN) && IsZero(a.LagerSlutKgN) && IsZero(a.ForbrugEfterKgN))
            Set("804", "0");
        else
            Set("804",
                FmtReal0(SubM(AddM(AddM(a.StartKgN, a.IndkoebtKgN), a.ForbrugEfterKgN), a.LagerSlutKgN)));

        const auto& kvote = RecordAt<NKvoteRec>(*nkvote_, 0);
        quota_ = Quota(kvote);
        // Summed from the list here, ahead of the rows, so the row callback adds nothing. The sums
        // build on StartRun's reset, so this has to run once per run.
        for (int32_t i = 0; i < andenOrgType_->count; ++i) {
            const auto& rec = RecordAt<OrgGdnType_AndenOrgRec>(*andenOrgType_, i);
            otherTotal_ = AddM(otherTotal_, rec.KgN1);
            otherAccounts_ = AddM(otherAccounts_, rec.KgN2);
        }
        // Follows the caption of rubric 901, 610+706+813+193: 500, 300, 20 and 80 give 900. The
        // first three come from the manure footer, which must have printed by now.
        totalUse_ = AddM(AddM(AddM(manureCarried_, commercialUse_), ureaUse_), otherAccounts_);
        Set("501", FmtReal0(quota_));
        Set("901", FmtReal0(totalUse_));
    };
    ReportBand& columns = Rapport.AddChild(head, "ChildBand1", 18);
    top = Heading(
        columns, 0,
        "8. Andel af N i anden organisk gødning (bortset fra husdyrgødning, forarbejdet husdyrgødning og "
        "urea), der skal indgå i gødningsregnskabet.");
    AddTypeColumnHeads(columns, top, "hdKolonne8_", "Gødningstype (11)");

    ReportBand& row = *rows.detail;
    Put(row, "txtAndenOrgType", 0, 0.5, 80);
    Put(row, "numAndenKgN1", 80, 0.5, 25, "", TextAlign::Right);
    Put(row, "numAndenAndel", 110, 0.5, 20, "", TextAlign::Right);
    Put(row, "lblAndenPct", 131, 0.5, 5, "%");
    Put(row, "numAndenKgN2", 140, 0.5, 25, "", TextAlign::Right);
    Put(row, "rubAndenOrgType", 168, 0.5, 20, "", TextAlign::Right);
    // A list of 2 gives rows 0 and 1. An empty list still offers one row, once: otherEmpty_ is set
    // with it and makes the next call answer no.
    rows.needData = [this](bool& more) {
        ++otherCursor_;
        more = otherCursor_ < andenOrgType_->count;
        if (!more && andenOrgType_->count == 0 && !otherEmpty_)
            more = otherEmpty_ = true;
    };
    row.beforePrint = [this](ReportBand&, bool& print) {
        // Leaves before RecordAt, since the row offered for an empty list has no record behind it.
        if (otherEmpty_) {
            print = false;
            return;
        }
        const auto& rec = RecordAt<OrgGdnType_AndenOrgRec>(*andenOrgType_, otherCursor_);
        Lbl("txtAndenOrgType").caption = Text(rec.Navn);
        Lbl("numAndenKgN1").caption = FmtReal0(rec.KgN1);
        // The part that counts in the accounts, in percent: 80 of 200 kg gives 40.
        const double share = DivM(MulSkipM(100, rec.KgN2), rec.KgN1);
        Lbl("numAndenAndel").caption = FmtReal0(share);
        Lbl("lblAndenPct").caption = WithUnit(share, "", "%");
        Lbl("numAndenKgN2").caption = FmtReal0(rec.KgN2);
        Lbl("rubAndenOrgType").caption = OtherOrganicRubric(rec.Type);
    };
    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "grpFootOrgGoedning", 10);
    AddTypeTotals(foot, 25, "192", "193");
    foot.height = Notes(foot, 9, 25, 25) + 1;
    // Shows sums made in the header. 193 comes from the list of types and 804 from the AndenOrgGdn
    // record, so the two agree only when the data sets do.
    foot.beforePrint = [this](ReportBand&, bool&) {
        Set("192", FmtReal0(otherTotal_));
        Set("193", FmtReal0(otherAccounts_));
    };
}

// Builds sections 9 to 11 and the declaration. Rubrics 501 and 901 only get their cells here; the
// header callback of section 7 fills them.
void TSkemaB::CreateSummary() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlModtagetAfsat", 5);
    ReportBand& head = Rapport.AddSubDetailHeader(rows, "grpHeadModtagetAfsat", 10);
    double top = Heading(head, 0, "9. Samlet opgørelse");
    top = Rows(
        head, top,
        {{"501", "Virksomhedens samlede kvælstofkvote. (26)", "", Column::Outer},
         {"901", "Virksomhedens samlede forbrug af kvælstof (rubrik 610+706+813+193)", "", Column::Outer}});
    head.height = Heading(head, top, "Overdraget forbrug i planperioden (27)");
    head.keepWithNext = rows.detail; // the heading never stands alone at the foot of a page

    // Received and transferred areas share a row layout, each with its own caption and sign. The
    // function given last picks the figure to show from a record.
    AddTransferRows(rows, NextRowOrEmpty,
                    {"Kg N udbragt på modtaget areal af CVR-nr. (27) (906): ", "-",
                     "Kg N udbragt på  areal overdraget til CVR-nr. (28) (904): ", "+",
                     [](const OverdragetForbrugRec& rec) { return FmtInt(rec.KgN); }});

    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterAfsatModtaget", 10);
    top = BalanceRows(foot, 1);
    foot.height = Notes(foot, top, 26, 28) + 1;
    // By now the header of section 7 has set quota_ and totalUse_.
    foot.beforePrint = [this](ReportBand&, bool&) { BalanceRubrics(*husdyrhold_); };

    ReportBand& crops = Rapport.AddChild(foot, "GroupFooterBand1", 10);
    crops.forceNewPage = true;
    top = Heading(crops, 0, "Opgørelse af pligtige efterafgrøder");
    top = Heading(crops, top, "10. Pligtige efterafgrøder");
    top = Rows(
        crops, top,
        {{"110", "Virksomheden er fritaget for reglerne om pligtige efterafgrøder (29, 30)", "",
          Column::Outer},
         {"114",
          "Der er i planperioden 2003/2004 udbragt husdyrgødning og/eller anden organisk gødning svarende "
          "til 0,8 DE "
          "pr. ha harmoniareal eller derover. (31)",
          "", Column::Outer},
         {"104", "Efterafgrødegrundareal, 2004/2005", "", Column::Outer},
         {"112", "Efterafgrødeoverskud overført til 2004/2005 (overføres fra skema A, 2003/2004) ", "",
          Column::Outer},
         {"105", "Areal med efterafgrøder i efteråret 2005", "", Column::Outer},
         {"115", "Arealkrav til etablering af pligtige efterafgrøder før evt. reduktion pga. grønne marker",
          "", Column::Outer},
         {"116", "Reduktion pga. omfanget af grønne marker i efteråret 2005 på", "", Column::Outer},
         {"117", "Arealkrav til etablering af pligtige efterafgrøder efter evt. reduktion pga. grønne marker",
          "", Column::Outer},
         {"118", "Efterafgrødeoverskud overført til 2005/06 (overføres til skema B, 2005/06)", "",
          Column::Outer}});
    top = Notes(crops, top, 29, 31);
    top = Heading(crops, top, "Opgørelse af harmoniforhold");
    top = Heading(crops, top,
                  "11. Antal dyreenheder (DE) i perioden 1. august 2004 til 31. juli 2005 (opgøres efter "
                  "husdyrgødningsbekendtgørelsen)");
    top = AddLivestockUnits(crops, top);
    top = Rows(crops, top,
               {{"209", "Udbragt antal dyreenheder", "", Column::Outer},
                {"403", "Er det særlige harmonikrav på 2,3 DE/ha for kvægbrug anvendt?", "", Column::Outer}});
    crops.height = top + 1;
    crops.beforePrint = [this](ReportBand&, bool&) {
        const auto& pd = RecordAt<PlantedaekkeRec>(*plantedaekke_, 0);
        Set("110", YesNo(pd.Flag2 != 0));
        Set("114", YesNo(pd.UdbragtDESidsteAar != 0));
        Set("104", FmtReal1(pd.EfterAfgrGrundareal));
        Set("112", FmtReal1(pd.EfterAfgrOverskudTidl));
        Set("105", FmtReal1(pd.ArealMedEfterAfgr));
        // The record holds the requirement after the reduction and the reduction, so the figure
        // before it is rebuilt by adding: 6.0 + 1.5 gives 7.5. That keeps 115 less 116 equal to
        // 117.
        Set("115", FmtReal1(AddM(pd.KravEfterReduktion, pd.Reduktion)));
        Set("116", FmtReal1(pd.Reduktion));
        Set("117", FmtReal1(pd.KravEfterReduktion));
        Set("118", FmtReal1(pd.EfterAfgrOverskud));
        LivestockUnitRubrics(RecordAt<HarmoniRec>(*harmoni_, 0));
    };
    // Chained to the crops band, so the declaration closes the form.
    ReportBand& declaration = Rapport.AddChild(crops, "ChildBand2", 24);
    AddDeclaration(declaration, 0);
}

} // namespace kv::reports
