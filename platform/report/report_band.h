// A band of a report: its kind, its height in millimetres, its controls, its child band, the
// band kept on the same page with it, and its print events.
#pragma once

#include "platform/report/report_controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::report {

enum class BandType {
    PageHeader,
    Title,
    GroupHeader,
    Detail,
    SubDetailHeader,
    SubDetail,
    SubDetailFooter,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

const char* BandTypeName(BandType type);

class ReportBand {
public:
    ReportBand(BandType type, std::string name, double heightMm)
        : height(heightMm), type_(type), name_(std::move(name)) {}
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    BandType Type() const { return type_; }
    const std::string& Name() const { return name_; }

    template <class T> T& Add(const std::string& name, double left, double top, double width, double tall) {
        auto control = std::make_unique<T>(name);
        control->left = left;
        control->top = top;
        control->width = width;
        control->height = tall;
        T& result = *control;
        controls_.push_back(std::move(control));
        return result;
    }
    Label& AddLabel(const std::string& name, double left, double top, double width, double tall,
                    const std::string& caption);

    const std::vector<std::unique_ptr<ReportControl>>& Controls() const { return controls_; }
    // nullptr when the band has no control of that name.
    ReportControl* Find(const std::string& name) const;

    double height;
    bool enabled = true;
    bool forceNewPage = false;          // start a new page before this band (not on an empty page)
    ReportBand* child = nullptr;        // printed after this band; set by BandReport::AddChild
    ReportBand* keepWithNext = nullptr; // starts a new page together with this band when both do not fit
    // Text that wraps to more lines than its box holds pushes down everything that stands below
    // it, so that rows of captions keep apart however many lines each takes.
    bool growthMovesBelow = false;
    // Runs before the band is laid out: it may hide, move and resize controls, set the height,
    // and answer false to leave the band out (the bands after it move up).
    std::function<void(ReportBand& band, bool& printBand)> beforePrint;
    std::function<void(ReportBand& band, bool printed)> afterPrint;

private:
    BandType type_;
    std::string name_;
    std::vector<std::unique_ptr<ReportControl>> controls_;
};

} // namespace kv::report
