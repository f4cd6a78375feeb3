/*
 * Builds the 2003/04 form on top of TSkemaA by moving, hiding and relettering its labels, and adds
 * a manure section that stands in for Skema A2 when the data call for it. AssignData keeps the
 * extra list, StartRun clears the sums and sets MedSkemaA3 from that list, and the handlers
 * registered in CreateForm and CreateA3 fill the labels while the bands print. StartRun therefore
 * has to follow AssignData and precede the first band. Skema A3 shares the row helpers and cursors
 * of Skema A2, and A3Name keeps the two sets of labels apart.
 */
#include "reports/frma002/skema_a002.h"

#include <cstring>

namespace kv::reports {

using namespace kv::report;

namespace {

// The same string is the request sent to the host and the key AssignData looks the list up by, so
// one constant serves both.
const char* const RequestForarbejdet = "ForarbejdetHusdyrGdn";

// The Skema A3 name of a Skema A2 label: "A3" after its lower-case type prefix.
std::string A3Name(const std::string& name) {
    // The split falls at the first character outside a to z: numKorrNIAltHDH becomes
    // numA3KorrNIAltHDH. A name that starts with a capital gets A3 in front, and one wholly in
    // lower case gets it at the end.
    size_t prefix = 0;
    while (prefix < name.size() && name[prefix] >= 'a' && name[prefix] <= 'z')
        ++prefix;
    return name.substr(0, prefix) + "A3" + name.substr(prefix);
}

} // namespace

std::vector<std::string> SkemaA002DataSets() {
    std::vector<std::string> requests = SkemaADataSets();
    requests.emplace_back(RequestForarbejdet);
    return requests;
}

bool TSkemaA002::AssignData(kv_strings* dataSets) {
    if (!TSkemaA::AssignData(dataSets))
        return false;
    return ReportLibrary::Instance().Guard(6, [&] {
        // This is the address of the list, not a copy, so the data sets have to outlive the
        // printing that reads through it.
        forarbejdet_ = &DataSets().List(RequestForarbejdet);
        return true;
    });
}

void TSkemaA002::StartRun() {
    TSkemaA::StartRun();
    // The sums start as missing rather than zero: AddM lets the first real figure replace the
    // missing value, and a sum that never receives one prints blank instead of 0.
    L = plannedUse_ = a3Nitrogen_ = a3KgN_ = a3Used_ = MissingReal;
    // The host marks a store without processed manure by a missing start content in the second record.
    const auto& second = RecordAt<ForarbejdetHusdyrGdnRec>(*forarbejdet_, 1);
    // The double begins four bytes into the record, where a direct read could be misaligned, so it
    // is copied out. A stored 0 counts as content and selects Skema A3; MissingReal keeps Skema
    // A2. A list of one record has already ended the run with an index error at index 1.
    double start;
    std::memcpy(&start, reinterpret_cast<const uint8_t*>(&second) + 4, sizeof start);
    MedSkemaA3 = start != MissingReal;
}

// Writes the user's address into the named memo, whichever band holds it. The name must belong to
// a control made as a Memo, since the cast is not checked and the result is used at once.
void TSkemaA002::FillMemo(const std::string& name) {
    auto* memo = static_cast<Memo*>(nullptr);
    for (ReportBand* band : Rapport.Bands())
        if (ReportControl* control = band->Find(name))
            memo = static_cast<Memo*>(control);
    const auto& adr = RecordAt<AddresseInfoRec>(*adresse_, 0);
    // The first line is kept even when empty, while empty second and third lines are dropped, so
    // with the postal line the memo has two to four lines.
    memo->lines = {Text(adr.Adresse1)};
    for (kv_text_handle line : {adr.Adresse2, adr.Adresse3})
        if (!Text(line).empty())
            memo->lines.push_back(Text(line));
    memo->lines.push_back(FmtIntPlain(adr.PostNr) + " " + Text(adr.By));
}

// The base form has to exist first, because what follows looks up its labels and bands by name.
// The handlers registered here run at print time, so they may fill labels that are created further
// down.
void TSkemaA002::CreateForm() {
    TSkemaA::CreateForm();
    // The address lines of the memo take the place of the single lines; the lines of a longer
    // address push what stands below them down.
    const std::pair<const char*, std::array<const char*, 2>> blocks[] = {
        {"grplArealOgNBeregn", {"txtBrugerAdresse1", "txtBrugerAdresse4"}},
        {"grpSkemaA1", {"txtBrugerAdresse5", "txtBrugerAdresse8"}},
        {"grpAdresseSkemaA2", {"txtBrugerAdresse9", "txtBrugerAdresse12"}}};
    int memoNo = 1;
    for (const auto& [bandName, lines] : blocks) {
        // The numbering gives memoAdresse1 to memoAdresse3; CreateA3 adds memoAdresse4 for its own
        // address band.
        const std::string memo = "memoAdresse" + std::to_string(memoNo++);
        const double top = Lbl(lines[0]).top;
        // The memo spans from the first label's top to 4 below the last label's top, so labels at
        // 10 and 22 would give a height of 16.
        Memo& control = Band(bandName).Add<Memo>(memo, 0, top, 90, Lbl(lines[1]).top + 4 - top);
        Band(bandName).growthMovesBelow = true;
        control.font = ReportFont("Arial", 8);
        for (const char* line : lines)
            Lbl(line).visible = false;
        // The name is captured by value, because the string ends with this pass of the loop and
        // the handler runs much later.
        After(bandName, [this, memo](ReportBand&, bool&) { FillMemo(memo); });
    }
    After("grplArealOgNBeregn", [this](ReportBand&, bool&) {
        Lbl("txtEfterafgrGrundlag").caption =
            "Efterafgrødegrundareal 2003/04 (overføres fra rubrik e, side " + MarklisteSide + ")";
        Lbl("txtEfterafgrAreal").caption =
            "Areal med efterafgrøder i efteråret 2004 (overføres fra rubrik c, side " + MarklisteSide + ")";
    });

    // The labels hidden here are not removed, so base class code that still fills them keeps
    // working.
    ReportBand& calc = Band("FooterArealOgNBeregn");
    for (const char* name :
         {"numMaxNBehovEfterPrognose", "numPlanlagtSamletNForbrug", "txtDatoPlanUdarbejd",
          "txtDatoPlanSidsteRet", "lblAnvendtUndtagelsenJaKryds", "numMaxNBehovEfterPrognoseTekst",
          "numMaxNBehovEfterPrognoseRubrik", "numPlanlagtSamletNForbrugTekst",
          "numPlanlagtSamletNForbrugRubrik", "lblDatoPlan", "lblDatoRettet", "lblAnvendtUndtagelsen"})
        Lbl(name).visible = false;
    Lbl("numHandelsGdnMaxForPrognoseTekst").caption = "Samlet planlagt forbrug af kvælstof, rubrik o+p+q";
    // The 2003/04 quota is k - l + m with the prognosis as m; the planned use o + p + q is r.
    LetterRubrics({{"numSumProdukt", "m"},
                   {"numUdnytKravKgNIaltAndenOrgGdn", "o"},
                   {"numPlanlagtNIHandelsGdn", "p"},
                   {"numUdnytKravKgNIaltHusdyrGdn", "q"},
                   {"numHandelsGdnMaxForPrognose", "r"},
                   {"numMaxKvaelstofPL", "n-r"}});
    Lbl("numMaxKvaelstofPLTekst").caption =
        "Forskel mellem kvote og planlagt forbrug, rubrik n-r (må ikke være mindre end 0)";
    Figure(calc, "NumNbehovIAlt", "n", 0, 128,
           "Virksomhedens samlede kvælstofkvote (det maksimalt tilladte forbrug) rubrik k - l + m");
    Put(calc, "lblAnvendt", 0, 134, 140, "Erklæring om anvendelse af undtagelsen for kvægbrug");
    Put(calc, "lblAnvendtJa", 150, 134, 20);
    Memo& declaration = calc.Add<Memo>("mmoErklaering", 0, 139, 190, 4);
    declaration.font = ReportFont("Arial", 8);
    declaration.lines = {"Virksomheden har afgivet erklæring om anvendelse af undtagelsen på 2,3 DE/ha."};
    Memo& footnote = calc.Add<Memo>("mmoFodnote2", 0, 144, 190, 4);
    footnote.font = ReportFont("Arial", 8);
    footnote.lines = {"Rubrik n - r må ikke være mindre end 0."};
    // The reference to the declaration is taken before the footnote is added and used at print
    // time, so the band must keep its controls at fixed addresses. TSkemaA005 adds a further
    // handler to this band that relies on plannedUse_ and the declaration's visibility being set
    // here.
    After("FooterArealOgNBeregn", [this, &declaration](ReportBand&, bool&) {
        const auto& kvote = RecordForYear<NKvoteRec>(*nkvote_, Hoestaar);
        const auto& harm = RecordForYear<HarmoniRec>(*harmoni_, Hoestaar);
        // Rubric letters belong to the labels, not to the members: what the caption calls k - l +
        // m is computed from the members k, l and q.
        const double quota = AddM(SubM(k, l), q);
        Lbl("NumNbehovIAlt").caption = FmtReal0(quota);
        L = kvote.UdnytKravHusdyrGdn;
        double other = MissingReal;
        // A missing figure prints as 0 but stays missing in the sum. If it entered as 0, a plan
        // without any figures would total 0 instead of remaining missing.
        if (IsMissingInt(kvote.UdnytKravAndenOrgGdn)) {
            Lbl("numUdnytKravKgNIaltAndenOrgGdn").caption = FmtReal0(0);
        } else {
            other = IntToRealM(kvote.UdnytKravAndenOrgGdn);
            Lbl("numUdnytKravKgNIaltAndenOrgGdn").caption = FmtInt(kvote.UdnytKravAndenOrgGdn);
        }
        const double bought = AddM(kvote.PlanHandelsGdn1, kvote.PlanHandelsGdn2);
        Lbl("numPlanlagtNIHandelsGdn").caption = FmtReal0(bought);
        // With 1000 and 500 bought, 200 from other organic manure and 3000 from livestock manure,
        // this gives 4700.
        plannedUse_ = AddM(AddM(bought, other), L);
        Lbl("numHandelsGdnMaxForPrognose").caption = FmtReal0(plannedUse_);
        Lbl("numMaxKvaelstofPL").caption = FmtReal0(SubM(quota, plannedUse_));
        // Both date labels stand on the child band below, which prints after this one, so filling
        // them here is early enough.
        Lbl("txtDatoPlanUdarbejd2").caption = FmtDate(kvote.DatoPlanUdarbejdet);
        Lbl("txtDatoPlanSidsteRet2").caption = FmtDate(kvote.DatoPlanRettet);
        Lbl("lblAnvendtJa").caption = harm.Erklaering ? "Ja : X" : "Ja :  ";
        declaration.visible = harm.Erklaering != 0;
    });
    // TSkemaA005 finds this band by name and extends it downwards with the catch crops, so the
    // dates have to stay in its top 6.
    ReportBand& dates = Rapport.AddChild(calc, "cldbOpgoerNKvote", 6);
    Put(dates, "lblDatoPlan2", 0, 1, 40, "Plan udarbejdet:");
    Put(dates, "txtDatoPlanUdarbejd2", 40, 1, 25);
    Put(dates, "lblDatoRettet2", 70, 1, 40, "Sidst rettet:");
    Put(dates, "txtDatoPlanSidsteRet2", 110, 1, 25);

    // Skema A2 only without processed manure.
    After("grpAdresseSkemaA2", [this](ReportBand&, bool& print) {
        // Clearing print stops just this header; the rest of Skema A2 consists of bands of their
        // own and has to be disabled by name. A new Skema A2 band belongs in this list too.
        if (MedSkemaA3) {
            print = false;
            DisableBands({"grpAdresseSkemaA2", "grpNormproduktionPerHusdyrart", "sdtlHusdyrArt",
                          "FooterHdgUdbringning", "grpGoedningsPlanlaegning", "grpGoedningstype",
                          "sdtlGoedningstype", "FooterGoedningstypeIalt"});
        }
    });
    CreateA3();
}

// Lays out Skema A3 as two sub-details, livestock and then manure types, each with header, child
// band and footer. The first header decides for the whole form whether it prints, so it must stay
// ahead of the others.
void TSkemaA002::CreateA3() {
    SubDetail& livestock = Rapport.AddSubDetail("sbdA3Husdyrart", 5);
    ReportBand& address = Rapport.AddSubDetailHeader(livestock, "GrpA3Adresse", 22);
    address.forceNewPage = true;
    Put(address, "lblA3Overskrift", 0, 0, 190, "Skema A3: Forarbejdet husdyrgødning").font =
        ReportFont("Arial", 11, true);
    Put(address, "lblbruger1", 0, 6, 90);
    Memo& memo = address.Add<Memo>("memoAdresse4", 0, 10, 90, 4);
    memo.font = ReportFont("Arial", 8);
    Put(address, "lblTlfA3", 100, 6, 12, "Tlf.:");
    Put(address, "lbltlf", 112, 6, 40);
    // When Skema A3 is not wanted, every band of it is switched off from here, before the later
    // ones get their turn. A band added to Skema A3 has to be added to this list as well.
    address.beforePrint = [this](ReportBand&, bool& print) {
        print = MedSkemaA3;
        if (!print) {
            DisableBands({"GrpA3Adresse", "grpA3NormOverskrift", "sbdA3Husdyrart", "footA3Husdyrart",
                          "footA3Opgoerelse", "grpA3Uforarbejdet", "sbdA3Goedningstyper", "footA3Gdntyper"});
            return;
        }
        // The report name changes in the middle of the run, so a later run has to set it back, as
        // TSkemaA005::StartRun does.
        lblRapportNavn->caption = "Skema A3 (obligatorisk)";
        const auto& adr = RecordAt<AddresseInfoRec>(*adresse_, 0);
        Lbl("lblbruger1").caption = Text(adr.Navn);
        Lbl("lbltlf").caption = Text(adr.TlfNr);
        FillMemo("memoAdresse4");
    };
    ReportBand& heads = Rapport.AddChild(address, "grpA3NormOverskrift", 14);
    Put(heads, "lblA3Normproduktion", 0, 1, 190, "Normproduktion pr. husdyrart").font =
        ReportFont("Arial", 8, true);
    LivestockHeads(heads, A3Name, 7);
    LivestockColumns(*livestock.detail, A3Name);
    // Skema A3 lists the same records as Skema A2, whether A2 printed or not.
    livestock.first = [this] {
        // The cursor is shared with Skema A2 and would otherwise continue from where that form
        // left it; -1 stands before the first record.
        livestockCursor_ = -1;
        livestockPlaceholderDone_ = false;
    };
    livestock.needData = [this](bool& more) { LivestockNeedData(more); };
    livestock.detail->beforePrint = [this](ReportBand&, bool&) {
        const double corrected = LivestockRow(A3Name);
        // A placeholder row puts the sum back to missing, so the footer stays blank. The sum is
        // cleared in StartRun and not in first, so the rows may be walked just once per run.
        a3Nitrogen_ = livestockPlaceholder_ ? MissingReal : AddM(a3Nitrogen_, corrected);
    };
    ReportBand& foot = Rapport.AddSubDetailFooter(livestock, "footA3Husdyrart", 6);
    Figure(foot, "lblSumA3NettoKgNPrHusdyrHoldGdnType", "s", 0, 1, "Normproduktion i alt, kg N");
    foot.beforePrint = [this](ReportBand&, bool&) {
        s = a3Nitrogen_;
        Lbl("lblSumA3NettoKgNPrHusdyrHoldGdnType").caption = FmtReal1(a3Nitrogen_);
    };

    SubDetail& types = Rapport.AddSubDetail("sbdA3Goedningstyper", 5);
    // Despite its name this band is a header of the manure types: it prints above their rows, and
    // the unprocessed block follows as its child.
    ReportBand& processed = Rapport.AddSubDetailHeader(types, "footA3Opgoerelse", 38);
    Put(processed, "lblA3Forarbejdet", 0, 1, 190, "Forarbejdet husdyrgødning til rådighed, kg N").font =
        ReportFont("Arial", 8, true);
    const std::pair<const char*, const char*> processedRows[] = {
        {"lblStartKgNForarbejdet", "Lager ved planperiodens start"},
        {"lblUdbForarbejdetGdnEfterPeriodeSidsteAar", "Udbragt efter sidste planperiode"},
        {"lblNormProdKgN", "Normproduktion"},
        {"lblModtagetKgNHusdyrGdnIalt", "Modtages"},
        {"lblAfsatKgNHusdyrGdnIalt", "Afsættes"},
        {"lblTilFordelKgNHusdyrGdnIalt", "Til fordeling i alt"}};
    // Six rows, 5 apart, run from 6 to 31 and fit the band's height of 38. A further row needs a
    // taller band.
    double top = 6;
    for (const auto& [name, caption] : processedRows) {
        Put(processed, std::string(name) + "Tekst", 0, top, 100, caption);
        Put(processed, name, 110, top, 30, "", TextAlign::Right);
        top += 5;
    }
    processed.beforePrint = [this](ReportBand&, bool&) {
        const auto& fa = RecordForYear<ForarbejdetHusdyrGdnRec>(*forarbejdet_, Hoestaar);
        const double received = AddM(fa.Modtaget1, fa.Modtaget2);
        const double delivered = AddM(fa.Afsat1, fa.Afsat2);
        Lbl("lblStartKgNForarbejdet").caption = FmtReal0(fa.StartKgN);
        Lbl("lblUdbForarbejdetGdnEfterPeriodeSidsteAar").caption = FmtReal0(fa.UdbragtEfterPeriode);
        Lbl("lblNormProdKgN").caption = FmtReal0(fa.NormProdKgN);
        Lbl("lblModtagetKgNHusdyrGdnIalt").caption = FmtReal0(received);
        Lbl("lblAfsatKgNHusdyrGdnIalt").caption = FmtReal0(delivered);
        // The nesting amounts to start + production + received - delivered - spread after the
        // period. With 100, 500, 60 + 40, 30 and 20 it goes 40 - 30 = 10, 70, 570, 550 and finally
        // 650.
        Lbl("lblTilFordelKgNHusdyrGdnIalt").caption = FmtReal0(
            AddM(fa.StartKgN, SubM(AddM(fa.NormProdKgN, AddM(fa.Modtaget1, SubM(fa.Modtaget2, delivered))),
                                   fa.UdbragtEfterPeriode)));
    };
    ReportBand& unprocessed = Rapport.AddChild(processed, "grpA3Uforarbejdet", 48);
    Put(unprocessed, "lblA3Uforarbejdet", 0, 1, 190, "Uforarbejdet husdyrgødning til rådighed, kg N").font =
        ReportFont("Arial", 8, true);
    const std::pair<const char*, const char*> unprocessedRows[] = {
        {"lblStartKgNBlok2", "Lager ved planperiodens start"},
        {"lblNormProdKgNBlok2", "Normproduktion"},
        {"lblModtagetKgNHusdyrGdnIaltBlok2", "Modtages"},
        {"lblAfsatKgNHusdyrGdnIaltBlok2", "Afsættes"},
        {"lblTilFordelKgNHusdyrGdnIaltBlok2", "Til fordeling i alt"}};
    // Five rows from 6 leave top at 31, so the manure heads start at 38 in a band of 48.
    top = 6;
    for (const auto& [name, caption] : unprocessedRows) {
        Put(unprocessed, std::string(name) + "Tekst", 0, top, 100, caption);
        Put(unprocessed, name, 110, top, 30, "", TextAlign::Right);
        top += 5;
    }
    // The manure types' heads stand below the rows, with the room Skema A2 gives them.
    ManureHeads(unprocessed, A3Name, top + 7);
    unprocessed.beforePrint = [this](ReportBand&, bool&) {
        const auto& fa = RecordForYear<ForarbejdetHusdyrGdnRec>(*forarbejdet_, Hoestaar);
        const auto& gdn = RecordForYear<HusrdyrGdnRec>(*husdyrGdn_, Hoestaar);
        // The processed production is taken out of both production and deliveries, so it cancels
        // in the total. With Post2 3000, processed 500, delivered 800, start 200 and received 100,
        // the rows show 2500 and 300, and the total is 2500 + 200 + 100 - 300 = 2500.
        const double production = SubM(gdn.Post2, fa.NormProdKgN);
        const double delivered = SubM(gdn.AfsatKgN, fa.NormProdKgN);
        Lbl("lblStartKgNBlok2").caption = FmtReal0(gdn.StartKgN);
        Lbl("lblNormProdKgNBlok2").caption = FmtReal0(production);
        Lbl("lblModtagetKgNHusdyrGdnIaltBlok2").caption = FmtReal0(gdn.ModtagetKgN);
        Lbl("lblAfsatKgNHusdyrGdnIaltBlok2").caption = FmtReal0(delivered);
        Lbl("lblTilFordelKgNHusdyrGdnIaltBlok2").caption =
            FmtReal0(SubM(AddM(AddM(production, gdn.StartKgN), gdn.ModtagetKgN), delivered));
    };
    ManureColumns(*types.detail, A3Name);
    types.first = [this] {
        // The manure types use Skema A2's cursor as well, so it goes back before the first record
        // here too.
        manureCursor_ = -1;
        manurePlaceholderDone_ = false;
    };
    types.needData = [this](bool& more) { ManureNeedData(more); };
    types.detail->beforePrint = [this](ReportBand&, bool& print) {
        // Neither value is initialised, and both are added even when the row does not print, so
        // ManureRow has to set them whatever it returns.
        double kgN, used;
        print = ManureRow(A3Name, kgN, used);
        a3KgN_ = AddM(a3KgN_, kgN);
        a3Used_ = AddM(a3Used_, used);
    };
    ReportBand& total = Rapport.AddSubDetailFooter(types, "footA3Gdntyper", 18);
    ManureTotals(total, A3Name);
    total.beforePrint = [this](ReportBand&, bool&) {
        // The footer prints after the last row, when both sums are complete.
        v = a3Used_;
        Lbl("numA3KgTotalNIAltIAlt").caption = FmtReal0(a3KgN_);
        Lbl("numA3KgNMinUdnyttesIAlt").caption = FmtReal0(a3Used_);
    };
}

} // namespace kv::reports
