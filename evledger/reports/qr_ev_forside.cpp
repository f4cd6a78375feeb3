/*
 * Lays out the cover page and fills it from the page header's labels and the session. The header
 * controls are hidden, not removed, because the period, name and first address lines are copied
 * from them as the cover prints.
 */
#include "evledger/reports/qr_ev_forside.h"

#include "evledger/reports/report_environment.h"
#include "platform/number_text.h"

namespace kv {

using namespace report;

TqrEvForside::TqrEvForside(TReportEnvironment& env)
    : TqrEv(env, "TqrEvForside", "Forside"),
      lblEvledger(DetailBand1.AddLabel("lblEvledger", Px(224), Px(343), Px(300), Px(29), "EVLEDGER")),
      lblPeriode(DetailBand1.AddLabel("lblPeriode", Px(226), Px(376), Px(400), Px(19), "")),
      lblMedlemsnavn(DetailBand1.AddLabel("lblMedlemsnavn", Px(226), Px(412), Px(400), Px(19), "")),
      qrlAdresse(DetailBand1.Add<Memo>("qrlAdresse", Px(226), Px(432), Px(400), Px(19))) {
    // The list type is spelled out because the controls are of different classes, and a bare
    // braced list needs one common type.
    for (ReportControl* c :
         std::initializer_list<ReportControl*>{&qrlEvTopUdskriftnavn, &qrlEvTopMedlemsnavn, &qrlEvTopAdresse,
                                               &qrlEvTopPeriode, &qrsdEvSidenr}) {
        c->visible = false;
    }
    DetailBand1.height = Px(456);
    lblEvledger.font = ReportFont("Arial", 18, true);
    lblPeriode.font = ReportFont("Arial", 12);
    lblMedlemsnavn.font = ReportFont("Arial", 12);
    qrlAdresse.font = ReportFont("Arial", 12);
    qrlAdresse.stretch = true;
    // The header, printed first, has filled its labels even though the cover does not show them.
    lblPeriode.onPrint = [this](TextControl&, std::string& text) { text = qrlEvTopPeriode.caption; };
    lblMedlemsnavn.onPrint = [this](TextControl&, std::string& text) { text = qrlEvTopMedlemsnavn.caption; };
    DetailBand1.beforePrint = [this](ReportBand&, bool&) {
        const TEvSession& s = Env().Sess();
        // Assigning replaces the lines of an earlier print, so the ones added below do not pile
        // up.
        qrlAdresse.lines = qrlEvTopAdresse.lines;
        for (const std::string* line : {&s.Address2, &s.Address3}) {
            if (!line->empty()) {
                qrlAdresse.lines.push_back(*line);
            }
        }
        // Without a post code the city is left out too, and an empty line is added instead.
        qrlAdresse.lines.push_back(s.PostCode > 0 ? IntToStr(s.PostCode) + " " + s.City : std::string());
    };
}

} // namespace kv
