/*
 * Turns band kinds into names and lets a band add captioned labels and find its controls by name.
 */
#include "platform/report/report_band.h"

namespace kv::report {

const char* BandTypeName(BandType type) {
    // There is no default case, so a compiler can warn when a new kind is missing here.
    switch (type) {
    case BandType::PageHeader:
        return "PageHeader";
    case BandType::Title:
        return "Title";
    case BandType::GroupHeader:
        return "GroupHeader";
    case BandType::Detail:
        return "Detail";
    case BandType::SubDetailHeader:
        return "SubDetailHeader";
    case BandType::SubDetail:
        return "SubDetail";
    case BandType::SubDetailFooter:
        return "SubDetailFooter";
    case BandType::GroupFooter:
        return "GroupFooter";
    case BandType::Summary:
        return "Summary";
    case BandType::PageFooter:
        return "PageFooter";
    case BandType::Child:
        return "Child";
    }
    // Reached only by a value outside the enum.
    return "?";
}

Label& ReportBand::AddLabel(const std::string& name, double left, double top, double width, double tall,
                            const std::string& caption) {
    // The reference stays valid as more controls are added, because the band holds each through
    // its own pointer.
    Label& label = Add<Label>(name, left, top, width, tall);
    label.caption = caption;
    return label;
}

// Searches in the order of adding, so the first of several equal names wins. The band keeps
// ownership.
ReportControl* ReportBand::Find(const std::string& name) const {
    for (const auto& control : controls_)
        if (control->Name() == name)
            return control.get();
    return nullptr;
}

} // namespace kv::report
