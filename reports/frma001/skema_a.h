// Skema A of 2002/03: the field list with the holding's nitrogen quota, the yield overview
// Skema A1 and the livestock-manure plan Skema A2. The later editions derive from it.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"
#include "reports/framework/value_helpers.h"

#include <map>
#include <string>
#include <vector>

namespace kv::reports {

// The requests every Skema A edition makes, in the order GetDLLInfo lists them.
std::vector<std::string> SkemaADataSets();

class TSkemaA : public TBasisRapport {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;

protected:
    // A control of the form by name; the form's layout guarantees it exists.
    report::Label& Lbl(const std::string& name) const;
    bool HasLabel(const std::string& name) const { return labels_.count(name) != 0; }
    report::ReportBand& Band(const std::string& name) const;
    // A label placed on a band and registered for Lbl.
    report::Label& Put(report::ReportBand& band, const std::string& name, double left, double top,
                       double width, const std::string& caption = "",
                       report::TextAlign align = report::TextAlign::Left);
    // A figure with its rubric printed in parentheses on its left.
    report::Label& Figure(report::ReportBand& band, const std::string& name, const std::string& rubric,
                          double left, double top, const std::string& caption);
    // Each edition letters the figures of its nitrogen block as its form does: rubric and figure name.
    void LetterRubrics(std::initializer_list<std::pair<const char*, const char*>> letters);
    // Chains a handler after the band's own before-print handler; it runs only when the band prints.
    void After(const std::string& band, std::function<void(report::ReportBand&, bool&)> handler);
    void AddressLines(report::ReportBand& band, const std::string& prefix, int first, double top);

    std::string Text(kv_text_handle handle) const { return DataSets().Text(handle); }
    const DelMarkListeRec& Delmark() const { return RecordAt<DelMarkListeRec>(*delmark_, markCursor_); }
    // The current crop row's MarkAfgrListe record, nullptr when it has none.
    const MarkAfgrListeRec* CurrentCrop() const;
    // The first MarkAfgrInfo record of the crop; with year, only one of that year.
    const MarkAfgrInfoRec* CropInfo(int32_t afgroedeId, const int32_t* year) const;
    bool LastCropRow() const;
    // The three soil-group prognosis rows from the first record of the harvest year; their sum.
    double FillPrognosis();

    // The run's start; derived editions add their own steps after it.
    virtual void StartRun();
    void DisableBands(std::initializer_list<const char*> names);

    // What the head of a figure column (right-aligned) leaves clear of the column before it.
    static constexpr double FigureHeadInset = 2;

    // Livestock and manure-type rows, shared by Skema A2 and A3; name maps an A2 label name to
    // the section's own.
    using Namer = std::function<std::string(const std::string&)>;
    void LivestockColumns(report::ReportBand& band, const Namer& name);
    // The livestock columns' bold heads ("hd" + the column's name) at top.
    void LivestockHeads(report::ReportBand& band, const Namer& name, double top);
    void LivestockNeedData(bool& more);
    double LivestockRow(const Namer& name); // the corrected nitrogen of the row
    void ManureColumns(report::ReportBand& band, const Namer& name);
    // The manure-type columns' bold heads ("hd" + the column's name) at top, wrapped in their
    // columns.
    void ManureHeads(report::ReportBand& band, const Namer& name, double top);
    // The manure totals under their columns, rubric v beside the second and its note.
    void ManureTotals(report::ReportBand& band, const Namer& name);
    void ManureNeedData(bool& more);
    // False for a record left out; kgN and used get the row's two quantities.
    bool ManureRow(const Namer& name, double& kgN, double& used);

    kv_list* adresse_ = nullptr;
    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* delmark_ = nullptr;
    kv_list* markAfgr_ = nullptr;
    kv_list* orgGdnLagre_ = nullptr;
    kv_list* markAfgrInfo_ = nullptr;
    kv_list* husdyrhold_ = nullptr;
    kv_list* plantedaekke_ = nullptr;
    kv_list* nkvote_ = nullptr;
    kv_list* harmoni_ = nullptr;
    kv_list* nprognose_ = nullptr;
    kv_list* udbytter_ = nullptr;
    kv_list* husdyrGdn_ = nullptr;
    kv_list* arealsum_ = nullptr;

    int32_t Hoestaar = 0;
    int32_t markCursor_ = -1;
    int32_t AfgrAntal = MissingInt;
    int32_t AfgrNr = MissingInt;
    bool markRowPrinted_ = false;
    bool markPlaceholder_ = false;
    bool extraN_ = false;
    double extraNPrHa_ = MissingReal;
    double extraNKg_ = MissingReal;
    std::string MarklisteSide = "XX";

    int32_t yieldCursor_ = -1;
    bool yieldPlaceholder_ = false;
    bool yieldPlaceholderDone_ = false;
    std::string lastYieldCrop_;

    int32_t livestockCursor_ = -1;
    bool livestockPlaceholder_ = false;
    bool livestockPlaceholderDone_ = false;
    int32_t manureCursor_ = -1;
    bool manurePlaceholder_ = false;
    bool manurePlaceholderDone_ = false;
    bool calculationDone_ = false;
    int firstPage_ = 1; // the run's first page, the only one with the signature fields

    // Rubrics of the form.
    double a = MissingReal, b = MissingReal, c = MissingReal, d = MissingReal, e = MissingReal,
           f = MissingReal;
    double k = MissingReal, l = MissingReal, m = MissingReal, n = MissingReal, p = MissingReal,
           q = MissingReal;
    double r = MissingReal, s = MissingReal, v = MissingReal;
    int32_t o = MissingInt;
    double quotaSum_ = MissingReal;
    double catchCropSum_ = MissingReal;
    double manureKgSum_ = MissingReal;

private:
    void CreateFieldList();
    void CreateCalculation();
    void CreateYields();
    void CreateLivestock();
    void CreateManureTypes();
    void YieldRow(report::ReportBand& band, bool& print);

    std::map<std::string, report::Label*> labels_;
};

} // namespace kv::reports
