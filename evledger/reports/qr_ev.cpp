/*
 * Supplies what the report sections share: the page with header and footer, the period's texts,
 * number formats and the handling of datasets that the rest of the application also uses. A
 * derived constructor adds its child bands to Report. When Run prints, QuickRepBeforePrint takes
 * over the job's period, opens the texts and, the first time, wraps the handlers of the child
 * bands; AfterPrint closes the texts again. An override of QuickRepBeforePrint has to call this
 * one before it relies on period or texts.
 */
#include "evledger/reports/qr_ev.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <unordered_map>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/report_numbers.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/grundoplysninger.h"
#include "platform/dataset/client_data_set.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

using namespace report;

namespace {

// The family's logo for the page header: a green emblem with a white leaf, our own drawing.
QImage LogoImage() {
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before drawing; the corners outside
    // the circle stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    p.setBrush(Qt::white);
    QPainterPath leaf;
    leaf.moveTo(18, 46);
    // Two curves make the leaf, from the stem at 18, 46 out to the tip at 48, 16 and back.
    leaf.cubicTo(18, 22, 34, 14, 48, 16);
    leaf.cubicTo(48, 34, 38, 46, 18, 46);
    p.drawPath(leaf);
    return image;
}

} // namespace

// The bands and labels are references to objects that Report creates, so Report has to be
// constructed before them. Widths given as 0 here are set in BuildBase, once the printable width
// is known.
TqrEv::TqrEv(TReportEnvironment& env, std::string className, std::string title)
    : qrbEvHeader(Report.AddBand(BandType::PageHeader, "qrbEvHeader", Px(75))),
      QRBand1(Report.AddBand(BandType::Title, "QRBand1", Px(8))),
      DetailBand1(Report.AddBand(BandType::Detail, "DetailBand1", Px(8))),
      qrbEvFooter(Report.AddBand(BandType::PageFooter, "qrbEvFooter", Px(20))),
      qrlEvTopUdskriftnavn(qrbEvHeader.AddLabel("qrlEvTopUdskriftnavn", 0, Px(3), 0, Px(20), title)),
      qrlEvTopMedlemsnavn(qrbEvHeader.AddLabel("qrlEvTopMedlemsnavn", 0, Px(30), Px(400), Px(16), "")),
      qrlEvTopAdresse(qrbEvHeader.Add<Memo>("qrlEvTopAdresse", 0, Px(47), Px(400), Px(16))),
      qrlEvTopPeriode(qrbEvHeader.AddLabel("qrlEvTopPeriode", 0, Px(30), 0, Px(16), "")),
      qrsdEvSidenr(qrbEvHeader.Add<SystemData>("qrsdEvSidenr", 0, Px(47), 0, Px(16))),
      qrlEvBundBruger(qrbEvFooter.AddLabel("qrlEvBundBruger", Px(208), Px(4), Px(190), Px(13), "")),
      qrlEvBundMedlemsnr(qrbEvFooter.AddLabel("qrlEvBundMedlemsnr", Px(408), Px(4), Px(120), Px(13), "")),
      qrsdEvUdskriftstidspunkt(qrbEvFooter.Add<SystemData>("qrsdEvUdskriftstidspunkt", 0, Px(4), 0, Px(13))),
      env_(env), className_(std::move(className)) {
    BuildBase(title);
}

TqrEv::~TqrEv() = default;

void TqrEv::BuildBase(const std::string& title) {
    // A4 portrait; 16 mm at the left in every section, 8 at the top and right, 15 at the bottom.
    Report.page.orientation = Orientation::Portrait;
    Report.page.leftMargin = 16;
    Report.page.rightMargin = 8;
    Report.page.topMargin = 8;
    Report.page.bottomMargin = 15;
    Report.firstPageHeader = true;
    Report.lastPageFooter = true;
    Report.printIfEmpty = true;
    Report.formatSettings = env_.Format;
    // The clock is looked up at each call, so one put into the environment later still takes
    // effect; without one the present time is used.
    Report.clock = [this] { return env_.Clock ? env_.Clock() : Now(); };
    // The width follows from the page margins, so they have to be set above this line.
    const double width = Report.PrintableWidth();

    auto& frame = qrbEvHeader.Add<Shape>("qrshpEvTop", 0, 0, width, Px(25));
    frame.shape = ShapeType::Rectangle;
    auto& logo = qrbEvHeader.Add<ImageControl>("qrlEvTopKvlogo", Px(3), Px(2), Px(21), Px(21));
    logo.image = LogoImage();
    auto& family = qrbEvHeader.AddLabel("qrlEvTopBedrift", Px(30), Px(3), Px(200), Px(20), "KORVANE");
    family.font = ReportFont("Arial", 12, true);

    qrlEvTopUdskriftnavn.caption = title;
    qrlEvTopUdskriftnavn.font = ReportFont("Arial", 12, true);
    qrlEvTopUdskriftnavn.alignment = TextAlign::Right;
    // Starts right of the family name, which ends at 230 pixels, and stops 4 pixels short of the
    // frame.
    qrlEvTopUdskriftnavn.left = Px(240);
    qrlEvTopUdskriftnavn.width = width - Px(240) - Px(4);
    for (TextControl* c : std::initializer_list<TextControl*>{&qrlEvTopMedlemsnavn, &qrlEvTopAdresse,
                                                              &qrlEvTopPeriode, &qrsdEvSidenr}) {
        c->font = ReportFont("Arial", 10);
    }
    qrlEvTopAdresse.stretch = true;
    qrlEvTopPeriode.alignment = TextAlign::Right;
    qrlEvTopPeriode.left = width - Px(300);
    qrlEvTopPeriode.width = Px(300);
    qrsdEvSidenr.alignment = TextAlign::Right;
    qrsdEvSidenr.left = width - Px(300);
    qrsdEvSidenr.width = Px(300);
    qrsdEvSidenr.data = SystemDataKind::PageNumber;
    qrsdEvSidenr.onPrint = [this](TextControl&, std::string& text) {
        text = PageNumberText(Report.PageNumber());
    };
    // Member and address are read from the session when the header prints, not when the section is
    // built. The footer does the same.
    qrbEvHeader.beforePrint = [this](ReportBand&, bool&) {
        const TEvSession& s = env_.Sess();
        qrlEvTopMedlemsnavn.caption = s.MemberName;
        qrlEvTopAdresse.lines = {s.Address1};
    };

    auto& line = qrbEvFooter.Add<Shape>("qrshpEvBund", 0, 0, width, 0);
    line.shape = ShapeType::HorizontalLine;
    for (TextControl* c : std::initializer_list<TextControl*>{&qrlEvBundBruger, &qrlEvBundMedlemsnr,
                                                              &qrsdEvUdskriftstidspunkt}) {
        c->font = ReportFont("Arial", 8);
    }
    qrsdEvUdskriftstidspunkt.data = SystemDataKind::DateTime;
    qrsdEvUdskriftstidspunkt.text = "Udskrevet: ";
    qrsdEvUdskriftstidspunkt.alignment = TextAlign::Right;
    qrsdEvUdskriftstidspunkt.left = width - Px(250);
    qrsdEvUdskriftstidspunkt.width = Px(250);
    qrbEvFooter.beforePrint = [this](ReportBand&, bool&) {
        const TEvSession& s = env_.Sess();
        qrlEvBundMedlemsnr.caption = s.MemberNumber;
        qrlEvBundBruger.caption = s.UserName;
    };

    // The call is made at print time, so a derived QuickRepBeforePrint is reached although the
    // handler is set in the base constructor. The handlers hold this, so a section must stay where
    // it was built.
    Report.beforePrint = [this](BandReport&, bool& printReport) { QuickRepBeforePrint(printReport); };
    Report.afterPrint = [this](BandReport&) { AfterPrint(); };
}

void TqrEv::SelectNode(int variant) {
    (void)variant;
}

report::PreparedReport TqrEv::Run() {
    return Report.Run(PageNumber, env_.Job.TotalPages);
}

// Rewrites the page number and the print time in pages already laid out, with the job's present
// number of pages. Items are found by band type and control name; no band handler runs again.
void TqrEv::FillInLateTexts(report::PreparedReport& pages) const {
    for (PreparedPage& page : pages.pages) {
        for (PreparedBand& band : page.bands) {
            for (PreparedItem& item : band.items) {
                if (band.type == BandType::PageHeader && item.control == qrsdEvSidenr.Name()) {
                    item.text = PageNumberText(page.number);
                } else if (band.type == BandType::PageFooter &&
                           item.control == qrsdEvUdskriftstidspunkt.Name()) {
                    item.text = Report.SystemText(qrsdEvUdskriftstidspunkt);
                }
            }
        }
    }
}

std::string TqrEv::PageNumberText(int page) const {
    // Numbers below 10 are padded to two places: page 3 of 12 reads "Side  3 af 12".
    return Format("Side %2d af %2d", {page, env_.Job.TotalPages}, env_.Format);
}

void TqrEv::AfterOutput() {}

void TqrEv::QuickRepBeforePrint(bool& printReport) {
    (void)printReport;
    const TReportJob& job = env_.Job;
    MemberId = job.MemberId;
    PeriodId = job.PeriodId;
    PeriodStart = job.PeriodStart;
    PeriodEnd = job.PeriodEnd;
    // A period id of 0 means that none is chosen, and the header says so instead of showing dates.
    qrlEvTopPeriode.caption =
        PeriodId != 0 ? ReportPeriodCaption(PeriodEnd, PeriodStart) : std::string("(Ingen periode valgt)");

    // Fresh texts of the period. The print command has stored the text page's edit and posted
    // the open grid page's row before the ordering dialog opened.
    TdmGrundoplysninger& base = env_.dmGrundoplysninger();
    base.qryPeriodeTekster.Close();
    base.qryPeriodeTekster.Open();
    TClientDataSet& member = base.cdsMedlem();
    if (member.Active()) {
        // Edits waiting in an open member set are stored with no error tolerated, and the set
        // stays open for the print.
        member.ApplyUpdates(0);
    } else {
        member.Open();
    }
    // Waits for the first run because the derived constructor adds its child bands after this
    // class is built. The flag keeps later runs from wrapping the wrapped handlers once more.
    if (!hooksInstalled_) {
        hooksInstalled_ = true;
        InstallBandHooks();
    }
}

void TqrEv::AfterPrint() {
    TdmGrundoplysninger& base = env_.dmGrundoplysninger();
    base.qryPeriodeTekster.Close();
    base.cdsMedlem().Close();
}

// After a child band's own handler: labels that read as the number 0 print empty, and a band
// whose numbers all read 0 is left out. A band with no number keeps its own decision, and a band
// its handler left out is not touched.
void TqrEv::InstallBandHooks() {
    for (ReportBand* band : Report.Bands()) {
        if (band->Type() != BandType::Child) {
            continue;
        }
        // The band's own handler is copied into the new one before the assignment replaces it, and
        // runs first so that the labels have their texts for this print.
        band->beforePrint = [own = band->beforePrint, this](ReportBand& b, bool& printBand) {
            if (own) {
                own(b, printBand);
            }
            if (!printBand) {
                return;
            }
            bool anyNumber = false;
            bool anyNonZero = false;
            for (const auto& control : b.Controls()) {
                // Only labels are examined. Figures in a memo count for nothing here, so a list
                // band whose labels hold no number keeps its own decision.
                if (control->Kind() != ControlKind::Label) {
                    continue;
                }
                auto& label = static_cast<Label&>(*control);
                double value = 0;
                if (!ReadsAsReportNumber(label.caption, env_.Format, value)) {
                    continue;
                }
                anyNumber = true;
                if (value == 0) {
                    // The caption stays cleared after the print, so a handler has to write its
                    // figures anew on every run.
                    label.caption.clear();
                } else {
                    anyNonZero = true;
                }
            }
            if (anyNumber) {
                // With "5,5" and "0,0" the band prints and the second label is blank; with "0,0"
                // alone the band is left out.
                printBand = anyNonZero;
            }
        };
    }
}

// Limits a dataset to the current period and up to two earlier ones, found by the session's member
// and period end. If the member has no such period, the dataset's filter is left as it was.
void TqrEv::SetPeriodFilter(TDataSet& dataSet, int previousPeriods) {
    TDAOQuery& periods = env_.dmEvMain().qryGetPerioder;
    const TEvSession& s = env_.Sess();
    periods.Close();
    periods.ParamByName("periodeSlut").SetAsDateTime(s.CurrentPeriodEnd);
    periods.ParamByName("medlemsID").SetAsInteger(s.CurrentMemberId);
    periods.Open();
    periods.First();
    if (periods.Eof()) {
        return;
    }
    // Filtering is off while the expression is exchanged. FilterOn turns it on again on leaving,
    // also when reading a period raises an error, and keeps its own errors in because they must
    // not escape a destructor.
    dataSet.SetFiltered(false);
    struct FilterOn {
        TDataSet& ds;
        ~FilterOn() {
            try {
                ds.SetFiltered(true);
            } catch (...) {
            }
        }
    } on{dataSet};
    std::string filter = "(F_PER_ID = " + periods.FieldByName("F_PER_ID").AsString() + ") ";
    // Asking for five earlier periods gives two. For the ids 7, 6 and 5 the filter joins three
    // conditions with OR; with fewer periods stored it ends sooner.
    for (int k = 0; k < std::min(previousPeriods, 2); ++k) {
        periods.Next();
        if (periods.Eof()) {
            break;
        }
        filter += " OR (F_PER_ID = " + periods.FieldByName("F_PER_ID").AsString() + ") ";
    }
    dataSet.SetFilter(filter);
}

// Closes and opens a dataset so that it shows what is stored now. wasClosed tells the caller
// whether to close it again afterwards.
void TqrEv::ReopenDataSet(TDataSet& dataSet, bool& wasClosed) {
    wasClosed = false;
    if (dataSet.Active()) {
        if (auto* cds = dynamic_cast<TClientDataSet*>(&dataSet)) {
            // A client dataset buffers its edits, and closing would drop them, so they are stored
            // first.
            cds->ApplyUpdates(0);
        }
        dataSet.Close();
    } else {
        wasClosed = true;
    }
    dataSet.Open();
}

// Remembers only whether the dataset was open; its row and filter are not restored.
TKeptDataSetState::TKeptDataSetState(TDataSet& ds) : ds_(ds), wasActive_(ds.Active()) {}

TKeptDataSetState::~TKeptDataSetState() {
    try {
        if (wasActive_ && !ds_.Active()) {
            ds_.Open();
        } else if (!wasActive_ && ds_.Active()) {
            ds_.Close();
        }
    } catch (...) {
        // A destructor raises nothing; the next section's own opening reports the fault.
    }
}

// Raises an error when the module is absent, since a returned reference cannot stand for nothing.
TClientDataSet& SharedNormTexts(TReportEnvironment& env) {
    auto* dm = env.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
    if (!dm) {
        throw Exception("dmNormerAndet mangler");
    }
    return dm->cdsNormTekster;
}

TReopenedDataSets::TReopenedDataSets(std::initializer_list<TDataSet*> sets) {
    for (TDataSet* ds : sets) {
        Add(ds);
    }
}

// Closes only the sets that were closed before; the others stay open for their users. A failure on
// one set does not keep the rest from being closed.
TReopenedDataSets::~TReopenedDataSets() {
    for (auto& [ds, wasClosed] : sets_) {
        if (wasClosed) {
            try {
                ds->Close();
            } catch (...) {
            }
        }
    }
}

void TReopenedDataSets::Add(TDataSet* ds) {
    if (!ds) {
        return;
    }
    bool wasClosed = false;
    TqrEv::ReopenDataSet(*ds, wasClosed);
    sets_.push_back({ds, wasClosed});
}

// Also true when no set was added, for instance when only null pointers were given.
bool TReopenedDataSets::AllEmpty() const {
    return std::all_of(sets_.begin(), sets_.end(), [](const auto& s) { return s.first->IsEmpty(); });
}

std::string TqrEv::FormatNumber(int decimals, double value) const {
    // The asterisk takes the number of decimals from the arguments, and n groups the thousands:
    // 1234.5 with one decimal reads "1.234,5" where the format uses a point for thousands and a
    // comma for decimals.
    return Format("%0.*n", {decimals, value}, env_.Format);
}

std::string TqrEv::Number(double value, int decimals) const {
    return ReportNumber(value, decimals, env_.Format);
}

// Reads from the dataset's current row and leaves it at the end, so a caller that fills a second
// memo from the same set has to go back to the first row in between.
void TqrEv::FillMemo(Memo& memo, TDataSet& dataSet, const std::string& fieldName) {
    memo.lines.clear();
    TField& field = dataSet.FieldByName(fieldName);
    while (!dataSet.Eof()) {
        memo.lines.push_back(field.AsString());
        dataSet.Next();
    }
}

bool TqrEv::IsValue(const std::string& text, int mode) const {
    return kv::IsValue(text, mode, env_.Format);
}

// The end is the first parameter, but the start comes first in the text, as in "01.01.04 -
// 31.12.04".
std::string TqrEv::ReportPeriodCaption(TDateTime periodEnd, TDateTime periodStart) const {
    return FormatDateTime("dd.mm.yy", periodStart, env_.Format) + " - " +
           FormatDateTime("dd.mm.yy", periodEnd, env_.Format);
}

void TqrEv::PrintVaerdi(TextControl& sender, std::string& value) const {
    (void)sender;
    if (value.empty()) {
        return;
    }
    double number = 0;
    // Only text that parses as a number equal to 0 is cleared; words and other numbers pass
    // through unchanged.
    if (TryStrToFloat(value, number, env_.Format) && number == 0) {
        value.clear();
    }
}

std::string TqrEv::PeriodText(const std::string& column) const {
    TDAOQuery& texts = env_.dmGrundoplysninger().qryPeriodeTekster;
    // With the texts closed or no row for the period the result is empty, the same as for an empty
    // column. PeriodTextPresent tells a null column apart.
    if (!texts.Active() || texts.IsEmpty()) {
        return {};
    }
    texts.First();
    return texts.FieldByName(column).AsString();
}

bool TqrEv::PeriodTextPresent(const std::string& column) const {
    TDAOQuery& texts = env_.dmGrundoplysninger().qryPeriodeTekster;
    if (!texts.Active() || texts.IsEmpty()) {
        return false;
    }
    texts.First();
    // Tests for null, not for content: a text stored as an empty string counts as present.
    return !texts.FieldByName(column).IsNull();
}

void TqrEv::BindPeriodText(ReportBand& band, RichText& control, const std::string& column) {
    auto own = band.beforePrint;
    band.beforePrint = [this, own, &control, column](ReportBand& b, bool& printBand) {
        // The text is set before the band's earlier handler runs, so that handler can judge or
        // replace it.
        control.html = PeriodTextHtml(PeriodText(column));
        if (own) {
            own(b, printBand);
        }
    };
}

Label& TqrEv::FramedHeading(ReportBand& band, const std::string& name, const std::string& caption,
                            double top) {
    auto& frame = band.Add<Shape>(name + "Ramme", 0, top, Report.PrintableWidth(), Px(20));
    frame.shape = ShapeType::Rectangle;
    // The label lies 8 pixels inside the frame on either side and 3 below its top edge.
    Label& label = band.AddLabel(name, Px(8), top + Px(3), Report.PrintableWidth() - Px(16), Px(15), caption);
    label.font = ReportFont("Arial", 9, true);
    return label;
}

QString TqrEv::PeriodTextHtml(const std::string& text) {
    const QString q = QString::fromStdString(text);
    // Text that already looks like html is used as it is and takes no place in the cache.
    if (Qt::mightBeRichText(q)) {
        return q;
    }
    // Each run of a section turns the same period texts into the same html.
    thread_local std::unordered_map<std::string, QString> html;
    // Each thread has its own map, so no lock is needed.
    if (const auto known = html.find(text); known != html.end()) {
        return known->second;
    }
    QTextDocument document;
    // Going through a document escapes characters such as < and keeps the line breaks when plain
    // text becomes html.
    document.setPlainText(q);
    // At 2000 texts the whole map is emptied, which bounds its memory; the only cost is converting
    // a text again.
    if (html.size() >= 2000) {
        html.clear();
    }
    return html.emplace(text, document.toHtml()).first->second;
}

} // namespace kv
