/*
 * Builds a report out of bands and turns it into prepared pages by way of ReportLayout. The report
 * owns its bands in one list, while child chains, groups and sub-details only point into that
 * list. A page count is known only after a layout, so Prepare and PrepareJob run each report
 * twice: once to count, once with the total known. A report's handlers therefore see two runs and
 * must give the same result in both.
 */
#include "platform/report/band_report.h"

#include "platform/report/report_layout.h"

#include <algorithm>

namespace kv::report {

BandReport::BandReport() = default;
BandReport::~BandReport() = default;

ReportBand& BandReport::AddBand(BandType type, const std::string& name, double heightMm) {
    // Kinds that may occur several times are kept; for the others the earlier band is destroyed
    // here, and a reference or pointer to it must not be used afterwards.
    std::erase_if(bands_, [type](const auto& band) {
        return band->Type() == type && type != BandType::Child && type != BandType::GroupHeader &&
               type != BandType::GroupFooter && type != BandType::SubDetail &&
               type != BandType::SubDetailHeader && type != BandType::SubDetailFooter;
    });
    // Bands are held by pointer, so the returned reference stays valid when later additions make
    // the list grow.
    bands_.push_back(std::make_unique<ReportBand>(type, name, heightMm));
    return *bands_.back();
}

ReportBand& BandReport::AddChild(ReportBand& parent, const std::string& name, double heightMm) {
    bands_.push_back(std::make_unique<ReportBand>(BandType::Child, name, heightMm));
    // The new band goes to the end of the chain: adding A and then B to one parent gives parent,
    // A, B.
    ReportBand* last = &parent;
    while (last->child != nullptr)
        last = last->child;
    last->child = bands_.back().get();
    return *bands_.back();
}

ReportGroup& BandReport::AddGroup(const std::string& headerName, double heightMm,
                                  std::function<std::string()> expression) {
    bands_.push_back(std::make_unique<ReportBand>(BandType::GroupHeader, headerName, heightMm));
    auto group = std::make_unique<ReportGroup>();
    // The group only borrows its header; bands_ owns it.
    group->header = bands_.back().get();
    group->expression = std::move(expression);
    groups_.push_back(std::move(group));
    return *groups_.back();
}

ReportBand& BandReport::AddGroupFooter(ReportGroup& group, const std::string& name, double heightMm) {
    bands_.push_back(std::make_unique<ReportBand>(BandType::GroupFooter, name, heightMm));
    group.footer = bands_.back().get();
    return *bands_.back();
}

SubDetail& BandReport::AddSubDetail(const std::string& name, double heightMm) {
    bands_.push_back(std::make_unique<ReportBand>(BandType::SubDetail, name, heightMm));
    auto sub = std::make_unique<SubDetail>();
    sub->detail = bands_.back().get();
    subDetails_.push_back(std::move(sub));
    return *subDetails_.back();
}

ReportBand& BandReport::AddSubDetailHeader(SubDetail& sub, const std::string& name, double heightMm) {
    bands_.push_back(std::make_unique<ReportBand>(BandType::SubDetailHeader, name, heightMm));
    sub.header = bands_.back().get();
    return *bands_.back();
}

ReportBand& BandReport::AddSubDetailFooter(SubDetail& sub, const std::string& name, double heightMm) {
    bands_.push_back(std::make_unique<ReportBand>(BandType::SubDetailFooter, name, heightMm));
    sub.footer = bands_.back().get();
    return *bands_.back();
}

// For a kind that may repeat this is the one added first.
ReportBand* BandReport::Band(BandType type) const {
    for (const auto& band : bands_)
        if (band->Type() == type)
            return band.get();
    return nullptr;
}

// Names are not checked for being unique; the band added first wins.
ReportBand* BandReport::FindBand(const std::string& name) const {
    for (const auto& band : bands_)
        if (band->Name() == name)
            return band.get();
    return nullptr;
}

std::vector<ReportBand*> BandReport::Bands() const {
    std::vector<ReportBand*> bands;
    for (const auto& band : bands_)
        bands.push_back(band.get());
    return bands;
}

QSizeF BandReport::PageSize() const {
    return page.orientation == Orientation::Portrait ? QSizeF(210, 297) : QSizeF(297, 210);
}

double BandReport::PrintableWidth() const {
    // Portrait with the default margins gives 210 - 10 - 10 = 190 mm.
    return PageSize().width() - page.leftMargin - page.rightMargin;
}

std::string BandReport::SystemText(const SystemData& control) const {
    // An empty clock falls back to the current time.
    const TDateTime now = clock ? clock() : kv::Now();
    switch (control.data) {
    case SystemDataKind::PageNumber:
        return control.text + std::to_string(pageNumber_);
    case SystemDataKind::Date:
        return control.text + DateToStr(now, formatSettings);
    case SystemDataKind::Time:
        return control.text + TimeToStr(now, formatSettings);
    case SystemDataKind::DateTime:
        return control.text + DateTimeToStr(now, formatSettings);
    }
    return control.text;
}

PreparedReport BandReport::Run(int pagesBefore, int jobPageCount) {
    // Set before the layout starts, so that handlers can read the count while it runs.
    pageCount_ = jobPageCount;
    ReportLayout layout(*this, pagesBefore);
    return layout.Run();
}

PreparedReport BandReport::Prepare() {
    const int pages = static_cast<int>(Run(0, 0).pages.size());
    return Run(0, pages);
}

PreparedReport PrepareJob(const std::vector<BandReport*>& reports) {
    int total = 0;
    for (BandReport* report : reports)
        total += static_cast<int>(report->Run(total, 0).pages.size());
    PreparedReport job;
    int before = 0;
    for (BandReport* report : reports) {
        PreparedReport part = report->Run(before, total);
        // The first report that gives a page decides the job's page size; one without pages is
        // passed over.
        if (job.pages.empty())
            job.pageSize = part.pageSize;
        before += static_cast<int>(part.pages.size());
        for (PreparedPage& page : part.pages)
            job.pages.push_back(std::move(page));
    }
    return job;
}

} // namespace kv::report
