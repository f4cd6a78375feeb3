/*
 * Turns the 2003/04 form into the 2004/05 one: new quota columns in the field list, a quota that
 * starts from that list's sum, shifted rubric letters and a catch-crop statement. FieldRow adds
 * each row to two running sums, the list's footer copies them to b and c, and the nitrogen bands
 * further down read b, so those bands must print after the list. The handlers are added behind the
 * ones TSkemaA002 has registered and correct or complete what those wrote. StartRun clears the
 * sums before each run.
 */
#include "reports/frma005/skema_a005.h"

namespace kv::reports {

using namespace kv::report;

namespace {

// FieldRow blanks these columns on each row before filling them; the phosphorus and potassium
// columns are not among them.
const char* const NitrogenColumns[] = {"numMaxN",       "numForfrugt", "numForhUdb",
                                       "numAftaltKorr", "numIAlt",     "numMaxNIAlt"};

} // namespace

void TSkemaA005::StartRun() {
    TSkemaA002::StartRun();
    // An earlier run may have left the name of Skema A3 in this label.
    lblRapportNavn->caption = "Skema A";
    quotaSum005_ = catchCropSum005_ = MissingReal;
    for (const char* name : {"CHBOphoerFelter", "ChlbMarkListeChildBand"})
        Band(name).enabled = false;
}

// TSkemaA002 has to build its form first, since nearly everything here moves, hides or relabels
// controls by name. A label missing there would have to be created before it is used.
void TSkemaA005::CreateForm() {
    TSkemaA002::CreateForm();
    // The plant-cover column gives way to the parts of the quota.
    ReportBand& head = Band("grpMarkliste");
    head.height = 14;
    for (const char* name : {"numArealPlantedaekke", "hdnumArealPlantedaekke"})
        Lbl(name).visible = false;
    // The columns touch: each left is the previous left plus the previous width, from 97 to 173.4
    // + 16.6 = 190. Changing one width means moving all columns to its right.
    struct Column {
        const char* name;
        double left, width;
        const char* head;
    };
    // The 6.5 pt heads keep two of their blanks from the head before them.
    constexpr double HeadInset = 1.3;
    // Nine narrow columns: the heads break where the form hyphenates them (soft hyphens, shown
    // only where a line breaks).
    // Each holds its most negative figure three blanks clear of the one before: the quota in all
    // eight digits, the catch-crop area five, the sum of the corrections four; the crop and
    // previous-crop columns give way to them (a longer name is cut a blank short of the next
    // column).
    const Column columns[] = {{"numArealEfterAfgr", 97, 14.3, "Efter\u00ADafgr. efter\u00ADåret 2005, ha"},
                              {"numMaxN", 111.3, 8.5, "Grund norm"},
                              {"numForfrugt", 119.8, 8.1, "For\u00ADfrugts værdi"},
                              {"numForhUdb", 127.9, 8.1, "For\u00ADhøjet ud\u00ADbytte"},
                              {"numAftaltKorr", 136, 10.5, "Aftalt korr."},
                              {"numIAlt", 146.5, 10.5, "N-kvote, kg N/ha"},
                              {"numP", 157, 8.2, "kg P/ha"},
                              {"numK", 165.2, 8.2, "kg K/ha"},
                              {"numMaxNIAlt", 173.4, 16.6, "Kg N i alt"}};
    // The previous-crop column ends at 76 + 21 = 97, exactly where the first numeric column
    // begins. The empty prefix is the row's label, "hd" its head.
    for (const char* prefix : {"", "hd"}) {
        Lbl(std::string(prefix) + "txtAfgroede1").width = 27;
        Lbl(std::string(prefix) + "txtForfrugt").left = 76;
        Lbl(std::string(prefix) + "txtForfrugt").width = 21;
    }
    ReportBand& row = Band("sbdtMarkListe");
    for (const Column& column : columns) {
        // Some columns exist in the inherited form and are just moved; the others are created with
        // their head first. After this both kinds take the same path.
        if (!HasLabel(column.name)) {
            Put(row, column.name, column.left, 0.5, column.width, "", TextAlign::Right);
            Label& label = Put(head, std::string("hd") + column.name, column.left, 1, column.width,
                               column.head, TextAlign::Right);
            label.font = ReportFont("Arial", 8, true);
            label.wordWrap = true;
        }
        Lbl(column.name).left = column.left;
        Lbl(column.name).width = column.width;
        // The heads wrap a little short of the column before, so that two never read as one.
        Label& heading = Lbl(std::string("hd") + column.name);
        // Left edge and width change by the same amount, so the head keeps the right edge of its
        // figures: the first one runs from 98.3 to 111.3.
        heading.left = column.left + HeadInset;
        heading.width = column.width - HeadInset;
        heading.height = head.height - 2; // four lines; a fifth pushes the rows down
        heading.caption = column.head;
        heading.font = ReportFont("Arial", 6.5, true);
    }
    // FieldRow has to run after the inherited handler, because it puts the code in front of the
    // crop name already in the label.
    After("sbdtMarkListe", [this](ReportBand&, bool&) { FieldRow(); });

    for (const char* name : {"numArealPlantedaekkeIalt", "numArealPlantedaekkeIaltRubrik", "numNKvoteSum",
                             "numEkstraKvoteIaltSum", "lblEkstraKvoteIalt", "lblSum", "txtHarmoniareal",
                             "lblHarmoniareal", "numMaxNIAltSum", "numMaxNIAltSumRubrik", "lblMaxNIAltSum"})
        Lbl(name).visible = false;
    ReportBand& foot = Band("footMarkliste");
    // Read after the loop above has placed the column, so the sum gets the new position, 173.4,
    // and not the inherited one.
    const double quotaLeft = Lbl("numMaxNIAlt").left, quotaWidth = Lbl("numMaxNIAlt").width;
    Put(foot, "numMaxNBehov_Sum", quotaLeft, 1, quotaWidth, "", TextAlign::Right);
    Put(foot, "numMaxNBehov_SumRubrik", quotaLeft, 5, quotaWidth, "(b)", TextAlign::Right);
    // The sums stand under their columns.
    for (const char* name : {"numArealEfterAfgrSum", "numArealEfterAfgrSumRubrik"}) {
        Lbl(name).left = Lbl("numArealEfterAfgr").left;
        Lbl(name).width = Lbl("numArealEfterAfgr").width;
    }
    After("footMarkliste", [this](ReportBand&, bool&) {
        // The sums are complete here because the footer prints after the last row. FmtFixed0
        // writes 2950 without the thousands point that FmtReal0 puts into 2.874.
        b = quotaSum005_;
        c = catchCropSum005_;
        Lbl("numMaxNBehov_Sum").caption = FmtFixed0(b);
        Lbl("numArealEfterAfgrSum").caption = FmtFixed1(c);
    });

    for (const char* figure : {"numEfterafgrOverskudTidligereAar", "numEfterafgrGrundlag", "numEfterafgrKrav",
                               "numEfterafgrAreal", "numEfterafgrOverskud"})
        for (const std::string suffix : {"", "Tekst", "Rubrik"})
            Lbl(figure + suffix).visible = false;
    // This replaces the text the inherited handler wrote. MarklisteSide is read at print time,
    // when the field list has been laid out.
    After("grplArealOgNBeregn", [this](ReportBand&, bool&) {
        Lbl("numMaxKvaelstof").caption = FmtFixed0(b);
        Lbl("txtMaxKvaelstof").caption = "Kvælstofkvote før fradrag for forfrugtsværdi af efterafgrøder og "
                                         "korrektion for kvælstofprognose "
                                         "(rubrik b overføres fra side " +
                                         MarklisteSide + ")";
    });

    Lbl("NumNbehovIAltTekst").caption =
        "Virksomhedens samlede kvælstofkvote (det maksimalt tilladte forbrug) rubrik l - m + n";
    // The 2004/05 quota l - m + n starts from the field list's quota b as l, so every later
    // figure moves one letter on; s to æ are the catch crops'.
    Lbl("numHandelsGdnMaxForPrognoseTekst").caption = "Samlet planlagt forbrug af kvælstof, rubrik p+q+r";
    Lbl("numMaxKvaelstofPLTekst").caption =
        "Forskel mellem kvote og planlagt forbrug, rubrik o - (p+q+r) (må ikke være mindre end 0)";
    // The footnote was made as a Memo by TSkemaA002, which is what allows the unchecked cast.
    static_cast<Memo&>(*Band("FooterArealOgNBeregn").Find("mmoFodnote2")).lines = {
        "Rubrik o - (p+q+r) må ikke være mindre end 0."};
    // The total carries its formula as rubric and the difference has none, so the letters end at r
    // and the catch crops can go on from s.
    LetterRubrics({{"numMaxKvaelstof", "l"},
                   {"NumForFrugtsvaerdisum", "m"},
                   {"numSumProdukt", "n"},
                   {"NumNbehovIAlt", "o"},
                   {"numUdnytKravKgNIaltAndenOrgGdn", "p"},
                   {"numPlanlagtNIHandelsGdn", "q"},
                   {"numUdnytKravKgNIaltHusdyrGdn", "r"},
                   {"numHandelsGdnMaxForPrognose", "p+q+r"},
                   {"numMaxKvaelstofPL", ""}});
    // Runs after TSkemaA002's handler on the same band, which has set plannedUse_ and the
    // declaration's visibility. Its quota and difference are overwritten below.
    After("FooterArealOgNBeregn", [this](ReportBand& band, bool&) {
        // Without the declaration its footnote takes its place and the band ends there.
        ReportControl& declaration = *band.Find("mmoErklaering");
        ReportControl& footnote = *band.Find("mmoFodnote2");
        // With the declaration at 139 the footnote stands at 144 and the band is 150 high; without
        // it, 139 and 145. Both are set every time, so an earlier run leaves nothing behind.
        footnote.top = declaration.visible ? declaration.top + 5 : declaration.top;
        band.height = footnote.top + 6;
        const auto& kvote = RecordForYear<NKvoteRec>(*nkvote_, Hoestaar);
        l = b;
        // For 10.5 ha and a factor of 12 this is 126, which is then subtracted from the field
        // list's quota.
        m = MulM(kvote.ArealEfterAfgrForfrugt, IntToRealM(kvote.ForfrugtFaktor));
        Lbl("NumForFrugtsvaerdisum").caption = FmtReal0(m);
        n = FillPrognosis();
        // With 2950 from the field list and a prognosis of 50 the quota is 2950 - 126 + 50 = 2874.
        // A missing quota leaves both its own label and the difference blank.
        const double quota = AddM(n, SubM(l, m));
        Lbl("NumNbehovIAlt").caption = IsMissingReal(quota) ? "" : FmtReal0(quota);
        // A missing planned use leaves the quota itself as the difference.
        Lbl("numMaxKvaelstofPL").caption = IsMissingReal(quota) ? "" : FmtReal0(SubM(quota, plannedUse_));
    });

    ReportBand& catchCrops = Band("cldbOpgoerNKvote");
    catchCrops.height = 56;
    double top = 8;
    // Adds one line and moves top on by 5. The first line stands at 12 and the ninth at 52, inside
    // the height of 56; a further line needs a taller band.
    auto line = [&](const char* name, const char* rubric, const char* caption) {
        Figure(catchCrops, name, rubric, 0, top, caption);
        top += 5;
    };
    Put(catchCrops, "lblOpgoerEfterAfgr", 0, top - 1, 190, "Opgørelse af efterafgrøder").font =
        ReportFont("Arial", 8, true);
    top += 4;
    line("lblFritagetEftAfgr", "s", "Virksomheden er fritaget for reglerne om efterafgrøder");
    line("lblUdbragtDESidsteAar", "t",
         "Der er udbragt husdyrgødning svarende til mere end 0,8 DE/ha sidste år");
    line("lblEftAfgrGrundAreal", "u", "Efterafgrødegrundareal");
    line("lblOverfortEfterAfgr", "v", "Overført overskud af efterafgrøder fra tidligere år");
    line("lblArealMedEftAfgr", "w", "Areal med efterafgrøder");
    line("lblArealKravFoerReduk", "x", "Krav til efterafgrøder før reduktion");
    line("lblArealKravReduk", "y", "Reduktion af kravet");
    line("lblArealKravEftReduk", "z", "Krav til efterafgrøder efter reduktion");
    // The requirement carried over stands left of the rubric of its line.
    Put(catchCrops, "lblArealKravEftRedukOverfoert", 110, top, 30, "", TextAlign::Right);
    line("lblEfterAfgrOverskudEftIAar", "æ", "Overskud af efterafgrøder, der kan overføres");
    After("cldbOpgoerNKvote", [this](ReportBand&, bool&) {
        const auto& pd = RecordForYear<PlantedaekkeRec>(*plantedaekke_, Hoestaar);
        Lbl("lblFritagetEftAfgr").caption = pd.Flag2 ? "Ja: X" : "Ja:";
        Lbl("lblUdbragtDESidsteAar").caption = pd.UdbragtDESidsteAar ? "Ja: X" : "Ja:";
        Lbl("lblEftAfgrGrundAreal").caption = FmtReal1(pd.EfterAfgrGrundareal);
        Lbl("lblOverfortEfterAfgr").caption = FmtReal1(pd.EfterAfgrOverskudTidl);
        Lbl("lblArealMedEftAfgr").caption = FmtReal1(pd.ArealMedEfterAfgr);
        // The record holds the requirement after the reduction, so the one before it is found by
        // adding the reduction back: 5.0 + 1.5 = 6.5.
        Lbl("lblArealKravFoerReduk").caption = FmtReal1(AddM(pd.KravEfterReduktion, pd.Reduktion));
        Lbl("lblArealKravReduk").caption = FmtReal1(pd.Reduktion);
        Lbl("lblArealKravEftReduk").caption = FmtReal1(pd.KravEfterReduktion);
        Lbl("lblArealKravEftRedukOverfoert").caption = FmtReal1(pd.KravEfterReduktion);
        Lbl("lblEfterAfgrOverskudEftIAar").caption = FmtReal1(pd.EfterAfgrOverskud);
    });
}

// Completes a row the inherited handler has filled: codes before the names, the quota's parts, and
// the row's share of both sums. It returns early where data are missing, so what must print anyway
// has to come before the return concerned.
void TSkemaA005::FieldRow() {
    if (markPlaceholder_)
        return;
    // Labels keep their caption from row to row, so without this a row that returns early would
    // show the figures of the row above.
    for (const char* name : NitrogenColumns)
        Lbl(name).caption = FmtReal0(MissingReal);
    const auto& dm = Delmark();
    const MarkAfgrListeRec* crop = CurrentCrop();
    // The name is taken out before the label is overwritten: "Vinterhvede" becomes "(11)
    // Vinterhvede", and without a crop the prefix is "(intet)".
    const std::string cropName = Lbl("txtAfgroede1").caption;
    Lbl("txtAfgroede1").caption =
        (crop != nullptr ? "(" + std::to_string(crop->AfgroedeKode) + ") " : std::string("(intet) ")) +
        cropName;
    Lbl("txtForfrugt").caption = "(" + std::to_string(dm.ForfrugtKode) + ") " + Text(dm.Forfrugt);
    if (crop == nullptr)
        return;
    const MarkAfgrInfoRec* info = CropInfo(crop->AfgroedeId, &Hoestaar);
    // A crop without norms adds nothing to either sum, so even the catch-crop area of its
    // sub-field is left out.
    if (info == nullptr)
        return;
    Lbl("numMaxN").caption = FmtReal0(info->NNormKvote);
    // The catch-crop area counts once per sub-field, on the row that prints it.
    if (LastCropRow())
        catchCropSum005_ = AddM(catchCropSum005_, dm.ArealEfterAfgr);
    // The value is stored as a positive number and shown as a deduction: 12 prints as -12. A
    // missing one stays blank.
    Lbl("numForfrugt").caption = IsMissingInt(info->ForfrugtVaerdi)
                                     ? FmtReal0(MissingReal)
                                     : FmtReal0(MulM(-1, IntToRealM(info->ForfrugtVaerdi)));
    Lbl("numForhUdb").caption = FmtReal0(info->NKorrUdbytte);
    Lbl("numAftaltKorr").caption = FmtInt(AddIntM(info->AftaltKorrektion, info->EkstraN));
    // The parts shown so far stay on the row, but without a norm there is no total, no quota and
    // no addition to b.
    if (IsMissingReal(info->NNorm))
        return;
    // Here a missing correction counts as zero, so a row with a norm always gets a total: 100 + 0
    // + 20 = 120. The sum starts from NNorm, not from the NNormKvote shown in numMaxN.
    const double agreed = IsMissingInt(info->AftaltKorrektion) ? 0 : info->AftaltKorrektion;
    const double extra = IsMissingInt(info->EkstraN) ? 0 : info->EkstraN;
    const double total = AddM(AddM(info->NNorm, agreed), extra);
    Lbl("numIAlt").caption = FmtReal0(total);
    // The total is per hectare, so 120 on 2.5 ha gives 300, which goes into the field list's sum.
    const double quota = MulM(total, dm.Areal);
    Lbl("numMaxNIAlt").caption = FmtReal0(quota);
    quotaSum005_ = AddM(quotaSum005_, quota);
}

} // namespace kv::reports
