#include "evledger/reports/qr_ev_statements.h"

namespace kv {

using namespace report;

TqrEvStatement::TqrEvStatement(TReportEnvironment& env, const std::string& className,
                               const std::string& title, const std::string& richTextName,
                               const std::string& column)
    : TqrEv(env, className, title),
      rtfStatement(DetailBand1.Add<RichText>(richTextName, 0, Px(4), Report.PrintableWidth(), Px(56))),
      ChildBand1(Report.AddChild(DetailBand1, "ChildBand1", Px(64))) {
    DetailBand1.height = Px(64);
    rtfStatement.font = ReportFont("Arial", 9);
    rtfStatement.stretch = true;
    DetailBand1.beforePrint = [this, column](ReportBand&, bool& printBand) {
        printBand = PeriodTextPresent(column);
        detailPrinted_ = printBand;
    };
    BindPeriodText(DetailBand1, rtfStatement, column);

    auto& dateLine = ChildBand1.Add<Shape>("qrshpDato", Px(16), Px(40), Px(80), 0);
    dateLine.shape = ShapeType::HorizontalLine;
    ChildBand1.AddLabel("lblDato", Px(16), Px(44), Px(80), Px(14), "Dato").font = ReportFont("Arial", 8);
    auto& signLine = ChildBand1.Add<Shape>("qrshpUnderskrift", Px(112), Px(40), Px(281), 0);
    signLine.shape = ShapeType::HorizontalLine;
    ChildBand1.AddLabel("lblUnderskrift", Px(112), Px(44), Px(120), Px(14), "Underskrift").font =
        ReportFont("Arial", 8);
    ChildBand1.beforePrint = [this](ReportBand&, bool& printBand) { printBand = detailPrinted_; };
}

TqrEvEksternErklaering::TqrEvEksternErklaering(TReportEnvironment& env)
    : TqrEvStatement(env, "TqrEvEksternErklaering", "Ekstern erklæring", "rtfEksternEklaering",
                     "f_per_bem_ekstern_erklaering") {}

TqrEvLandmandensRedegoerelse::TqrEvLandmandensRedegoerelse(TReportEnvironment& env)
    : TqrEvStatement(env, "TqrEvLandmandensRedegoerelse", "Landmandens redegørelse",
                     "rtfLandmandensRedegoerelse", "f_per_bem_landmanden_erklaering") {}

} // namespace kv
