// The area and production section "Areal og produktion": the farm's areas, soil types and
// irrigable area, the crops of the current period with their yields, the livestock by kind with
// three key figures, the harmony figures and the area designations, each followed by the user's
// comment, for the current period and up to two earlier ones.
#pragma once

#include <array>
#include <vector>

#include "evledger/reports/area_production_data.h"
#include "evledger/reports/qr_ev.h"

namespace kv {

class TqrEvArealOgProduktion : public TqrEv {
public:
    explicit TqrEvArealOgProduktion(TReportEnvironment& env);

    void AfterOutput() override;

protected:
    void QuickRepBeforePrint(bool& printReport) override;

private:
    // A three-column section: its grey bar, the two-line period heading and the controls below
    // it, which move up when the heading is left out on a page that already shows it.
    struct TColumnSection {
        report::ReportBand* Band = nullptr;
        report::Shape* Bar = nullptr;
        std::array<report::Label*, 2 * ReportColumns> Dates{};
        std::vector<std::pair<report::ReportControl*, double>> Below; // control, design top
        double DesignHeight = 0;
    };
    TColumnSection& NewSection(report::ReportBand& band, const std::string& stem, const std::string& title);
    // Shows or hides the heading of the section from HeadingsShown.
    void FollowHeading(TColumnSection& s);
    std::array<report::Label*, ReportColumns> ValueRow(TColumnSection& s, const std::string& stem,
                                                       const std::string& caption, double topPx);
    report::Memo& SectionMemo(TColumnSection& s, const std::string& name, int column, double topPx);

    // One row of the area print dataset per shown column.
    struct TAreaFigures {
        std::array<double, 6> Areas{};
        double Irrigable = 0, Milk = 0, Piglets = 0, Feed = 0;
        std::array<double, 6> LivestockUnits{}; // own, sold, received, start, end, with transfers
        double HarmonyArea = 0;
    };
    std::array<TAreaFigures, ReportColumns> figures_{};
    int shownColumns_ = 0;
    TAreaColumns columns_{};
    TAreaRows soil_, crops_;
    std::array<TAreaRows, ReportColumns> livestock_{};
    std::vector<std::string> designations_;
    bool headingsShown_ = false;

    std::vector<std::unique_ptr<TColumnSection>> sections_;
    std::array<std::array<report::Label*, ReportColumns>, 6> areaCells_{};
    std::array<report::Label*, ReportColumns> irrigationCells_{};
    std::array<std::array<report::Label*, ReportColumns>, 3> keyCells_{};
    std::array<report::Label*, 3> keyCaptions_{};
    std::array<std::array<report::Label*, ReportColumns>, 8> harmonyCells_{};
    report::Memo *soilNames_ = nullptr, *livestockNames_ = nullptr;
    std::array<report::Memo*, ReportColumns> soilValues_{}, livestockValues_{};
    report::Memo *cropNames_ = nullptr, *cropAreas_ = nullptr, *cropYields_ = nullptr;
    report::Label* cropPeriod_ = nullptr;
    report::Memo* designationMemo_ = nullptr;
    report::RichText* intro_ = nullptr;
};

} // namespace kv
