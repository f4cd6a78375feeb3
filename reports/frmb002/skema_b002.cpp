/*
 * Lays out the 2003/04 fertiliser accounts and fills in their figures. CreateForm builds the bands
 * and hangs lambdas on their beforePrint, so the figures are fetched only as each band prints.
 * StartRun clears the stored sums first. The footer of the manure rows then stores commercial and
 * urea use, the next header adds these to manure and other organic use, and the last footer prints
 * the balance. Each sum reads members that an earlier band stored, so the bands have to print in
 * the order in which they are created.
 */
#include "reports/frmb002/skema_b002.h"

#include <array>
#include <cstring>
#include <map>

namespace kv::reports {

using namespace kv::report;

namespace {

// The rubric numbers do not follow the kinds: kind 3 gives (606) while kind 5 gives (603). What
// prints for a kind outside the map is up to KindRubric.
std::string ManureRubric(int32_t kind) {
    static const std::map<int32_t, const char*> rubrics = {
        {1, "(601)"}, {2, "(602)"}, {3, "(606)"}, {4, "(607)"}, {5, "(603)"},
        {6, "(604)"}, {7, "(605)"}, {8, "(611)"}, {9, "(608)"}, {100, "(612)"}};
    return KindRubric(rubrics, kind);
}

} // namespace

std::vector<std::string> SkemaB002DataSets() {
    return SkemaBDataSets();
}

// The form does not own these lists, it only points at them. Both pointers are null until this has
// run, and the band lambdas dereference them unchecked, so binding has to come before printing.
void TSkemaB002::BindLists() {
    TSkemaBForm::BindLists();
    forarbejdet_ = &DataSets().List("ForarbejdetHusdyrGdn");
    // The lookup goes by this string, so the spelling Husrdyrhold has to stay as it is in the data
    // set's name.
    husdyrhold_ = &DataSets().List("Husrdyrhold");
}

void TSkemaB002::StartRun() {
    const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
    // Rows are chosen by FraAar itself, while the page header gets the year before: with FraAar
    // 2004 it reads 2003/2004.
    StartRows(periode.FraAar);
    // The members outlive a run, so a second print of the same form would otherwise start with the
    // figures of the first.
    otherOrganic_ = commercialUse_ = ureaUse_ = MissingReal;
    ShowPageHeader(periode.FraAar - 1);
}

void TSkemaB002::CreateForm() {
    TSkemaBForm::CreateForm();
    AddPageHeader(PageTitle());
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    // Sections 1 to 6 go in before the rest: the summary's header adds commercialUse_ and
    // ureaUse_, which the footer made here stores.
    CreateManure();
    CreateSummary();
}

// The quota record is unused here but belongs to the signature, since an override may need it. An
// override has to set both members, because total use 901 adds them.
void TSkemaB002::CommercialFertiliser(const HandelsGdnRec& h, const NKvoteRec&) {
    const CommercialAndUrea use = CommercialAndUreaRubrics(h);
    commercialUse_ = use.commercialUse;
    ureaUse_ = use.ureaUse;
}

void TSkemaB002::CreateManure() {
    SubDetail& rows = Rapport.AddSubDetail("sdtlHusdyrgoedning", 5);
    ReportBand& diverse = Rapport.AddSubDetailHeader(rows, "grpDiverse", 10);
    diverse.forceNewPage = true;
    // The prefix SENr is passed again to ShowAccountsPage when the band prints; change both
    // together.
    AddAddressLabels(diverse, "SENr", "SE_nr:");
    const auto [ceased, successor] = CessationRubrics();
    AddCessationBox(diverse, "Denne rubrik udfyldes kun ved ophør", "Ny brugers SE-nr: ________", ceased,
                    successor);
    // top is the running position down the band: each helper returns where the next may start, so
    // a section added in between moves the later ones down and the band's height with them.
    double top = Heading(diverse, 46, "1. Arealopgørelse");
    top = AreaRows(diverse, top);
    top = Heading(diverse, top, "2. Samlet forbrug af kvælstof i husdyrgødning");
    // The texts are matched to the rows by position, so their order must not change.
    top = LivestockManureRows(
        diverse, top,
        {"Startlager pr. 01.08.2003", "Normproduktion 01.08.2003 til 31.07.2004",
         "Modtaget husdyrgødning i perioden 01.08.2003 - 31.07.2004",
         "Afsat husdyrgødning i perioden 01.08.2003 - 31.07.2004 (overføres fra skema B1)",
         "Lagerstatus pr. 31.07.2004", "Forbrug fra 01.08.2004 til 30.09.2004", "Slutlager pr. 31.07.2004  ø",
         "Samlet forbrug af husdyrgødning i kg kvælstof i planperioden 2003/2004"});
    top = Heading(diverse, top, "3. Samlet forbrug af kvælstof i forarbejdet husdyrgødning");
    top = ProcessedManureRows(
        diverse, top,
        {"Lagerstatus pr. 01.08.2003", "Forbrug fra 01.08.2003 - 30.09.2003",
         "Modtaget husdyrgødning til forarbejdningsanlæg",
         "Modtaget forarbejdet husdyrgødning i perioden 01.08.2003 - 31.07.2004",
         "Afsat forarbejdet husdyrgødning i perioden 01.08.2003 - 31.07.2004 (overføres fra skema B1)",
         "Afsat til ikke-registreret virksomhed", "Lagerstatus pr 31.07.2004",
         "Forbrug fra 01.08.2004 - 30.09.2004", "Slutlager pr 31.07.2004  æ",
         "Samlet forbrug af forarbejdet husdyrgødning i kg kvælstof i planperioden 2003/2004"});
    diverse.height = top + 1;
    diverse.beforePrint = [this](ReportBand&, bool&) { ShowAccountsPage("SENr", *forarbejdet_); };

    ReportBand& heads = Rapport.AddChild(diverse, "grpNForbrugHusdyrgdn", 22);
    heads.forceNewPage = true;
    top = Heading(heads, 0,
                  "4. Andel af kvælstof i husdyrgødning og forarbejdet husdyrgødning, der skal indgå i "
                  "gødningsregnskabet");
    AddTypeColumnHeads(heads, top, "hdKolonne4_", "Gødningstype");

    // ManureRubric is handed over as a function and gives each type row its rubric from the row's
    // kind.
    AddManureTypeRows(rows, NextRowOrEmpty, ManureRubric);

    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterHusdyrgoedning", 10);
    AddTypeTotals(foot, 12, "609", "610");
    top = Heading(foot, 9, "5. Samlet forbrug af kvælstof i handelsgødning");
    top = CommercialRows(foot, top,
                         {"Startlager pr. 01.08.2003 (overføres fra rubrik w i gødn.regnsk. for 2002/03)",
                          "Indkøbt handelsgødning i perioden 01.08.2003 til 31.07.2004",
                          "Lagerstatus pr. 31.07.2004", "Forbrug fra 01.08.2004 til 30.09.2004",
                          "Slutlager pr 31.07.2004  w",
                          "Samlet forbrug af handelsgødning i kg N i planperioden 2003/2004"});
    top = Heading(foot, top, "6. Samlet forbrug af kvælstof i urea og lagerfast pelleret organisk gødning");
    top = UreaRows(foot, top,
                   {"Startlager pr. 01.08.2003 (andel der skal indgå i gødningsregnskabet)",
                    "Indkøbt urea (andel) i perioden 01.08.2003 til 31.07.2004",
                    "Lagerstatus (andel) pr. 31.07.2004", "Forbrug (andel) fra 01.08.2004 til 30.09.2004",
                    "Slutlager (andel) pr 31.07.2004  z",
                    "Samlet forbrug af urea i kg N i planperioden 2003/2004"});
    foot.height = top + 1;
    // The footer prints after the type rows, when the manure totals are complete. The call to
    // CommercialFertiliser is virtual, and both its records are taken at index 0, so an empty
    // HandelsGdn list ends the print with an index error.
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
    // The signs are only printed text; the value of 804 comes from OtherOrganicRubrics. They read
    // 805 - 806 + 807 = 804, which in the test data takes 90 to 100.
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
    // The heading over the transfers closes this band, so the transfer rows follow straight below
    // it.
    head.height = Heading(head, top, "Overdraget forbrug i planperioden (23,24)");
    head.beforePrint = [this](ReportBand&, bool&) {
        const auto& kvote = RecordAt<NKvoteRec>(*nkvote_, 0);
        otherOrganic_ = OtherOrganicRubrics(kvote);
        quota_ = Quota(kvote);
        // In the test data 2290 + 1400 + 250 + 100 = 4040. The first three terms are left by the
        // manure section; otherOrganic_ has to be set just above, or the sum would take in the
        // cleared value.
        totalUse_ = AddM(AddM(AddM(manureAccounts_, commercialUse_), ureaUse_), otherOrganic_);
        Set("501", FmtReal0(quota_));
        Set("901", FmtReal0(totalUse_));
    };

    // The + and - are printed text too: 250 kg received print with a + and lower the balance 902
    // from -1116 to -1366.
    AddTransferRows(rows, NextRowOrEmpty,
                    {"Kg N udbragt på modtaget areal af SE-nr. (23) (906): ", "+",
                     "Kg N udbragt på  areal overdraget til SE-nr. (24) (904): ", "-",
                     [](const OverdragetForbrugRec& rec) { return FmtInt(rec.KgN); }});

    ReportBand& foot = Rapport.AddSubDetailFooter(rows, "FooterAndenOrganiskGdn", 10);
    top = BalanceRows(foot, 1);
    top = PlantCoverRows(
        foot, top,
        {"Virksomheden er fritaget for reglerne om plantedække (65 % plantedække og 6 % efterafgrøde) (25)",
         "Virksomheden er fritaget for reglerne om 6 % efterafgrøde (26)",
         "Areal med 65 % plantedække i efterår 2003 på egen virksomhed (overføres fra skema A, rubrik b) "
         "(27)",
         "Aftale om 65% plantedække opfyldt på anden virksomhed (naboaftale)",
         "Efterafgrødeoverskud overført til 2003/2004 (overføres fra skema A, 2002/2003",
         "Efterafgrødegrundareal, 2003/2004 (overføres fra skema A, rubrik e)",
         "Areal med efterafgrøder i efteråret 2004 (skema A, rubrik c)"});
    top = Heading(foot, top, "10. Antal dyreenheder (DE) i perioden 1. august 2003 til 31. juli 2004");
    top = Rows(
        foot, AddLivestockUnits(foot, top),
        {{"209", "Udbragt antal dyreenheder", "", Column::Outer},
         {"403", "Er undtagelsen på 2,3 DE/ha for harmonikravet for kvægbrug anvendt?", "", Column::Outer}});
    // Asked once, while the form is built. Without the declaration top stays where it is and the
    // footer becomes shorter.
    if (WithDeclaration())
        top = AddDeclaration(foot, top);
    foot.height = top + 1;
    // The balance comes after the transfer rows because it counts them: 2924 - 4040 - 250 = -1366.
    // Plant cover and livestock units each read record 0, so their lists need at least one record.
    foot.beforePrint = [this](ReportBand&, bool&) {
        BalanceRubrics(*husdyrhold_);
        PlantCoverRubrics(RecordAt<PlantedaekkeRec>(*plantedaekke_, 0));
        LivestockUnitRubrics(RecordAt<HarmoniRec>(*harmoni_, 0));
    };
}

} // namespace kv::reports
