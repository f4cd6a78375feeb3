#include "reports/frmb002/skema_b002.h"

#include <array>
#include <cstring>
#include <map>

namespace kv::reports {

using namespace kv::report;

namespace {

const char* const Requests[] = {
    "EjendomInfo",  "Periode",           "AddresseInfo", "AfsatGdn",    "Arealsum",
    "Plantedaekke", "Harmoni",           "HandelsGdn",   "NKvote",      "HusrdyrGdn",
    "OrgGdnLagre",  "OverdragetForbrug", "OrgGdnType",   "Husrdyrhold", "ForarbejdetHusdyrGdn"};

std::string ManureRubric(int32_t kind) {
    static const std::map<int32_t, const char*> rubrics = {
        {1, "(601)"}, {2, "(602)"}, {3, "(606)"}, {4, "(607)"}, {5, "(603)"},
        {6, "(604)"}, {7, "(605)"}, {8, "(611)"}, {9, "(608)"}, {100, "(612)"}};
    const auto it = rubrics.find(kind);
    return it == rubrics.end() ? " " : it->second;
}

} // namespace

std::vector<std::string> SkemaB002DataSets() {
    return {std::begin(Requests), std::end(Requests)};
}

void NextRowOrEmpty(int32_t& cursor, bool& emptyRow, const kv_list& list, int32_t planYear, bool& more) {
    ++cursor;
    more = cursor < list.count;
    if (more || emptyRow)
        return;
    bool lastOfOtherYear = false;
    if (list.count > 0 && cursor == list.count)
        lastOfOtherYear = YearAt(list, list.count - 1) != planYear;
    if (list.count == 0 || lastOfOtherYear)
        more = emptyRow = true;
}

bool TSkemaB002::AssignData(kv_strings* dataSets) {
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
            {"OrgGdnType", &orgGdnType_},     {"Husrdyrhold", &husdyrhold_}};
        for (const auto& [request, list] : lists)
            *list = &DataSets().List(request);
        return true;
    });
}

void TSkemaB002::StartRun() {
    const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
    planYear_ = periode.FraAar;
    manureTotal_ = manureAccounts_ = otherOrganic_ = quota_ = totalUse_ = MissingReal;
    receivedLand_ = handedOverLand_ = commercialUse_ = ureaUse_ = MissingReal;
    manureCursor_ = transferCursor_ = -1;
    manureEmpty_ = transferEmpty_ = false;
    lblPeriode->caption = "Planperiode " + FmtFixed0(periode.FraAar - 1) + "/" + FmtFixed0(periode.TilAar);
    Lbl("lblnavn").caption = Text(RecordAt<AddresseInfoRec>(*adresse_, 0).Navn);
    const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
    lblFagcenter->caption = Text(ejendom.Fagcenter);
    lblbruger->caption = Text(ejendom.Bruger);
    lblejendom->caption = Text(ejendom.Ejendom);
}

void TSkemaB002::CreateForm() {
    TSkemaBForm::CreateForm();
    lblRapportNavn->caption = PageTitle();
    Put(*phbRap, "lblnavn", 12, 13.5, 100);
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    CreateManure();
    CreateSummary();
}

void TSkemaB002::CommercialFertiliser(const HandelsGdnRec& h, const NKvoteRec&) {
    const CommercialAndUrea use = CommercialAndUreaRubrics(h);
    commercialUse_ = use.commercialUse;
    ureaUse_ = use.ureaUse;
}

bool TSkemaB002::Corrected(const HusrdyrholdRec& rec) const {
    return rec.Korrigeret1 || rec.Korrigeret2 || rec.KorrFaktor > 1.01 ||
           (!IsMissingReal(rec.KorrFaktor) && rec.KorrFaktor < 0.99);
}

void TSkemaB002::CreateManure() {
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
    Put(diverse, "lblSENr", 0, 27, 40, "SE_nr:");
    Put(diverse, "txtSENr", 40, 27, 60);
    Put(diverse, "lblJordbrugsAdresse", 0, 31.5, 60, "Jordbrugsbedriftens adresse:");
    Shape& box = diverse.Add<Shape>("shpOphoer", 125, 0, 65, 20);
    box.penWidth = 0.3;
    Put(diverse, "lblOphoer", 127, 1, 60, "Denne rubrik udfyldes kun ved ophør").font =
        ReportFont("Arial", 8, true);
    const auto [ceased, successor] = CessationRubrics();
    Put(diverse, "lblOphoersdato", 127, 7, 40, "Ophørsdato: ________");
    Put(diverse, std::string("rub") + ceased, 170, 7, 18, std::string("(") + ceased + ")", TextAlign::Right);
    Put(diverse, "lblNyBruger", 127, 13, 40, "Ny brugers SE-nr: ________");
    Put(diverse, std::string("rub") + successor, 170, 13, 18, std::string("(") + successor + ")",
        TextAlign::Right);
    double top = Heading(diverse, 46, "1. Arealopgørelse");
    top =
        Rows(diverse, top,
             {{"101", "Samlet dyrket og udtaget areal (overføres fra skema A, rubrik a)", "", Column::Outer},
              {"106", "Harmoniareal (overføres fra skema A, rubrik f)", "", Column::Outer}});
    top = Heading(diverse, top, "2. Samlet forbrug af kvælstof i husdyrgødning");
    top = Rows(diverse, top,
               {{"310", "Startlager pr. 01.08.2003", "", Column::Outer},
                {"303", "Normproduktion 01.08.2003 til 31.07.2004", "+", Column::Outer},
                {"304", "Modtaget husdyrgødning i perioden 01.08.2003 - 31.07.2004", "+", Column::Outer},
                {"305", "Afsat husdyrgødning i perioden 01.08.2003 - 31.07.2004 (overføres fra skema B1)",
                 "-", Column::Outer},
                {"307", "Lagerstatus pr. 31.07.2004", "+", Column::Inner},
                {"306", "Forbrug fra 01.08.2004 til 30.09.2004", "-", Column::Inner},
                {"309", "Slutlager pr. 31.07.2004  ø", "-", Column::Both},
                {"308", "Samlet forbrug af husdyrgødning i kg kvælstof i planperioden 2003/2004", "=",
                 Column::Outer}});
    top = Heading(diverse, top, "3. Samlet forbrug af kvælstof i forarbejdet husdyrgødning");
    top = Rows(
        diverse, top,
        {{"172", "Lagerstatus pr. 01.08.2003", "+", Column::Outer},
         {"173", "Forbrug fra 01.08.2003 - 30.09.2003", "-", Column::Outer},
         {"174", "Modtaget husdyrgødning til forarbejdningsanlæg", "+", Column::Outer},
         {"175", "Modtaget forarbejdet husdyrgødning i perioden 01.08.2003 - 31.07.2004", "+", Column::Outer},
         {"176",
          "Afsat forarbejdet husdyrgødning i perioden 01.08.2003 - 31.07.2004 (overføres fra skema B1)", "-",
          Column::Outer},
         {"177", "Afsat til ikke-registreret virksomhed", "-", Column::Outer},
         {"178", "Lagerstatus pr 31.07.2004", "+", Column::Inner},
         {"179", "Forbrug fra 01.08.2004 - 30.09.2004", "-", Column::Inner},
         {"180", "Slutlager pr 31.07.2004  æ", "-", Column::Both},
         {"181", "Samlet forbrug af forarbejdet husdyrgødning i kg kvælstof i planperioden 2003/2004", "=",
          Column::Outer}});
    diverse.height = top + 1;
    diverse.beforePrint = [this](ReportBand&, bool&) {
        const auto& adr = RecordAt<AddresseInfoRec>(*adresse_, 0);
        Lbl("txtNavn").caption = Text(adr.Navn);
        Lbl("txtAdresse1").caption = Text(adr.Adresse1);
        Lbl("txtAdresse2").caption = Text(adr.Adresse2);
        Lbl("txtAdresse3").caption = Text(adr.Adresse3);
        Lbl("txtAdresse4").caption =
            IsMissingInt(adr.PostNr) ? Text(adr.By) : FmtIntPlain(adr.PostNr) + " " + Text(adr.By);
        Lbl("txtTlfNr").caption = Text(adr.TlfNr);
        Lbl("txtSENr").caption = Text(adr.SENr);
        const auto& areal = RecordAt<ArealsumRec>(*arealsum_, 0);
        Set("101", FmtReal1(AddM(areal.Areal1, areal.Areal2)) + " ha");
        Set("106", FmtReal1(RecordAt<HarmoniRec>(*harmoni_, 0).Harmoniareal) + " ha");
        LivestockManureRubrics(RecordAt<HusrdyrGdnRec>(*husdyrGdn_, 0));
        ProcessedManureRubrics(RecordAt<ForarbejdetHusdyrGdnRec>(*forarbejdet_, 0));
    };

    ReportBand& heads = Rapport.AddChild(diverse, "grpNForbrugHusdyrgdn", 22);
    heads.forceNewPage = true;
    top = Heading(heads, 0,
                  "4. Andel af kvælstof i husdyrgødning og forarbejdet husdyrgødning, der skal indgå i "
                  "gødningsregnskabet");
    const std::array<std::pair<const char*, double>, 4> columns = {
        {{"Gødningstype", 0},
         {"Kg kvælstof i alt", 80},
         {"Andel, der skal indgå i gødningsregnskabet", 110},
         {"Kg kvælstof, der skal indgå i gødningsregnskabet", 140}}};
    for (size_t i = 0; i < columns.size(); ++i) {
        Label& head =
            Put(heads, "hdKolonne4_" + std::to_string(i), columns[i].second, top, 30, columns[i].first);
        head.font = ReportFont("Arial", 8, true);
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
        NextRowOrEmpty(manureCursor_, manureEmpty_, *orgGdnType_, planYear_, more);
    };
    row.beforePrint = [this](ReportBand&, bool&) {
        for (const char* name : {"txtGdnType", "numKgN1", "numAndelPct", "lblPct", "numKgN2", "rubGdnType"})
            Lbl(name).caption.clear();
        if (manureEmpty_) {
            Lbl("txtGdnType").caption = "Ingen gødningstyper";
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
    Put(foot, "lblIAlt12", 0, 0.5, 40, "I alt (12)").font = ReportFont("Arial", 8, true);
    Put(foot, "num609", 80, 0.5, 25, "", TextAlign::Right);
    Put(foot, "rub609", 80, 4.5, 25, "(609)", TextAlign::Right);
    Put(foot, "num610", 140, 0.5, 25, "", TextAlign::Right);
    Put(foot, "rub610", 140, 4.5, 25, "(610)", TextAlign::Right);
    top = Heading(foot, 9, "5. Samlet forbrug af kvælstof i handelsgødning");
    top = Rows(
        foot, top,
        {{"708", "Startlager pr. 01.08.2003 (overføres fra rubrik w i gødn.regnsk. for 2002/03)", "+",
          Column::Outer},
         {"703", "Indkøbt handelsgødning i perioden 01.08.2003 til 31.07.2004", "+", Column::Outer},
         {"705", "Lagerstatus pr. 31.07.2004", "+", Column::Inner},
         {"704", "Forbrug fra 01.08.2004 til 30.09.2004", "-", Column::Inner},
         {"707", "Slutlager pr 31.07.2004  w", "-", Column::Both},
         {"706", "Samlet forbrug af handelsgødning i kg N i planperioden 2003/2004", "=", Column::Outer}});
    top = Heading(foot, top, "6. Samlet forbrug af kvælstof i urea og lagerfast pelleret organisk gødning");
    top = Rows(
        foot, top,
        {{"808", "Startlager pr. 01.08.2003 (andel der skal indgå i gødningsregnskabet)", "+", Column::Outer},
         {"809", "Indkøbt urea (andel) i perioden 01.08.2003 til 31.07.2004", "+", Column::Outer},
         {"810", "Lagerstatus (andel) pr. 31.07.2004", "+", Column::Inner},
         {"811", "Forbrug (andel) fra 01.08.2004 til 30.09.2004", "-", Column::Inner},
         {"812", "Slutlager (andel) pr 31.07.2004  z", "-", Column::Both},
         {"813", "Samlet forbrug af urea i kg N i planperioden 2003/2004", "=", Column::Outer}});
    foot.height = top + 1;
    foot.beforePrint = [this](ReportBand&, bool&) {
        Set("609", FmtReal0(manureTotal_));
        Set("610", FmtReal0(manureAccounts_));
        CommercialFertiliser(RecordAt<HandelsGdnRec>(*handelsGdn_, 0), RecordAt<NKvoteRec>(*nkvote_, 0));
    };
}

void TSkemaB002::CreateSummary() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlAndenOrganiskGdn", 5);
    ReportBand& head = Rapport.AddSubDetailHeader(rows, "grpAndenOrgansikGdn", 10);
    double top =
        Heading(head, 0,
                "7. Samlet forbrug af kvælstof i anden organisk gødning (bortset fra husdyrgødning, urea og "
                "lagerfast pelleret gødning)");
    top = Rows(
        head, top,
        {{"805",
          "Indkøbt eller modtaget anden organisk gødning (andel) i perioden 01.08.2003 til 31.07.2004 (20)",
          "", Column::Outer},
         {"806", "Forbrug (andel) af kvælstof fra 01.08.2003 til 30.09.2003  (21)", "-", Column::Outer},
         {"807", "Forbrug (andel) af kvælstof fra 01.08.2004 til 30.09.2004  (22)", "+", Column::Outer},
         {"804", "Samlet forbrug af kvælstof  i anden organisk gødning, der skal indgå i regenskabet   ", "=",
          Column::Outer}});
    top = Heading(head, top, "8. Samlet opgørelse");
    top = Rows(
        head, top,
        {{"501", "Virksomhedens samlede kvælstofkvote (overføres fra skema A, rubrik n)", "", Column::Outer},
         {"901", "Virksomhedens samlede forbrug af kvælstof (rubrik 610+706+813+804)", "", Column::Outer}});
    head.height = Heading(head, top, "Overdraget forbrug i planperioden (23,24)");
    head.beforePrint = [this](ReportBand&, bool&) {
        const auto& kvote = RecordAt<NKvoteRec>(*nkvote_, 0);
        const double bought = SubM(AddM(IntToRealM(kvote.UdnytKravAndenOrgGdn), kvote.AndenOrgForbrugFoer),
                                   kvote.AndenOrgForbrugEfter);
        Set("805", FmtReal0(bought));
        Set("806", FmtReal0(kvote.AndenOrgForbrugFoer));
        Set("807", FmtReal0(kvote.AndenOrgForbrugEfter));
        otherOrganic_ = AddM(SubM(bought, kvote.AndenOrgForbrugFoer), kvote.AndenOrgForbrugEfter);
        Set("804", FmtReal0(otherOrganic_));
        quota_ = SubM(AddM(kvote.KvoteMarker, kvote.KvoteEkstra),
                      MulIntRealM(kvote.ForfrugtFaktor, kvote.ArealEfterAfgrForfrugt));
        totalUse_ = AddM(AddM(AddM(manureAccounts_, commercialUse_), ureaUse_), otherOrganic_);
        Set("501", FmtReal0(quota_));
        Set("901", FmtReal0(totalUse_));
    };

    ReportBand& row = *rows.detail;
    Put(row, "txtOverdraget", 0, 0.5, 124);
    Put(row, "sgnOverdraget", 125, 0.5, 4, "", TextAlign::Center);
    Put(row, "rubOverdraget", 145, 0.5, 18, "", TextAlign::Right);
    Put(row, "numOverdraget", 164, 0.5, 26, "", TextAlign::Right);
    rows.needData = [this](bool& more) {
        NextRowOrEmpty(transferCursor_, transferEmpty_, *overdraget_, planYear_, more);
    };
    row.beforePrint = [this](ReportBand&, bool&) {
        if (transferEmpty_) {
            Lbl("txtOverdraget").caption = "Ingen modtagede eller afsatte forbrug af kvælstof";
            Lbl("sgnOverdraget").caption = Lbl("numOverdraget").caption = "";
            Lbl("rubOverdraget").caption = "(914/915)";
            return;
        }
        const auto& rec = RecordAt<OverdragetForbrugRec>(*overdraget_, transferCursor_);
        if (rec.Retning == 1) {
            Lbl("txtOverdraget").caption =
                "Kg N udbragt på modtaget areal af SE-nr. (23) (906): " + Text(rec.SENr);
            Lbl("sgnOverdraget").caption = "+";
            Lbl("rubOverdraget").caption = "(914)";
            receivedLand_ = AddM(receivedLand_, IntToRealM(rec.KgN));
        } else {
            Lbl("txtOverdraget").caption =
                "Kg N udbragt på  areal overdraget til SE-nr. (24) (904): " + Text(rec.SENr);
            Lbl("sgnOverdraget").caption = "-";
            Lbl("rubOverdraget").caption = "(915)";
            handedOverLand_ = AddM(handedOverLand_, IntToRealM(rec.KgN));
        }
        Lbl("numOverdraget").caption = FmtInt(rec.KgN);
    };

    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterAndenOrganiskGdn", 10);
    top = Rows(
        foot, 1,
        {{"902", "Kvælstofkvote minus forbrug af kvælstof (501-901-914+915)", "", Column::Outer},
         {"401", "Er en eller flere afgrøder korrigeret for højere forventet udbytte?", "", Column::Outer},
         {"404", "Er normproduktionen af husdyrgødning korrigeret i forhold til standardforudsætninger?", "",
          Column::Outer},
         {"109",
          "Virksomheden er fritaget for reglerne om plantedække (65 % plantedække og 6 % efterafgrøde) (25)",
          "", Column::Outer},
         {"110", "Virksomheden er fritaget for reglerne om 6 % efterafgrøde (26)", "", Column::Outer},
         {"103",
          "Areal med 65 % plantedække i efterår 2003 på egen virksomhed (overføres fra skema A, rubrik b) "
          "(27)",
          "", Column::Outer},
         {"111", "Aftale om 65% plantedække opfyldt på anden virksomhed (naboaftale)", "", Column::Outer},
         {"112", "Efterafgrødeoverskud overført til 2003/2004 (overføres fra skema A, 2002/2003", "",
          Column::Outer},
         {"104", "Efterafgrødegrundareal, 2003/2004 (overføres fra skema A, rubrik e)", "", Column::Outer},
         {"105", "Areal med efterafgrøder i efteråret 2004 (skema A, rubrik c)", "", Column::Outer}});
    top = Heading(foot, top, "10. Antal dyreenheder (DE) i perioden 1. august 2003 til 31. juli 2004");
    Put(foot, "lblSamletNormproduktion", 0, top, 40, "Samlet normproduktion");
    Put(foot, "lblIAntalDE", 0, top + 4, 40, " i antal dyreenheder");
    const std::pair<const char*, const char*> units[] = {
        {"201", "Kvæg"},       {"202", "Svin"},         {"207", "Pelsdyr,fjerkræ"},
        {"208", "Får, geder"}, {"203", "Andre husdyr"}, {"204", "I alt, DE"}};
    double left = 42;
    for (const auto& [rubric, caption] : units) {
        Put(foot, std::string("txt") + rubric, left, top, 24, caption, TextAlign::Right);
        Put(foot, std::string("num") + rubric, left, top + 4, 16, "", TextAlign::Right);
        Put(foot, std::string("rub") + rubric, left + 16, top + 4, 8, std::string("(") + rubric + ")",
            TextAlign::Right);
        left += 24.5;
    }
    top = Rows(
        foot, top + 9,
        {{"209", "Udbragt antal dyreenheder", "", Column::Outer},
         {"403", "Er undtagelsen på 2,3 DE/ha for harmonikravet for kvægbrug anvendt?", "", Column::Outer}});
    if (WithDeclaration()) {
        Memo& text = foot.Add<Memo>("mmoErklaering", 0, top + 2, 190, 4);
        text.font = ReportFont("Arial", 8);
        text.lines = {
            "Det erklæres herved, at ovenstående udfyldte gødningsregnskab er i overensstemmelse med de "
            "faktiske forhold på virksomheden"};
        Put(foot, "lblDato", 0, top + 14, 60, "Dato: ____________________");
        Put(foot, "rub910", 60, top + 14, 12, "(910)");
        Put(foot, "lblUnderskrift", 90, top + 14, 80, "Underskrift: ______________________________");
        Put(foot, "rub911", 172, top + 14, 12, "(911)");
        top += 20;
    }
    foot.height = top + 1;
    foot.beforePrint = [this](ReportBand&, bool&) {
        Set("902", FmtReal0(AddM(SubM(SubM(quota_, totalUse_), receivedLand_), handedOverLand_)));
        Set("401", YesNo(RecordAt<NKvoteRec>(*nkvote_, 0).SkemaA1 != 0));
        bool corrected = false;
        for (int32_t i = 0; i < husdyrhold_->count && !corrected; ++i)
            corrected = Corrected(RecordAt<HusrdyrholdRec>(*husdyrhold_, i));
        Set("404", corrected ? "Ja: X" : "Ja: ");
        const auto& pd = RecordAt<PlantedaekkeRec>(*plantedaekke_, 0);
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
        const auto& h = RecordAt<HarmoniRec>(*harmoni_, 0);
        Set("201", FmtReal1(h.DE3));
        Set("202", FmtReal1(h.DE4));
        Set("207", FmtReal1(h.DE2));
        Set("208", FmtReal1(h.DE1));
        Set("203", FmtReal1(h.DE5));
        const double total = AddM(AddM(AddM(AddM(h.DE1, h.DE2), h.DE3), h.DE4), h.DE5);
        Set("204", FmtReal1(total));
        // The three integer terms enter as reals, a missing one as a missing real, so the sum skips it.
        Set("209", FmtReal1(AddM(SubM(SubM(AddM(AddM(total, IntToRealM(h.DETillaeg1)), h.HarmoniTillaeg),
                                           h.HarmoniFradrag),
                                      IntToRealM(h.DEFradrag)),
                                 IntToRealM(h.DETillaeg2))));
        Set("403", YesNo(h.Erklaering != 0));
    };
}

} // namespace kv::reports
