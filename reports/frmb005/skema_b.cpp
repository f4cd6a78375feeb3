#include "reports/frmb005/skema_b.h"

#include "platform/date_time.h"
#include "reports/frmb005/skema_b_notes.h"

namespace kv::reports {

using namespace kv::report;

namespace {

const char* const Requests[] = {
    "EjendomInfo",         "Periode",           "AddresseInfo", "AfsatGdn",    "Arealsum",
    "Plantedaekke",        "Harmoni",           "HandelsGdn",   "NKvote",      "HusrdyrGdn",
    "OrgGdnLagre",         "OverdragetForbrug", "OrgGdnType",   "Husrdyrhold", "ForarbejdetHusdyrGdn",
    "OrgGdnType_AndenOrg", "AndenOrgGdn"};

const QFont Small = ReportFont("Arial", 8);
const QFont Bold = ReportFont("Arial", 8, true);

// The manure kinds and the rubric each is accounted under.
std::string ManureRubric(int32_t kind) {
    static const std::map<int32_t, const char*> rubrics = {
        {1, "(601)"}, {2, "(602)"}, {3, "(606)"}, {4, "(607)"},  {5, "(603)"},  {6, "(604)"},
        {7, "(605)"}, {8, "(611)"}, {9, "(613)"}, {51, "(608)"}, {100, "(612)"}};
    const auto it = rubrics.find(kind);
    return it == rubrics.end() ? " " : it->second;
}

std::string OtherOrganicRubric(int32_t kind) {
    static const std::map<int32_t, const char*> rubrics = {{11, "185"}, {13, "186"}, {14, "187"}, {15, "188"},
                                                           {16, "189"}, {17, "190"}, {18, "191"}};
    const auto it = rubrics.find(kind);
    return it == rubrics.end() ? " " : it->second;
}

} // namespace

DllInfo SkemaBInfo() {
    DllInfo info;
    info.no = 140;
    info.validFrom = EncodeDate(2004, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Gødningsregnskab";
    info.dataSets = {std::begin(Requests), std::end(Requests)};
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"};
    return info;
}

bool TSkemaB::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TSkemaBForm::AssignData(dataSets))
            return false;
        const std::pair<const char*, kv_list**> lists[] = {
            {"AddresseInfo", &adresse_},      {"EjendomInfo", &ejendom_},
            {"Periode", &periode_},           {"Arealsum", &arealsum_},
            {"Plantedaekke", &plantedaekke_}, {"Harmoni", &harmoni_},
            {"HandelsGdn", &handelsGdn_},     {"NKvote", &nkvote_},
            {"HusrdyrGdn", &husdyrGdn_},      {"ForarbejdetHusdyrGdn", &forarbejdet_},
            {"OrgGdnLagre", &orgGdnLagre_},   {"OverdragetForbrug", &overdraget_},
            {"OrgGdnType", &orgGdnType_},     {"OrgGdnType_AndenOrg", &andenOrgType_},
            {"Husrdyrhold", &husdyrhold_},    {"AndenOrgGdn", &andenOrgGdn_}};
        for (const auto& [request, list] : lists)
            *list = &DataSets().List(request);
        return true;
    });
}

double TSkemaB::Notes(ReportBand& band, double top, int first, int last) {
    return NoteMemo(band, top, "mmoNoter" + std::to_string(first), SkemaBNoteLines(first, last));
}

void TSkemaB::StartRun() {
    const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
    planYear_ = periode.FraAar;
    manureTotal_ = manureAccounts_ = receivedLand_ = handedOverLand_ = livestockUse_ = quota_ = MissingReal;
    manureCarried_ = commercialUse_ = ureaUse_ = totalUse_ = otherTotal_ = otherAccounts_ = MissingReal;
    manureCursor_ = otherCursor_ = transferCursor_ = -1;
    otherEmpty_ = transferEmpty_ = false;
    lblPeriode->caption = "Planperiode " + FmtFixed0(periode.FraAar - 1) + "/" + FmtFixed0(periode.TilAar);
    Lbl("lblnavn").caption = Text(RecordAt<AddresseInfoRec>(*adresse_, 0).Navn);
    const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
    lblFagcenter->caption = Text(ejendom.Fagcenter);
    lblbruger->caption = Text(ejendom.Bruger);
    lblejendom->caption = Text(ejendom.Ejendom);
}

void TSkemaB::CreateForm() {
    TSkemaBForm::CreateForm();
    lblRapportNavn->caption = "Skema B: Gødningsregnskab (obligatorisk)";
    Put(*phbRap, "lblnavn", 12, 13.5, 100);
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    CreateManure();
    CreateOtherOrganic();
    CreateSummary();
}

void TSkemaB::CreateManure() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlHusdyrgoedning", 5);
    ReportBand& diverse = Rapport.AddSubDetailHeader(rows, "grpDiverse", 10);
    diverse.forceNewPage = true;
    Put(diverse, "lblBrugersNavn", 0, 0, 40, "Brugers navn:");
    Put(diverse, "txtNavn", 40, 0, 80);
    Put(diverse, "lblBrugersAdresse", 0, 4.5, 40, "Brugers adresse:");
    for (int i = 1; i <= 4; ++i)
        Put(diverse, "txtAdresse" + std::to_string(i), 40, 4.5 * i, 80);
    Put(diverse, "lblTlfNr", 0, 22.5, 40, "Tlf.nr:");
    Put(diverse, "txtTlfNr", 40, 22.5, 60);
    Put(diverse, "lblCVRNr", 0, 27, 40, "CVR_nr:");
    Put(diverse, "txtCVRNr", 40, 27, 60);
    Put(diverse, "lblJordbrugsAdresse", 0, 31.5, 60, "Jordbrugsbedriftens adresse:");
    Shape& box = diverse.Add<Shape>("shpOphoer", 125, 0, 65, 20);
    box.penWidth = 0.3;
    Put(diverse, "lblOphoer", 127, 1, 60, "Denne rubrik udfyldes kun ved ophør").font = Bold;
    Put(diverse, "lblOphoersdato", 127, 7, 40, "Ophørsdato: ________");
    Put(diverse, "rub917", 170, 7, 18, "(917)", TextAlign::Right);
    Put(diverse, "lblNyBruger", 127, 13, 40, "Ny brugers CVR-nr: ________");
    Put(diverse, "rub918", 170, 13, 18, "(918)", TextAlign::Right);
    double top = Heading(diverse, 46, "1. Arealopgørelse");
    top =
        Rows(diverse, top,
             {{"101", "Samlet dyrket og udtaget areal (overføres fra skema A, rubrik a)", "", Column::Outer},
              {"106", "Harmoniareal (overføres fra skema A, rubrik f)", "", Column::Outer}});
    top = Notes(diverse, top, 1, 2);
    top = Heading(diverse, top, "Opgørelse af gødningsforbrug");
    top = Heading(diverse, top, "2. Samlet forbrug af kvælstof i husdyrgødning");
    top = Rows(diverse, top,
               {{"310", "Startlager pr. 01.08.2004 (3)", "", Column::Outer},
                {"303", "Normproduktion 01.08.2004 til 31.07.2005", "+", Column::Outer},
                {"304", "Modtaget husdyrgødning i perioden 01.08.2004 - 31.07.2005", "+", Column::Outer},
                {"305", "Afsat husdyrgødning i perioden 01.08.2004 - 31.07.2005 (overføres fra skema B1)",
                 "-", Column::Outer},
                {"307", "Lagerstatus pr. 31.07.2005", "+", Column::Inner},
                {"306", "Forbrug  fra 01.08.2005 til 30.09.2005 (4)", "-", Column::Inner},
                {"309", "Slutlager pr. 31.07.2005 (5)  ø", "-", Column::Both},
                {"308", "Samlet forbrug af husdyrgødning i kg kvælstof i planperioden 2004/2005", "=",
                 Column::Outer}});
    top = Notes(diverse, top, 3, 5);
    top = Heading(diverse, top, "3. Samlet forbrug af kvælstof i forarbejdet husdyrgødning");
    top = Rows(
        diverse, top,
        {{"172", "Lagerstatus pr. 01.08.2004 (6)", "+", Column::Outer},
         {"173", "Forbrug fra 01.08.2004 - 30.09.2004 (7)", "-", Column::Outer},
         {"174", "Modtaget husdyrgødning til forarbejdningsanlæg (8)", "+", Column::Outer},
         {"175", "Modtaget forarbejdet husdyrgødning i perioden 01.08.2004 - 31.07.2005", "+", Column::Outer},
         {"176",
          "Afsat forarbejdet husdyrgødning i perioden 01.08.2004 - 31.07.2005 (overføres fra skema B1) (9)",
          "-", Column::Outer},
         {"177", "Afsat til ikke-registreret virksomhed (10)", "-", Column::Outer},
         {"178", "Lagerstatus pr 31.07.2005", "+", Column::Inner},
         {"179", "Forbrug fra 01.08.2005 - 30.09.2005 (11)", "-", Column::Inner},
         {"180", "Slutlager pr 31.07.2005 (12)  æ", "-", Column::Both},
         {"181", "Samlet forbrug af forarbejdet husdyrgødning i kg kvælstof i planperioden 2004/2005", "=",
          Column::Outer}});
    diverse.height = top + 1;
    diverse.beforePrint = [this](ReportBand&, bool&) {
        const auto& adr = RecordAt<AddresseInfoRec>(*adresse_, 0);
        for (const char* name : {"txtNavn", "txtAdresse1", "txtAdresse2", "txtAdresse3", "txtAdresse4"})
            Lbl(name).caption.clear();
        Lbl("txtNavn").caption = Text(adr.Navn);
        Lbl("txtAdresse1").caption = Text(adr.Adresse1);
        Lbl("txtAdresse2").caption = Text(adr.Adresse2);
        Lbl("txtAdresse3").caption = Text(adr.Adresse3);
        Lbl("txtAdresse4").caption =
            IsMissingInt(adr.PostNr) ? Text(adr.By) : FmtIntPlain(adr.PostNr) + " " + Text(adr.By);
        Lbl("txtTlfNr").caption = Text(adr.TlfNr);
        Lbl("txtCVRNr").caption = Text(adr.SENr);
        const auto& areal = RecordAt<ArealsumRec>(*arealsum_, 0);
        const auto& harm = RecordAt<HarmoniRec>(*harmoni_, 0);
        Set("101", FmtReal1(AddM(areal.Areal1, areal.Areal2)) + " ha");
        Set("106", FmtReal1(harm.Harmoniareal) + " ha");

        livestockUse_ = LivestockManureRubrics(RecordAt<HusrdyrGdnRec>(*husdyrGdn_, 0));
        ProcessedManureRubrics(RecordAt<ForarbejdetHusdyrGdnRec>(*forarbejdet_, 0));
    };

    ReportBand& notes = Rapport.AddChild(diverse, "childNotes", 1);
    notes.height = Notes(notes, 0, 6, 12) + 1;

    ReportBand& heads = Rapport.AddChild(notes, "grpNForbrugHusdyrgdn", 22);
    heads.forceNewPage = true;
    top = Heading(heads, 0, "Opgørelse af gødningsforbrug (fortsat)");
    top = Heading(heads, top,
                  "4. Andel af kvælstof i husdyrgødning og forarbejdet husdyrgødning, der skal indgå i "
                  "gødningsregnskabet");
    const std::array<std::pair<const char*, double>, 4> columns = {
        {{"Gødningstype (13)", 0},
         {"Kg kvælstof i alt", 80},
         {"Andel, der skal indgå i gødningsregnskabet", 110},
         {"Kg kvælstof, der skal indgå i gødningsregnskabet", 140}}};
    for (size_t i = 0; i < columns.size(); ++i) {
        Label& head =
            Put(heads, "hdKolonne4_" + std::to_string(i), columns[i].second, top, 30, columns[i].first);
        head.font = Bold;
        head.wordWrap = true;
    }

    ReportBand& row = *rows.detail;
    Put(row, "txtGdnType", 0, 0.5, 80);
    Put(row, "numKgN1", 80, 0.5, 25, "", TextAlign::Right);
    Put(row, "numAndelPct", 110, 0.5, 20, "", TextAlign::Right);
    Put(row, "lblPct", 131, 0.5, 5);
    Put(row, "numKgN2", 140, 0.5, 25, "", TextAlign::Right);
    Put(row, "rubGdnType", 168, 0.5, 20, "", TextAlign::Right);
    rows.needData = [this](bool& more) {
        ++manureCursor_;
        more = manureCursor_ <= orgGdnType_->count;
    };
    row.beforePrint = [this](ReportBand&, bool& print) {
        for (const char* name : {"txtGdnType", "numKgN1", "numAndelPct", "lblPct", "numKgN2", "rubGdnType"})
            Lbl(name).caption.clear();
        if (orgGdnType_->count == 0) {
            Lbl("txtGdnType").caption = "Ingen gødningstyper";
            return;
        }
        if (manureCursor_ >= orgGdnType_->count) {
            print = false;
            return;
        }
        const auto& rec = RecordAt<OrgGdnTypeRec>(*orgGdnType_, manureCursor_);
        Lbl("txtGdnType").caption = Text(rec.Navn);
        Lbl("numKgN1").caption = FmtReal0(rec.KgN1);
        Lbl("numAndelPct").caption = FmtReal0(rec.AndelPct);
        Lbl("lblPct").caption = "%";
        Lbl("numKgN2").caption = FmtReal0(rec.KgN2);
        Lbl("rubGdnType").caption = ManureRubric(rec.Type);
        manureTotal_ = AddM(manureTotal_, rec.KgN1);
        manureAccounts_ = AddM(manureAccounts_, rec.KgN2);
    };

    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterHusdyrgoedning", 10);
    Put(foot, "lblIAlt14", 0, 0.5, 40, "I alt (14)").font = Bold;
    Put(foot, "num609", 80, 0.5, 25, "", TextAlign::Right);
    Put(foot, "rub609", 80, 4.5, 25, "(609)", TextAlign::Right);
    Put(foot, "num610", 140, 0.5, 25, "", TextAlign::Right);
    Put(foot, "rub610", 140, 4.5, 25, "(610)", TextAlign::Right);
    top = Notes(foot, 9, 13, 14);
    top = Heading(foot, top, "5. Samlet forbrug af kvælstof i handelsgødning");
    top = Rows(
        foot, top,
        {{"708", "Startlager pr. 01.08.2004 (overføres fra rubrik w i gødn.regnsk. for 2003/04) (15)", "+",
          Column::Outer},
         {"703", "Indkøbt handelsgødning i perioden 01.08.2004 til 31.07.2005 (16)", "+", Column::Outer},
         {"705", "Lagerstatus pr. 31.07.2005", "+", Column::Inner},
         {"704", "Forbrug fra 01.08.2005 til 30.09.2005 (17)  ", "-", Column::Inner},
         {"707", "Slutlager pr 31.07.2005 (18)  w", "-", Column::Both},
         {"706", "Samlet forbrug af handelsgødning i kg N i planperioden 2004/2005", "=", Column::Outer}});
    top = Heading(foot, top, "6. Samlet forbrug af kvælstof i urea og lagerfast pelleret organisk gødning");
    top = Rows(
        foot, top,
        {{"808", "Startlager pr. 01.08.2004 (andel der skal indgå i gødningsregnskabet)", "+", Column::Outer},
         {"809", "Indkøbt urea (andel) i perioden 01.08.2004 til 31.07.2005 (19)", "+", Column::Outer},
         {"810", "Lagerstatus  (andel) pr. 31.07.2005 ", "+", Column::Inner},
         {"811", "Forbrug (andel) fra 01.08.2005 til 30.09.2005 (20)  ", "-", Column::Inner},
         {"812", "Slutlager (andel) pr 31.07.2005 (21)  z", "-", Column::Both},
         {"813", "Samlet forbrug af urea i kg N i planperioden 2004/2005 ", "=", Column::Outer}});
    foot.height = Notes(foot, top, 15, 21) + 1;
    foot.beforePrint = [this](ReportBand&, bool&) {
        Set("609", FmtReal0(manureTotal_));
        Set("610", FmtReal0(manureAccounts_));
        manureCarried_ = manureAccounts_;
        const CommercialAndUrea use = CommercialAndUreaRubrics(RecordAt<HandelsGdnRec>(*handelsGdn_, 0));
        commercialUse_ = use.commercialUse;
        ureaUse_ = use.ureaUse;
    };
    foot.afterPrint = [this](ReportBand&, bool) { manureCursor_ = -1; };
}

void TSkemaB::CreateOtherOrganic() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlGoedningsType", 5);
    ReportBand& head = Rapport.AddSubDetailHeader(rows, "grpAndenOrgansikGdn", 10);
    double top = Heading(head, 0,
                         "7. Samlet forbrug af kvælstof i anden organisk gødning (bortset fra husdyrgødning, "
                         "forarbejdet husdyrgødning og urea)  ");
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
        Set("817", FmtReal0(SubM(a.LagerSlutKgN, a.ForbrugEfterKgN)));
        if (IsZero(a.IndkoebtKgN) && IsZero(a.LagerSlutKgN) && IsZero(a.ForbrugEfterKgN))
            Set("804", "0");
        else
            Set("804",
                FmtReal0(SubM(AddM(AddM(a.StartKgN, a.IndkoebtKgN), a.ForbrugEfterKgN), a.LagerSlutKgN)));

        const auto& kvote = RecordAt<NKvoteRec>(*nkvote_, 0);
        quota_ = SubM(AddM(kvote.KvoteMarker, kvote.KvoteEkstra),
                      MulIntRealM(kvote.ForfrugtFaktor, kvote.ArealEfterAfgrForfrugt));
        for (int32_t i = 0; i < andenOrgType_->count; ++i) {
            const auto& rec = RecordAt<OrgGdnType_AndenOrgRec>(*andenOrgType_, i);
            otherTotal_ = AddM(otherTotal_, rec.KgN1);
            otherAccounts_ = AddM(otherAccounts_, rec.KgN2);
        }
        totalUse_ = AddM(AddM(AddM(manureCarried_, commercialUse_), ureaUse_), otherAccounts_);
        Set("501", FmtReal0(quota_));
        Set("901", FmtReal0(totalUse_));
    };
    ReportBand& columns = Rapport.AddChild(head, "ChildBand1", 18);
    top = Heading(
        columns, 0,
        "8. Andel af N i anden organisk gødning (bortset fra husdyrgødning, forarbejdet husdyrgødning og "
        "urea), der skal indgå i gødningsregnskabet.");
    const std::array<std::pair<const char*, double>, 4> heads = {
        {{"Gødningstype (11)", 0},
         {"Kg kvælstof i alt", 80},
         {"Andel, der skal indgå i gødningsregnskabet", 110},
         {"Kg kvælstof, der skal indgå i gødningsregnskabet", 140}}};
    for (size_t i = 0; i < heads.size(); ++i) {
        Label& label =
            Put(columns, "hdKolonne8_" + std::to_string(i), heads[i].second, top, 30, heads[i].first);
        label.font = Bold;
        label.wordWrap = true;
    }

    ReportBand& row = *rows.detail;
    Put(row, "txtAndenOrgType", 0, 0.5, 80);
    Put(row, "numAndenKgN1", 80, 0.5, 25, "", TextAlign::Right);
    Put(row, "numAndenAndel", 110, 0.5, 20, "", TextAlign::Right);
    Put(row, "lblAndenPct", 131, 0.5, 5, "%");
    Put(row, "numAndenKgN2", 140, 0.5, 25, "", TextAlign::Right);
    Put(row, "rubAndenOrgType", 168, 0.5, 20, "", TextAlign::Right);
    rows.needData = [this](bool& more) {
        ++otherCursor_;
        more = otherCursor_ < andenOrgType_->count;
        if (!more && andenOrgType_->count == 0 && !otherEmpty_)
            more = otherEmpty_ = true;
    };
    row.beforePrint = [this](ReportBand&, bool& print) {
        if (otherEmpty_) {
            print = false;
            return;
        }
        const auto& rec = RecordAt<OrgGdnType_AndenOrgRec>(*andenOrgType_, otherCursor_);
        Lbl("txtAndenOrgType").caption = Text(rec.Navn);
        Lbl("numAndenKgN1").caption = FmtReal0(rec.KgN1);
        Lbl("numAndenAndel").caption = FmtReal0(DivM(MulSkipM(100, rec.KgN2), rec.KgN1));
        Lbl("numAndenKgN2").caption = FmtReal0(rec.KgN2);
        Lbl("rubAndenOrgType").caption = OtherOrganicRubric(rec.Type);
    };
    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "grpFootOrgGoedning", 10);
    Put(foot, "lblIAlt25", 0, 0.5, 40, "I alt (25)").font = Bold;
    Put(foot, "num192", 80, 0.5, 25, "", TextAlign::Right);
    Put(foot, "rub192", 80, 4.5, 25, "(192)", TextAlign::Right);
    Put(foot, "num193", 140, 0.5, 25, "", TextAlign::Right);
    Put(foot, "rub193", 140, 4.5, 25, "(193)", TextAlign::Right);
    foot.height = Notes(foot, 9, 25, 25) + 1;
    foot.beforePrint = [this](ReportBand&, bool&) {
        Set("192", FmtReal0(otherTotal_));
        Set("193", FmtReal0(otherAccounts_));
    };
}

void TSkemaB::CreateSummary() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlModtagetAfsat", 5);
    ReportBand& head = Rapport.AddSubDetailHeader(rows, "grpHeadModtagetAfsat", 10);
    double top = Heading(head, 0, "9. Samlet opgørelse");
    top = Rows(
        head, top,
        {{"501", "Virksomhedens samlede kvælstofkvote. (26)", "", Column::Outer},
         {"901", "Virksomhedens samlede forbrug af kvælstof (rubrik 610+706+813+193)", "", Column::Outer}});
    head.height = Heading(head, top, "Overdraget forbrug i planperioden (27)");

    ReportBand& row = *rows.detail;
    Put(row, "txtOverdraget", 0, 0.5, 124);
    Put(row, "sgnOverdraget", 125, 0.5, 4, "", TextAlign::Center);
    Put(row, "rubOverdraget", 145, 0.5, 18, "", TextAlign::Right);
    Put(row, "numOverdraget", 164, 0.5, 26, "", TextAlign::Right);
    rows.needData = [this](bool& more) {
        ++transferCursor_;
        const int32_t count = overdraget_->count;
        more = transferCursor_ < count;
        if (!more && !transferEmpty_ &&
            (count == 0 || (transferCursor_ == count &&
                            RecordAt<OverdragetForbrugRec>(*overdraget_, count - 1).Aar != planYear_)))
            more = transferEmpty_ = true;
    };
    row.beforePrint = [this](ReportBand&, bool&) {
        if (transferEmpty_) {
            Lbl("txtOverdraget").caption = "Ingen modtagede eller afsatte forbrug af kvælstof";
            Lbl("sgnOverdraget").caption = Lbl("numOverdraget").caption = "";
            Lbl("rubOverdraget").caption = "(914/915)";
            return;
        }
        const auto& rec = RecordAt<OverdragetForbrugRec>(*overdraget_, transferCursor_);
        const double kgN = IntToRealM(rec.KgN);
        if (rec.Retning == 1) {
            Lbl("txtOverdraget").caption =
                "Kg N udbragt på modtaget areal af CVR-nr. (27) (906): " + Text(rec.SENr);
            Lbl("sgnOverdraget").caption = "-";
            Lbl("rubOverdraget").caption = "(914)";
            receivedLand_ = AddM(receivedLand_, kgN);
        } else {
            Lbl("txtOverdraget").caption =
                "Kg N udbragt på  areal overdraget til CVR-nr. (28) (904): " + Text(rec.SENr);
            Lbl("sgnOverdraget").caption = "+";
            Lbl("rubOverdraget").caption = "(915)";
            handedOverLand_ = AddM(handedOverLand_, kgN);
        }
        Lbl("numOverdraget").caption = FmtInt(rec.KgN);
    };

    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterAfsatModtaget", 10);
    top = Rows(
        foot, 1,
        {{"902", "Kvælstofkvote minus forbrug af kvælstof (501-901-914+915)", "", Column::Outer},
         {"401", "Er en eller flere afgrøder korrigeret for højere forventet udbytte?", "", Column::Outer},
         {"404", "Er normproduktionen af husdyrgødning korrigeret i forhold til standardforudsætninger?", "",
          Column::Outer}});
    foot.height = Notes(foot, top, 26, 28) + 1;
    foot.beforePrint = [this](ReportBand&, bool&) {
        Set("902", FmtReal0(AddM(SubM(SubM(quota_, totalUse_), receivedLand_), handedOverLand_)));
        Set("401", YesNo(RecordAt<NKvoteRec>(*nkvote_, 0).SkemaA1 != 0));
        bool corrected = false;
        for (int32_t i = 0; i < husdyrhold_->count && !corrected; ++i) {
            const auto& rec = RecordAt<HusrdyrholdRec>(*husdyrhold_, i);
            corrected = rec.Korrigeret1 || rec.Korrigeret2 || rec.KorrFaktor > 1.01 ||
                        (!IsMissingReal(rec.KorrFaktor) && rec.KorrFaktor < 0.99);
        }
        Set("404", corrected ? "Ja: X" : "Ja: ");
    };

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
    Put(crops, "lblSamletNormproduktion", 0, top, 40, "Samlet normproduktion");
    Put(crops, "lblIAntalDE", 0, top + 4, 40, " i antal dyreenheder");
    const std::pair<const char*, const char*> units[] = {
        {"201", "Kvæg"},       {"202", "Svin"},         {"207", "Pelsdyr,fjerkræ"},
        {"208", "Får, geder"}, {"203", "Andre husdyr"}, {"204", "I alt, DE"}};
    double left = 42;
    for (const auto& [rubric, caption] : units) {
        Put(crops, std::string("txt") + rubric, left, top, 24, caption, TextAlign::Right);
        Put(crops, std::string("num") + rubric, left, top + 4, 16, "", TextAlign::Right);
        Put(crops, std::string("rub") + rubric, left + 16, top + 4, 8, std::string("(") + rubric + ")",
            TextAlign::Right);
        left += 24.5;
    }
    top += 9;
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
        Set("115", FmtReal1(AddM(pd.KravEfterReduktion, pd.Reduktion)));
        Set("116", FmtReal1(pd.Reduktion));
        Set("117", FmtReal1(pd.KravEfterReduktion));
        Set("118", FmtReal1(pd.EfterAfgrOverskud));
        const auto& h = RecordAt<HarmoniRec>(*harmoni_, 0);
        Set("201", FmtReal1(h.DE3));
        Set("202", FmtReal1(h.DE4));
        Set("207", FmtReal1(h.DE2));
        Set("208", FmtReal1(h.DE1));
        Set("203", FmtReal1(h.DE5));
        const double total = AddM(AddM(AddM(AddM(h.DE1, h.DE2), h.DE3), h.DE4), h.DE5);
        Set("204", FmtReal1(total));
        // The three integer terms enter as reals, a missing one as a missing real, so the sum skips it.
        const double spread =
            AddM(SubM(SubM(AddM(AddM(total, IntToRealM(h.DETillaeg1)), h.HarmoniTillaeg), h.HarmoniFradrag),
                      IntToRealM(h.DEFradrag)),
                 IntToRealM(h.DETillaeg2));
        Set("209", FmtReal1(spread));
        Set("403", YesNo(h.Erklaering != 0));
    };
    ReportBand& declaration = Rapport.AddChild(crops, "ChildBand2", 24);
    Memo& text = declaration.Add<Memo>("mmoErklaering", 0, 2, 190, 4);
    text.font = Small;
    text.lines = {
        "Det erklæres herved, at ovenstående udfyldte gødningsregnskab er i overensstemmelse med de faktiske "
        "forhold på virksomheden"};
    Put(declaration, "lblDato", 0, 14, 60, "Dato: ____________________");
    Put(declaration, "rub910", 60, 14, 12, "(910)");
    Put(declaration, "lblUnderskrift", 90, 14, 80, "Underskrift: ______________________________");
    Put(declaration, "rub911", 172, 14, 12, "(911)");
}

} // namespace kv::reports
