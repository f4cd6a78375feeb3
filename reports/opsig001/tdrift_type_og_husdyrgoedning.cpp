/*
 * Prints, for one plan year, the herd in animal units, the harmony figures, the manure received
 * and delivered, and the manure analyses. CreateForm only builds bands and hangs handlers on them;
 * the lists bound by AssignData are read when a handler runs. StartRun opens each run by sorting
 * holdings and events and resetting the cursors, flags and sums the handlers share. List sections
 * then fetch lines through Step, detail handlers refill one reused row of labels, and the herd and
 * event footers print the sums gathered on the way. The harmony band must print before the advice
 * band, which reuses two of its figures.
 */
#include "reports/opsig001/tdrift_type_og_husdyrgoedning.h"

#include "platform/number_text.h"
#include "reports/framework/sort_comparers.h"
#include "reports/framework/value_helpers.h"

#include <cmath>
#include <cstring>

namespace kv::reports {

using namespace kv::report;

namespace {

// The order is tied to AssignData: entry i is fetched into the i-th list pointer there, so both
// must change together. The strings are lookup keys, Husrdyrhold included, and must match the data
// set names to the letter.
const char* const Requests[] = {"EjendomInfo", "Periode",  "AddresseInfo",   "Husrdyrhold", "Harmoni",
                                "Arealsum",    "AfsatGdn", "HusdyrGdnHaend", "NavneListe"};

// Right edge of the layout, in the units of the label positions: the last event column ends at 170
// + 20 = 190 and the last analysis column at 164 + 26 = 190.
constexpr double Width = 190;
// Values of HaendelsesType that this report reads. All three kinds come in the one events list; a
// record of another kind gets no line in either section.
constexpr int32_t Received = 1;
constexpr int32_t Delivered = 4;
constexpr int32_t Analysis = 6;

// Returns the new label so that the caller can set wordWrap or keep it for a beforePrint handler.
// Handlers use these references long after the Build method has returned, so a label must stay at
// its address while more are added to the band.
Label& Text(ReportBand& band, const std::string& name, double left, double top, double width,
            const std::string& caption, TextAlign align = TextAlign::Left, bool bold = false,
            double size = 8) {
    Label& label = band.AddLabel(name, left, top, width, 4, caption);
    label.font = ReportFont("Arial", size, bold);
    label.alignment = align;
    return label;
}

void Rule(ReportBand& band, const std::string& name, double top) {
    Shape& line = band.Add<Shape>(name, 0, top, Width, 0.3);
    line.shape = ShapeType::HorizontalLine;
}

// The DE column of an animal group: 0 cattle, sheep and goats, 1 pigs, 2 other, 3 poultry and
// fur animals; -1 for none.
int GroupColumn(int32_t group) {
    // Groups 1 and 5 share the first column. A number outside 1 to 5, such as 6, gives -1, which
    // callers must test before using the result as an array index.
    switch (group) {
    case 1:
    case 5:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return -1;
    }
}

// A qualifier's caption and its figure a blank apart, so that the two do not run into one word
// ("kg mælk 8.000").
std::string Qualifier(const std::string& caption, double value) {
    // empty() is tested before back(), which is undefined on an empty string. "kg mælk" with 8000
    // gives "kg mælk 8.000"; a caption already ending in a blank gets no second one.
    const std::string figure = FmtReal0(value);
    return caption.empty() || caption.back() == ' ' ? caption + figure : caption + " " + figure;
}

// A limit that could not be computed prints nothing (a "Max." alone would say there is one); a
// limit below 0 prints its caption and a blank, as the form has it.
std::string LimitText(const char* prefix, double value) {
    // The missing value is sorted out before the comparison with 0, which is meant for real
    // figures only. A value of 14.5 with the prefix "Max. " gives "Max. 14,5".
    if (IsMissingReal(value))
        return "";
    return std::string(prefix) + (value < 0 ? " " : FmtReal1(value));
}

} // namespace

DllInfo OperationTypeInfo() {
    DllInfo info;
    info.no = 160;
    info.validFrom = EncodeDate(2002, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Driftstype og Husdyrgødning";
    // Filled from the same table AssignData reads, so the library asks for exactly the data sets
    // it later looks up.
    info.dataSets.assign(std::begin(Requests), std::end(Requests));
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"};
    return info;
}

// The base class goes first because the title label, the page header and the page footer used
// below come from it. Nothing here reads a data list; that is left to the handlers, which run at
// print time.
void TDriftTypeOgHusdyrgoedning::CreateForm() {
    TBasisRapport::CreateForm();
    RegisterGroupTrigger(functions_, groupTrigger_);
    lblRapportNavn->caption = "Driftstype og husdyrgødning";
    // Bound to the start of a run rather than to the building of the form, so a preview followed
    // by a print begins each pass with fresh cursors and sums.
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    Label& user = phbRap->AddLabel("lblBrugerNavn", 12, 10, 60, 5, "");
    phbRap->beforePrint = [this, &user](ReportBand&, bool&) {
        const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
        lblPeriode->caption =
            "Planperiode " + FmtIntPlain(periode.FraAar) + "/" + FmtIntPlain(periode.TilAar);
        user.caption = DataSets().Text(RecordAt<AddresseInfoRec>(*adresse_, 0).Navn);
    };
    pfbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
        lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
        lblbruger->caption = DataSets().Text(ejendom.Bruger);
        lblejendom->caption = DataSets().Text(ejendom.Ejendom);
    };
    BuildHerd();
    BuildHarmony();
    BuildAnalyses();
}

// The section's parts meet in herdCursor_ and groupDE_: needData moves the cursor, the detail
// handler prints that holding and adds its animal units, and the footer prints the four sums and
// their total.
void TDriftTypeOgHusdyrgoedning::BuildHerd() {
    SubDetail& herd = Rapport.AddSubDetail("sdtlBesaetning", 5);
    herd.printIfEmpty = false;
    ReportBand& head = Rapport.AddSubDetailHeader(herd, "grpBesaet", 22);
    ReportBand& foot = Rapport.AddSubDetailFooter(herd, "FootBeseatIalt", 8);
    Text(head, "lblBesaetning", 0, 2, 100, "Besætning og driftstype", TextAlign::Left, true, 10);
    // Indexed by GroupColumn's result, not by position on the page: index 2 (other) stands
    // rightmost at 172, and index 3 (poultry) before it at 154. The name arrays below follow the
    // same index.
    const double groupLeft[] = {118, 136, 172, 154}; // cattle, pigs, other, poultry (the form's order)
    auto heads = [&](ReportBand& band, double top) {
        Text(band, "lblAntal", 0, top + 4, 14, "Antal", TextAlign::Right, true);
        Text(band, "lblHusdyrart", 16, top + 4, 54, "Husdyrart", TextAlign::Left, true);
        Text(band, "lblStaldsystem", 71, top + 4, 30, "Staldsystem", TextAlign::Left, true);
        Text(band, "lblTidPaaGraes1", 102, top, 14, "% tid", TextAlign::Right, true);
        Text(band, "lblTidPaaGraes2", 102, top + 4, 14, "på græs", TextAlign::Right, true);
        Text(band, "lblAntalDE", 118, top, 72, "- - - - - - - - Antal dyreenheder - - - - - - - - ",
             TextAlign::Center, true);
        Text(band, "lblKvaeg", groupLeft[0], top + 4, 18, "Kvæg/får/geder", TextAlign::Right, true, 7);
        Text(band, "lblSvin", groupLeft[1], top + 4, 18, "Svin", TextAlign::Right, true, 7);
        Text(band, "lblFjerkrae", groupLeft[3], top + 4, 18, "Fjerkr/pelsdyr", TextAlign::Right, true, 7);
        Text(band, "lblAndre", groupLeft[2], top + 4, 18, "Andre", TextAlign::Right, true, 7);
        Rule(band, "shpBesaetning", top + 10);
    };
    heads(head, 10);

    // Runs once for each line wanted. It leaves either a valid herdCursor_ or noHoldings_ set, and
    // the detail handler relies on one of the two.
    herd.needData = [this](bool& more) {
        more = Step(herdCursor_, holdings_->count, &TDriftTypeOgHusdyrgoedning::HoldingOfYear, noHoldings_,
                    noHoldingsGiven_);
    };
    // Must come after needData is set, because ContinuedHeads wraps the handler it finds there.
    // The same lambda draws both sets of heads, which keeps the repeated ones in line with the
    // first.
    heads(ContinuedHeads("chbBesaetKolonner", herd, head, 12), 1);
    ReportBand& line = *herd.detail;
    Label& count = Text(line, "lblAntalDyr", 0, 0.5, 14, "", TextAlign::Right);
    Label& animal = Text(line, "lblDyreart", 16, 0.5, 54, "");
    Label& housing = Text(line, "lblStaldtype", 71, 0.5, 30, "");
    // Long norm names take a second line in their columns.
    animal.wordWrap = housing.wordWrap = true;
    Label& grass = Text(line, "lblPctPaaGraes", 102, 0.5, 14, "", TextAlign::Right);
    const char* const groupNames[] = {"lblDEKvaeg", "lblDESvin", "lblDEAndre", "lblDEFjerkrae"};
    Label* groups[4];
    for (int g = 0; g < 4; ++g)
        groups[g] = &Text(line, groupNames[g], groupLeft[g], 0.5, 18, "", TextAlign::Right);
    // The array of label pointers is a local and is therefore captured by value; a reference to it
    // would dangle once BuildHerd returns.
    line.beforePrint = [this, &count, &animal, &housing, &grass, groups](ReportBand&, bool& print) {
        // The labels are reused for each line, so without clearing them a cattle figure would
        // still stand in its column on the pig line that follows.
        for (Label* label : {&count, &animal, &housing, &grass, groups[0], groups[1], groups[2], groups[3]})
            label->caption.clear();
        if (noHoldings_) {
            animal.caption = "Ingen husdyrhold";
            return;
        }
        const auto& h = Holding(herdCursor_);
        // A holding may come as several records. Sorting puts those with the same animal type and
        // number next to each other; the first is printed, and the rest return here before their
        // animal units can be added a second time.
        if (h.HoldNr == lastHoldNr_) {
            print = false;
            return;
        }
        lastHoldNr_ = h.HoldNr;
        count.caption = FmtReal0(h.AntalDyr);
        animal.caption = DataSets().Text(h.Husdyrart) + " " +
                         Qualifier(DataSets().Text(h.KorrVaerdi1Tekst), h.KorrVaerdi1) + " " +
                         Qualifier(DataSets().Text(h.KorrVaerdi2Tekst), h.KorrVaerdi2);
        housing.caption = DataSets().Text(h.Staldtype);
        grass.caption = FmtReal0(h.PctPaaGraes);
        const int column = GroupColumn(h.DyreGruppe);
        // A holding without a column still prints its count and name, but its animal units enter
        // neither a column nor the herd's sum.
        if (column >= 0) {
            groups[column]->caption = FmtReal1(h.AntalDE);
            groupDE_[column] = AddM(groupDE_[column], h.AntalDE);
        }
    };
    Rule(foot, "shpIAlt", 0);
    Text(foot, "lblIAlt", 16, 1, 12, "I alt", TextAlign::Left, true);
    const char* const totalNames[] = {"lblIAltKvaeg", "lblIAltSvin", "lblIAltAndre", "lblIAltFjerkrae"};
    Label* totals[4];
    for (int g = 0; g < 4; ++g)
        totals[g] = &Text(foot, totalNames[g], groupLeft[g], 1, 18, "", TextAlign::Right, true);
    // The herd's sum stands beside "I alt", clear of the per-cent column a reader would take it for.
    Label& all = Text(foot, "lblIAltDE", 28, 1, 30, "", TextAlign::Left, true);
    foot.beforePrint = [this, totals, &all](ReportBand&, bool&) {
        // Sums start as missing, not 0, so a group without holdings leaves its total blank. With
        // 120.0 for cattle and 30.5 for pigs the total prints 150,5.
        double sum = MissingReal;
        for (int g = 0; g < 4; ++g) {
            totals[g]->caption = FmtReal1(groupDE_[g]);
            sum = AddM(sum, groupDE_[g]);
        }
        all.caption = FmtReal1(sum);
    };
}

// Builds the figures block, the advice beneath it and the event list. The block's handler stores
// maximumDE_ and netDE_ for the advice; the event lines gather eventsDE_ and eventsKgN_ for the
// footer.
void TDriftTypeOgHusdyrgoedning::BuildHarmony() {
    SubDetail& events = Rapport.AddSubDetail("sdtlModtagetAfsat", 5);
    events.printIfEmpty = false;
    ReportBand& data = Rapport.AddSubDetailHeader(events, "grpData", 84);
    const char* const captions[] = {"Ejendommens driftstype",
                                    "Dyreenheder besætning",
                                    "Fradrag i DE (1)",
                                    "Dyreenheder modtaget",
                                    "Dyreenheder afsat",
                                    "Lagerforskydning",
                                    "Dyreenheder forbrugt",
                                    "Dyreenheder produceret inkl. modtaget og afsat DE",
                                    "Areal i alt på ejendommen",
                                    "Areal til rådighed for udbringning af org. gødning",
                                    "Areal som er braklagt eller ikke må tilføres org. gødning"};
    const char* const names[] = {"Driftstype", "DEBesaetning",     "Fradrag",         "Modtaget",
                                 "Afsat",      "Lagerforskydning", "Forbrugt",        "Produceret",
                                 "ArealIAlt",  "Harmoniareal",     "IkkeTilRaadighed"};
    Label* caption[11];
    Label* value[11];
    // Entry 0 stays null, since the operation type is text and has no unit. Loops that touch the
    // units must therefore start at 1.
    Label* unit[11] = {};
    for (int i = 0; i < 11; ++i) {
        const double top = 2 + 5.0 * i;
        caption[i] = &Text(data, std::string("lbl") + names[i] + "Tekst", 0, top, 90, captions[i]);
        value[i] = &Text(data, std::string("lbl") + names[i], 92, top, 24, "",
                         i == 0 ? TextAlign::Left : TextAlign::Right);
        if (i > 0)
            unit[i] = &Text(data, std::string("lblEnhed") + names[i], 118, top, 8, "");
    }
    Label& maxReceive = Text(data, "lblMaxModtaget", 130, 2 + 5.0 * 3, 40, "");
    Label& minDeliver = Text(data, "lblMinAfsat", 130, 2 + 5.0 * 4, 40, "");
    Label& maxDE = Text(data, "lblMaxDE", 130, 2 + 5.0 * 6, 40, "");
    Label& note1 = Text(
        data, "lblNote1", 0, 60, Width,
        "(1) Fradrag kan ske som følge af græsning på arealer uden tilladt tilførsel af N, jf. Miljø- og "
        "Energiministeriets bekendtgørelse om erhvervsmæssigt dyrehold, husdyrgødning, ensilage m.v.",
        TextAlign::Left, false, 7);
    note1.wordWrap = true;
    Label& note2 = Text(
        data, "lblNote2", 0, 70, Width,
        "(2) Du har valgt undtagelsen med 2,3 DE/ha for kvægbrug. Bemærk, at programmet ikke kontrollerer "
        "for 70 % arealkravet og for at mindst 2/3 af dyreenhederne er kvæg. Derudover gælder flere "
        "betingelser, se mere herom i Plantedirektorates vejledning.",
        TextAlign::Left, false, 7);
    note2.wordWrap = true;
    data.beforePrint = [this, caption, value, unit, &maxReceive, &minDeliver, &maxDE, &note2](ReportBand&,
                                                                                              bool&) {
        // Taken by position, not by Aar: index 1 must hold the plan year, with another record
        // ahead of it. A list with a single record fails the print with an index error.
        const auto& h = RecordAt<HarmoniRec>(*harmoni_, 1);
        const auto& a = RecordAt<ArealsumRec>(*arealsum_, 1);
        const bool exception = h.HarmoniKode == 5;
        caption[0]->caption = exception ? "Ejendommens driftstype (2)" : "Ejendommens driftstype";
        // Set both ways on each print, as is the caption above, so that the marker (2) and the
        // note it points to appear and vanish together.
        note2.visible = exception;
        // Area times the limit per hectare: 100 ha at 1.4 gives 140 animal units. The advice band
        // reads this member afterwards.
        maximumDE_ = MulSkipM(h.Harmoniareal, h.MaxDEPrHa);
        double herd = MissingReal;
        for (double de :
             {h.DEBesaetning1, h.DEBesaetning2, h.DEBesaetning3, h.DEBesaetning4, h.DEBesaetning5})
            herd = AddM(herd, de);
        // The stock change is a deduction less two additions, in integers: 4 - 1 - 1 = 2. A
        // positive result lowers the consumption below, a negative one raises it.
        const int32_t stock = SubIntM(SubIntM(h.DEFradrag, h.DETillaeg2), h.DETillaeg1);
        netDE_ = SubM(herd, h.FradragDEUdenNKvote);
        // With a net herd of 145.5, 10 received, 20 delivered and a stock change of 2, consumption
        // is 145.5 + 10 - 20 - 2 = 133.5.
        double consumed = SubM(AddM(netDE_, h.HarmoniTillaeg), h.HarmoniFradrag);
        if (!IsMissingInt(stock))
            consumed = SubM(consumed, IntToRealM(stock));
        const double withReceived = AddM(netDE_, h.HarmoniTillaeg);
        const double totalArea = AddM(a.Areal1, a.Areal2);
        value[0]->caption = DataSets().Text(h.Driftstype);
        // Follows the order of the captions and names arrays. Entry 0 is a placeholder, since that
        // row was filled with text above. From index 8 on the figures are areas, which is why the
        // unit changes to ha there.
        const double figures[11] = {MissingReal,
                                    herd,
                                    h.FradragDEUdenNKvote,
                                    h.HarmoniTillaeg,
                                    h.HarmoniFradrag,
                                    IsMissingInt(stock) ? MissingReal : IntToRealM(stock),
                                    consumed,
                                    SubM(withReceived, h.HarmoniFradrag),
                                    totalArea,
                                    h.Harmoniareal,
                                    SubM(totalArea, h.Harmoniareal)};
        for (int i = 1; i < 11; ++i) {
            value[i]->caption = FmtReal1(figures[i]);
            unit[i]->caption = WithUnit(figures[i], "", i >= 8 ? "ha" : "DE");
        }
        // Room left once the deliveries are taken off: 140 - (145.5 - 20) = 14.5. Below 0 there is
        // no room, and LimitText leaves the figure out.
        maxReceive.caption = LimitText("Max. ", SubM(maximumDE_, SubM(netDE_, h.HarmoniFradrag)));
        // What must go if everything received is kept: 145.5 + 10 - 140 = 15.5. It falls below 0
        // when the property stays under its maximum.
        minDeliver.caption = LimitText("Min. ", SubM(withReceived, maximumDE_));
        maxDE.caption = IsMissingReal(maximumDE_) ? "" : "Max. " + FmtReal1(maximumDE_);
    };

    // A child of the figures band, so it prints after that band's handler has set maximumDE_ and
    // netDE_. It also carries the event list's title and first column heads.
    ReportBand& advice = Rapport.AddChild(data, "grpModtagetOgAfsat", 26);
    Label& adviceText = Text(advice, "lblRaad", 0, 1, 160, "", TextAlign::Left, true);
    Label& adviceDE = Text(advice, "lblRaadDE", 160, 1, 30, "", TextAlign::Right, true);
    Text(advice, "lblModtagetOgAfsat", 0, 9, 120, "Modtaget og afsat organisk gødning", TextAlign::Left, true,
         10);
    const double left[] = {0, 18, 38, 80, 120, 145, 170};
    const double widths[] = {16, 18, 40, 38, 22, 22, 20};
    const char* const heads[] = {"Dato", "Hændelse", "Gødningstype", "Fra/Til", "Mængde", "Kg N", "DE"};
    const char* const cellNames[] = {"lblDato", "lblHaendelse", "lblGoedningstype", "lblFraTil", "lblMaengde",
                                     "lblKgN",  "lblDE"};
    // Skipping three characters drops the "lbl" of the cell's name, so lblDato gets the head
    // lblKolDato and the two stay distinct.
    auto columnHeads = [&](ReportBand& band, double top) {
        for (int i = 0; i < 7; ++i)
            Text(band, std::string("lblKol") + (cellNames[i] + 3), left[i], top, widths[i], heads[i],
                 i >= 4 ? TextAlign::Right : TextAlign::Left, true);
        Rule(band, "shpModtagetOgAfsat", top + 5);
    };
    columnHeads(advice, 20);
    advice.beforePrint = [this, &adviceText, &adviceDE](ReportBand&, bool&) {
        const double difference = SubM(maximumDE_, netDE_);
        // Equality counts as room, so 140 against 140 advises that 0,0 may be received. At 140
        // against 145.5 the difference is -5.5, and the other branch prints it without its sign,
        // since the wording already says that manure must go.
        if (maximumDE_ >= netDE_) {
            adviceText.caption = "Der kan modtages dyreenheder og/eller lager af dyreenheder kan nedbringes "
                                 "svarende til ";
            adviceDE.caption = WithUnit(difference, FmtReal1(difference), " DE");
        } else {
            adviceText.caption =
                "Der skal afsættes dyreenheder og/eller opbygges lager af dyreenheder svarende til ";
            adviceDE.caption = WithUnit(
                difference, FmtReal1(IsMissingReal(difference) ? difference : std::fabs(difference)), " DE");
        }
    };

    events.needData = [this](bool& more) {
        more = Step(eventCursor_, events_->count, &TDriftTypeOgHusdyrgoedning::ReceivedOrDelivered, noEvents_,
                    noEventsGiven_);
    };
    // Called after needData is set, for the wrapping to work. The heads belong to the advice band,
    // so the list counts as running from the moment that band has printed.
    columnHeads(ContinuedHeads("chbModtagetOgAfsatKolonner", events, advice, 7), 1);
    ReportBand& line = *events.detail;
    Label* cells[7];
    for (int i = 0; i < 7; ++i)
        cells[i] = &Text(line, cellNames[i], left[i], 0.5, widths[i], "",
                         i >= 4 ? TextAlign::Right : TextAlign::Left);
    for (int i = 1; i < 4; ++i)
        cells[i]->wordWrap = true; // event, manure type and partner names
    line.beforePrint = [this, cells, left, widths](ReportBand&, bool&) {
        for (Label* cell : cells)
            cell->caption.clear();
        if (noEvents_) {
            // The text runs across the manure-type, partner and amount columns.
            cells[2]->left = 10;
            cells[2]->width = 120;
            cells[2]->caption = "Intet modtaget eller afsat organisk gødning";
            return;
        }
        // Undoes the widening made for the empty-section text; the label keeps its place between
        // lines and between runs.
        cells[2]->left = left[2];
        cells[2]->width = widths[2];
        const auto& e = Event(eventCursor_);
        cells[0]->caption = FmtDate(e.Dato);
        cells[4]->caption = FmtReal1(e.Maengde);
        double de = MissingReal, kgN = MissingReal;
        // ReceivedOrDelivered lets only these two kinds through, so the else branch is a delivery.
        // A received event carries its own totals, while a delivery's are looked up in afsat_.
        if (e.HaendelsesType == Received) {
            cells[1]->caption = "Modtaget";
            cells[2]->caption = DataSets().Text(e.GoedningsTekst);
            de = e.HaendelseDE;
            kgN = e.KgN;
        } else {
            cells[1]->caption = "Afgivet";
            cells[2]->caption = DataSets().Text(e.LagerTekst);
            // Deliveries count negative so that the footer shows received less delivered. Nitrogen
            // is tons times content per ton. Without a matching record both figures stay missing:
            // the cells are blank and the sums unchanged.
            if (const AfsatGdnRec* d = Delivery(e)) {
                de = MulM(-1, d->DE);
                kgN = MulM(-1, MulM(d->Tons, d->KgNPrTon));
            }
        }
        cells[3]->caption = PartnerName(e);
        cells[5]->caption = FmtReal0(kgN);
        cells[6]->caption = FmtReal1(de);
        eventsDE_ = AddM(eventsDE_, de);
        eventsKgN_ = AddM(eventsKgN_, kgN);
    };
    ReportBand& foot = Rapport.AddSubDetailFooter(events, "FootModtagetOgAfsat", 8);
    Rule(foot, "shpModtagetIAlt", 0);
    Text(foot, "lblModtagetIAlt", 0, 1, 30, "I alt", TextAlign::Left, true);
    Label& totalKgN = Text(foot, "lblIAltKgN", left[5], 1, widths[5], "", TextAlign::Right, true);
    Label& totalDE = Text(foot, "lblIAltModtagetDE", left[6], 1, widths[6], "", TextAlign::Right, true);
    foot.beforePrint = [this, &totalKgN, &totalDE](ReportBand&, bool&) {
        totalDE.caption = FmtReal0(eventsDE_);
        totalKgN.caption = FmtReal0(eventsKgN_);
    };
}

// Has no footer and no sums. It walks the same events_ list as the section before it, but with a
// cursor and flags of its own.
void TDriftTypeOgHusdyrgoedning::BuildAnalyses() {
    SubDetail& analyses = Rapport.AddSubDetail("sdtlAnalyse", 5);
    analyses.printIfEmpty = false;
    ReportBand& head = Rapport.AddSubDetailHeader(analyses, "grpAnalyser", 22);
    Text(head, "lblAnalyser", 0, 4, 60, "Analyser", TextAlign::Left, true, 10);
    // Each nutrient column holds its most negative figure ("-99.999,99") three blanks clear of the
    // one before; the store and analysis names wrap two blanks short of the next column.
    const double left[] = {0, 28, 48.5, 65, 81, 97, 113, 129, 145, 164};
    const double widths[] = {25.5, 18.5, 16, 16, 16, 16, 16, 16, 16, 26};
    const char* const heads[] = {"Lager", "Analysetype", "Dato", "Total N", "NH4-N",
                                 "P",     "K",           "Mg",   "S",       "Kommentar"};
    const char* const names[] = {"lblLager", "lblAnalysetype", "lblAnalyseDato", "lblTotalN", "lblNH4N",
                                 "lblP",     "lblK",           "lblMg",          "lblS",      "lblKommentar"};
    // Spans the six nutrient columns: it starts at 65 and is 164 - 3 - 65 = 96 wide, ending at 161
    // where the S column ends (145 + 16).
    Text(head, "lblIndhold", left[3], 12, left[9] - 3 - left[3],
         "- - - - - - - - - - - - Næringsstofindhold kg/t - - - - - - - - - - - -", TextAlign::Center, true,
         6);
    auto columnHeads = [&](ReportBand& band, double top) {
        for (int i = 0; i < 10; ++i)
            Text(band, std::string("lblKol") + (names[i] + 3), left[i], top, widths[i], heads[i],
                 i >= 3 && i <= 8 ? TextAlign::Right : TextAlign::Left, true);
        Rule(band, "shpAnalyser", top + 5);
    };
    columnHeads(head, 16);
    analyses.needData = [this](bool& more) {
        more = Step(analysisCursor_, events_->count, &TDriftTypeOgHusdyrgoedning::UsedAnalysis, noAnalyses_,
                    noAnalysesGiven_);
    };
    // Placed after the needData assignment, which ContinuedHeads takes over.
    columnHeads(ContinuedHeads("chbAnalyserKolonner", analyses, head, 7), 1);
    Label* cells[10];
    for (int i = 0; i < 10; ++i)
        cells[i] = &Text(*analyses.detail, names[i], left[i], 0.5, widths[i], "",
                         i >= 3 && i <= 8 ? TextAlign::Right : TextAlign::Left);
    for (int i : {0, 1, 9})
        cells[i]->wordWrap = true; // store, analysis type and remark
    analyses.detail->beforePrint = [this, cells](ReportBand&, bool&) {
        for (Label* cell : cells)
            cell->caption.clear();
        if (noAnalyses_) {
            cells[0]->caption = "Ingen analyser";
            return;
        }
        const auto& e = Event(analysisCursor_);
        cells[0]->caption = DataSets().Text(e.LagerTekst);
        cells[1]->caption = DataSets().Text(e.AnalyseType);
        cells[2]->caption = FmtDate(e.AnalyseDato);
        // In the order of columns 3 to 8. For an analysis record KgN is a content per ton, whereas
        // the received line above prints the same field as a total.
        const double contents[] = {e.KgN, e.KgNH4N, e.KgP, e.KgK, e.KgMg, e.KgS};
        for (int i = 0; i < 6; ++i)
            cells[3 + i]->caption = FmtReal2(contents[i]);
        cells[9]->caption = DataSets().Text(e.Kommentar);
    };
}

// Binds the list pointers the handlers read, so it must succeed before a print. The base class
// stores the data sets first, since DataSets() is consulted right after. An error raised inside,
// such as a data set not found, ends as code 6 through Guard.
bool TDriftTypeOgHusdyrgoedning::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        // Same order as Requests; a swap here would make RecordAt read one record type as another
        // without any compile error.
        kv_list** lists[] = {&ejendom_,  &periode_, &adresse_, &holdings_, &harmoni_,
                             &arealsum_, &afsat_,   &events_,  &partners_};
        for (size_t i = 0; i < std::size(Requests); ++i)
            *lists[i] = &DataSets().List(Requests[i]);
        return true;
    });
}

ReportBand& TDriftTypeOgHusdyrgoedning::ContinuedHeads(const char* name, SubDetail& list,
                                                       ReportBand& headsBand, double height) {
    // The mark is set only if the band really printed, so a suppressed heads band does not make
    // its list count as running.
    headsBand.afterPrint = [this, name](ReportBand&, bool printed) {
        if (printed)
            runningList_ = name;
    };
    // The old handler is moved into the new one and called first. When it reports no more lines
    // the mark is cleared, and later pages carry no heads. The test on the name keeps one list
    // from clearing another's mark.
    list.needData = [this, name, lines = std::move(list.needData)](bool& more) {
        lines(more);
        if (!more && runningList_ == name)
            runningList_ = nullptr;
    };
    ReportBand& continued = Rapport.AddChild(*phbRap, name, height);
    // Compares pointers, not text. That works because the handlers above captured the same
    // pointer; each call must pass a string that outlives the form, as a literal does.
    continued.beforePrint = [this, name](ReportBand&, bool& print) { print = runningList_ == name; };
    return continued;
}

// Everything a run changes is put back here; a new cursor, flag or sum must be added, or a print
// after a preview continues from the old value.
void TDriftTypeOgHusdyrgoedning::StartRun() {
    runningList_ = nullptr;
    // The plan year is the later one: a period of 2004/2005 selects the records of 2005.
    year_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar + 1;
    const DataSetList& texts = DataSets();
    // Sorts the list in place by year, animal name in Danish order, then holding number. The
    // detail handler depends on the last key to meet a holding's records one after another. The
    // records are copied out because the comparer gets untyped pointers.
    SortList(*holdings_, [&texts](const void* a, const void* b) {
        HusrdyrholdRec x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.Aar != y.Aar)
            return x.Aar < y.Aar ? -1 : 1;
        if (int d = CompareTextDanish(texts.Text(x.Husdyrart), texts.Text(y.Husdyrart)))
            return d;
        return x.HoldNr < y.HoldNr ? -1 : x.HoldNr > y.HoldNr ? 1 : 0;
    });
    SortList(*events_, [](const void* a, const void* b) {
        HusdyrGdnHaendRec x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.Aar != y.Aar)
            return x.Aar < y.Aar ? -1 : 1;
        // floor drops the time of day, so two events on the same date compare equal whatever their
        // hours.
        const double d = std::floor(x.Dato) - std::floor(y.Dato);
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    });
    // One before the first record, because Step advances before it tests.
    herdCursor_ = eventCursor_ = analysisCursor_ = -1;
    lastHoldNr_ = -1;
    noHoldings_ = noHoldingsGiven_ = noEvents_ = noEventsGiven_ = noAnalyses_ = noAnalysesGiven_ = false;
    for (double& de : groupDE_)
        de = MissingReal;
    eventsDE_ = eventsKgN_ = maximumDE_ = netDE_ = MissingReal;
}

bool TDriftTypeOgHusdyrgoedning::ReceivedOrDelivered(int i) const {
    const auto& e = Event(i);
    return e.Aar == year_ && (e.HaendelsesType == Received || e.HaendelsesType == Delivered) &&
           e.Udeladt == 0;
}

// The comparison is exact: neither "j" nor "JA" counts as used.
bool TDriftTypeOgHusdyrgoedning::UsedAnalysis(int i) const {
    const auto& e = Event(i);
    return e.Aar == year_ && e.HaendelsesType == Analysis && DataSets().Text(e.AnalyseBrugt) == "J";
}

// Serves all three list sections. True means a line is to be printed, either the record at cursor
// or, with noneLine set, the text for an empty section.
bool TDriftTypeOgHusdyrgoedning::Step(int& cursor, int count,
                                      bool (TDriftTypeOgHusdyrgoedning::*passes)(int) const, bool& noneLine,
                                      bool& given) const {
    noneLine = false;
    bool any = false;
    // Scans the whole list on each call, so that a section with no matches is told apart from one
    // whose matches are used up.
    for (int i = 0; i < count && !any; ++i)
        any = (this->*passes)(i);
    if (!any) {
        // The first call sets noneLine and returns true; the second finds given set, clears
        // noneLine and returns false, which ends the section after its one line.
        noneLine = !given;
        given = true;
        return noneLine;
    }
    // With matches at 2 and 5, successive calls stop at 2 and 5 and then run to count, returning
    // false.
    ++cursor;
    while (cursor < count && !(this->*passes)(cursor))
        ++cursor;
    return cursor < count;
}

// The event holds the partner's number as text. A blank or non-numeric one, or a number not in the
// list, gives an empty name rather than an error; among duplicates the first match wins.
std::string TDriftTypeOgHusdyrgoedning::PartnerName(const HusdyrGdnHaendRec& event) const {
    int32_t number = 0;
    const std::string text = DataSets().Text(event.PartnerNr);
    if (text.find_first_not_of(' ') == std::string::npos || !TryStrToInt(text, number))
        return std::string();
    for (int32_t i = 0; i < partners_->count; ++i) {
        const auto& partner = RecordAt<NavneListeRec>(*partners_, i);
        if (partner.PartnerNr == number)
            return DataSets().Text(partner.Navn);
    }
    return std::string();
}

// Returns a pointer into the list, not a copy, so it must not be kept beyond the list's life. Null
// means no record has this AfsatId, and callers must test for it.
const AfsatGdnRec* TDriftTypeOgHusdyrgoedning::Delivery(const HusdyrGdnHaendRec& event) const {
    for (int32_t i = 0; i < afsat_->count; ++i) {
        const auto& d = RecordAt<AfsatGdnRec>(*afsat_, i);
        if (d.AfsatId == event.AfsatId)
            return &d;
    }
    return nullptr;
}

} // namespace kv::reports
