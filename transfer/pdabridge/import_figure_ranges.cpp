// The ranges of the handheld's figures.
#include "transfer/pdabridge/import_figure_ranges.h"

#include <cmath>
#include <initializer_list>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Holds a handheld record's figures against a range from zero to a maximum and throws at the first
// one outside it. The two public functions list their record's fields as rows of name, unit, value
// and limit, and Check walks the rows in order, so with several bad figures the message names the
// first listed.
struct TFigure {
    const char* Field;
    // As the message names it, and its unit.
    const char* What;
    const char* Unit;
    double Value;
    double Max;
};

void Check(const char* record, const std::string& label, std::initializer_list<TFigure> figures) {
    for (const TFigure& f : figures) {
        // The markers must be let through before the range test: the norm marker -1e123, for one,
        // is below zero and would be refused.
        if (IsMissingFloat(f.Value) || IsNormFloat(f.Value))
            continue;
        // Written so that a value that is no number fails too.
        if (f.Value >= 0 && f.Value <= f.Max)
            continue;
        // Infinity and NaN get a fixed phrase in place of the number, unit and range; 10000.001
        // gives "10000,001 ha, som ligger uden for 0 til 10000 ha".
        const std::string what = std::isfinite(f.Value)
                                     ? Format("%0:s %1:s, som ligger uden for 0 til %2:s %1:s",
                                              {FloatToStr(f.Value), f.Unit, FloatToStr(f.Max)})
                                     : std::string("et tal, der ikke er endeligt");
        throw EKvNonFatalErr(Format("%0:s fra Marvik vedrørende [%1:s] har i %2:s (%3:s) %4:s.\r\nData "
                                    "indlæses ikke !",
                                    {record, label, f.What, f.Field, what}));
    }
}

} // namespace

void CheckTreatmentFigures(const fr::TRec_M_BEHANDLING& t, const std::string& label) {
    Check("Behandlingen", label, {{"BHD_AREAL", "arealet", "ha", t.BHD_AREAL, 10000}});
}

void CheckConsumptionFigures(const fr::TRec_M_MARKFORBRUG& c, const std::string& label) {
    Check("Markforbruget", label,
          {{"MFB_MAENGDE", "mængden", "pr. ha", c.MFB_MAENGDE, 1000000},
           {"MFB_WMT_PLANUDBYTTE", "det planlagte udbytte", "pr. ha", c.MFB_WMT_PLANUDBYTTE, 1000000},
           {"MFB_TID", "tiden", "timer", c.MFB_TID, 10000},
           {"MFB_TIDEFF", "den effektive tid", "timer", c.MFB_TIDEFF, 10000}});
}

} // namespace kv
