// The base report of the printed accounts: every section derives from it. It gives each section
// the same A4 page with its page header (logo, family name, section title, member, first address
// line, period, page n of N across the job) and page footer (user, member number, print time),
// brings the period's texts and the member row up to date at the start of every run, and offers
// the shared services: the period filter, number formatting, refreshing a dataset, filling a
// memo, the value tests, and the zero hook of the child bands.
//
// How the ordering dialog drives a section (one object per section class, kept until the
// program ends; the stable/field object serves all seven nutrients):
//   SelectNode(variant)            the tree node's variant (the nutrient 0..6), before each run
//   PreviousPeriods                0, 1 or 2, before the preparation
//   PageNumber = pages before it;  Run()  the preparation: its page count
//   SelectNode, PageNumber again;  Run()  the output run, whose pages are previewed, printed or
//                                         joined to the PDF; then AfterOutput(). A section that
//                                         ReusesPreparedPages gets FillInLateTexts on its prepared
//                                         pages instead of the run.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/date_time.h"
#include "platform/report/band_report.h"

namespace kv {

class TClientDataSet;
class TDataSet;
struct TReportEnvironment;

// Design pixels of the report forms (96 per inch) in millimetres.
constexpr double Px(double pixels) {
    return pixels * 25.4 / 96.0;
}

class TqrEv {
public:
    // className "TqrEvForside"; title the header's section title ("Forside").
    TqrEv(TReportEnvironment& env, std::string className, std::string title);
    virtual ~TqrEv();
    TqrEv(const TqrEv&) = delete;
    TqrEv& operator=(const TqrEv&) = delete;

    const std::string& ClassName() const { return className_; }
    TReportEnvironment& Env() const { return env_; }

    report::BandReport Report;

    // Copies of the job's member and period, taken at the start of every run.
    int MemberId = 0;
    int PeriodId = 0;
    TDateTime PeriodStart = 0;
    TDateTime PeriodEnd = 0;
    // The pages of the job before this section's first page; the page header prints
    // PageNumber + 1 on its first page and counts up.
    int PageNumber = 0;
    // How many periods before the current one the section covers (0, 1 or 2).
    int PreviousPeriods = 0;
    // The section prints the same pages on every run of a job, so the output pass sends out the
    // preparation's pages with the job's page count filled in (FillInLateTexts) instead of running
    // again.
    bool ReusesPreparedPages = false;

    // The tree node's variant that this run prints: the nutrient (0 N .. 6 Zn) of the stable and
    // field sections, -1 for the other nodes. The base keeps nothing.
    virtual void SelectNode(int variant);
    // One run of the section: its pages numbered from PageNumber + 1 of the job's TotalPages.
    report::PreparedReport Run();
    // What an output run prints differently on a run's pages: the page numbers with the job's
    // TotalPages as it is now, and the print time by the clock now.
    void FillInLateTexts(report::PreparedReport& pages) const;
    // After the pages of an output run went out (preview closed, printed, or joined to the PDF).
    // An exception counts as an output error: the dialog shows it and outputs nothing further.
    virtual void AfterOutput();

    // Restricts the dataset to the current period and up to previousPeriods earlier ones by a
    // filter on F_PER_ID, from qryGetPerioder; with no period found the dataset keeps its filter.
    void SetPeriodFilter(TDataSet& dataSet, int previousPeriods);
    // Applies the pending updates of an open dataset and closes it, or notes that it was closed;
    // then opens it. Callers close it again when wasClosed.
    static void ReopenDataSet(TDataSet& dataSet, bool& wasClosed);
    // The value with thousand separators and `decimals` decimals ("%0.*n").
    std::string FormatNumber(int decimals, double value) const;
    // A figure of the accounts: "%2.<decimals>n" in the user's settings, empty when missing.
    std::string Number(double value, int decimals) const;
    // The memo's lines: the field's text of every row from the current one to the end.
    static void FillMemo(report::Memo& memo, TDataSet& dataSet, const std::string& fieldName);
    bool IsValue(const std::string& text, int mode) const;
    // "01.01.03 - 31.12.03".
    std::string ReportPeriodCaption(TDateTime periodEnd, TDateTime periodStart) const;
    // The on-print hook of value labels: a text that reads as 0 (or is empty) prints empty.
    void PrintVaerdi(report::TextControl& sender, std::string& value) const;
    // A period text column as the rich-text control's document: HTML when it is rich text,
    // else plain text.
    static QString PeriodTextHtml(const std::string& text);
    // The period's text of the column of tbl_periode (qryPeriodeTekster, fresh at every run);
    // empty for NULL and without a period row.
    std::string PeriodText(const std::string& column) const;
    // Whether the column holds a text (is not NULL).
    bool PeriodTextPresent(const std::string& column) const;
    // A rich-text control bound to the column: it takes the column's text as the run reaches the
    // band, before the band's own handler (set that first).
    void BindPeriodText(report::ReportBand& band, report::RichText& control, const std::string& column);
    // A framed heading across the width at the top of the band ("Datakilder").
    report::Label& FramedHeading(report::ReportBand& band, const std::string& name,
                                 const std::string& caption, double top = 0);

    // The base bands: sections put their content on DetailBand1 and its child bands.
    report::ReportBand& qrbEvHeader;
    report::ReportBand& QRBand1;
    report::ReportBand& DetailBand1;
    report::ReportBand& qrbEvFooter;
    report::Label& qrlEvTopUdskriftnavn;
    report::Label& qrlEvTopMedlemsnavn;
    report::Memo& qrlEvTopAdresse;
    report::Label& qrlEvTopPeriode;
    report::SystemData& qrsdEvSidenr;
    report::Label& qrlEvBundBruger;
    report::Label& qrlEvBundMedlemsnr;
    report::SystemData& qrsdEvUdskriftstidspunkt;

protected:
    // The start of every run: the job's member and period, the period caption, the period texts
    // and member row brought up to date, the zero hooks installed once. Sections that override
    // it call it first; printReport false ends the run with no page.
    virtual void QuickRepBeforePrint(bool& printReport);
    // After a print: closes the period texts and the member row. The text sections print
    // without it.
    virtual void AfterPrint();

private:
    void BuildBase(const std::string& title);
    // "Side  5 af 12": the page across the job and the job's page count, two places each.
    std::string PageNumberText(int page) const;
    void InstallBandHooks();

    TReportEnvironment& env_;
    std::string className_;
    bool hooksInstalled_ = false;
};

// The datasets reopened (TqrEv::ReopenDataSet) for a step, and closed again at its end when they
// were closed before.
// Puts a dataset that sections share back as it was when this was made: open again when the
// section's work closed it, closed again when the work opened it.
class TKeptDataSetState {
public:
    explicit TKeptDataSetState(TDataSet& ds);
    ~TKeptDataSetState();
    TKeptDataSetState(const TKeptDataSetState&) = delete;
    TKeptDataSetState& operator=(const TKeptDataSetState&) = delete;

private:
    TDataSet& ds_;
    bool wasActive_;
};

// The norm texts the look-ups of several sections read (TdmNormerAndet's); raises without them.
TClientDataSet& SharedNormTexts(TReportEnvironment& env);

class TReopenedDataSets {
public:
    TReopenedDataSets() = default;
    explicit TReopenedDataSets(std::initializer_list<TDataSet*> sets);
    ~TReopenedDataSets();
    TReopenedDataSets(const TReopenedDataSets&) = delete;
    TReopenedDataSets& operator=(const TReopenedDataSets&) = delete;

    // A null dataset is passed over.
    void Add(TDataSet* ds);
    bool AllEmpty() const;

private:
    std::vector<std::pair<TDataSet*, bool>> sets_;
};

} // namespace kv
