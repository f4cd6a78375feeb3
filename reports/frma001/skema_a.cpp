/*
 * Lays out Skema A with its A1 and A2 parts and fills it while the bands print. CreateForm puts
 * named labels on bands and hangs handlers on them; AssignData binds the data lists, and StartRun
 * resets cursors, sums and flags before a run. From then on the needData handlers step a cursor
 * through a list and the beforePrint handlers turn the current record into captions. Sections
 * share state: the field list's foot sets the figures the nitrogen calculation starts from, and
 * the livestock rows build the sum the manure section prints, so the sections must print in that
 * order.
 */
#include "reports/frma001/skema_a.h"

#include "reports/framework/sort_comparers.h"

#include <algorithm>
#include <array>

namespace kv::reports {

using namespace kv::report;

namespace {

// The order is a contract with AssignData, which stores the list of request i in the pointer at
// position i. A name inserted here without its pointer at the same place there shifts the later
// lists onto the wrong members. The whole text is the lookup key, including the PERIODE part of
// the yield request.
const char* const Requests[] = {"EjendomInfo",
                                "Periode",
                                "AddresseInfo",
                                "DelMarkListe",
                                "MarkAfgrListe",
                                "OrgGdnLagre",
                                "MarkAfgrInfo",
                                "Husrdyrhold",
                                "Plantedaekke",
                                "NKvote",
                                "Harmoni",
                                "NPrognosePrJordtype",
                                "PldAfgrOpgorelse PERIODE(-4,0)",
                                "HusrdyrGdn",
                                "Arealsum"};

const QFont Small = ReportFont("Arial", 8);
const QFont Head = ReportFont("Arial", 8, true);
const QFont Title = ReportFont("Arial", 11, true);

// The identity Namer: the column helpers pass each label name through a function, so one layout
// can be put on several bands under different names. With this one the labels keep their plain
// names.
std::string Same(const std::string& name) {
    return name;
}

} // namespace

std::vector<std::string> SkemaADataSets() {
    return {std::begin(Requests), std::end(Requests)};
}

// The name must have been registered before, by Put or as an alias in labels_; at() throws on an
// unknown one. Handlers look labels up by name while printing, so a misspelt name shows up at
// print time and not when the form is built.
Label& TSkemaA::Lbl(const std::string& name) const {
    return *labels_.at(name);
}

// The result of FindBand is dereferenced directly, so the name has to be that of a band already
// added to Rapport.
ReportBand& TSkemaA::Band(const std::string& name) const {
    return *Rapport.FindBand(name);
}

// Gives the label the common height of 4 and the small font and registers it by name; callers
// change the returned label afterwards where they need a heading font or wrapping. Names share one
// map across the bands, so a second label of the same name would take over the entry and leave the
// first out of Lbl's reach.
Label& TSkemaA::Put(ReportBand& band, const std::string& name, double left, double top, double width,
                    const std::string& caption, TextAlign align) {
    Label& label = band.AddLabel(name, left, top, width, 4, caption);
    label.font = Small;
    label.alignment = align;
    labels_[name] = &label;
    return label;
}

namespace {

// A rubric in parentheses; a figure without one prints none.
std::string RubricText(const std::string& rubric) {
    return rubric.empty() ? std::string() : "(" + rubric + ")";
}

} // namespace

void TSkemaA::LetterRubrics(std::initializer_list<std::pair<const char*, const char*>> letters) {
    for (const auto& [figure, rubric] : letters)
        Lbl(std::string(figure) + "Rubrik").caption = RubricText(rubric);
}

// One line of the form as three labels: the caption under name + "Tekst", the letter under name +
// "Rubrik", and the figure under the name itself, which is returned. The caption wraps at 140, so
// a long text grows downwards and does not run into the letter that starts at 150.
Label& TSkemaA::Figure(ReportBand& band, const std::string& name, const std::string& rubric, double left,
                       double top, const std::string& caption) {
    Put(band, name + "Tekst", left, top, 140, caption).wordWrap = true;
    Put(band, name + "Rubrik", 150, top, 10, RubricText(rubric), TextAlign::Right);
    return Put(band, name, 162, top, 26, "", TextAlign::Right);
}

void TSkemaA::After(const std::string& name, std::function<void(ReportBand&, bool&)> handler) {
    ReportBand& band = Band(name);
    auto inherited = band.beforePrint;
    band.beforePrint = [inherited, handler](ReportBand& self, bool& print) {
        if (inherited)
            inherited(self, print);
        if (print)
            handler(self, print);
    };
}

// The two address labels are numbered first and first + 3, so the three blocks of the form do not
// collide: first = 1 gives txtBrugerAdresse1 and 4, first = 5 gives 5 and 8, first = 9 gives 9 and
// 12. The prefix does the same for the name and telephone labels.
void TSkemaA::AddressLines(ReportBand& band, const std::string& prefix, int first, double top) {
    Put(band, "txtNavn" + prefix, 0, top, 90);
    Put(band, "txtBrugerAdresse" + std::to_string(first), 0, top + 4, 90);
    Put(band, "txtBrugerAdresse" + std::to_string(first + 3), 0, top + 8, 90);
    Put(band, "lblTlf" + prefix, 100, top, 12, "Tlf.:");
    Put(band, "txtTlfNr" + prefix, 112, top, 40);
    auto fill = [this, prefix, first] {
        const auto& adr = RecordAt<AddresseInfoRec>(*adresse_, 0);
        Lbl("txtNavn" + prefix).caption = Text(adr.Navn);
        Lbl("txtBrugerAdresse" + std::to_string(first)).caption = Text(adr.Adresse1);
        Lbl("txtBrugerAdresse" + std::to_string(first + 3)).caption =
            FmtIntPlain(adr.PostNr) + " " + Text(adr.By);
        Lbl("txtTlfNr" + prefix).caption = Text(adr.TlfNr);
    };
    // Wraps the handler the band has at this moment and fills the address after it, provided it
    // left print true. A handler assigned to the band later replaces this wrapper, so the band's
    // own handler must be set first or must call this one itself.
    auto inherited = band.beforePrint;
    band.beforePrint = [inherited, fill](ReportBand& self, bool& print) {
        if (inherited)
            inherited(self, print);
        if (print)
            fill();
    };
}

// The switch lasts beyond the current run, as enabled belongs to the band; StartRun turns the
// bands on again.
void TSkemaA::DisableBands(std::initializer_list<const char*> names) {
    for (const char* name : names)
        Band(name).enabled = false;
}

// The base class has to take the data sets first, because the lists are then looked up in
// DataSets(). If it refuses, the pointers are left as they were and false is returned.
bool TSkemaA::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        // Same order as Requests, position by position: the first pointer takes EjendomInfo and
        // the last takes Arealsum. The loop below runs over this array and reads Requests with the
        // same index, so neither may be longer or shorter than the other.
        kv_list** lists[] = {&ejendom_,     &periode_,      &adresse_,    &delmark_,      &markAfgr_,
                             &orgGdnLagre_, &markAfgrInfo_, &husdyrhold_, &plantedaekke_, &nkvote_,
                             &harmoni_,     &nprognose_,    &udbytter_,   &husdyrGdn_,    &arealsum_};
        for (size_t i = 0; i < std::size(lists); ++i)
            *lists[i] = &DataSets().List(Requests[i]);
        return true;
    });
}

// Runs before each printing of the same form object, for example a preview followed by a print.
// What a run adds up or switches is therefore reset here; a sum left out would carry the previous
// run's figures into the next.
void TSkemaA::StartRun() {
    // The harvest falls in the second year of the plan period, so a period from 2002 gives 2003.
    // The sections pick their records by this year.
    Hoestaar = RecordAt<PeriodeRec>(*periode_, 0).FraAar + 1;
    // The needData handlers advance the cursor before they read, so -1 makes the first call land
    // on record 0.
    markCursor_ = yieldCursor_ = livestockCursor_ = manureCursor_ = -1;
    SortList(*delmark_, CompareDelmark);
    SortList(*markAfgr_, CompareMarkAfgr);
    // YieldRow reads a crop as a run of neighbouring records with rising years, so the yields must
    // be in order before the first row is asked for.
    SortList(*udbytter_, [this](const void* x, const void* y) { return CompareUdbytte(x, y, DataSets()); });
    // Sums start as missing and not as zero. AddM lets the first real figure replace the missing
    // one, and a sum that met no figure stays missing, which can be told from a true total of 0.
    a = b = c = d = e = f = k = l = m = n = p = q = r = s = v = MissingReal;
    o = MissingInt;
    quotaSum_ = catchCropSum_ = manureKgSum_ = MissingReal;
    // A missing AfgrAntal means that the crops of the current sub-field have not been counted,
    // which makes the field list move to a new sub-field and count them.
    AfgrAntal = AfgrNr = MissingInt;
    markRowPrinted_ = markPlaceholder_ = false;
    yieldPlaceholder_ = yieldPlaceholderDone_ = false;
    livestockPlaceholder_ = livestockPlaceholderDone_ = false;
    manurePlaceholder_ = manurePlaceholderDone_ = false;
    extraN_ = false;
    calculationDone_ = false;
    // The number of the page about to start. The signature and cessation bands compare the page
    // number with it, so they print under the first page's header and not on the following pages.
    firstPage_ = Rapport.PageNumber() + 1;
    // The captions that say which page a figure is carried over from use this text; the field
    // list's foot replaces it with the real page number once it has printed.
    MarklisteSide = "XX";
    lastYieldCrop_.clear();
    // An earlier run may have disabled the A1 or A2 bands for lack of data. Without this they
    // would stay away even when the new data calls for them.
    for (ReportBand* band : Rapport.Bands())
        band->enabled = true;

    // Each run starts on the field list's page, whatever section the last run ended in.
    lblRapportNavn->caption = "Skema A (obligatorisk)";
    const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
    lblPeriode->caption = "Planperiode " + FmtFixed0(periode.FraAar) + "/" + FmtFixed0(periode.TilAar);
    const auto& adr = RecordAt<AddresseInfoRec>(*adresse_, 0);
    Lbl("lblnavn").caption = Text(adr.Navn);
    Lbl("lblSeNrText").caption = Text(adr.SENr);
    const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
    lblFagcenter->caption = Text(ejendom.Fagcenter);
    lblbruger->caption = Text(ejendom.Bruger);
    lblejendom->caption = Text(ejendom.Ejendom);
}

void TSkemaA::CreateForm() {
    TBasisRapport::CreateForm();
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    lblSidenummer->text = "Side: ";

    ReportBand& header = *phbRap;
    header.height = 28;
    Put(header, "lblSeNr", 0, 22, 14, "SE_nr:");
    Put(header, "lblSeNrText", 14, 22, 30);
    Put(header, "lblnavn", 46, 22, 100);

    ReportBand& made = Rapport.AddChild(header, "CHBMarkPlanUdarbjedet", 10);
    Put(made, "lblMarkPlanUdarbejdet", 0, 1, 50, "Markplan udarbejdet:");
    Put(made, "lblMarkPlanLinje", 50, 1, 60, "Dato: ________  Underskrift: ______________");
    Put(made, "lblGdnPlanUdarbejdet", 0, 5, 50, "Gødningsplan udarbejdet:");
    Put(made, "lblGdnPlanLinje", 50, 5, 60, "Dato: ________  Underskrift: ______________");
    made.beforePrint = [this](ReportBand&, bool& print) { print = Rapport.PageNumber() == firstPage_; };
    ReportBand& stop = Rapport.AddChild(made, "CHBOphoerFelter", 6);
    Put(stop, "lblOphoer", 0, 1, 50, "Udfyldes kun ved ophør");
    Put(stop, "lblOphoersdato", 60, 1, 60, "Ophørsdato: ________");
    Put(stop, "lblNySeNr", 120, 1, 60, "Ny brugers Se-nr: ________");
    stop.beforePrint = [this](ReportBand&, bool& print) { print = Rapport.PageNumber() == firstPage_; };

    // The field list's foot sets c, d and e before the calculation reads them, and the livestock
    // rows sum s before the manure section prints it. Moving one of these calls changes where its
    // section stands and would let a reader run ahead of the section that supplies it.
    CreateFieldList();
    CreateCalculation();
    CreateYields();
    CreateLivestock();
    CreateManureTypes();
}

// ---- Field list ----

const MarkAfgrListeRec* TSkemaA::CurrentCrop() const {
    // A sub-field can have several crops in one harvest year, so the match takes the sub-field,
    // the year and the running number AfgrNr that needData keeps. Null means that no such crop
    // exists; the row handler treats that as an error when the sub-field claims to have one.
    const auto& row = Delmark();
    for (int32_t i = 0; i < markAfgr_->count; ++i) {
        const auto& crop = RecordAt<MarkAfgrListeRec>(*markAfgr_, i);
        if (crop.DelmarkId == row.DelmarkId && crop.Aar == Hoestaar && crop.Nr == AfgrNr)
            return &crop;
    }
    return nullptr;
}

// Without a year the first record of the crop is taken, whatever year it belongs to, so the list's
// order then decides. Returns null when the crop has no record.
const MarkAfgrInfoRec* TSkemaA::CropInfo(int32_t afgroedeId, const int32_t* year) const {
    for (int32_t i = 0; i < markAfgrInfo_->count; ++i) {
        const auto& info = RecordAt<MarkAfgrInfoRec>(*markAfgrInfo_, i);
        if (info.AfgroedeId == afgroedeId && (year == nullptr || info.Aar == *year))
            return &info;
    }
    return nullptr;
}

// Reads the state needData leaves behind. Of two crops the first row has AfgrAntal 2 and AfgrNr 1,
// which is not the last; the second has AfgrNr 2 and AfgrAntal set to 0, which is. A single crop
// has 1 and 1. A sub-field without crops has 0 and 1 and gives false.
bool TSkemaA::LastCropRow() const {
    return (AfgrAntal == 0 && AfgrNr > 1) || (AfgrAntal == 1 && AfgrNr == 1);
}

void TSkemaA::CreateFieldList() {
    SubDetail& list = Rapport.AddSubDetail("sbdtMarkListe", 5);
    ReportBand& head = Rapport.AddSubDetailHeader(list, "grpMarkliste", 10);
    ReportBand& row = *list.detail;
    ReportBand& foot = Rapport.AddSubDetailFooter(list, "footMarkliste", 34);

    struct Column {
        const char* name;
        double left, width;
        const char* head;
        TextAlign align;
    };
    // Each figure column holds its most negative figure three blanks clear of the one before.
    const Column columns[] = {
        {"txtMarkNr", 0, 12, "Mark-nr.", TextAlign::Left},
        {"numAreal", 12, 14, "Areal ha (1)", TextAlign::Right},
        {"txtJBNr", 28, 16, "Jordtype (2)", TextAlign::Left},
        {"txtVandet", 44, 4, "", TextAlign::Left},
        {"txtAfgroede1", 48, 36, "Afgrøde (3)", TextAlign::Left},
        {"txtForfrugt", 85, 25, "Forfrugt", TextAlign::Left},
        {"numArealPlantedaekke", 110, 15, "Plante- dække ha (4)", TextAlign::Right},
        {"numArealEfterAfgr", 125, 15, "Efterafgr. ha (5)", TextAlign::Right},
        {"numMaxN", 140, 11, "Kg N/ha (6)", TextAlign::Right},
        {"numP", 151, 9, "Kg P/ha", TextAlign::Right},
        {"numK", 160, 9, "Kg K/ha", TextAlign::Right},
        {"numMaxNIAlt", 169, 21, "Kg N i alt", TextAlign::Right},
    };
    for (const Column& column : columns) {
        // A figure column's head wraps 2 mm short of the head before it; the heads' box holds two
        // lines, a third pushes the rows down.
        const double inset = column.align == TextAlign::Right ? FigureHeadInset : 0;
        Label& label = Put(head, std::string("hd") + column.name, column.left + inset, 1,
                           column.width - inset, column.head, column.align);
        label.font = Head;
        label.wordWrap = true;
        label.height = 7;
        // The crop and previous-crop names are cut a blank short of the next column; the field's
        // nitrogen in all holds eight digits.
        Put(row, column.name, column.left, 0.5, column.width, "", column.align).shortenToFit =
            std::string_view(column.name) == "txtAfgroede1" || std::string_view(column.name) == "txtForfrugt";
    }
    // Separates sub-fields, not rows: needData hides it on the second and later crops of the same
    // sub-field.
    Shape& line = row.Add<Shape>("shSkillelinieIMark", 0, 0, 190, 0.3);
    line.shape = ShapeType::HorizontalLine;
    head.beforePrint = [this](ReportBand&, bool&) { lblRapportNavn->caption = "Skema A (obligatorisk)"; };

    // Yields one row for each crop of a sub-field, and one row for a sub-field without crops.
    // AfgrAntal above 1 means that crops are still to come, so the cursor stays. With three crops
    // AfgrAntal and AfgrNr run 3 and 1, 3 and 2, then 0 and 3; the 0 sends the next call on to the
    // following sub-field.
    list.needData = [this, &line](bool& more) {
        if (!IsMissingInt(AfgrAntal) && AfgrAntal > 1) {
            line.visible = false;
        } else {
            line.visible = true;
            ++markCursor_;
            AfgrNr = 1;
            AfgrAntal = MissingInt;
        }
        // Passes over sub-fields of other years. While further crops of the current sub-field are
        // printed, the cursor already stands on the harvest year and does not move.
        while (markCursor_ < delmark_->count &&
               RecordAt<DelMarkListeRec>(*delmark_, markCursor_).Aar != Hoestaar)
            ++markCursor_;
        more = markCursor_ < delmark_->count;
        markPlaceholder_ = false;
        // A known count means a further crop of the same sub-field. Reaching the last one sets the
        // count to 0, which LastCropRow recognises and which ends the sub-field on the next call.
        if (more && !IsMissingInt(AfgrAntal)) {
            ++AfgrNr;
            if (AfgrNr == AfgrAntal)
                AfgrAntal = 0;
        }
        // First row of a new sub-field: its crops of the harvest year are counted here. The count
        // may be 0, and the sub-field still gets its row.
        if (more && IsMissingInt(AfgrAntal)) {
            const int32_t id = Delmark().DelmarkId;
            AfgrAntal = 0;
            for (int32_t i = 0; i < markAfgr_->count; ++i) {
                const auto& crop = RecordAt<MarkAfgrListeRec>(*markAfgr_, i);
                if (crop.DelmarkId == id && crop.Aar == Hoestaar)
                    ++AfgrAntal;
            }
        }
        // With no sub-field in the harvest year one row is printed to say so. markRowPrinted_ is
        // set by the first call whatever it found, so the extra row comes at most once and the
        // next call ends the list.
        if (!more && !markRowPrinted_) {
            more = true;
            markPlaceholder_ = true;
        }
        markRowPrinted_ = true;
    };

    // columns is captured by value because the array is local to CreateFieldList, while this
    // handler runs later, when the rows print.
    row.beforePrint = [this, columns](ReportBand&, bool& print) {
        // Must be cleared before the early returns below, or the child band would repeat the extra
        // quota of an earlier row under this one.
        extraN_ = false;
        for (const Column& column : columns)
            Lbl(column.name).caption.clear();
        if (markPlaceholder_) {
            Lbl("txtJBNr").caption = "Ingen marker";
            return;
        }
        const auto& dm = Delmark();
        // Sub-fields with this status are left out of both the list and the sums. Setting the
        // count to missing drops their remaining crops too: needData then goes to the next
        // sub-field and does not offer the second crop.
        if (dm.DelmarkStatus == 3) {
            print = false;
            AfgrAntal = MissingInt;
            return;
        }
        Lbl("txtMarkNr").caption = FmtInt(dm.MarkNr) + "-" + FmtInt(dm.DelmarkNr);
        Lbl("numAreal").caption = FmtReal2(dm.Areal);
        Lbl("txtJBNr").caption = "JB-nr. " + FmtInt(dm.JBNr);
        Lbl("txtVandet").caption = dm.Vandet ? "V" : "";
        Lbl("txtForfrugt").caption = Text(dm.Forfrugt);
        const MarkAfgrListeRec* crop = nullptr;
        // A sub-field marked as having a crop must have a matching crop record, since the lines
        // after the check dereference it. The crop name given by the user's own field goes before
        // the standard one, which is used when that is empty.
        if (dm.HarAfgroede) {
            crop = CurrentCrop();
            if (crop == nullptr)
                ListIndexError(-1);
            const std::string own = Text(crop->AfgroedeNavnEget);
            Lbl("txtAfgroede1").caption = own.empty() ? Text(crop->AfgroedeNavn) : own;
        } else {
            Lbl("txtAfgroede1").caption = "(ingen)";
        }
        // The area belongs to the sub-field and not to the crop, so with several crops it stands
        // on the first row alone. Without a crop it is shown when PlantedaekkeBetingelse is
        // missing.
        if ((crop != nullptr && crop->Nr == 1) ||
            (crop == nullptr && IsMissingReal(dm.PlantedaekkeBetingelse)))
            Lbl("numArealPlantedaekke").caption = FmtReal1(dm.ArealPlantedaekke);
        Lbl("numArealEfterAfgr").caption =
            LastCropRow() ? FmtReal1(dm.ArealEfterAfgr) : FmtReal1(MissingReal);
        // The area is printed on the sub-field's last crop row but summed on its first; either way
        // it counts once however many crops there are. Rows of 0,5 and 3,0 give the 3,5 of rubric
        // c. A sub-field without a crop adds nothing.
        if (crop != nullptr && crop->Nr == 1)
            catchCropSum_ = AddM(catchCropSum_, dm.ArealEfterAfgr);
        // Stays on the form when the crop has no record in the crop information. The branches
        // below replace it with a blank for a row without a crop, or with the crop's norm.
        Lbl("numMaxN").caption = "XXXX";
        if (crop == nullptr) {
            for (const char* name : {"numMaxN", "numP", "numK", "numMaxNIAlt"})
                Lbl(name).caption = FmtReal0(MissingReal);
            return;
        }
        if (const MarkAfgrInfoRec* info = CropInfo(crop->AfgroedeId, nullptr)) {
            Lbl("numMaxN").caption = FmtReal0(info->NNorm);
            Lbl("numP").caption = FmtInt(info->PBehov);
            Lbl("numK").caption = FmtInt(info->KBehov);
            // Area times norm. The sum takes the product itself and not the printed text, so the
            // total can differ slightly from the printed whole kilos added up.
            const double quota = MulM(dm.Areal, info->NNorm);
            Lbl("numMaxNIAlt").caption = FmtReal0(quota);
            quotaSum_ = AddM(quotaSum_, quota);
            // Kept in members because the child band prints after this row: 20 kg N/ha extra on
            // 2.5 ha gives 50 kg there. It is not added to quotaSum_; the foot takes the extra
            // quota for the whole property from the NKvote record.
            if (!IsMissingInt(info->EkstraN)) {
                extraN_ = true;
                extraNPrHa_ = IntToRealM(info->EkstraN);
                extraNKg_ = MulM(dm.Areal, extraNPrHa_);
            }
        }
    };

    ReportBand& extra = Rapport.AddChild(row, "ChlbMarkListeChildBand", 5);
    Put(extra, "lblForoegetNKvote", 48, 0.5, 98, "Forøget N-kvote ved konsulenterklæring");
    // Place and width are read from the field list's own columns, so the extra figures stay under
    // them when a column is moved. The columns must therefore have been put already.
    for (const auto& [name, column] :
         {std::pair{"numEkstraNPrHa", "numMaxN"}, std::pair{"numEkstraNKg", "numMaxNIAlt"}})
        Put(extra, name, Lbl(column).left, 0.5, Lbl(column).width, "", TextAlign::Right);
    // The figures keep the values of the last crop that had an extra quota; that does no harm to
    // the rows between, as extraN_ then holds the band back.
    extra.beforePrint = [this](ReportBand&, bool& print) {
        print = extraN_;
        Lbl("numEkstraNPrHa").caption = FmtReal0(extraNPrHa_);
        Lbl("numEkstraNKg").caption = FmtReal0(extraNKg_);
    };

    struct Total {
        const char* name;
        const char* rubric;
        const char* column; // the field list's column the sum stands under
        double top;
    };
    Put(foot, "lblSum", 0, 1, 20, "SUM").font = Head;
    const Total totals[] = {{"numArealIalt", "a", "numAreal", 1},
                            {"numArealPlantedaekkeIalt", "b", "numArealPlantedaekke", 1},
                            {"numArealEfterAfgrSum", "c", "numArealEfterAfgr", 1},
                            {"numNKvoteSum", "", "numMaxNIAlt", 1},
                            {"numEkstraKvoteIaltSum", "", "numMaxNIAlt", 10},
                            {"numMaxNIAltSum", "d", "numMaxNIAlt", 15}};
    // The position comes from the column a sum belongs to, and its letter stands 4 below the
    // figure. A total with an empty rubric gets no letter label, so Lbl must not be asked for one.
    for (const Total& total : totals) {
        const double left = Lbl(total.column).left, width = Lbl(total.column).width;
        Put(foot, total.name, left, total.top, width, "", TextAlign::Right);
        if (*total.rubric != '\0')
            Put(foot, std::string(total.name) + "Rubrik", left, total.top + 4, width,
                std::string("(") + total.rubric + ")", TextAlign::Right);
    }
    // Below the sums' rubric letters, which the wide captions would run through.
    const double quotaLeft = Lbl("numMaxNIAlt").left;
    Put(foot, "lblEkstraKvoteIalt", 96, 10, quotaLeft - 98, "Forøget N-kvote i alt ved konsulenterklæring",
        TextAlign::Right);
    Put(foot, "lblMaxNIAltSum", 96, 15, quotaLeft - 98, "Kvælstofkvote i alt", TextAlign::Right);
    // The areas e and f stand under the plant-cover column.
    const double areaLeft = Lbl("numArealPlantedaekke").left, areaWidth = Lbl("numArealPlantedaekke").width;
    Put(foot, "lblEfterAfgrGrundareal", 0, 17, areaLeft, "Efterafgrødegrundareal (e)");
    Put(foot, "txtEfterAfgrGrundareal", areaLeft, 17, areaWidth, "", TextAlign::Right);
    Put(foot, "lblHarmoniareal", 0, 21, areaLeft, "Harmoniareal (f)");
    Put(foot, "txtHarmoniareal", areaLeft, 21, areaWidth, "", TextAlign::Right);
    Put(foot, "lblFodnoter", 0, 26, 190,
        "1) Arealet i ha med 2 decimaler. 2) JB-nr. efter jordbundskortet. 3) V: marken vandes.");
    // Runs when the rows have printed, so the row sums are complete. It also stores the figures
    // that later pages carry over by letter, which is why they are set here and not only printed.
    // With a quota of 2850 and an extra quota of 50, d becomes 2900.
    foot.beforePrint = [this](ReportBand&, bool&) {
        const auto& areal = RecordForYear<ArealsumRec>(*arealsum_, Hoestaar);
        const auto& pd = RecordForYear<PlantedaekkeRec>(*plantedaekke_, Hoestaar);
        const auto& kvote = RecordForYear<NKvoteRec>(*nkvote_, Hoestaar);
        const auto& harm = RecordForYear<HarmoniRec>(*harmoni_, Hoestaar);
        a = AddM(areal.Areal1, areal.Areal2);
        b = AddM(pd.Areal1, pd.Areal2);
        c = catchCropSum_;
        d = AddM(quotaSum_, kvote.EkstraKvoteIAlt);
        e = pd.EfterAfgrGrundareal;
        f = harm.Harmoniareal;
        Lbl("numArealIalt").caption = FmtReal1(a);
        Lbl("numArealPlantedaekkeIalt").caption = FmtReal1(b);
        Lbl("numArealEfterAfgrSum").caption = FmtReal1(c);
        Lbl("numNKvoteSum").caption = FmtReal0(quotaSum_);
        Lbl("numEkstraKvoteIaltSum").caption = FmtReal0(kvote.EkstraKvoteIAlt);
        Lbl("numMaxNIAltSum").caption = FmtReal0(d);
        Lbl("txtEfterAfgrGrundareal").caption = FmtReal1(e);
        Lbl("txtHarmoniareal").caption = FmtReal1(f);
    };
    // A thin band under the foot that exists for its afterPrint: by then the page the sums ended
    // up on is known, and the calculation can refer to it.
    ReportBand& page = Rapport.AddChild(foot, "chbFootMarkListeBand", 1);
    page.afterPrint = [this](ReportBand&, bool) { MarklisteSide = FmtInt(Rapport.PageNumber()); };
}

// ---- Catch crops, quota and the nitrogen calculation ----

double TSkemaA::FillPrognosis() {
    // Finds the first record of the harvest year and takes it and the two after it as the three
    // soil groups, in the order of the labels in CreateCalculation. The year of the second and
    // third is not checked, so the list must keep the year's three records together. Returns the
    // summed correction and also fills the labels.
    int32_t first = 0;
    while (first < nprognose_->count && RecordAt<NPrognosePrJordtypeRec>(*nprognose_, first).Aar != Hoestaar)
        ++first;
    double sum = MissingReal;
    for (int i = 0; i < 3; ++i) {
        const auto& rec = RecordAt<NPrognosePrJordtypeRec>(*nprognose_, first + i);
        const std::string no = std::to_string(i + 1);
        // The sign is turned because the form shows a correction to the quota: a prognosis of 5 kg
        // N/ha on 10 ha prints as -5 and -50 and lowers the later figures, while a negative
        // prognosis raises them.
        const double perHa = MulM(-1, rec.NPrognose);
        const double product = MulM(perHa, rec.Areal);
        Lbl("txtArealJB" + no).caption = FmtReal1(rec.Areal);
        Lbl("numKgPrHa" + no).caption = FmtReal0(perHa);
        Lbl("numProdukt" + no).caption = FmtReal0(product);
        sum = AddM(sum, product);
    }
    Lbl("numSumProdukt").caption = FmtReal0(sum);
    return sum;
}

void TSkemaA::CreateCalculation() {
    // A detail of almost no height that is asked for once. It exists to carry its header, with the
    // catch crops and the quota, and its footer, with the nitrogen calculation.
    SubDetail& once = Rapport.AddSubDetail("sdtlArealOgNBeregn", 0.1);
    // Gives exactly one row in a run; StartRun clears the flag so that the next run gets one as
    // well.
    once.needData = [this](bool& more) {
        more = !calculationDone_;
        calculationDone_ = true;
    };
    ReportBand& catchCrops = Rapport.AddSubDetailHeader(once, "grplArealOgNBeregn", 60);
    catchCrops.forceNewPage = true;
    Put(catchCrops, "lblEfterafgroeder", 0, 14, 190, "Opgørelse af efterafgrøder og kvælstofkvote").font =
        Title;
    double top = 20;
    // Stacks the lines by moving top on by 6 after each, so the order of the calls is the order on
    // the page.
    auto figure = [&](const char* name, const char* rubric, const std::string& caption) {
        Figure(catchCrops, name, rubric, 0, top, caption);
        top += 6;
    };
    figure("numEfterafgrOverskudTidligereAar", "g", "Overskud af efterafgrøder fra tidligere år");
    figure("numEfterafgrGrundlag", "h", "");
    figure("numEfterafgrKrav", "i", "Krav til areal med efterafgrøder");
    figure("numEfterafgrAreal", "j", "");
    figure("numEfterafgrOverskud", "g-i+j", "Overskud af efterafgrøder (g - i + j)");
    figure("numMaxKvaelstof", "k", "");
    // Second names for caption labels that Figure registered with the ending Tekst. The handler
    // below writes these captions while printing, because they contain the field list's page
    // number. The figures must have been put before the aliases are taken.
    labels_["txtEfterafgrGrundlag"] = labels_.at("numEfterafgrGrundlagTekst");
    labels_["txtEfterafgrAreal"] = labels_.at("numEfterafgrArealTekst");
    labels_["txtMaxKvaelstof"] = labels_.at("numMaxKvaelstofTekst");
    // Uses c, d and e as the field list's foot left them, and k hands the quota on to the footer's
    // calculation. The surplus for g - i + j is not worked out here but read from the plant-cover
    // record.
    catchCrops.beforePrint = [this](ReportBand&, bool&) {
        const auto& pd = RecordForYear<PlantedaekkeRec>(*plantedaekke_, Hoestaar);
        k = d;
        Lbl("numEfterafgrOverskudTidligereAar").caption = FmtReal1(pd.EfterAfgrOverskudTidl);
        Lbl("numEfterafgrGrundlag").caption = FmtReal1(e);
        Lbl("txtEfterafgrGrundlag").caption =
            "Efterafgrødegrundareal 2002/03 (overføres fra rubrik e, side " + MarklisteSide + ")";
        Lbl("numEfterafgrKrav").caption = FmtReal1(pd.EfterAfgrKrav);
        Lbl("numEfterafgrAreal").caption = FmtReal1(c);
        Lbl("txtEfterafgrAreal").caption =
            "Areal med efterafgrøder i efteråret 2003 (overføres fra rubrik c, side " + MarklisteSide + ")";
        Lbl("numEfterafgrOverskud").caption = FmtReal1(pd.EfterAfgrOverskud);
        Lbl("numMaxKvaelstof").caption = FmtReal0(d);
        Lbl("txtMaxKvaelstof").caption = "Kvælstofkvote før fradrag for forfrugtsværdi af efterafgrøder og "
                                         "korrektion for kvælstofprognose "
                                         "(rubrik d overføres fra side   " +
                                         MarklisteSide + ")";
    };
    // Stands after the handler above on purpose: it wraps that handler, and assigning the handler
    // afterwards would lose the address.
    AddressLines(catchCrops, "1", 1, 0);

    ReportBand& calc = Rapport.AddSubDetailFooter(once, "FooterArealOgNBeregn", 150);
    calc.growthMovesBelow = true;
    top = 0;
    auto line = [&](const char* name, const char* rubric, const std::string& caption) {
        Figure(calc, name, rubric, 0, top, caption);
        top += 6;
    };
    Put(calc, "lblForfrugtTekst", 0, top, 60, "Forfrugtsværdi af efterafgrøder:");
    Put(calc, "NumForfrugtEfterAfgroedeAreal", 62, top, 14, "", TextAlign::Right);
    Put(calc, "lblHaGange", 77, top, 10, "ha x");
    Put(calc, "numForfrugtGangeFaktor", 88, top, 10, "", TextAlign::Right);
    Put(calc, "lblKgNPrHa", 99, top, 20, "kg N/ha");
    top += 6;
    line("NumForFrugtsvaerdisum", "l", "Forfrugtsværdi i alt");
    line("numMaxKvaelstofPL", "m", "Kvælstofkvote efter fradrag for forfrugtsværdi (rubrik k - l)");
    line("numUdnytKravKgNIaltHusdyrGdn", "n", "Krav til udnyttelse af kvælstof i husdyrgødning");
    line("numUdnytKravKgNIaltAndenOrgGdn", "o", "Krav til udnyttelse af kvælstof i anden organisk gødning");
    line("numHandelsGdnMaxForPrognose", "p",
         "Maksimal tilførsel af kvælstof i handelsgødning før korrektion for kvælstofprognose (rubrik m - n "
         "- o)");
    const char* soils[] = {"JB (1+3)", "JB (2+4)", "JB (ov. 4)"};
    // The endings 1 to 3 are the ones FillPrognosis builds when it writes area, kg per ha and
    // product, so both loops must cover the same three groups.
    for (int i = 0; i < 3; ++i) {
        const std::string no = std::to_string(i + 1);
        Put(calc, "lblJB" + no, 0, top, 30, soils[i]);
        Put(calc, "txtArealJB" + no, 32, top, 16, "", TextAlign::Right);
        Put(calc, "numKgPrHa" + no, 52, top, 16, "", TextAlign::Right);
        Put(calc, "numProdukt" + no, 72, top, 20, "", TextAlign::Right);
        top += 5;
    }
    line("numSumProdukt", "q", "Korrektion for kvælstofprognose");
    line("numMaxNBehovEfterPrognose", "p+q",
         "Maksimal tilførsel af kvælstof i handelsgødning efter korrektion for kvælstofprognose (rubrik p + "
         "q)");
    line("numPlanlagtNIHandelsGdn", "", "Planlagt forbrug af kvælstof i handelsgødning");
    line("numPlanlagtSamletNForbrug", "r",
         "Kvælstofkvote efter fradrag for forfrugtsværdi af 6 % efterafgrøder og korrektion for "
         "kvælstofprognose "
         "(rubrik m + q)");
    Put(calc, "txtAfkryds", 0, top, 140, "Forventet højere udbytter - skema A1 udfyldt");
    top += 6;
    Put(calc, "lblDatoPlan", 0, top, 40, "Plan udarbejdet:");
    Put(calc, "txtDatoPlanUdarbejd", 40, top, 25);
    Put(calc, "lblDatoRettet", 70, top, 40, "Sidst rettet:");
    Put(calc, "txtDatoPlanSidsteRet", 110, top, 25);
    top += 6;
    Put(calc, "lblAnvendtUndtagelsen", 0, top, 140, "Anvendt undtagelsen på 2,3 DE/ha for kvægbrug");
    Put(calc, "lblAnvendtUndtagelsenJaKryds", 150, top, 10);
    // Works down the form, each figure building on those above, so the order of the assignments
    // counts. An area of 10.5 ha times 12 gives l = 126, and a quota k of 2900 leaves m = 2774. If
    // n is then 3750, p is -976; a negative result is printed as it is and not cut at 0.
    calc.beforePrint = [this](ReportBand&, bool&) {
        const auto& kvote = RecordForYear<NKvoteRec>(*nkvote_, Hoestaar);
        const auto& harm = RecordForYear<HarmoniRec>(*harmoni_, Hoestaar);
        Lbl("NumForfrugtEfterAfgroedeAreal").caption = FmtReal1(kvote.ArealEfterAfgrForfrugt);
        Lbl("numForfrugtGangeFaktor").caption = FmtInt(kvote.ForfrugtFaktor);
        l = MulM(kvote.ArealEfterAfgrForfrugt, IntToRealM(kvote.ForfrugtFaktor));
        Lbl("NumForFrugtsvaerdisum").caption = FmtReal0(l);
        m = SubM(k, l);
        Lbl("numMaxKvaelstofPL").caption = FmtReal0(m);
        n = kvote.UdnytKravHusdyrGdn;
        Lbl("numUdnytKravKgNIaltHusdyrGdn").caption = FmtReal0(n);
        o = kvote.UdnytKravAndenOrgGdn;
        Lbl("numUdnytKravKgNIaltAndenOrgGdn").caption = FmtInt(o);
        // The demand for other organic manure is optional. When it is missing the subtraction is
        // left out, which gives the same p as a demand of 0, while the label above still shows the
        // difference.
        p = IsMissingInt(o) ? SubM(m, n) : SubM(SubM(m, n), IntToRealM(o));
        Lbl("numHandelsGdnMaxForPrognose").caption = FmtReal0(p);
        // Fills the three soil lines as well as returning their sum, so the call is needed even
        // for the labels alone. The sum is then added to p, and below to m for rubric r.
        q = FillPrognosis();
        Lbl("numMaxNBehovEfterPrognose").caption = FmtReal0(AddM(q, p));
        Lbl("numPlanlagtNIHandelsGdn").caption = FmtReal0(AddM(kvote.PlanHandelsGdn1, kvote.PlanHandelsGdn2));
        r = AddM(q, m);
        Lbl("numPlanlagtSamletNForbrug").caption = FmtReal0(r);
        // The mark is appended to the caption itself, which lives on from run to run. The test of
        // the last character keeps a second print of the same data from adding the mark again.
        std::string& mark = Lbl("txtAfkryds").caption;
        if (kvote.SkemaA1) {
            if (mark.back() != 'X')
                mark += " X";
        } else if (mark.back() != '_') {
            mark += " ____";
        }
        Lbl("txtDatoPlanUdarbejd").caption = FmtDate(kvote.DatoPlanUdarbejdet);
        Lbl("txtDatoPlanSidsteRet").caption = FmtDate(kvote.DatoPlanRettet);
        Lbl("lblAnvendtUndtagelsenJaKryds").caption = harm.HarmoniKode == 5 ? "X" : " ";
    };
}

// ---- Skema A1 ----

void TSkemaA::CreateYields() {
    SubDetail& yields = Rapport.AddSubDetail("sdtlhoestudbytter", 5);
    ReportBand& address = Rapport.AddSubDetailHeader(yields, "grpSkemaA1", 16);
    address.forceNewPage = true;
    // Skema A1 is optional and follows the flag in the NKvote record. Turning print off hides this
    // band alone, so the overview, the rows and the foot are disabled by name as well.
    address.beforePrint = [this](ReportBand&, bool& print) {
        print = RecordForYear<NKvoteRec>(*nkvote_, Hoestaar).SkemaA1 != 0;
        if (print)
            lblRapportNavn->caption = "Skema A1 (obligatorisk)";
        else
            DisableBands({"grpOversigtHoestudbytter", "sdtlhoestudbytter", "Footerhoestudbytter"});
    };
    AddressLines(address, "2", 5, 2);
    ReportBand& overview = Rapport.AddChild(address, "grpOversigtHoestudbytter", 14);
    Put(overview, "lblOversigt", 0, 1, 190, "Oversigt over høstudbytter til brug for 2002/2003").font = Title;
    // Five years of an area and a yield each: a year's pair stands under its year, the gap
    // between two years wider than the three blanks between a year's two figures.
    constexpr double CropWidth = 34, PairWidth = 27.6, Gutter = 3.3, AreaWidth = 12.3, YieldWidth = 12;
    // Left edge of a year's pair. Year index 0 starts at 34 + 2 + 3.3 = 39.3 and its two columns
    // end at 63.6; index 1 starts 27.6 later at 66.9, which leaves the gutter of 3.3 between the
    // years.
    const auto pairLeft = [](int year) { return CropWidth + 2 + year * PairWidth + Gutter; };
    Put(overview, "hdAfgroede", 0, 7, CropWidth, "Afgrøde").font = Head;
    for (int i = 0; i < 5; ++i) {
        const std::string no = std::to_string(i + 1);
        Put(overview, "hdAar" + no, pairLeft(i), 7, AreaWidth + YieldWidth, "År " + no, TextAlign::Center)
            .font = Head;
        Put(overview, "hdHa" + no, pairLeft(i), 10.5, AreaWidth, "ha", TextAlign::Right).font = Head;
        Put(overview, "hdHkg" + no, pairLeft(i) + AreaWidth, 10.5, YieldWidth, "hkg/ha", TextAlign::Right)
            .font = Head;
    }
    // Starts where the fifth pair ends, plus 2: 177.3 - 3.3 + 2 = 176, which leaves 14 up to the
    // right edge at 190. A wider pair takes its room from this column five times over.
    const double expectedLeft = pairLeft(5) - Gutter + 2, expectedWidth = 190 - expectedLeft;
    Label& expected = Put(overview, "hdForventet", expectedLeft, 7, expectedWidth,
                          "Forventet udbytte 2002/2003", TextAlign::Right);
    expected.font = Head;
    expected.wordWrap = true; // three lines in the narrow column
    // Each edition's overview is for its own plan period.
    overview.beforePrint = [this](ReportBand&, bool&) {
        const std::string period = FmtFixed0(Hoestaar - 1) + "/" + FmtFixed0(Hoestaar);
        Lbl("lblOversigt").caption = "Oversigt over høstudbytter til brug for " + period;
        Lbl("hdForventet").caption = "Forventet udbytte " + period;
    };

    ReportBand& row = *yields.detail;
    Put(row, "txtAfgroede2", 0, 0.5, CropWidth).shortenToFit = true;
    // The two numberings are one apart: the first year uses numAreal2 and numUdbytte1, the fifth
    // numAreal6 and numUdbytte5. YieldRow builds the names with the same offsets.
    for (int i = 0; i < 5; ++i) {
        Put(row, "numAreal" + std::to_string(i + 2), pairLeft(i), 0.5, AreaWidth, "", TextAlign::Right);
        Put(row, "numUdbytte" + std::to_string(i + 1), pairLeft(i) + AreaWidth, 0.5, YieldWidth, "",
            TextAlign::Right);
    }
    Put(row, "numForventetUdbytte", expectedLeft, 0.5, expectedWidth, "", TextAlign::Right);
    // Offers each record of the list, several for one crop; YieldRow decides which of them becomes
    // the crop's line. The row about missing yields is for a wholly empty list, so a list whose
    // crops are all left out prints no such row.
    yields.needData = [this](bool& more) {
        ++yieldCursor_;
        more = yieldCursor_ < udbytter_->count;
        yieldPlaceholder_ = false;
        if (!more && udbytter_->count == 0 && !yieldPlaceholderDone_) {
            more = yieldPlaceholder_ = yieldPlaceholderDone_ = true;
        }
    };
    row.beforePrint = [this](ReportBand& band, bool& print) { YieldRow(band, print); };

    ReportBand& foot = Rapport.AddSubDetailFooter(yields, "Footerhoestudbytter", 12);
    Put(foot, "lblA1Note", 0, 1, 190,
        "Fed skrift: de udbytter, der indgår i beregningen af det forventede udbytte.")
        .wordWrap = true;
    // Names the report for the pages after A1. The A2 address band sets the same name, so A2 also
    // gets it when A1 was left out and this foot did not print.
    foot.afterPrint = [this](ReportBand&, bool printed) {
        if (printed)
            lblRapportNavn->caption = "Skema A2 (obligatorisk)";
    };
}

// Turns a crop's run of yearly records into one printed line. The first record offered for a crop
// does the whole work by looking ahead from the cursor; the later ones are suppressed.
void TSkemaA::YieldRow(ReportBand&, bool& print) {
    std::vector<std::string> names = {"txtAfgroede2", "numForventetUdbytte"};
    for (int i = 0; i < 5; ++i) {
        names.push_back("numAreal" + std::to_string(i + 2));
        names.push_back("numUdbytte" + std::to_string(i + 1));
    }
    // The fonts are reset along with the captions, because the previous crop may have left some of
    // its yields in bold.
    for (const std::string& name : names) {
        Lbl(name).caption.clear();
        Lbl(name).font = Small;
    }
    if (yieldPlaceholder_) {
        Lbl("txtAfgroede2").caption = "Ingen høstudbytter";
        return;
    }
    auto at = [this](int32_t i) -> const PldAfgrOpgorelseRec& {
        return RecordAt<PldAfgrOpgorelseRec>(*udbytter_, i);
    };
    // A crop is shown when its record for the harvest year is marked relevant and has an expected
    // yield. That record lies after the earlier years, so the search goes forward from the cursor.
    const std::string crop = Text(at(yieldCursor_).Afgroede);
    bool relevant = false;
    for (int32_t i = yieldCursor_; i < udbytter_->count; ++i) {
        const auto& rec = at(i);
        if (rec.Aar == Hoestaar && Text(rec.Afgroede) == crop && rec.Relevant &&
            !IsMissingReal(rec.ForventetUdbytte))
            relevant = true;
    }
    // Compares with the last crop printed, so the remaining records of a run are dropped. This
    // works because the sort keeps a crop's records together.
    if (!relevant || crop == lastYieldCrop_) {
        print = false;
        return;
    }
    lastYieldCrop_ = crop;
    Lbl("txtAfgroede2").caption = crop;

    // The five previous years in order, all of the same crop.
    bool fiveYears = yieldCursor_ + 4 < udbytter_->count;
    for (int32_t i = 0; fiveYears && i < 5; ++i) {
        const auto& rec = at(yieldCursor_ + i);
        fiveYears = rec.Aar == Hoestaar - 5 + i && Text(rec.Afgroede) == crop;
    }
    // Compares the mean of the five yields with the mean of the middle three, after the lowest and
    // highest are dropped. Yields of 40, 70, 72, 74 and 79 give 67 and 72, so the middle three
    // decide; 60, 62, 64, 66 and 98 give 70 and 64, so the five do.
    double a5 = MissingReal, a3 = MissingReal;
    std::array<int32_t, 5> order{};
    if (fiveYears) {
        double sum = MissingReal;
        for (int32_t i = 0; i < 5; ++i) {
            sum = AddM(sum, at(yieldCursor_ + i).Udbytte);
            order[i] = yieldCursor_ + i;
        }
        a5 = DivM(sum, 5);
        // Sorts positions and not records, as the list must keep its year order for the cursor.
        // Equal yields stay in year order, which settles which of them counts as the lowest or the
        // highest and so which are printed bold.
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t x, int32_t y) { return at(x).Udbytte < at(y).Udbytte; });
        a3 = DivM(AddM(AddM(at(order[1]).Udbytte, at(order[2]).Udbytte), at(order[3]).Udbytte), 3);
    }
    // The higher mean wins, and a tie goes to the five, which makes all five yields bold.
    const bool meanOfFive = fiveYears && a5 >= a3;
    double sum = MissingReal;
    int32_t count = 0;
    // Covers the crop's earlier years and stops at the harvest year or the next crop. The sum and
    // count are taken before the column test, so a year too old for a column still enters the
    // plain mean.
    for (int32_t i = yieldCursor_;
         i < udbytter_->count && at(i).Aar < Hoestaar && Text(at(i).Afgroede) == crop; ++i) {
        const auto& rec = at(i);
        sum = AddM(sum, rec.Udbytte);
        ++count;
        // For harvest 2003 the year 1998 falls in column 0 and 2002 in column 4. A missing year
        // leaves its column blank, and the others keep their places.
        const int32_t column = rec.Aar - (Hoestaar - 5);
        if (column < 0 || column > 4)
            continue;
        Lbl("numAreal" + std::to_string(column + 2)).caption = FmtReal1(rec.Areal);
        Label& yield = Lbl("numUdbytte" + std::to_string(column + 1));
        yield.caption = FmtReal0(rec.Udbytte);
        const bool middle = fiveYears && (i == order[1] || i == order[2] || i == order[3]);
        // Bold marks the yields that enter the expected yield, as the note in the foot tells the
        // reader: all of them without five full years or when the mean of five is used, otherwise
        // the middle three.
        if (!fiveYears || meanOfFive || middle)
            yield.font = ReportFont("Arial", 8, true);
    }
    const double expected = meanOfFive ? a5 : fiveYears ? a3 : DivM(sum, count);
    Lbl("numForventetUdbytte").caption = FmtReal0(expected);
}

// ---- Skema A2 ----

void TSkemaA::LivestockColumns(ReportBand& band, const Namer& name) {
    // The first letter of the plain column name chooses the format: n for a figure, 16 wide and to
    // the right, t for a text, 30 wide and shortened to fit. The test uses the name before the
    // Namer has changed it, so heads and rows get the same treatment.
    const std::pair<const char*, double> columns[] = {
        {"txtHusdyrart", 0},      {"txtStaldtype", 34}, {"txtGoedningstype1", 64},
        {"numTotalNPrDyr", 94},   {"numAntalDE", 110},  {"numAntalDyr", 124},
        {"numTotalNIAlt", 140.5}, {"numKorrFakt", 156}, {"numKorrNIAltHDH", 172}};
    for (const auto& [column, left] : columns)
        // Names of the host's norms are cut at their column; figures never are.
        Put(band, name(column), left, 0.5, column[0] == 'n' ? 16 : 30, "",
            column[0] == 'n' ? TextAlign::Right : TextAlign::Left)
            .shortenToFit = column[0] == 't';
}

// Puts the same columns again under names starting with hd and then changes caption, height on the
// band and font. The heads thus follow their columns when a position changes.
void TSkemaA::LivestockHeads(ReportBand& band, const Namer& name, double top) {
    const Namer head = [&name](const std::string& column) { return "hd" + name(column); };
    LivestockColumns(band, head);
    const std::pair<const char*, const char*> captions[] = {{"txtHusdyrart", "Husdyrart"},
                                                            {"txtStaldtype", "Staldtype"},
                                                            {"txtGoedningstype1", "Gødningstype"},
                                                            {"numTotalNPrDyr", "Kg N/dyr"},
                                                            {"numAntalDE", "DE"},
                                                            {"numAntalDyr", "Antal dyr"},
                                                            {"numTotalNIAlt", "Kg N i alt"},
                                                            {"numKorrFakt", "Korr.faktor"},
                                                            {"numKorrNIAltHDH", "Korr. kg N"}};
    for (const auto& [column, caption] : captions) {
        Label& label = Lbl(head(column));
        label.caption = caption;
        label.top = top;
        label.font = Head;
    }
}

// Steps to the next livestock record of the harvest year. If the first call finds none, one row
// saying so is offered; the done flag is set on that call in either case, so the text cannot
// appear after real rows.
void TSkemaA::LivestockNeedData(bool& more) {
    ++livestockCursor_;
    while (livestockCursor_ < husdyrhold_->count &&
           RecordAt<HusrdyrholdRec>(*husdyrhold_, livestockCursor_).Aar != Hoestaar)
        ++livestockCursor_;
    more = livestockCursor_ < husdyrhold_->count;
    livestockPlaceholder_ = false;
    if (!more && !livestockPlaceholderDone_) {
        bool anyOfYear = false;
        for (int32_t i = 0; i < husdyrhold_->count; ++i)
            anyOfYear = anyOfYear || RecordAt<HusrdyrholdRec>(*husdyrhold_, i).Aar == Hoestaar;
        if (!anyOfYear)
            more = livestockPlaceholder_ = true;
    }
    livestockPlaceholderDone_ = true;
}

// Fills the row's labels and returns the corrected nitrogen for the caller to add to s. The row
// that says there is no livestock returns a missing figure, which leaves the sum unchanged.
double TSkemaA::LivestockRow(const Namer& name) {
    for (const char* column :
         {"txtHusdyrart", "txtStaldtype", "txtGoedningstype1", "numTotalNPrDyr", "numAntalDE", "numAntalDyr",
          "numTotalNIAlt", "numKorrFakt", "numKorrNIAltHDH"})
        Lbl(name(column)).caption.clear();
    if (livestockPlaceholder_) {
        Lbl(name("txtHusdyrart")).caption = "Ingen husdyrarter";
        return MissingReal;
    }
    const auto& rec = RecordAt<HusrdyrholdRec>(*husdyrhold_, livestockCursor_);
    Lbl(name("txtHusdyrart")).caption = Text(rec.Husdyrart);
    Lbl(name("txtStaldtype")).caption = Text(rec.Staldtype);
    Lbl(name("txtGoedningstype1")).caption = Text(rec.Goedningstype);
    // Worked out from the record's total and number of animals: 1000 kg N on 10 animals prints 100
    // with two decimals.
    Lbl(name("numTotalNPrDyr")).caption = FmtReal2(DivM(rec.NIAlt, rec.AntalDyr));
    Lbl(name("numAntalDE")).caption = FmtReal1(rec.AntalDE);
    Lbl(name("numAntalDyr")).caption = FmtReal0(rec.AntalDyr);
    Lbl(name("numTotalNIAlt")).caption = FmtReal0(rec.NIAlt);
    Lbl(name("numKorrFakt")).caption = FmtReal2(rec.KorrFaktor);
    Lbl(name("numKorrNIAltHDH")).caption = FmtReal0(rec.KorrNIAlt);
    return rec.KorrNIAlt;
}

void TSkemaA::CreateLivestock() {
    SubDetail& livestock = Rapport.AddSubDetail("sdtlHusdyrArt", 5);
    ReportBand& address = Rapport.AddSubDetailHeader(livestock, "grpAdresseSkemaA2", 16);
    address.forceNewPage = true;
    AddressLines(address, "3", 9, 2);
    // AddressLines has already set a handler on this band, and the capture copies it before the
    // assignment replaces it. It is called at the end, once it is clear that the page is to be
    // printed.
    address.beforePrint = [this, inherited = address.beforePrint](ReportBand& band, bool& print) {
        // Records of either kind, whatever their year, are enough to print A2. Without them the
        // manure bands are disabled too, since they belong to the same form and would otherwise
        // print on their own.
        print = husdyrhold_->count > 0 || husdyrGdn_->count > 0;
        if (!print) {
            DisableBands({"grpAdresseSkemaA2", "grpNormproduktionPerHusdyrart", "sdtlHusdyrArt",
                          "FooterHdgUdbringning", "grpGoedningsPlanlaegning", "grpGoedningstype",
                          "sdtlGoedningstype", "FooterGoedningstypeIalt"});
            return;
        }
        lblRapportNavn->caption = "Skema A2 (obligatorisk)";
        inherited(band, print);
    };
    ReportBand& heads = Rapport.AddChild(address, "grpNormproduktionPerHusdyrart", 14);
    Put(heads, "lblNormproduktion", 0, 1, 190, "Normproduktion pr. husdyrart").font = Title;
    LivestockHeads(heads, Same, 7);

    LivestockColumns(*livestock.detail, Same);
    livestock.needData = [this](bool& more) { LivestockNeedData(more); };
    // The sum grows as the rows print, so s is complete when the foot and, after it, the manure
    // section read it.
    livestock.detail->beforePrint = [this](ReportBand&, bool&) { s = AddM(s, LivestockRow(Same)); };
    ReportBand& foot = Rapport.AddSubDetailFooter(livestock, "FooterHdgUdbringning", 6);
    Figure(foot, "numNormproduktion", "s", 0, 1, "Normproduktion i alt, kg N");
    foot.beforePrint = [this](ReportBand&, bool&) { Lbl("numNormproduktion").caption = FmtReal0(s); };
}

// The percent sign has its own label next to the figure, so the figures stay aligned to the right
// and the sign disappears together with a missing percentage.
void TSkemaA::ManureColumns(ReportBand& band, const Namer& name) {
    Put(band, name("txtGoedningstype2"), 0, 0.5, 80).shortenToFit = true;
    Put(band, name("numKgTotalNIAlt2"), 90, 0.5, 25, "", TextAlign::Right);
    Put(band, name("numMinUdnPctN"), 120, 0.5, 16, "", TextAlign::Right);
    Put(band, name("stPct"), 137, 0.5, 5);
    Put(band, name("numKgNMinUdnyttes"), 150, 0.5, 38, "", TextAlign::Right);
}

void TSkemaA::ManureHeads(ReportBand& band, const Namer& name, double top) {
    const Namer head = [&name](const std::string& column) { return "hd" + name(column); };
    ManureColumns(band, head);
    // The percent column has no entry here, so its head stays the empty label ManureColumns made.
    // Wrapping is turned on for the long captions over the narrower figure columns.
    const std::pair<const char*, const char*> captions[] = {
        {"txtGoedningstype2", "Gødningstype"},
        {"numKgTotalNIAlt2", "Kg N i alt"},
        {"numMinUdnPctN", "Min. udnyttelse"},
        {"numKgNMinUdnyttes", "Kg N, der min. skal udnyttes"}};
    for (const auto& [column, caption] : captions) {
        Label& label = Lbl(head(column));
        label.caption = caption;
        label.top = top;
        label.font = Head;
        label.wordWrap = true;
    }
}

void TSkemaA::ManureTotals(ReportBand& band, const Namer& name) {
    Put(band, name("lblIAlt"), 0, 1, 40, "I alt").font = Head;
    Put(band, name("numKgTotalNIAltIAlt"), 90, 1, 25, "", TextAlign::Right);
    Put(band, name("numKgNMinUdnyttesIAlt"), 150, 1, 38, "", TextAlign::Right);
    Put(band, name("lblRubrikV"), 140, 5, 48, "(v)", TextAlign::Right);
    Put(band, name("lblNoteV"), 0, 10, 190,
        "Rubrik v er den mængde kvælstof i husdyrgødning, der mindst skal udnyttes i planperioden.")
        .wordWrap = true;
}

// Steps to the next manure record of the harvest year. Unlike the livestock, the row about missing
// types needs a wholly empty list: records of other years alone give no row at all.
void TSkemaA::ManureNeedData(bool& more) {
    ++manureCursor_;
    while (manureCursor_ < orgGdnLagre_->count &&
           RecordAt<OrgGdnLagreRec>(*orgGdnLagre_, manureCursor_).Aar != Hoestaar)
        ++manureCursor_;
    more = manureCursor_ < orgGdnLagre_->count;
    manurePlaceholder_ = false;
    if (!more && orgGdnLagre_->count == 0 && !manurePlaceholderDone_)
        more = manurePlaceholder_ = true;
    manurePlaceholderDone_ = true;
}

// Fills the row and hands back its nitrogen and the part that must be used: 1000 kg at 70 percent
// gives 700. Both are set to missing first, so a record marked IkkeMed, for which false is
// returned, adds nothing to the totals, and neither does the row for an empty list.
bool TSkemaA::ManureRow(const Namer& name, double& kgN, double& used) {
    for (const char* column :
         {"txtGoedningstype2", "numKgTotalNIAlt2", "numMinUdnPctN", "stPct", "numKgNMinUdnyttes"})
        Lbl(name(column)).caption.clear();
    kgN = used = MissingReal;
    if (manurePlaceholder_) {
        Lbl(name("txtGoedningstype2")).caption = "Ingen gødningstyper som indgår i planperioden";
        return true;
    }
    const auto& rec = RecordAt<OrgGdnLagreRec>(*orgGdnLagre_, manureCursor_);
    if (rec.IkkeMed)
        return false;
    kgN = rec.KgNIAlt;
    used = DivM(MulM(rec.MinUdnyttelse, rec.KgNIAlt), 100);
    Lbl(name("txtGoedningstype2")).caption = Text(rec.Navn);
    Lbl(name("numKgTotalNIAlt2")).caption = FmtReal0(rec.KgNIAlt);
    Lbl(name("numMinUdnPctN")).caption = FmtReal0(rec.MinUdnyttelse);
    Lbl(name("stPct")).caption = WithUnit(rec.MinUdnyttelse, "", "%");
    Lbl(name("numKgNMinUdnyttes")).caption = FmtReal0(used);
    return true;
}

void TSkemaA::CreateManureTypes() {
    SubDetail& types = Rapport.AddSubDetail("sdtlGoedningstype", 5);
    ReportBand& available = Rapport.AddSubDetailHeader(types, "grpGoedningsPlanlaegning", 44);
    Put(available, "lblPlanlaegning", 0, 1, 190, "Husdyrgødning til rådighed i planperioden").font = Title;
    Put(available, "hdKgN", 110, 7, 30, "Kg N", TextAlign::Right).font = Head;
    Put(available, "hdDE", 150, 7, 30, "Dyreenheder", TextAlign::Right).font = Head;
    // Caption, nitrogen label and animal-unit label of each line. The handler below captures the
    // table by value, since it runs after this method has returned.
    const std::array<std::array<const char*, 3>, 5> rows = {
        {{"Lager ved planperiodens start", "numStartKgN", "numStartDyr"},
         {"Normproduktion", "numNormproduktion2", "numDyrNormproduktion2"},
         {"Modtages", "numHusdyrGdnModtages", "numDyrHusdyrGdnModtages"},
         {"Afsættes", "numHusdyrGdnAfsaettes", "numDyrHusdyrGdnAfsaettes"},
         {"Til rådighed i alt", "numTotalNTilRaadighed", "numDyrTotalNTilRaadighed"}}};
    double top = 12;
    for (const auto& row : rows) {
        Put(available, std::string("lbl") + row[1], 0, top, 100, row[0]);
        Put(available, row[1], 110, top, 30, "", TextAlign::Right);
        Put(available, row[2], 150, top, 30, "", TextAlign::Right);
        top += 5;
    }
    available.beforePrint = [this, rows](ReportBand&, bool&) {
        // Cleared first because the records below are optional: a line without data must print
        // blank and not show the figures of the previous run.
        for (const auto& row : rows)
            Lbl(row[1]).caption = Lbl(row[2]).caption = "";
        Lbl("numNormproduktion2").caption = FmtReal0(s);
        // The first record of the harvest year counts, and the loop stops as soon as it is found.
        // None is allowed; the nitrogen available is then the production s alone.
        const HusrdyrGdnRec* gdn = nullptr;
        for (int32_t i = 0; i < husdyrGdn_->count && gdn == nullptr; ++i)
            if (RecordAt<HusrdyrGdnRec>(*husdyrGdn_, i).Aar == Hoestaar)
                gdn = &RecordAt<HusrdyrGdnRec>(*husdyrGdn_, i);
        if (gdn != nullptr) {
            Lbl("numStartKgN").caption = FmtReal0(gdn->StartKgN);
            Lbl("numHusdyrGdnModtages").caption = FmtReal0(gdn->ModtagetKgN);
            Lbl("numHusdyrGdnAfsaettes").caption = FmtReal0(gdn->AfsatKgN);
            // Production plus opening stock plus received minus delivered: 3000 + 500 + 200 - 400
            // gives 3300 kg N.
            Lbl("numTotalNTilRaadighed").caption =
                FmtReal0(SubM(AddM(AddM(s, gdn->StartKgN), gdn->ModtagetKgN), gdn->AfsatKgN));
        } else {
            Lbl("numTotalNTilRaadighed").caption = FmtReal0(s);
        }
        // The same balance in animal units, taken from the year's first harmony record. The five
        // parts of the herd make up the production line, and the opening stock is kept apart in
        // its own line. Without a record the column stays blank.
        for (int32_t i = 0; i < harmoni_->count; ++i) {
            const auto& harm = RecordAt<HarmoniRec>(*harmoni_, i);
            if (harm.Aar != Hoestaar)
                continue;
            const double start = IntToRealM(harm.DETillaeg1);
            const double units =
                AddM(AddM(AddM(AddM(harm.DEBesaetning4, harm.DE2), harm.DE3), harm.DE4), harm.DE5);
            Lbl("numStartDyr").caption = FmtReal1(start);
            Lbl("numDyrNormproduktion2").caption = FmtReal1(units);
            Lbl("numDyrHusdyrGdnModtages").caption = FmtReal1(harm.HarmoniTillaeg);
            Lbl("numDyrHusdyrGdnAfsaettes").caption = FmtReal1(harm.HarmoniFradrag);
            Lbl("numDyrTotalNTilRaadighed").caption =
                FmtReal1(SubM(AddM(AddM(units, start), harm.HarmoniTillaeg), harm.HarmoniFradrag));
            break;
        }
    };
    ReportBand& heads = Rapport.AddChild(available, "grpGoedningstype", 10);
    ManureHeads(heads, Same, 0.5);

    ManureColumns(*types.detail, Same);
    types.needData = [this](bool& more) { ManureNeedData(more); };
    // ManureRow sets kgN and used on each of its paths, so they can be added without looking at
    // print. A type that is left out gives missing figures and does not change the sums.
    types.detail->beforePrint = [this](ReportBand&, bool& print) {
        double kgN, used;
        print = ManureRow(Same, kgN, used);
        manureKgSum_ = AddM(manureKgSum_, kgN);
        v = AddM(v, used);
    };
    ReportBand& foot = Rapport.AddSubDetailFooter(types, "FooterGoedningstypeIalt", 18);
    ManureTotals(foot, Same);
    // Prints the sums the rows have built up, so the total to be used is the sum of the rows' own
    // minimum and not a percentage of the total nitrogen.
    foot.beforePrint = [this](ReportBand&, bool&) {
        Lbl("numKgTotalNIAltIAlt").caption = FmtReal0(manureKgSum_);
        Lbl("numKgNMinUdnyttesIAlt").caption = FmtReal0(v);
    };
}

} // namespace kv::reports
