/*
 * Prints the plan year's received manure by supplier, with sums, and then the suppliers'
 * addresses. AssignData keeps pointers to the five lists, CreateForm builds the bands and hangs
 * handlers on them, and StartRun sorts the events and resets the run's state before printing. Both
 * sub-details walk the same sorted list through cursor_: needData moves it to a receipt, and the
 * band handlers read that receipt. The receipts must run to their end first, because their footer
 * rewinds cursor_ for the address list. supplierEnds_ carries a change of supplier from needData
 * to the band that prints it.
 */
#include "reports/manrecv001/tmodtag.h"

#include "platform/number_text.h"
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
const char* const RequestEvents = "HusdyrGdnHaend";
const char* const RequestPartners = "NavneListe";

constexpr double Width = 190;
constexpr int32_t Received = 1;

Label& Text(ReportBand& band, const std::string& name, double left, double top, double width,
            const std::string& caption, TextAlign align = TextAlign::Left, bool bold = false) {
    Label& label = band.AddLabel(name, left, top, width, 4, caption);
    label.font = ReportFont("Arial", 7, bold);
    label.alignment = align;
    return label;
}

// Supplier numbers compare by their upper-case form, ASCII letters only.
int CompareSupplier(const std::string& a, const std::string& b) {
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    // The comparison is of text, not of numbers: "10" comes before "9", while "a1" equals "A1".
    const int d = upper(a).compare(upper(b));
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Place and width of one column; heads, receipt cells and sums all take theirs from Columns and so
// stay in line. The order matters, since columns are also picked by index: 5 is KgN, 6 is DE and 8
// to 12 are the figures per tonne.
struct Column {
    const char* name;
    double left;
    double width;
};

// Supplier, date, type, tonnes, required utilisation, kg N, DE, N/DE, then N, NH4-N, P, K, Mg per tonne.
const Column Columns[] = {{"Afgiver", 0, 30}, {"Dato", 31, 15},  {"Type", 47, 22}, {"Maengde", 70, 12},
                          {"Krav", 83, 12},   {"KgN", 96, 14},   {"DE", 111, 13},  {"NPrDE", 125, 8},
                          {"N", 134, 11},     {"NH4N", 146, 11}, {"P", 157, 11},   {"K", 168, 11},
                          {"Mg", 179, 11}};

// What a column of wrapped names leaves clear of the next column (two blanks at 7 pt).
constexpr double WrappedColumnGap = 1.5;

} // namespace

DllInfo ManRecvInfo() {
    DllInfo info;
    info.no = 10002;
    info.validFrom = EncodeDate(2002, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Modtaget organisk gødning";
    info.dataSets = {RequestEjendom, RequestPeriode, RequestAdresse, RequestEvents, RequestPartners};
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"};
    return info;
}

void TModtag::CreateForm() {
    UsePreviewWithoutPagingKeys();
    TBasisRapport::CreateForm();
    functions_.Register("GROUPTRIGGER",
                        {"GROUPTRIGGER(<X>", "S", "Korvane",
                         GroupTriggerOn([this](const std::string& band) { return GroupValue(band); })});
    lblRapportNavn->caption = "Modtaget organisk gødning";
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    phbRap->beforePrint = [this](ReportBand&, bool&) {
        // FraAar counts by the later calendar year of a plan year: FraAar and TilAar both 2005
        // give "Planperiode 2004/2005".
        const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
        lblPeriode->caption =
            "Planperiode " + FmtIntPlain(periode.FraAar - 1) + "/" + FmtIntPlain(periode.TilAar);
    };
    pfbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
        lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
        lblbruger->caption = DataSets().Text(ejendom.Bruger);
        lblejendom->caption = DataSets().Text(ejendom.Ejendom);
    };
    // The column heads at the top of each later page of the receipts.
    ReportBand& repeatHeads = Rapport.AddChild(*phbRap, "GrpSoejle", 12);
    ColumnHeads(repeatHeads);
    // On the page where the receipts begin the flag is still false when the page header prints, so
    // the heads come once there, from the sub-detail's own header.
    repeatHeads.beforePrint = [this](ReportBand&, bool& print) { print = inReceipts_; };

    // GroupValue gives the same text for GrpNavn however far the run has come, so the group never
    // changes and its header prints once.
    ReportGroup& user = Rapport.AddGroup(
        "GrpNavn", 32, [this] { return functions_.Evaluate("GROUPTRIGGER('GrpNavn')").text; });
    ReportBand& block = *user.header;
    Text(block, "lblBrugersNavn", 0, 2, 30, "Brugers navn:");
    Text(block, "lblBrugersAdresse", 0, 7, 30, "Brugers adresse:");
    Text(block, "lblSENrTekst", 120, 2, 20, "SE nr:");
    Text(block, "lblTlfNrTekst", 120, 7, 20, "Tlf. nr:");
    Label& name = Text(block, "lblNavn", 31, 2, 85, "");
    Label& a1 = Text(block, "lblAdresse1", 31, 7, 85, "");
    Label& a2 = Text(block, "lblAdresse2", 31, 11, 85, "");
    Label& a3 = Text(block, "lblAdresse3", 31, 15, 85, "");
    Label& city = Text(block, "lblPostNrBy", 31, 19, 85, "");
    Label& se = Text(block, "lblSENr", 141, 2, 49, "");
    Label& phone = Text(block, "lblTlfNr", 141, 7, 49, "");
    block.beforePrint = [this, &name, &a1, &a2, &a3, &city, &se, &phone](ReportBand&, bool&) {
        const auto& a = RecordAt<AddresseInfoRec>(*adresse_, 0);
        name.caption = DataSets().Text(a.Navn);
        a1.caption = DataSets().Text(a.Adresse1);
        a2.caption = DataSets().Text(a.Adresse2);
        a3.caption = DataSets().Text(a.Adresse3);
        city.caption = FmtIntPlain(a.PostNr) + " " + DataSets().Text(a.By);
        se.caption = DataSets().Text(a.SENr);
        phone.caption = DataSets().Text(a.TlfNr);
    };

    SubDetail& receipts = Rapport.AddSubDetail("SubModtag", 5);
    receipts.printIfEmpty = true;
    ReportBand& heads = Rapport.AddSubDetailHeader(receipts, "GrpSoejle", 12);
    ColumnHeads(heads);
    heads.afterPrint = [this](ReportBand&, bool printed) { inReceipts_ = printed; };
    receipts.needData = [this](bool& more) {
        supplierEnds_ = false;
        emptyLine_ = false;
        ++cursor_;
        if (!receiptsExist_)
            receiptsExist_ = NextReceipt(-1) >= 0;
        if (!receiptsExist_) {
            // more takes the flag's old value, so this must stand before the next assignment. The
            // first call yields one blank line, the second ends the sub-detail.
            more = !emptyLineGiven_;
            emptyLine_ = emptyLineGiven_ = true;
            return;
        }
        // The sort ignores the year, so receipts of other years can lie between those of this one
        // and are stepped over here.
        while (cursor_ < events_->count && !IsReceipt(cursor_))
            ++cursor_;
        more = cursor_ < events_->count;
        if (!more)
            return;
        // Looks ahead: the subtotal belongs after this line when no receipt follows or the next
        // one's supplier number differs. The comparison is exact, unlike the sort, so a1, A1, a1
        // in date order close three sums.
        const int next = NextReceipt(cursor_);
        supplierEnds_ =
            next < 0 || DataSets().Text(Event(next).PartnerNr) != DataSets().Text(Event(cursor_).PartnerNr);
    };
    std::vector<Label*> cells;
    for (const Column& c : Columns)
        cells.push_back(&Text(*receipts.detail, std::string("lbl") + c.name, c.left, 0.5, c.width, "",
                              c.left < 60 ? TextAlign::Left : TextAlign::Right));
    // The supplier's name and the manure type take a second line when they are long, wrapped
    // two blanks short of the next column so that the column reads apart from it.
    for (Label* wrapped : {cells[0], cells[2]}) {
        wrapped->wordWrap = true;
        wrapped->width -= WrappedColumnGap;
    }
    // The vector is local to CreateForm, so the handler takes a copy of it. It also adds to the
    // sums, which are right only if it runs once for each receipt.
    receipts.detail->beforePrint = [this, cells](ReportBand&, bool&) {
        // Captions keep their text between lines and runs, so without this the blank line could
        // show figures of an earlier print.
        for (Label* cell : cells)
            cell->caption.clear();
        if (emptyLine_)
            return;
        const auto& e = Event(cursor_);
        const NavneListeRec* partner = Partner(e);
        cells[0]->caption = partner != nullptr ? DataSets().Text(partner->Navn) : "";
        cells[1]->caption = FmtDate(e.Dato);
        cells[2]->caption = DataSets().Text(e.GoedningsTekst);
        cells[3]->caption = FmtReal0(e.Maengde);
        // UdnytKrav is in hundredths of a percent, so 7500 prints as 75 %. A missing value has to
        // be caught before the division, which would turn its marker into an ordinary number.
        cells[4]->caption = FmtReal0(IsMissingInt(e.UdnytKrav) ? MissingReal : e.UdnytKrav / 100.0) + " %";
        cells[5]->caption = FmtReal0(e.KgN);
        cells[6]->caption = FmtReal1(e.HaendelseDE);
        cells[7]->caption = FmtReal0(e.NPrDE);
        // These follow the order of the last five columns: index 0 goes to cells[8], index 4 to
        // cells[12]. 500 kg N in 100 tonnes gives 5,00.
        const double perTonne[] = {e.KgN, e.KgNH4N, e.KgP, e.KgK, e.KgMg};
        for (size_t i = 0; i < std::size(perTonne); ++i)
            cells[8 + i]->caption = FmtReal2(DivM(perTonne[i], e.Maengde));
        // AddM takes a sum that is still MissingReal as nothing yet, so a first receipt of 120 kg
        // N gives 120.
        supplierKgN_ = AddM(supplierKgN_, e.KgN);
        supplierDE_ = AddM(supplierDE_, e.HaendelseDE);
        totalKgN_ = AddM(totalKgN_, e.KgN);
        totalDE_ = AddM(totalDE_, e.HaendelseDE);
    };
    ReportBand& subtotal = Rapport.AddChild(*receipts.detail, "ChildBand1", 6);
    Shape& rule = subtotal.Add<Shape>("shpSum", Columns[5].left, 0, 25, 0.3);
    rule.shape = ShapeType::HorizontalLine;
    Text(subtotal, "lblSum", 0, 1, 30, "Sum ", TextAlign::Left, true);
    Label& subKgN =
        Text(subtotal, "lblSumKgN", Columns[5].left, 1, Columns[5].width, "", TextAlign::Right, true);
    Label& subDE =
        Text(subtotal, "lblSumDE", Columns[6].left, 1, Columns[6].width, "", TextAlign::Right, true);
    subtotal.beforePrint = [this, &subKgN, &subDE](ReportBand&, bool& print) {
        print = supplierEnds_;
        if (!print)
            return;
        supplierEnds_ = false;
        subKgN.caption = FmtReal0(supplierKgN_);
        subDE.caption = FmtReal1(supplierDE_);
        // Back to missing, so nothing of this supplier is carried into the next one's sum. The
        // grand totals run on.
        supplierKgN_ = supplierDE_ = MissingReal;
    };
    ReportBand& total = Rapport.AddSubDetailFooter(receipts, "FotBdSumTotal", 16);
    Text(total, "lblSumIAlt", 0, 1, 30, "Sum i alt", TextAlign::Left, true);
    Label& totalKgN =
        Text(total, "lblSumIAltKgN", Columns[5].left, 1, Columns[5].width, "", TextAlign::Right, true);
    Label& totalDE =
        Text(total, "lblSumIAltDE", Columns[6].left, 1, Columns[6].width, "", TextAlign::Right, true);
    Text(total, "lblAdresseliste", 0, 10, 60, "Afgiver adresseliste:", TextAlign::Left, true);
    total.beforePrint = [this, &totalKgN, &totalDE](ReportBand&, bool&) {
        totalKgN.caption = FmtReal0(totalKgN_);
        totalDE.caption = FmtReal1(totalDE_);
        // Pages begun from here on, such as those of the address list, must not repeat the
        // receipts' column heads.
        inReceipts_ = false;
    };
    // The address list starts its walk from cursor_. Left at the end of the events, NextReceipt
    // would find nothing and no address would print.
    total.afterPrint = [this](ReportBand&, bool) { cursor_ = -1; };

    SubDetail& addresses = Rapport.AddSubDetail("SubNavneliste", 22);
    addresses.printIfEmpty = false;
    addresses.needData = [this](bool& more) {
        // The old position is needed to see a change of supplier. In the first call it is -1,
        // which counts as a change, so the first supplier gets an entry.
        const int previous = cursor_;
        cursor_ = NextReceipt(cursor_);
        more = cursor_ >= 0;
        if (!more)
            return;
        supplierEnds_ = previous < 0 || DataSets().Text(Event(previous).PartnerNr) !=
                                            DataSets().Text(Event(cursor_).PartnerNr);
    };
    ReportBand& entry = *addresses.detail;
    Label& pName = Text(entry, "lblAfgiverNavn", 0, 1, 100, "", TextAlign::Left, true);
    Label& pA1 = Text(entry, "lblAfgiverAdresse1", 0, 5, 100, "");
    Label& pA2 = Text(entry, "lblAfgiverAdresse2", 0, 9, 100, "");
    Label& pCity = Text(entry, "lblAfgiverPostNrBy", 0, 13, 100, "");
    Label& pSE = Text(entry, "lblAfgiverSENr", 0, 17, 100, "");
    entry.beforePrint = [this, &pName, &pA1, &pA2, &pCity, &pSE](ReportBand&, bool& print) {
        // The sub-detail runs through every receipt, but only the first of a row of equal supplier
        // numbers prints: receipts of 1, 2, 2 give two entries.
        print = supplierEnds_;
        if (!print)
            return;
        supplierEnds_ = false;
        for (Label* label : {&pName, &pA1, &pA2, &pCity, &pSE})
            label->caption.clear();
        const NavneListeRec* partner = Partner(Event(cursor_));
        if (partner == nullptr)
            return;
        pName.caption = DataSets().Text(partner->Navn);
        pA1.caption = DataSets().Text(partner->Adresse1);
        pA2.caption = DataSets().Text(partner->Adresse2a) + "  " + DataSets().Text(partner->Adresse2b);
        pCity.caption = FmtIntPlain(partner->PostNr) + " " + DataSets().Text(partner->By);
        pSE.caption = "SE-nr: " + DataSets().Text(partner->SENr);
    };
}

void TModtag::ColumnHeads(ReportBand& band) {
    Shape& frame = band.Add<Shape>("shpKolonner", 0, 0.5, Width, 11);
    frame.fill = QColor(235, 235, 235);
    const char* const heads[][2] = {
        {" Afgiver", ""},   {"Dato", ""},   {"Type", ""},   {"Mængde", "(tons)"}, {"Krav til N-udnyt.", ""},
        {"Kg N i alt", ""}, {"DE", ""},     {" N/DE", ""},  {" N", ""},           {"NH4-N", ""},
        {"     P", ""},     {"     K", ""}, {"     Mg", ""}};
    for (size_t i = 0; i < std::size(Columns); ++i) {
        const Column& c = Columns[i];
        const TextAlign align = c.left < 60 ? TextAlign::Left : TextAlign::Right;
        // The five nutrient heads sit lower to leave room for the line they share, which spans
        // them from 134 to 190.
        const double top = i >= 8 ? 6.5 : 2;
        // The last head ends clear of the frame's right line, which its column's figures reach.
        const double width = i + 1 == std::size(Columns) ? c.width - 1 : c.width;
        Label& head =
            Text(band, std::string("lblKol") + c.name, c.left, top, width, heads[i][0], align, true);
        head.wordWrap = i == 4;
        if (*heads[i][1] != '\0')
            Text(band, std::string("lblKol") + c.name + "2", c.left, top + 4, c.width, heads[i][1], align,
                 true);
    }
    Text(band, "lblKolPrTon", Columns[8].left, 2, Width - Columns[8].left, "Kg næringsstof pr ton ",
         TextAlign::Center, true);
}

bool TModtag::AssignData(kv_strings* dataSets) {
    // Guard turns an exception into error number 6, as when List finds no list of the name.
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        ejendom_ = &DataSets().List(RequestEjendom);
        periode_ = &DataSets().List(RequestPeriode);
        adresse_ = &DataSets().List(RequestAdresse);
        events_ = &DataSets().List(RequestEvents);
        partners_ = &DataSets().List(RequestPartners);
        return true;
    });
}

bool TModtag::HasData() {
    if (periode_ == nullptr || events_ == nullptr)
        return false;
    // IsReceipt compares with year_, so it has to be set before the search. Only the existence of
    // a receipt matters here, so the list need not be sorted yet.
    year_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar;
    return NextReceipt(-1) >= 0;
}

void TModtag::StartRun() {
    year_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar;
    const DataSetList& texts = DataSets();
    // Orders by type, then supplier, then date, which brings a supplier's receipts together for
    // the sums. The list itself is rearranged, so an index taken before this call may name another
    // event afterwards.
    SortList(*events_, [&texts](const void* a, const void* b) {
        HusdyrGdnHaendRec x, y;
        // The comparer gets bare addresses; copying the bytes avoids assuming that they are
        // aligned for the record.
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.HaendelsesType != y.HaendelsesType)
            return x.HaendelsesType < y.HaendelsesType ? -1 : 1;
        if (int d = CompareSupplier(texts.Text(x.PartnerNr), texts.Text(y.PartnerNr)))
            return d;
        // Only whole days count: two receipts at different hours of one day compare equal.
        const double d = std::floor(x.Dato) - std::floor(y.Dato);
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    });
    cursor_ = -1;
    receiptsExist_ = emptyLineGiven_ = emptyLine_ = supplierEnds_ = inReceipts_ = false;
    supplierKgN_ = supplierDE_ = totalKgN_ = totalDE_ = MissingReal;
}

bool TModtag::IsReceipt(int index) const {
    const auto& e = Event(index);
    return e.Aar == year_ && e.HaendelsesType == Received;
}

// Searches after index, so -1 means from the top; the result is -1 when no receipt follows.
int TModtag::NextReceipt(int index) const {
    for (int i = index + 1; i < events_->count; ++i)
        if (IsReceipt(i))
            return i;
    return -1;
}

// Numbers are matched as integers, so a text such as "a1" finds no one. If two partners share a
// number, the first in the list wins. The result points into partners_ and is not the caller's to
// free.
const NavneListeRec* TModtag::Partner(const HusdyrGdnHaendRec& event) const {
    int32_t number = 0;
    if (!TryStrToInt(DataSets().Text(event.PartnerNr), number))
        return nullptr;
    for (int32_t i = 0; i < partners_->count; ++i) {
        const auto& partner = RecordAt<NavneListeRec>(*partners_, i);
        if (partner.PartnerNr == number)
            return &partner;
    }
    return nullptr;
}

std::string TModtag::GroupValue(const std::string& band) const {
    const QString name = QString::fromStdString(band);
    auto is = [&](const char* other) { return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0; };
    if (is("GrpSoejle") || is("GrpNavn"))
        return "Only_Triggered_Once";
    if (is("GrpAfgiver"))
        return std::to_string(cursor_);
    return std::string();
}

} // namespace kv::reports
