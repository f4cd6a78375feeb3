// The fixed tree of the ordering dialog: every section of the printed accounts in print order,
// with its report class and the instance name it enters into the job's ChosenReports.
#pragma once

#include <array>

namespace kv {

struct TReportNode {
    int Index;             // absolute, from 0 in tree order; the key of tbl_valgte_udskrifter
    const char* Text;      // the node's text
    int Parent;            // -1 for a top node
    const char* ClassName; // "" for a group node and a node with no section
    const char* InstanceName;
    int Variant; // the nutrient 0..6 of a stable/field node, else -1
};

inline constexpr int ReportNodeCount = 30;
const std::array<TReportNode, ReportNodeCount>& ReportNodes();

} // namespace kv
