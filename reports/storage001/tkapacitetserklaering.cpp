/*
 * Prints the statement of each manure store's capacity. CreateForm lays out two lists over the
 * same stores, first attachment lines and then capacity lines, and hooks callbacks that read the
 * data only at print time. AssignData has to come first, since those callbacks follow the list
 * pointers without a check. Each list has its own cursor, which Step moves to a store of year_,
 * while Counts decides whether that store prints. HasData applies the same Counts rule, so a run
 * with no line to show can be refused before printing.
 */
#include "reports/storage001/tkapacitetserklaering.h"

#include "reports/framework/value_helpers.h"

#include <algorithm>

namespace kv::reports {

using namespace kv::report;

namespace {

const char* const RequestEjendom = "EjendomInfo";
const char* const RequestPeriode = "Periode";
const char* const RequestAdresse = "AddresseInfo";
const char* const RequestStores = "OrgGdnLagre";

// The last column ends exactly here (164 + 26), so widening one column means taking the room from
// another.
constexpr double Width = 190;

// Each label starts 4 high on one line; a caller that needs more changes wordWrap or height on the
// returned label. The reference also lets callbacks fill the caption at print time.
Label& Text(ReportBand& band, const std::string& name, double left, double top, double width,
            const std::string& caption, TextAlign align = TextAlign::Left, bool bold = false,
            double size = 8) {
    Label& label = band.AddLabel(name, left, top, width, 4, caption);
    label.font = ReportFont("Arial", size, bold);
    label.alignment = align;
    return label;
}

Shape& Rule(ReportBand& band, const std::string& name, double left, double top, double width) {
    Shape& line = band.Add<Shape>(name, left, top, width, 0.3);
    line.shape = ShapeType::HorizontalLine;
    return line;
}

// The name is a suffix: "IAlt" gives lblKolIAlt, lblEnhedIAlt and lblIAlt. The order of Columns
// must match the captions and the cells indexes in CreateForm, and the unit test on index 5.
// Neighbouring columns keep a gap of 1, for example 51 + 22 = 73 and the next starts at 74.
struct Column {
    const char* name;
    double left;
    double width;
};

// Store, present, projected, total, sufficient capacity, months, extra capacity.
const Column Columns[] = {{"Lager", 0, 50},   {"NuKapacitet", 51, 22},     {"ProjKapacitet", 74, 22},
                          {"IAlt", 97, 22},   {"Tilstraekkelig", 120, 24}, {"Mdr", 145, 18},
                          {"Ekstra", 164, 26}};

} // namespace

// The names in dataSets are the constants AssignData looks up, so what is requested and what is
// read stay in step.
DllInfo StorageInfo() {
    DllInfo info;
    info.no = 10006;
    info.validFrom = EncodeDate(2002, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Kapacitetsopgørelse";
    info.dataSets = {RequestEjendom, RequestPeriode, RequestAdresse, RequestStores};
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"};
    return info;
}

// Reads no data set, so the form can be built before AssignData. Callbacks hold references to
// labels owned by the report, but the local vectors block and cells are captured by copy because
// they end with this method.
void TKapacitetserklaering::CreateForm() {
    UsePreviewWithoutPagingKeys();
    TBasisRapport::CreateForm();
    functions_.Register("GROUPTRIGGER", {"GROUPTRIGGER(<X>", "7S", "Korvane",
                                         [this](const std::vector<ExpressionValue>& args) {
                                             return groupTrigger_.Calculate(args);
                                         }});
    lblRapportNavn->caption = "Kapacitetsopgørelse for husdyrgødning";
    // Step increments before it looks, so both cursors start at -1. Resetting them here lets a
    // print after a preview begin again at the first store instead of past the end.
    Rapport.beforePrint = [this](BandReport&, bool&) {
        year_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar;
        attachmentCursor_ = capacityCursor_ = -1;
    };
    Label& user = phbRap->AddLabel("lblBrugerNavn", 12, 10, 60, 5, "");
    phbRap->beforePrint = [this, &user](ReportBand&, bool&) {
        const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
        // The period text starts one year before the year the stores are matched on: FraAar 2005
        // and TilAar 2005 print as "2004/2005".
        lblPeriode->caption =
            "Planperiode " + FmtFixed0(periode.FraAar - 1.0) + "/" + FmtFixed0(periode.TilAar);
        user.caption = DataSets().Text(RecordAt<AddresseInfoRec>(*adresse_, 0).Navn);
    };
    pfbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
        lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
        lblbruger->caption = DataSets().Text(ejendom.Bruger);
        lblejendom->caption = DataSets().Text(ejendom.Ejendom);
    };

    // The introduction and one attachment line per counting store.
    SubDetail& attachments = Rapport.AddSubDetail("sbdPrimetxt", 5);
    ReportBand& intro = Rapport.AddSubDetailHeader(attachments, "grpPrimeTxt", 62);
    Text(intro, "lblOverskrift", 0, 2, Width,
         "Opgørelse af tilstrækkelig opbevaringskapacitet for husdyrgødning", TextAlign::Left, true, 11);
    Text(intro, "lblOpgoerelseFor", 0, 11, 30, "Opgørelse for:", TextAlign::Left, true);
    std::vector<Label*> block;
    const char* const blockNames[] = {"lblNavn",     "lblAdresse1", "lblAdresse2",
                                      "lblAdresse3", "lblPostNrBy", "lblSENr"};
    // Six rows at 4.5 apart put the last at 33.5, ending at 37.5 and clear of the period line at
    // 41.
    for (size_t i = 0; i < std::size(blockNames); ++i)
        block.push_back(&Text(intro, blockNames[i], 31, 11 + 4.5 * i, 100, ""));
    Label& period = Text(intro, "lblBeregning", 0, 41, Width, "");
    Text(intro, "lblGrundlag", 0, 48, Width,
         "Som grundlag for opgørelsen henvises til vedlagte oversigter for:");
    Text(intro, "lblDriftstype", 5, 53, 100, "Driftstype og husdyrgødning");
    // The labels have fixed places, so an empty address line leaves a gap rather than moving the
    // postcode up.
    intro.beforePrint = [this, block, &period](ReportBand&, bool&) {
        const auto& a = RecordAt<AddresseInfoRec>(*adresse_, 0);
        block[0]->caption = DataSets().Text(a.Navn);
        block[1]->caption = DataSets().Text(a.Adresse1);
        block[2]->caption = DataSets().Text(a.Adresse2);
        block[3]->caption = DataSets().Text(a.Adresse3);
        block[4]->caption = FmtIntPlain(a.PostNr) + " " + DataSets().Text(a.By);
        block[5]->caption = "SE NR: " + DataSets().Text(a.SENr);
        const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
        period.caption = "Beregningen er vist for planperioden " + FmtFixed0(periode.FraAar - 1.0) + "/" +
                         FmtFixed0(periode.TilAar);
    };
    // Moves the cursor before the detail band prints; the band's beforePrint then reads the store
    // the cursor stands on.
    attachments.needData = [this](bool& more) { more = Step(attachmentCursor_); };
    Label& attachment = Text(*attachments.detail, "lblLagerregnskab", 5, 0.5, 150, "");
    attachments.detail->beforePrint = [this, &attachment](ReportBand&, bool& print) {
        const auto& store = Store(attachmentCursor_);
        // Step passes over other years only, so a store with a negative BeholdningFaktor still
        // arrives here and has to be held back.
        print = Counts(store);
        attachment.caption = "Lagerregnskab for lageret: " + DataSets().Text(store.LagerNavn);
    };

    // The capacity lines under their heads, then the legal text and the signatures.
    SubDetail& capacities = Rapport.AddSubDetail("sbdGdnLagre", 5);
    ReportBand& spacer = Rapport.AddSubDetailHeader(capacities, "grpLandmandsnavn", 6);
    ReportBand& heads = Rapport.AddChild(spacer, "grpGdnLagre", 14);
    Rule(heads, "shpKolonner", 0, 0.5, Width);
    const char* const captions[] = {
        "Lager", "Nuværende kapacitet", "Projekteret kapacitet", "I alt kapacitet", "Tilstrækkelig kapacitet",
        "",      " Ekstra kapacitet"};
    for (size_t i = 0; i < std::size(Columns); ++i) {
        const Column& c = Columns[i];
        const TextAlign align = i == 0 ? TextAlign::Left : TextAlign::Right;
        // Two words of a head do not fit one column's width: they wrap to a second line.
        if (*captions[i] != '\0')
            Text(heads, std::string("lblKol") + c.name, c.left, 1.2, c.width, captions[i], align, true, 7)
                .wordWrap = true;
        // Index 5 is the months column, the one figure not in cubic metres. The store name in
        // column 0 has no unit.
        if (i > 0)
            Text(heads, std::string("lblEnhed") + c.name, c.left, 8.2, c.width, i == 5 ? "mdr" : "m3", align,
                 false, 7);
    }
    Rule(heads, "shpKolonnerBund", 0, 12.6, Width);
    capacities.needData = [this](bool& more) { more = Step(capacityCursor_); };
    std::vector<Label*> cells;
    for (size_t i = 0; i < std::size(Columns); ++i)
        cells.push_back(&Text(*capacities.detail, std::string("lbl") + Columns[i].name, Columns[i].left, 0.5,
                              Columns[i].width, "", i == 0 ? TextAlign::Left : TextAlign::Right));
    // A store's name wider than its column takes a second line rather than run into the figures.
    cells[0]->wordWrap = true;
    // Held-back stores return before any figure is worked out. The fixture's first store gives
    // total 800 + 200 = 1000, sufficient 50 + 700 × 1 = 750 and extra 250.
    capacities.detail->beforePrint = [this, cells](ReportBand&, bool& print) {
        const auto& store = Store(capacityCursor_);
        print = Counts(store);
        if (!print)
            return;
        const double total = MulIntRealM(AddIntM(store.NuKapacitet, store.ProjKapacitet), 1.0);
        // The need follows the period's peak holding, not its last or average one, as the
        // explanation under the table tells the reader.
        const double largest = *std::max_element(std::begin(store.Beholdning), std::end(store.Beholdning));
        const double sufficient = AddM(store.Stoedpude, MulM(largest, store.BeholdningFaktor));
        cells[0]->caption = DataSets().Text(store.LagerNavn);
        cells[1]->caption = FmtInt(store.NuKapacitet);
        // Without a projected capacity this cell prints blank, while the total beside it still
        // shows the present capacity.
        cells[2]->caption = FmtInt(store.ProjKapacitet);
        cells[3]->caption = FmtReal0(total);
        cells[4]->caption = FmtReal0(sufficient);
        cells[5]->caption = FmtInt(store.KapacitetMdr);
        // Not cut off at zero: a total of 100 against a sufficient 110 prints as -10, which shows
        // the shortage.
        cells[6]->caption = FmtReal0(SubM(total, sufficient));
    };
    ReportBand& legal = Rapport.AddSubDetailFooter(capacities, "bdGdnLagre", 96);
    Label& explanation =
        Text(legal, "lblForklaring", 0, 3, Width,
             "Den tilstrækkelige kapacitet i kubikmeter opgøres som planperiodens største beholdning "
             "i lageret plus en stødpudemængde. Data fremgår af vedlagte lagerregnskab for lageret.");
    // The text needs two lines; height 8 from top 3 ends at 11, before the legal text at 14.
    explanation.wordWrap = true;
    explanation.height = 8;
    // One sentence split by hand over three labels 4 apart, none of them wrapping. A changed text
    // has to be divided again so that each part fits its line.
    Text(legal, "lblLov1", 0, 14, Width,
         "Beregningen af tilstrækkelig kapacitet overholder reglerne om udbringning af husdyrgødning i "
         "Miljøministeriets bekendtgørelse nr. 604 af ",
         TextAlign::Left, false, 7);
    Text(legal, "lblLov2", 0, 18, Width,
         "15. juli 2002 om erhvervsmæssigt dyrehold, husdyrgødning, ensilage m.v. og i Fødevareministeriets "
         "bekendtgørelse nr. 676 af 16. juli 2003 ",
         TextAlign::Left, false, 7);
    Text(legal, "lblLov3", 0, 22, Width, "om anvendelse af gødning og om plantedække. ", TextAlign::Left,
         false, 7);
    Text(legal, "lblKonsulentErklaering", 0, 32, Width,
         "Beregningerne er udført efter gældende normer og ejers oplysninger:");
    Text(legal, "lblKonsulentDato", 0, 44, 50, "Den ____/____-_______");
    // The signature line lies level with the bottom of the date text (44 + 4), with the signer's
    // caption just below it. The owner's block repeats this 30 further down.
    Rule(legal, "shpKonsulent", 80, 48, 90);
    Text(legal, "lblKonsulent", 80, 49, 90, "Konsulent", TextAlign::Center);
    Text(legal, "lblEjerErklaering", 0, 62, Width,
         "Ejer erklærer med sin underskrift, at ovenstående oplysninger er korrekte:");
    Text(legal, "lblEjerDato", 0, 74, 50, "Den ____/____-_______");
    Rule(legal, "shpEjer", 80, 78, 90);
    Text(legal, "lblEjer", 80, 79, 90, "Ejer/Bruger", TextAlign::Center);

    ReportBand& remarks = Rapport.AddBand(BandType::Summary, "bndBemaerkning", 34);
    Text(remarks, "lblBemaerkninger", 0, 2, 60, "Bemærkninger:", TextAlign::Left, true);
    for (int i = 0; i < 3; ++i)
        Rule(remarks, "shpBemaerkning" + std::to_string(i + 1), 0, 14 + 8.0 * i, Width);
}

// The base class must accept the data before the lists are looked up. A lookup that fails inside
// Guard is reported as error 6, as happens with an empty AddresseInfo. The members point at the
// data set's own lists and hold no copies.
bool TKapacitetserklaering::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        ejendom_ = &DataSets().List(RequestEjendom);
        periode_ = &DataSets().List(RequestPeriode);
        adresse_ = &DataSets().List(RequestAdresse);
        stores_ = &DataSets().List(RequestStores);
        return true;
    });
}

// Sets year_ itself because Counts compares against it and the report's beforePrint has not run
// yet. Stores of 2005 with factor -1 and of 2004 with factor 1 give false for the year 2005.
bool TKapacitetserklaering::HasData() {
    if (periode_ == nullptr || stores_ == nullptr)
        return false;
    year_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar;
    for (int32_t i = 0; i < stores_->count; ++i)
        if (Counts(Store(i)))
            return true;
    return false;
}

// Zero is a valid factor: the store prints and its sufficient capacity is then Stoedpude alone.
bool TKapacitetserklaering::Counts(const OrgGdnLagreRec& store) const {
    return store.Aar == year_ && store.BeholdningFaktor >= 0;
}

// With year_ 2005 and stores of 2004, 2005 and 2005, the cursor goes from -1 to 1, then 2, then 3
// with false. Further calls stay false.
bool TKapacitetserklaering::Step(int& cursor) const {
    ++cursor;
    // The bound is tested first so that Store is not asked for an index past the list.
    while (cursor < stores_->count && Store(cursor).Aar != year_)
        ++cursor;
    return cursor < stores_->count;
}

} // namespace kv::reports
