/*
 * Prints a field plan with one detail line per field part of the harvest year, child lines for a
 * second crop and for watering, and a total at the end. CreateForm builds the bands and their
 * callbacks; AssignData stores pointers to the lists. At the start of each run StartRun sets
 * harvestYear_, totalArea_ and rows_, which the bands then read. AssignData must therefore have
 * succeeded before a run starts.
 */
#include "reports/testreport/ttest_rapport.h"

#include "platform/date_time.h"
#include "platform/delphi_format.h"
#include "reports/framework/sort_comparers.h"
#include "reports/framework/value_helpers.h"

namespace kv::reports {

using namespace kv::report;

namespace {

const char* const RequestEjendom = "EjendomInfo";
const char* const RequestPeriode = "Periode";
const char* const RequestAdresse = "AddresseInfo";
const char* const RequestDelmark = "DelMarkListe";
const char* const RequestMarkAfgr = "MarkAfgrListe";
const char* const RequestArealsum = "Arealsum";

} // namespace

DllInfo TestReportInfo() {
    DllInfo info;
    info.no = 9001;
    info.validFrom = EncodeDate(2003, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Testrapport: markplan med afgrøder";
    info.dataSets = {RequestEjendom, RequestPeriode,  RequestAdresse,
                     RequestDelmark, RequestMarkAfgr, RequestArealsum};
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"};
    return info;
}

// Builds the layout without touching the lists, so it can run before AssignData. The printed
// values come from callbacks evaluated during the run.
void TTestRapport::CreateForm() {
    TBasisRapport::CreateForm();
    RegisterGroupTrigger(functions_, groupTrigger_);
    const double width = Rapport.PrintableWidth();
    lblRapportNavn->caption = "Markplan med afgrøder";
    // Filled while printing because the page number changes from page to page, giving "Side 2 af
    // 3" on the second of three.
    lblSidenummer->onPrint = [this](TextControl&, std::string& text) {
        text = Format("Side %d af %d", {Rapport.PageNumber(), Rapport.PageCount()});
    };
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };

    ReportBand& title = Rapport.AddBand(BandType::Title, "titAdresse", 24);
    Memo& address = title.Add<Memo>("memAdresse", 0, 2, 90, 5);
    Label& year = title.AddLabel("lblHoestaar", width - 80, 2, 80, 5, "");
    year.alignment = TextAlign::Right;
    title.beforePrint = [this, &address, &year](ReportBand&, bool&) {
        const auto& a = RecordAt<AddresseInfoRec>(*adresse_, 0);
        // The memo outlives a run, so without clearing it a print after a preview would show the
        // address twice.
        address.lines.clear();
        for (kv_text_handle line : {a.Navn, a.Adresse1, a.Adresse2, a.Adresse3}) {
            std::string text = DataSets().Text(line);
            // Empty address lines are dropped and later ones move up. The postcode line below is
            // added in any case.
            if (!text.empty())
                address.lines.push_back(std::move(text));
        }
        address.lines.push_back(FmtIntPlain(a.PostNr) + " " + DataSets().Text(a.By));
        year.caption = "Høstår " + std::to_string(harvestYear_);
    };

    // The group's key is the text this expression returns, so GROUPTRIGGER has to be registered in
    // functions_ before the first evaluation, as is done at the top.
    ReportGroup& group = Rapport.AddGroup(
        "grpMarkliste", 9, [this] { return functions_.Evaluate("GROUPTRIGGER('grpMarkliste')").text; });
    Shape& head = group.header->Add<Shape>("shpKolonner", 0, 1, width, 7);
    head.fill = QColor(225, 232, 240);
    const QFont bold = ReportFont("Arial", 10, true);
    // The left and width given here are repeated in the data calls for the detail band; change
    // both or the figures no longer stand under their heads.
    auto column = [&](const char* name, double left, double w, const char* caption, TextAlign align) {
        Label& label = group.header->AddLabel(name, left, 2, w, 5, caption);
        label.font = bold;
        label.alignment = align;
    };
    column("lblMark", 2, 22, "Mark", TextAlign::Left);
    column("lblAreal", 26, 22, "Areal, ha", TextAlign::Right);
    column("lblAfgroede", 54, 60, "Afgrøde", TextAlign::Left);
    column("lblForfrugt", 116, 44, "Forfrugt", TextAlign::Left);
    column("lblJB", 162, 24, "Jordtype", TextAlign::Left);

    ReportBand& detail = Rapport.AddBand(BandType::Detail, "detDelmark", 6);
    // Both helper lambdas capture locals by reference and are used only while CreateForm runs. The
    // value functions they store capture just this, so they remain valid afterwards.
    auto data = [&](ReportBand& band, const char* name, double left, double w, TextAlign align,
                    std::function<std::string()> value) {
        DataText& text = band.Add<DataText>(name, left, 0.5, w, 5);
        text.alignment = align;
        text.value = std::move(value);
    };
    // Field 3, part 1 prints as "3-1".
    data(detail, "dtMark", 2, 22, TextAlign::Left,
         [this] { return std::to_string(Row().MarkNr) + "-" + std::to_string(Row().DelmarkNr); });
    data(detail, "dtAreal", 26, 22, TextAlign::Right, [this] { return FmtReal2(Row().Areal); });
    // Crop number 1 is the main line; number 2 goes to the child band below.
    data(detail, "dtAfgroede", 54, 60, TextAlign::Left, [this] { return CropName(Row(), 1); });
    data(detail, "dtForfrugt", 116, 44, TextAlign::Left, [this] { return DataSets().Text(Row().Forfrugt); });
    data(detail, "dtJB", 162, 24, TextAlign::Left, [this] { return "JB-nr. " + FmtIntPlain(Row().JBNr); });

    // Child bands that print only when they have something to say.
    ReportBand& catchCrop = Rapport.AddChild(detail, "chbEfterafgroede", 5);
    data(catchCrop, "dtEfterafgroede", 54, 100, TextAlign::Left,
         [this] { return "Efterafgrøde: " + CropName(Row(), 2); });
    // The band is left out when there is no second crop, so CropName's "(ingen)" can appear in the
    // crop column but not after "Efterafgrøde:".
    catchCrop.beforePrint = [this](ReportBand&, bool& print) { print = Crop(Row(), 2) != nullptr; };
    ReportBand& watered = Rapport.AddChild(detail, "chbVandet", 5);
    Label& wateredText = watered.AddLabel("lblVandet", 54, 0, 100, 5, "Marken vandes (V)");
    wateredText.color = QColor(20, 60, 160);
    watered.beforePrint = [this](ReportBand&, bool& print) { print = Row().Vandet != 0; };

    ReportBand& summary = Rapport.AddBand(BandType::Summary, "sumAreal", 16);
    Shape& frame = summary.Add<Shape>("shpIAlt", 0, 2, width, 12);
    frame.fill = QColor(245, 240, 220);
    frame.penWidth = 0.4;
    Label& total = summary.AddLabel("lblIAlt", 2, 4, 60, 5, "Samlet dyrket areal");
    total.font = bold;
    data(summary, "dtIAlt", 26, 48, TextAlign::Right, [this] { return FmtReal2(totalArea_) + " ha"; });
    // The data helper places every text at 0.5; this one is moved down to stand level with its
    // label at 4.
    summary.Find("dtIAlt")->top = 4;
    Label& count = summary.AddLabel("lblAntal", 2, 9, 120, 5, "");
    // Counts the rows chosen by StartRun, so field parts of other years or with status 3 are not
    // included.
    summary.beforePrint = [this, &count](ReportBand&, bool&) {
        count.caption = "Antal delmarker på planen: " + std::to_string(rows_.size());
    };
}

// The base class has to accept the data first. The pointers lead to the data set's own lists,
// which StartRun later sorts in place.
bool TTestRapport::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        ejendom_ = &DataSets().List(RequestEjendom);
        periode_ = &DataSets().List(RequestPeriode);
        adresse_ = &DataSets().List(RequestAdresse);
        delmark_ = &DataSets().List(RequestDelmark);
        markAfgr_ = &DataSets().List(RequestMarkAfgr);
        arealsum_ = &DataSets().List(RequestArealsum);
        return true;
    });
}

// Works out the harvest year itself, since harvestYear_ is not set until StartRun. It tests just
// the two lists it reads for null, and answers false when no row passes the filter of RowsOfYear.
bool TTestRapport::HasData() {
    if (periode_ == nullptr || delmark_ == nullptr)
        return false;
    return !RowsOfYear(RecordAt<PeriodeRec>(*periode_, 0).FraAar + 1).empty();
}

void TTestRapport::StartRun() {
    const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
    // The harvest falls in the year after the plan period begins: FraAar 2004 selects rows, crops
    // and total area of 2005.
    harvestYear_ = periode.FraAar + 1;
    lblPeriode->caption =
        "Planperiode " + std::to_string(periode.FraAar) + "/" + std::to_string(periode.TilAar);
    const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
    lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
    lblbruger->caption = DataSets().Text(ejendom.Bruger);
    lblejendom->caption = DataSets().Text(ejendom.Ejendom);
    totalArea_ = RecordForYear<ArealsumRec>(*arealsum_, harvestYear_).SamletDyrket;
    // Sorting has to come before RowsOfYear, which keeps the list's order and returns pointers to
    // its records. Sorting afterwards would leave rows_ in the old order.
    SortList(*delmark_, CompareDelmark);
    SortList(*markAfgr_, CompareMarkAfgr);
    rows_ = RowsOfYear(harvestYear_);
    // Has to follow rows_, as it tells the report how many detail records to print.
    Rapport.recordCount = static_cast<int>(rows_.size());
}

// The result points into delmark_ and owns nothing, so it is good only while that list and its
// records stay in place.
std::vector<const DelMarkListeRec*> TTestRapport::RowsOfYear(int32_t year) const {
    std::vector<const DelMarkListeRec*> rows;
    for (int32_t i = 0; i < delmark_->count; ++i) {
        const auto& row = RecordAt<DelMarkListeRec>(*delmark_, i);
        if (row.Aar == year && row.DelmarkStatus != 3)
            rows.push_back(&row);
    }
    return rows;
}

// Finds the crop by year, field part and number together. Should several records match, the first
// in list order wins, so the sort in StartRun can decide which. Null means no such crop.
const MarkAfgrListeRec* TTestRapport::Crop(const DelMarkListeRec& row, int32_t nr) const {
    for (int32_t i = 0; i < markAfgr_->count; ++i) {
        const auto& crop = RecordAt<MarkAfgrListeRec>(*markAfgr_, i);
        if (crop.Aar == row.Aar && crop.DelmarkId == row.DelmarkId && crop.Nr == nr)
            return &crop;
    }
    return nullptr;
}

std::string TTestRapport::CropName(const DelMarkListeRec& row, int32_t nr) const {
    const MarkAfgrListeRec* crop = Crop(row, nr);
    if (crop == nullptr)
        return "(ingen)";
    // The user's own crop name goes before the standard one, which is used only when the own name
    // is empty.
    std::string own = DataSets().Text(crop->AfgroedeNavnEget);
    return own.empty() ? DataSets().Text(crop->AfgroedeNavn) : own;
}

} // namespace kv::reports
