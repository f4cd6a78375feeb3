/*
 * Prints a three-part report on manure deliveries: a front page that adds them up by recipient and
 * manure type, receipts grouped by recipient, and detail pages grouped the same way. AssignData
 * picks up the data lists, HasData tells whether a delivery qualifies, and CreateForm builds the
 * bands and hangs handlers on them. At print time StartRun must come first, since it sorts the
 * deliveries, fixes the year and resets the cursors and sums. Each part then walks the same sorted
 * list with a cursor of its own, while the handlers fill the labels and add up the totals. What
 * differs between plan periods comes from edition_.
 */
#include "reports/skemab1/skema_b1.h"

#include "reports/framework/sort_comparers.h"
#include "reports/framework/value_helpers.h"

#include <QString>

#include <cmath>
#include <cstring>

namespace kv::reports {

using namespace kv::report;

namespace {

const char* const RequestEjendom = "EjendomInfo";
const char* const RequestPeriode = "Periode";
const char* const RequestAdresse = "AddresseInfo";
const char* const RequestLagre = "OrgGdnLagre";
const char* const RequestAfsat = "AfsatGdn";
const char* const RequestSkemaB1 = "SkemaB1";

// AssignData looks up each of these names. Six of the lists are kept as pointers for printing; the
// other five (DelMarkListe, MarkAfgrListe, MarkAfgrInfo, Husrdyrhold and OverdragetForbrug) are
// requested and looked up, but no band here reads them.
const char* const Requests[] = {RequestEjendom,  RequestPeriode,      RequestAdresse, "DelMarkListe",
                                "MarkAfgrListe", RequestLagre,        "MarkAfgrInfo", "Husrdyrhold",
                                RequestAfsat,    "OverdragetForbrug", RequestSkemaB1};

constexpr double Width = 190;

// Adds a 4 mm high Arial label and hands back a reference to it. Callers capture that reference in
// print handlers which run long after the Build method has returned, so they rely on the band
// keeping the label in place.
Label& Text(ReportBand& band, const std::string& name, double left, double top, double width,
            const std::string& caption, bool bold = false, TextAlign align = TextAlign::Left,
            double size = 8) {
    Label& label = band.AddLabel(name, left, top, width, 4, caption);
    label.font = ReportFont("Arial", size, bold);
    label.alignment = align;
    return label;
}

// The line spans the full print width; a caller that wants a shorter one changes the returned
// shape, as the signature line in the receipt footer does with 120 mm.
Shape& Rule(ReportBand& band, const std::string& name, double top) {
    Shape& line = band.Add<Shape>(name, 0, top, Width, 0.3);
    line.shape = ShapeType::HorizontalLine;
    return line;
}

// The front-page sums, the receipts and the details all take their kg N from here, so the three
// parts agree: 20 tonnes at 5 kg N per tonne count as 100 kg.
double KgN(const AfsatGdnRec& delivery) {
    return MulM(delivery.Tons, delivery.KgNPrTon);
}

// Turns a difference of doubles into the -1, 0 or 1 a comparer returns. A plain cast to int would
// cut a difference of 0.5 down to 0 and call the two values equal.
int Sign(double d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// The columns of a front-page or receipt line, left edge and width in mm.
struct Column {
    double left;
    double width;
};

// What a column of wrapped names (the manure type, the store) leaves clear of the column before
// or after it: two blanks at 8 pt.
constexpr double WrappedColumnGap = 1.6;
// A front-page line's address lines under the recipient's name.
constexpr double AddressTop = 4, AddressLineGap = 3.5;

} // namespace

DllInfo SkemaB1Info(const SkemaB1Edition& edition) {
    DllInfo info;
    info.no = 145;
    info.validFrom = edition.validFrom;
    info.validTo = edition.validTo;
    info.title = "Skema B1";
    info.dataSets.assign(std::begin(Requests), std::end(Requests));
    info.params = {"SkemaB1", "ModtagerListe", "PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"};
    return info;
}

// The base class has to build its form first, because the code below uses its bands and labels
// (phbRap, pfbRap, lblPeriode). The front page, receipts and details are then added in the order
// in which they are to print.
void TSkemaB1::CreateForm() {
    TBasisRapport::CreateForm();
    // Lets an expression in the report ask for a band's group value; the answer comes from
    // GroupValue, the same method the band handlers use to detect a new recipient.
    functions_.Register("GROUPTRIGGER",
                        {"GROUPTRIGGER(<Group band name>)", "S", "Korvane",
                         GroupTriggerOn([this](const std::string& band) { return GroupValue(band); })});
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    // Only an edition with keepsPrintedPairs fills printedPairs_. A pair left over from a preview
    // would suppress its line in the print that follows, so the list is emptied after either kind
    // of run, and by StartRun and AssignData too.
    if (edition_.keepsPrintedPairs) {
        Rapport.afterPrint = [this](BandReport&) { printedPairs_.clear(); };
        Rapport.afterPreview = [this](BandReport&) { printedPairs_.clear(); };
    }
    lblRapportNavn->caption = "Skema B1";
    Label& user = phbRap->AddLabel("lblBrugerNavn", 12, 10, 60, 5, "");
    // The plan period starts in the year before FraAar: with FraAar 2003 and TilAar 2003 the
    // heading reads "Planperiode 2002/2003".
    phbRap->beforePrint = [this, &user](ReportBand&, bool&) {
        user.caption = DataSets().Text(RecordAt<AddresseInfoRec>(*adresse_, 0).Navn);
        const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
        lblPeriode->caption =
            "Planperiode " + FmtFixed0(periode.FraAar - 1.0) + "/" + FmtFixed0(periode.TilAar);
    };
    pfbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
        lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
        lblbruger->caption = DataSets().Text(ejendom.Bruger);
        lblejendom->caption = DataSets().Text(ejendom.Ejendom);
    };
    BuildFrontPage();
    BuildReceipts();
    BuildDetails();
}

// Places the user's address on a band and puts a handler in front of the one the band already has:
// the captions are filled first, then the earlier handler runs and may still decide whether the
// band prints. Handlers set on the band afterwards must carry this one along, or the address stays
// blank.
void TSkemaB1::AddressBlock(ReportBand& band, double top) {
    Text(band, "lblBedriftAdresse", 0, top, 80, "Jordbrugsbedriftens adresse:", true);
    Text(band, "lblSENrTekst", 120, top, 25, edition_.numberLabel);
    Label& number = Text(band, "lblSENr", 146, top, 44, "");
    Text(band, "lblBrugerNavnTekst", 0, top + 5, 30, "Brugers navn:");
    Label& name = Text(band, "lblNavn", 31, top + 5, 85, "");
    Text(band, "lblBrugerAdresseTekst", 0, top + 10, 30, "Brugers adresse:");
    Label& a1 = Text(band, "lblAdresse1", 31, top + 10, 85, "");
    Label& a2 = Text(band, "lblAdresse2", 31, top + 14, 85, "");
    Label& a3 = Text(band, "lblAdresse3", 31, top + 18, 85, "");
    Label& city = Text(band, "lblPostNrBy", 31, top + 22, 85, "");
    Text(band, "lblTlfNrTekst", 120, top + 5, 25, "Tlf.nr:");
    Label& phone = Text(band, "lblTlfNr", 146, top + 5, 44, "");
    auto previous = band.beforePrint;
    band.beforePrint = [=, this, &number, &name, &a1, &a2, &a3, &city, &phone](ReportBand& b, bool& print) {
        const auto& a = RecordAt<AddresseInfoRec>(*adresse_, 0);
        number.caption = DataSets().Text(a.SENr);
        name.caption = DataSets().Text(a.Navn);
        a1.caption = DataSets().Text(a.Adresse1);
        a2.caption = DataSets().Text(a.Adresse2);
        a3.caption = DataSets().Text(a.Adresse3);
        city.caption = FmtIntPlain(a.PostNr) + " " + DataSets().Text(a.By);
        phone.caption = DataSets().Text(a.TlfNr);
        if (previous)
            previous(b, print);
    };
}

// Unlike AddressBlock, this runs the band's earlier handler first and stops if that one cancels
// the band, so a delivery is read only for a band that will print. The cursor is captured by
// reference: the handler needs the row that is current at print time, not the one at build time,
// so callers must pass a member that lives as long as the form. With receipt set, the rubric
// numbers and the note on the recipient's number are added.
void TSkemaB1::RecipientBlock(ReportBand& band, double top, const int& cursor, bool receipt) {
    Text(band, "lblModtagerTekst", 0, top, 60, "Modtager af husdyrgødning:", true);
    if (receipt)
        Text(band, "lblModtagerRubrik", 61, top, 12, "(152)");
    Text(band, "lblModtagerSENrTekst", 120, top, 25,
         receipt ? edition_.recipientNumber : edition_.numberLabel);
    if (receipt)
        Text(band, "lblModtagerSENrRubrik", 178, top, 12, "(153)", false, TextAlign::Right);
    // The number ends at 146 + 32 = 178 mm, exactly where the receipt's rubric "(153)" begins.
    Label& number = Text(band, "lblModtagerSENr", 146, top, 32, "");
    Label& name = Text(band, "lblModtagerNavn", 0, top + 5, 110, "");
    Label& a1 = Text(band, "lblModtagerAdresse1", 0, top + 9, 110, "");
    Label& a2 = Text(band, "lblModtagerAdresse2", 0, top + 13, 110, "");
    Label& a3 = Text(band, "lblModtagerAdresse3", 0, top + 17, 110, "");
    Label& city = Text(band, "lblModtagerPostNrBy", 0, top + 21, 110, "");
    Text(band, "lblModtagerTlfNrTekst", 120, top + 5, 25, "Tlf.nr:");
    Label& phone = Text(band, "lblModtagerTlfNr", 146, top + 5, 44, "");
    if (receipt)
        Text(band, "lblObligatorisk", 120, top + 15, 70,
             "(obligatorisk - dog ikke ved overførsel til biogasanlæg)", false, TextAlign::Left, 6);
    auto previous = band.beforePrint;
    band.beforePrint = [=, this, &cursor, &number, &name, &a1, &a2, &a3, &city, &phone](ReportBand& b,
                                                                                        bool& print) {
        if (previous)
            previous(b, print);
        if (!print)
            return;
        const auto& d = Delivery(cursor);
        number.caption = DataSets().Text(d.AftagerSENr);
        name.caption = DataSets().Text(d.ModtagerNavn);
        a1.caption = DataSets().Text(d.ModtagerAdresse1);
        a2.caption = DataSets().Text(d.ModtagerAdresse2);
        a3.caption = DataSets().Text(d.ModtagerAdresse3);
        city.caption = FmtIntPlain(d.ModtagerPostNr) + " " + DataSets().Text(d.ModtagerBy);
        phone.caption = DataSets().Text(d.ModtagerTlfNr);
    };
}

// Does nothing for an edition without the box, so the Build methods can call it unconditionally.
// The form is left for filling in by hand: no handler writes to these labels.
void TSkemaB1::CessationBox(ReportBand& band, double top) {
    if (!edition_.cessationBox)
        return;
    band.Add<Shape>("shpOphoer", 120, top, 70, 14);
    Text(band, "lblOphoer", 122, top + 1, 66, edition_.cessationTitle, true);
    Text(band, "lblOphoersDato", 122, top + 5, 30, "Ophørsdato:");
    Text(band, "lblOphoersDatoRubrik", 176, top + 5, 12, edition_.cessationDateRubric, false,
         TextAlign::Right);
    Text(band, "lblNyBruger", 122, top + 9, 30, "Ny brugers Se-nr:");
    Text(band, "lblNyBrugerRubrik", 176, top + 9, 12, edition_.cessationSeRubric, false, TextAlign::Right);
}

// Prints one line per pair of recipient name and manure type. needData chooses a row, the line's
// handler has SumPair add up the whole pair from that row on, and the footer prints the sum of the
// lines. Column heads repeat on continuation pages through a child band of the page header.
void TSkemaB1::BuildFrontPage() {
    SubDetail& sub = Rapport.AddSubDetail("sdtlForsideLagre", 14);
    ReportBand& header = Rapport.AddSubDetailHeader(sub, "grpForsideLagre", 78);
    ReportBand& line = *sub.detail;
    ReportBand& footer = Rapport.AddSubDetailFooter(sub, "FooterForsideLagre", 10);
    sub.first = [this] {
        frontCursor_ = -1;
        frontLinesRunning_ = false;
    };
    // Without keepsPrintedPairs, rows that SumPair has already counted are passed over here. Say a
    // recipient has stores 1, 2 and 3 named "Gylle", "Ajle" and "Gylle": the first row sums stores
    // 1 and 3, the next call gives store 2, and store 3 is then skipped. With keepsPrintedPairs
    // the rows do come through, and the line's handler suppresses the repeats instead.
    sub.needData = [this](bool& more) {
        more = SectionFront() && Step(frontCursor_);
        if (!edition_.keepsPrintedPairs)
            while (more && summed_.count(frontCursor_) != 0)
                more = Step(frontCursor_);
    };
    // Lets the section run even when it yields no line. Whether its header, footer and notes then
    // appear is settled by their own handlers, which ask SectionFront.
    sub.printIfEmpty = true;

    // The columns: recipient, number, manure type, [via grazing,] utilisation, kg N, DE.
    const bool via = edition_.viaGrazing;
    // Both layouts have seven entries so that the indices mean the same in either. Without the
    // via-grazing column, entry 3 is an empty placeholder, and the code that uses it runs only
    // when via is set.
    const std::vector<Column> c =
        via ? std::vector<Column>{{0, 50}, {51, 22}, {74, 22}, {97, 30}, {128, 20}, {149, 20}, {170, 20}}
            : std::vector<Column>{{0, 60}, {61, 28}, {90, 32}, {0, 0}, {123, 22}, {146, 22}, {169, 21}};

    // Must be assigned before AddressBlock is called on the header. AddressBlock wraps the handler
    // it finds; a plain assignment after it would throw away the code that fills in the address.
    header.beforePrint = [this](ReportBand&, bool& print) { print = SectionFront(); };
    Text(header, "lblForsideTitel", 0, 0, Width,
         std::string(
             "Kvitteringer for overførsler af husdyrgødning og forarbejdet husdyrgødning i perioden ") +
             edition_.period,
         true, TextAlign::Left, 9);
    AddressBlock(header, 7);
    Text(header, "lblForsideObligatorisk", 120, 17, 70,
         "(obligatorisk - dog ikke ved overførsel til biogasanlæg)", false, TextAlign::Left, 6);
    // The box takes 34 to 48 mm, clear of the address block above, whose last line ends at 7 + 22
    // + 4 = 33 mm, and of the rule at 58 mm.
    CessationBox(header, 34);
    Rule(header, "shpForsideKolonner", 58);
    // The column heads under the address block and again at the top of every page the lines
    // continue on.
    auto heads = [&](ReportBand& band, double top) {
        auto head = [&](const char* name, const Column& col, std::vector<std::string> lines) {
            for (size_t i = 0; i < lines.size(); ++i)
                Text(band, std::string(name) + std::to_string(i + 1), col.left, top + 4.5 * i, col.width,
                     lines[i], true, col.left == 0 ? TextAlign::Left : TextAlign::Right);
        };
        head("lblKolModtager", c[0], {"Modtager", "(152)"});
        head("lblKolSENr", c[1], {std::string(edition_.numberColumn), "(153)"});
        head("lblKolType", c[2], {"Gødnings-", "type", "(154)"});
        if (via)
            head("lblKolViaGraes", c[3], {"Husdyrgdn. overf.", "via græss. dyr(4)", "(159)"});
        head("lblKolUdnyttelse", c[4], {"Kvælstof-", "udnyttelse (2)", edition_.utilisationRubric});
        head("lblKolKgN", c[5], {"Antal kg", "kvælstof", "(155)"});
        head("lblKolDE", c[6], {"Antal dyre-", "enheder (3)", "(156)"});
    };
    heads(header, 60);
    // Switches on the repeated column heads once the section's own header has printed. The page
    // header of that first page came earlier, while the flag was still false, so the heads do not
    // appear twice there. The footer switches the flag off again.
    header.afterPrint = [this](ReportBand&, bool printed) { frontLinesRunning_ = printed; };
    // Three head lines starting at 1 mm end at 1 + 2 * 4.5 + 4 = 14 mm, which leaves room for the
    // rule at 15 mm within the band's 16 mm.
    ReportBand& continued = Rapport.AddChild(*phbRap, "chbForsideKolonner", 16);
    heads(continued, 1);
    Rule(continued, "shpForsideKolonnerFortsat", 15);
    continued.beforePrint = [this](ReportBand&, bool& print) { print = frontLinesRunning_; };

    Label& name = Text(line, "lblModtager", c[0].left, 0.5, c[0].width, "");
    name.wordWrap = true;
    name.height = 3.5;            // the address lines follow 3.5 mm apart
    line.growthMovesBelow = true; // a long name pushes the address lines down
    Label& a1 = Text(line, "lblModtagerAdresse1", c[0].left, AddressTop, c[0].width, "");
    Label& a3 = Text(line, "lblModtagerAdresse3", c[0].left, AddressTop + AddressLineGap, c[0].width, "");
    Label& city =
        Text(line, "lblModtagerPostNrBy", c[0].left, AddressTop + 2 * AddressLineGap, c[0].width, "");
    // An address line wider than the column wraps too, pushing the lines below it down.
    for (Label* address : {&a1, &a3, &city}) {
        address->wordWrap = true;
        address->height = 3.5;
    }
    line.height = 15;
    Label& number = Text(line, "lblAftagerSENr", c[1].left, 0.5, c[1].width, "", false, TextAlign::Right);
    // The gap is taken off the left side while the right edge stays put: in the via-grazing layout
    // the label starts at 75.6 mm and is 20.4 mm wide, still ending at 96 mm.
    Label& type = Text(line, "lblGdnType", c[2].left + WrappedColumnGap, 0.5, c[2].width - WrappedColumnGap,
                       "", false, TextAlign::Right);
    type.wordWrap = true;
    // Null in an edition without the via-grazing column, so the handler below tests it before use.
    // It is captured by value, as the pointer itself is a local variable.
    Label* viaGrazing =
        via ? &Text(line, "lblViaGraes", c[3].left, 0.5, c[3].width, " Nej ", false, TextAlign::Right)
            : nullptr;
    Label& use = Text(line, "lblUdnyttelse", c[4].left, 0.5, c[4].width, "", false, TextAlign::Right);
    Label& kgN = Text(line, "lblKgN", c[5].left, 0.5, c[5].width, "", false, TextAlign::Right);
    Label& de = Text(line, "lblDE", c[6].left, 0.5, c[6].width, "", false, TextAlign::Right);
    // Fills the line and adds it to front_. The totals grow inside this handler and the one of the
    // grazing band, so they hold exactly what those handlers have counted; adding to front_
    // anywhere else would count a pair twice.
    line.beforePrint = [this, &name, &a1, &a3, &city, &number, &type, viaGrazing, &use, &kgN,
                        &de](ReportBand&, bool& print) {
        const auto& d = Delivery(frontCursor_);
        name.caption = DataSets().Text(d.ModtagerNavn);
        a1.caption = DataSets().Text(d.ModtagerAdresse1);
        a3.caption = DataSets().Text(d.ModtagerAdresse3);
        city.caption = FmtIntPlain(d.ModtagerPostNr) + " " + DataSets().Text(d.ModtagerBy);
        // The address lines close up under the name: an empty line leaves no gap above the town,
        // which would otherwise stand just above the next recipient's name.
        double top = AddressTop;
        // With a street, an empty third line and a town, the tops become 4, 7.5 and 7.5 mm: the
        // blank label shares its place with the town and shows nothing. The tops are set anew for
        // each line, since the labels keep the positions of the recipient before.
        for (Label* address : {&a1, &a3, &city}) {
            address->top = top;
            if (address->caption.find_first_not_of(" ") != std::string::npos)
                top += AddressLineGap;
        }
        number.caption = DataSets().Text(d.AftagerSENr);
        const std::string manure = ManureType(d);
        type.caption = manure;
        const OrgGdnLagreRec* store = Store(d);
        // Only a store whose GoedningsKode is 100 or more supplies a utilisation figure. For other
        // stores, and where no store is found, MissingReal is passed on to the formatting.
        const double utilisation =
            store != nullptr && store->GoedningsKode >= 100 ? store->MinUdnyttelse : MissingReal;
        const std::string pair = manure + DataSets().Text(d.ModtagerNavn);
        // Cleared before the early return below on purpose. The child band asks pairHasGrazing_ by
        // itself, so a flag left from the previous pair could print a grazing line under a
        // suppressed one. SumPair only ever sets these flags to true and relies on this reset.
        pairHasPlain_ = pairHasGrazing_ = false;
        if (edition_.keepsPrintedPairs) {
            for (const std::string& printed : printedPairs_)
                if (printed == pair) {
                    // The first row of the pair already printed the sum of the later ones, so a
                    // repeat is neither printed nor added to front_.
                    print = false;
                    return;
                }
            printedPairs_.push_back(pair);
        }
        // Has to run before the flags and sums of the pair are read below. It also marks the
        // counted rows that needData will pass over.
        SumPair(frontCursor_);
        // Deliveries of 100 and 50 kg N plus 30 kg via grazing give a " Nej " line of 150 and a "
        // Ja " line of 30 in the child band, 180 in the total. If only the 30 kg exist, this
        // branch puts them on the main line.
        if (viaGrazing != nullptr && !pairHasPlain_) {
            // A recipient with only via-grazing deliveries: its line, under its own name, is the
            // via-grazing line.
            viaGrazing->caption = " Ja ";
            use.caption = "";
            kgN.caption = FmtReal0(pairGrazing_.kgN);
            de.caption = FmtReal1(pairGrazing_.de);
            front_.kgN = AddM(front_.kgN, pairGrazing_.kgN);
            front_.de = AddM(front_.de, pairGrazing_.de);
            // The grazing sum has just been printed and added to front_; clearing the flag keeps
            // the child band from doing both again.
            pairHasGrazing_ = false;
            return;
        }
        // The label keeps its caption between lines, so a " Ja " from an earlier grazing-only
        // recipient has to be overwritten.
        if (viaGrazing != nullptr)
            viaGrazing->caption = " Nej ";
        use.caption = edition_.utilisationOnReceipts ? FmtReal0(utilisation) : "";
        kgN.caption = FmtReal0(pairPlain_.kgN);
        de.caption = FmtReal1(pairPlain_.de);
        front_.kgN = AddM(front_.kgN, pairPlain_.kgN);
        front_.de = AddM(front_.de, pairPlain_.de);
    };
    if (via) {
        ReportBand& grazing = Rapport.AddChild(line, "chbForsideViaGraes", 5);
        Label& gType = Text(grazing, "lblGdnTypeGraes", c[2].left + WrappedColumnGap, 0.5,
                            c[2].width - WrappedColumnGap, "", false, TextAlign::Right);
        gType.wordWrap = true;
        Text(grazing, "lblViaGraesJa", c[3].left, 0.5, c[3].width, " Ja ", false, TextAlign::Right);
        Label& gKgN = Text(grazing, "lblKgNGraes", c[5].left, 0.5, c[5].width, "", false, TextAlign::Right);
        Label& gDE = Text(grazing, "lblDEGraes", c[6].left, 0.5, c[6].width, "", false, TextAlign::Right);
        // Prints only when the pair has both plain and via-grazing deliveries; the main line has
        // already cleared the flag in the grazing-only case. The flag is cleared here too once the
        // sum is in front_, so one pair is added once.
        grazing.beforePrint = [this, &gType, &gKgN, &gDE](ReportBand&, bool& print) {
            print = pairHasGrazing_;
            if (!print)
                return;
            gType.caption = ManureType(Delivery(frontCursor_));
            gKgN.caption = FmtReal0(pairGrazing_.kgN);
            gDE.caption = FmtReal1(pairGrazing_.de);
            front_.kgN = AddM(front_.kgN, pairGrazing_.kgN);
            front_.de = AddM(front_.de, pairGrazing_.de);
            pairHasGrazing_ = false;
        };
    }

    Rule(footer, "shpForsideSum", 0);
    Text(footer, "lblSum", 0, 1, 20, "SUM", true);
    Label& totalKgN = Text(footer, "lblSumKgN", c[5].left, 1, c[5].width, "", true, TextAlign::Right);
    Label& totalDE = Text(footer, "lblSumDE", c[6].left, 1, c[6].width, "", true, TextAlign::Right);
    Text(footer, "lblSumKgNRubrik", c[5].left, 5, c[5].width, "(161)", false, TextAlign::Right);
    Text(footer, "lblSumDERubrik", c[6].left, 5, c[6].width, "(162)", false, TextAlign::Right);
    // The notes follow the sum as a band of their own, so that the sum stays with the last lines
    // where only it fits below them.
    ReportBand& notes = Rapport.AddChild(footer, "chbForsideNoter", 30);
    // The notes are a separate band with a decision of their own, so the section's flag has to be
    // asked again here; the footer's answer does not stand for them.
    notes.beforePrint = [this](ReportBand&, bool& print) { print = SectionFront(); };
    Text(notes, "lblIkkeIndsendes1", 0, 1, Width,
         "Denne forside skal IKKE indsendes til Plantedirektoratet. Kun de kvitterede Skema B1 for hver "
         "enkelt",
         true);
    Text(notes, "lblIkkeIndsendes2", 0, 5, Width, "modtager indsendes", true);
    Text(notes, "lblNote1", 0, 11, Width,
         "1) Gødningsmængden kan kun fradrages forbruget, hvis modtager er registreret i register for "
         "afgiftsfritagelse");
    Text(notes, "lblNote2", 0, 15, Width, "2) Skal kun angives ved overførsel af forarbejdet husdyrgødning");
    Text(notes, "lblNote3", 0, 19, Width,
         "3) Opgøres efter Miljøministeriets bekendtgørelse om erhversmæssigt dyrehold, husdyrgødning, "
         "ensilage mv.");
    if (via)
        Text(notes, "lblNote4", 0, 23, Width,
             "4) Såfremt husdyrgødningen ikke blev leveret, men overført via græssende dyr, anføres et Ja i "
             "kolonne "
             "159.");
    // The lines are done, so pages begun after this point, for instance by the notes, carry no
    // column heads. front_ is not reset here; StartRun does that for the next run.
    footer.beforePrint = [this, &totalKgN, &totalDE](ReportBand&, bool& print) {
        frontLinesRunning_ = false;
        print = SectionFront();
        totalKgN.caption = FmtReal0(front_.kgN);
        totalDE.caption = FmtReal1(front_.de);
    };
}

// Steps through the deliveries one at a time and runs a chain of child bands for each: page head,
// column heads, line, footer. The line prints for each delivery, while the handlers of the other
// bands hold them back except at the start or end of a recipient. A recipient's group is a run of
// neighbouring qualifying rows with the same ModtagerNoegle.
void TSkemaB1::BuildReceipts() {
    SubDetail& sub = Rapport.AddSubDetail("sdtlKvitteringer", 0);
    sub.printIfEmpty = false;
    sub.first = [this] {
        receiptCursor_ = -1;
        lastReceiptKey_.clear();
    };
    sub.needData = [this](bool& more) { more = SectionFront() && Step(receiptCursor_); };
    // The chain stands for the recipient's group: its header bands print when the recipient
    // changes, its footer after the recipient's last delivery.
    ReportBand& anchor = *sub.detail;
    ReportBand& page = Rapport.AddChild(anchor, "grpAdresser", 66);
    ReportBand& heads = Rapport.AddChild(page, "grpLeverencer", 14);
    ReportBand& line = Rapport.AddChild(heads, "sdtlLeverencer", 5);
    ReportBand& footer = Rapport.AddChild(line, "FooterLeverencer", 60);
    // The anchor itself stays off the paper; it exists to carry the child bands, which decide for
    // themselves whether to print.
    anchor.beforePrint = [](ReportBand&, bool& print) { print = false; };
    page.forceNewPage = true;
    const bool via = edition_.viaGrazing;
    // "Kvælstofudnyttelse (2)" is wider than its column: the via-grazing head before it ends 3 mm
    // short of it, so that the two never read as one.
    const std::vector<Column> c = via ? std::vector<Column>{{0, 46}, {48, 36}, {90, 30}, {122, 34}, {158, 32}}
                                      : std::vector<Column>{{0, 60}, {0, 0}, {62, 40}, {104, 40}, {146, 44}};

    Text(page, "lblKvitteringTitel", 0, 0, Width,
         std::string("Kvittering for overførsler af husdyrgødning og forarbejdet husdyrgødning i perioden ") +
             edition_.period,
         true, TextAlign::Left, 10);
    AddressBlock(page, 7);
    // Beside the user's address lines: the recipient's block below fills the right-hand side too.
    CessationBox(page, 17);
    // The address handler is carried along as previous and called only when a new recipient
    // starts. Comparing with NextEligible(-1), the first qualifying row, covers a first recipient
    // whose key is empty: it equals the cleared lastReceiptKey_ and would otherwise get no page
    // head. The key is not stored here, because the column heads after this band still have to
    // compare with the old one.
    page.beforePrint = [this, previous = page.beforePrint](ReportBand& b, bool& print) {
        const std::string key = GroupValue("grpAdresser");
        print = key != lastReceiptKey_ || receiptCursor_ == NextEligible(-1);
        if (print && previous)
            previous(b, print);
    };
    RecipientBlock(page, 36, receiptCursor_, true);

    Rule(heads, "shpLeverencerKolonner", 0);
    auto head = [&](const char* name, const Column& col, std::vector<std::string> lines) {
        for (size_t i = 0; i < lines.size(); ++i)
            Text(heads, std::string(name) + std::to_string(i + 1), col.left, 1 + 4.5 * i, col.width, lines[i],
                 true, col.left == 0 ? TextAlign::Left : TextAlign::Right);
    };
    head("lblKolType", c[0], {"Gødningstype", "(154)"});
    if (via)
        head("lblKolViaGraes", c[1], {"Husdyrgdn. overf.", "via græssende dyr", "(159)"});
    head("lblKolUdnyttelse", c[2], {"Kvælstofudnyttelse (2)", edition_.utilisationRubric});
    head("lblKolKgN", c[3], {"Antal kg kvælstof", "(155)"});
    head("lblKolDE", c[4], {"Antal dyreenheder (3)", "(156)"});
    // Makes the same test as the page band and then stores the key. Being the last band to need
    // the old value, it is the right place: stored any earlier, the column heads would miss the
    // change of recipient.
    heads.beforePrint = [this](ReportBand&, bool& print) {
        const std::string key = GroupValue("grpLeverencer");
        print = key != lastReceiptKey_ || receiptCursor_ == NextEligible(-1);
        lastReceiptKey_ = key;
    };

    Label& type = Text(line, "lblGdnType", c[0].left, 0.5, c[0].width, "");
    type.wordWrap = true;
    Label* viaText =
        via ? &Text(line, "lblViaGraes", c[1].left, 0.5, c[1].width, "", false, TextAlign::Right) : nullptr;
    Label& use = Text(line, "lblUdnyttelse", c[2].left, 0.5, c[2].width, "", false, TextAlign::Right);
    Label& kgN = Text(line, "lblKgN", c[3].left, 0.5, c[3].width, "", false, TextAlign::Right);
    Label& de = Text(line, "lblDE", c[4].left, 0.5, c[4].width, "", false, TextAlign::Right);
    line.beforePrint = [this, viaText, &type, &use, &kgN, &de](ReportBand&, bool&) {
        const auto& d = Delivery(receiptCursor_);
        const OrgGdnLagreRec* store = Store(d);
        // A delivery without a store gets the edition's own wording here, whereas the front page
        // leaves the type empty and the detail page prints "XXXX".
        type.caption = store != nullptr ? DataSets().Text(store->Navn) : edition_.noStoreReceiptType;
        const bool grazing = edition_.viaGrazing && d.ViaGraessendeDyr != 0;
        if (viaText != nullptr)
            viaText->caption = grazing ? " Ja " : " Nej ";
        // A utilisation figure needs four things together: an edition that prints it on receipts,
        // a delivery not made via grazing, a store that is found, and a GoedningsKode of at least
        // 100. Otherwise the cell is emptied, which also removes the figure of the line before.
        use.caption =
            edition_.utilisationOnReceipts && !grazing && store != nullptr && store->GoedningsKode >= 100
                ? FmtReal0(store->MinUdnyttelse)
                : "";
        kgN.caption = FmtReal0(KgN(d));
        de.caption = FmtReal1(d.DE);
        receipt_.kgN = AddM(receipt_.kgN, KgN(d));
        receipt_.de = AddM(receipt_.de, d.DE);
    };

    Rule(footer, "shpLeverencerSum", 0);
    Text(footer, "lblSum", 0, 1, 20, "SUM", true);
    Label& totalKgN = Text(footer, "lblSumKgN", c[3].left, 1, c[3].width, "", true, TextAlign::Right);
    Label& totalDE = Text(footer, "lblSumDE", c[4].left, 1, c[4].width, "", true, TextAlign::Right);
    Text(footer, "lblBekraeftelse", 0, 10, 120,
         "Modtagers skriftlige bekræftelse ved dateret underskrift:", true);
    Text(footer, "lblBekraeftelseRubrik", 121, 10, 12, "(160)");
    Rule(footer, "shpUnderskrift", 24).width = 120;
    Text(footer, "lblDato", 0, 25, 30, "Dato");
    Text(footer, "lblUnderskrift", 40, 25, 60, "Underskrift");
    Text(footer, "lblNote1", 0, 34, Width,
         "1) Gødningsmængden kan kun fradrages forbruget, hvis modtager er registreret i register for "
         "afgiftsfritagelse");
    Text(footer, "lblNote2", 0, 38, Width, "2) Skal kun angives ved overførsel af forarbejdet husdyrgødning");
    Text(footer, "lblNote3", 0, 42, Width,
         "3) Opgøres efter Miljøministeriets bekendtgørelse om erhversmæssigt dyrehold, husdyrgødning, "
         "ensilage mv.");
    if (via)
        Text(footer, "lblNote4", 0, 46, Width,
             "4) Såfremt husdyrgødningen ikke blev leveret, men overført via græssende dyr, anføres et Ja i "
             "kolonne "
             "159.");
    // Looks ahead to the next qualifying delivery and prints when there is none or when it has
    // another key. With keys K1, K1, K2 the footer follows the second and third rows. The test for
    // next < 0 must come first, as Delivery cannot be asked for row -1. NextEligible works on a
    // copy, so the cursor stays where it is.
    footer.beforePrint = [this, &totalKgN, &totalDE](ReportBand&, bool& print) {
        const int next = NextEligible(receiptCursor_);
        print = next < 0 || GroupValue("grpLeverencer") != DataSets().Text(Delivery(next).ModtagerNoegle);
        if (!print)
            return;
        totalKgN.caption = FmtFixed0(receipt_.kgN);
        totalDE.caption = FmtReal1(receipt_.de);
        // Starts the next recipient from a missing sum. It must happen only when the footer
        // prints; on a suppressed footer it would lose the deliveries counted so far.
        receipt_ = {MissingReal, MissingReal};
    };
}

// Uses the same chain of bands as the receipts, but with detailCursor_, lastDetailKey_ and detail_
// of its own, so the two parts can be switched on separately without disturbing each other's
// position or sums.
void TSkemaB1::BuildDetails() {
    SubDetail& sub = Rapport.AddSubDetail("sdtlDetaljer", 0);
    sub.printIfEmpty = false;
    sub.first = [this] {
        detailCursor_ = -1;
        lastDetailKey_.clear();
    };
    sub.needData = [this](bool& more) { more = SectionDetails() && Step(detailCursor_); };
    ReportBand& anchor = *sub.detail;
    ReportBand& page = Rapport.AddChild(anchor, "grpAdresser2", 62);
    ReportBand& heads = Rapport.AddChild(page, "grpOverforsler", 14);
    ReportBand& line = Rapport.AddChild(heads, "sdtlOverforsler", 5);
    ReportBand& footer = Rapport.AddChild(line, "FooterOverforsler", 44);
    anchor.beforePrint = [](ReportBand&, bool& print) { print = false; };
    page.forceNewPage = true;

    Text(page, "lblDetaljeTitel", 0, 0, Width,
         std::string("Detailoplysning om husdyrgødningsleverancer for perioden ") + edition_.detailPeriod,
         true, TextAlign::Left, 10);
    AddressBlock(page, 7);
    CessationBox(page, 17);
    page.beforePrint = [this, previous = page.beforePrint](ReportBand& b, bool& print) {
        const std::string key = GroupValue("grpAdresser2");
        print = key != lastDetailKey_ || detailCursor_ == NextEligible(-1);
        if (print && previous)
            previous(b, print);
    };
    // Wraps the handler set just above, so the test for a new recipient runs before the delivery
    // is read. The false argument leaves out the receipt's rubric numbers.
    RecipientBlock(page, 35, detailCursor_, false);

    // Date, store, organic, tonnes, required utilisation, kg N/DE, kg N, DE, then per tonne N, NH4-N, P, K.
    // Kg N and DE in all keep three blanks between their sums.
    const Column c[] = {{0, 16},   {17, 30},    {48, 14},  {63, 14},  {78, 16},  {95, 13},
                        {109, 14}, {124.5, 12}, {137, 13}, {151, 13}, {165, 12}, {178, 12}};
    Rule(heads, "shpOverforslerKolonner", 0);
    // Columns that start left of 60 mm, the first three, get left-aligned heads. That matches the
    // i < 3 test for the cells further down; moving a column across 60 mm would part the head from
    // its figures.
    auto head = [&](const char* name, const Column& col, std::vector<std::string> lines, double top = 1) {
        for (size_t i = 0; i < lines.size(); ++i)
            Text(heads, std::string(name) + std::to_string(i + 1), col.left, top + 4 * i, col.width, lines[i],
                 true, col.left < 60 ? TextAlign::Left : TextAlign::Right, 7);
    };
    head("lblKolDato", c[0], {"Dato"});
    head("lblKolLager", c[1], {"Fra lager"});
    head("lblKolOekologisk", c[2], {"Økologisk"});
    head("lblKolTon", c[3], {"Ton"});
    head("lblKolKrav", c[4], {"Krav til", "N-udnyttelse"});
    head("lblKolKgNDE", c[5], {"Kg N/DE"});
    head("lblKolKgN", c[6], {"Kg N", "i alt"});
    head("lblKolDE", c[7], {"DE"});
    // Stands over the last four columns: from 137 mm and 53 mm wide it ends at 190 mm, the full
    // print width. Their own heads therefore start at 5 mm instead of 1.
    Text(heads, "lblKolPrTon", c[8].left, 1, 53, "Kg næringsstof pr. ton", true, TextAlign::Center, 7);
    head("lblKolTotalN", c[8], {"Total-N"}, 5);
    head("lblKolNH4N", c[9], {"NH4-N"}, 5);
    head("lblKolP", c[10], {"P"}, 5);
    head("lblKolK", c[11], {"K"}, 5);
    // Stores the key after its own test, as the receipts' column heads do, because the page band
    // before it compares with the old key.
    heads.beforePrint = [this](ReportBand&, bool& print) {
        const std::string key = GroupValue("grpOverforsler");
        print = key != lastDetailKey_ || detailCursor_ == NextEligible(-1);
        lastDetailKey_ = key;
    };

    std::vector<Label*> cells;
    // Runs parallel to c, and the handler below addresses the cells by the same positions. A
    // column added or moved must be changed in all three places.
    const char* names[] = {"lblDato", "lblFraLager", "lblOekologisk", "lblTon",  "lblKrav", "lblKgNPrDE",
                           "lblKgN",  "lblDE",       "lblTotalN",     "lblNH4N", "lblP",    "lblK"};
    for (size_t i = 0; i < std::size(c); ++i)
        cells.push_back(&Text(line, names[i], c[i].left, 0.5, c[i].width, "", false,
                              i < 3 ? TextAlign::Left : TextAlign::Right, 7));
    cells[1]->wordWrap = true; // the store's name
    cells[1]->width -= WrappedColumnGap;
    // The vector is local, so the handler takes a copy of it; the labels it points to belong to
    // the band. Kg N per DE is worked out from the delivery itself: 20 tonnes at 5 kg N make 100
    // kg, and with 2 DE the cell gets 50.
    line.beforePrint = [this, cells](ReportBand&, bool&) {
        const auto& d = Delivery(detailCursor_);
        const OrgGdnLagreRec* store = Store(d);
        const double kgN = KgN(d);
        cells[0]->caption = FmtDate(d.Dato);
        cells[1]->caption = store != nullptr ? DataSets().Text(store->Navn) : "XXXX";
        cells[2]->caption = store != nullptr && store->Oekologisk != 0 ? "Ja" : "";
        cells[3]->caption = FmtReal2(d.Tons);
        cells[4]->caption = store != nullptr ? FmtReal0(store->MinUdnyttelse) : "";
        cells[5]->caption = FmtReal0(DivM(kgN, d.DE));
        cells[6]->caption = FmtReal0(kgN);
        cells[7]->caption = FmtReal1(d.DE);
        cells[8]->caption = FmtReal2(d.KgNPrTon);
        cells[9]->caption = FmtReal2(d.NH4NPrTon);
        cells[10]->caption = FmtReal2(d.PPrTon);
        cells[11]->caption = FmtReal2(d.KPrTon);
        detail_.kgN = AddM(detail_.kgN, kgN);
        detail_.de = AddM(detail_.de, d.DE);
    };

    Rule(footer, "shpOverforslerSum", 0);
    Text(footer, "lblSum", 0, 1, 20, "SUM", true);
    Label& totalKgN = Text(footer, "lblSumKgN", c[6].left, 1, c[6].width, "", true, TextAlign::Right, 7);
    Label& totalDE = Text(footer, "lblSumDE", c[7].left, 1, c[7].width, "", true, TextAlign::Right, 7);
    Text(footer, "lblTilModtager", 0, 8, Width,
         "Til brug for modtager af husdyrgødning. Skal IKKE indsendes til Plantedirektoratet", true);
    Text(footer, "lblDokumentation1", 0, 13, Width,
         "Denne udskriftsside kan bruges som dokumentation for import af ikke-økologisk husdyrgødning på "
         "økologiske "
         "bedrifter,");
    Text(footer, "lblDokumentation2", 0, 17, Width,
         "hvis den forsynes med underskrifter af afgiver og modtager.");
    Rule(footer, "shpUnderskrifter", 32);
    Text(footer, "lblDato", 0, 33, 30, "Dato");
    Text(footer, "lblAfgiver", 50, 33, 50, "Afgiver");
    Text(footer, "lblModtager", 120, 33, 50, "Modtager");
    // Closes a recipient on the same look-ahead as the receipts, here from detailCursor_, and
    // resets detail_ only when the sums have been handed to the labels.
    footer.beforePrint = [this, &totalKgN, &totalDE](ReportBand&, bool& print) {
        const int next = NextEligible(detailCursor_);
        print = next < 0 || GroupValue("grpOverforsler") != DataSets().Text(Delivery(next).ModtagerNoegle);
        if (!print)
            return;
        totalKgN.caption = FmtFixed0(detail_.kgN);
        totalDE.caption = FmtFixed1(detail_.de);
        detail_ = {MissingReal, MissingReal};
    };
}

// The base class must take in the data before the lists can be looked up. The pointers set here
// are what HasData, StartRun and the band handlers read, so new data has to come through this
// method first. Pairs remembered from earlier data are dropped, since they could suppress lines of
// the new report.
bool TSkemaB1::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        for (const char* request : Requests)
            DataSets().List(request);
        ejendom_ = &DataSets().List(RequestEjendom);
        periode_ = &DataSets().List(RequestPeriode);
        adresse_ = &DataSets().List(RequestAdresse);
        lagre_ = &DataSets().List(RequestLagre);
        afsat_ = &DataSets().List(RequestAfsat);
        skemaB1_ = &DataSets().List(RequestSkemaB1);
        printedPairs_.clear();
        return true;
    });
}

// Can be asked before a run: the year is read straight from the period record, because year_ is
// not set until StartRun. Without assigned lists, or with no delivery that qualifies for the year,
// the answer is no. The flags that select the sections are not looked at.
bool TSkemaB1::HasData() {
    if (periode_ == nullptr || afsat_ == nullptr)
        return false;
    const int32_t year = RecordAt<PeriodeRec>(*periode_, 0).FraAar;
    for (int32_t i = 0; i < afsat_->count; ++i)
        if (Eligible(Delivery(i), year))
            return true;
    return false;
}

// Prepares one run. The delivery list itself is sorted, so row numbers from before no longer point
// at the same deliveries; that is why the cursors and summed_ are reset along with the sums. The
// order is year, omitted rows first where the edition reads that mark, recipient name by Danish
// rules, store number, then day.
void TSkemaB1::StartRun() {
    const bool omitted = edition_.readsOmitted;
    const DataSetList& texts = DataSets();
    SortList(*afsat_, [omitted, &texts](const void* a, const void* b) {
        AfsatGdnRec x, y;
        // The comparer receives untyped pointers and copies the records out, so it makes no
        // assumption about how the rows are aligned in the list.
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.Aar != y.Aar)
            return x.Aar < y.Aar ? -1 : 1;
        if (omitted && (x.Udeladt1 != 0) != (y.Udeladt1 != 0))
            return x.Udeladt1 != 0 ? -1 : 1;
        if (int d = CompareTextDanish(texts.Text(x.ModtagerNavn), texts.Text(y.ModtagerNavn)))
            return d;
        if (x.LagerNr != y.LagerNr)
            return x.LagerNr < y.LagerNr ? -1 : 1;
        // Dropping the fraction compares whole days: 100.25 and 100.75 count as equal, while
        // 100.75 comes before 101.25.
        return Sign(std::floor(x.Dato) - std::floor(y.Dato));
    });
    year_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar;
    // Sums start as missing rather than 0 and are built up with AddM, so a plain += must not be
    // used on them.
    front_ = receipt_ = detail_ = {MissingReal, MissingReal};
    frontCursor_ = receiptCursor_ = detailCursor_ = -1;
    printedPairs_.clear();
    summed_.clear();
}

// A delivery counts when its year matches and, in an edition that reads the omission marks,
// neither mark is set. Other editions ignore both marks. The year is a parameter so that HasData
// can ask before year_ is known.
bool TSkemaB1::Eligible(const AfsatGdnRec& delivery, int32_t year) const {
    if (delivery.Aar != year)
        return false;
    return !edition_.readsOmitted || (delivery.Udeladt1 == 0 && delivery.Udeladt2 == 0);
}

bool TSkemaB1::Eligible(int index) const {
    return Eligible(Delivery(index), year_);
}

// Returns the first store with the delivery's number in the report year, or null when there is
// none, which callers must test. The year matters because the same store number may occur for
// several years. The pointer leads into lagre_, and year_ must have been set by StartRun.
const OrgGdnLagreRec* TSkemaB1::Store(const AfsatGdnRec& delivery) const {
    for (int32_t i = 0; i < lagre_->count; ++i) {
        const auto& store = RecordAt<OrgGdnLagreRec>(*lagre_, i);
        if (store.LagerNr == delivery.LagerNr && store.Aar == year_)
            return &store;
    }
    return nullptr;
}

// An empty name for a missing store means that a recipient's deliveries without a store fall into
// one pair on the front page.
std::string TSkemaB1::ManureType(const AfsatGdnRec& delivery) const {
    const OrgGdnLagreRec* store = Store(delivery);
    return store != nullptr ? DataSets().Text(store->Navn) : std::string();
}

// Moves to the next qualifying row, so a cursor starts at -1 to reach row 0. With rows 1 and 3 of
// four qualifying, it goes -1, 1, 3 and then 4, where the answer is false. A finished cursor lies
// past the end and must not be used to read a delivery.
bool TSkemaB1::Step(int& cursor) const {
    ++cursor;
    while (cursor < afsat_->count && !Eligible(cursor))
        ++cursor;
    return cursor < afsat_->count;
}

// Takes the index by value and steps the copy, which makes it a look-ahead that leaves the
// caller's cursor alone. NextEligible(-1) is the first qualifying row.
int TSkemaB1::NextEligible(int index) const {
    return Step(index) ? index : -1;
}

// Gives the value whose change marks a new group for the named band, ignoring case. The front page
// gets a constant, so it forms a single group; the receipt and detail bands get the recipient key
// at their own cursor. A cursor before the first or past the last row, or an unknown band name,
// gives an empty string.
std::string TSkemaB1::GroupValue(const std::string& band) const {
    const QString name = QString::fromStdString(band);
    auto is = [&](const char* other) { return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0; };
    auto keyAt = [this](int cursor) {
        return cursor >= 0 && cursor < afsat_->count ? DataSets().Text(Delivery(cursor).ModtagerNoegle)
                                                     : std::string();
    };
    if (is("grpForsideLagre"))
        return "Only_Triggered_Once";
    if (is("grpAdresser") || is("grpLeverencer"))
        return keyAt(receiptCursor_);
    if (is("grpAdresser2") || is("grpOverforsler"))
        return keyAt(detailCursor_);
    return std::string();
}

// Adds up the pair that the row at cursor belongs to, with via-grazing deliveries apart where the
// edition has that column. The scan runs to the end of the list instead of stopping at the first
// mismatch, because two stores with different numbers can share a name and leave other rows in
// between. Earlier rows need no look, as the caller comes here with the first row of the pair.
void TSkemaB1::SumPair(int cursor) {
    const AfsatGdnRec& first = Delivery(cursor);
    const std::string name = DataSets().Text(first.ModtagerNavn);
    const std::string manure = ManureType(first);
    pairPlain_ = pairGrazing_ = {MissingReal, MissingReal};
    for (int i = cursor; i < afsat_->count; ++i) {
        if (!Eligible(i))
            continue;
        const AfsatGdnRec& d = Delivery(i);
        if (DataSets().Text(d.ModtagerNavn) != name || ManureType(d) != manure)
            continue;
        const bool grazing = edition_.viaGrazing && d.ViaGraessendeDyr != 0;
        Sums& sums = grazing ? pairGrazing_ : pairPlain_;
        (grazing ? pairHasGrazing_ : pairHasPlain_) = true;
        sums.kgN = AddM(sums.kgN, KgN(d));
        sums.de = AddM(sums.de, d.DE);
        // Remembers the rows counted, so needData does not offer them as lines of their own.
        if (!edition_.keepsPrintedPairs)
            summed_.insert(i);
    }
}

// UdskrivAlt switches on every section. UdskrivKvitteringer covers both the front page and the
// receipts, which is why BuildReceipts asks this method too.
bool TSkemaB1::SectionFront() const {
    const auto& flags = RecordAt<SkemaB1Rec>(*skemaB1_, 0);
    return flags.UdskrivAlt != 0 || flags.UdskrivKvitteringer != 0;
}

// Independent of the receipts' flag: with only UdskrivDetaljer set, the detail pages print without
// the front page and receipts.
bool TSkemaB1::SectionDetails() const {
    const auto& flags = RecordAt<SkemaB1Rec>(*skemaB1_, 0);
    return flags.UdskrivAlt != 0 || flags.UdskrivDetaljer != 0;
}

} // namespace kv::reports
