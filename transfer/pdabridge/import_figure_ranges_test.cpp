// A handheld figure is taken in only inside the range of its field; the suite's markers pass.
#include "transfer/pdabridge/import_figure_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

// Runs the treatment and consumption checks on an area and an amount and compares the refusal
// text, character for character, with the one expected. Each case fills both records through
// Refusal, which turns the exception into its message and a pass into an empty string, so accepted
// and refused cases share one assertion.
struct TFigureCase {
    const char* name;
    double area;
    double amount;
    // Empty when the record is taken in, else the message.
    std::string refused;
};

class ImportFigureRanges : public ::testing::TestWithParam<TFigureCase> {};

// The treatment is checked first, so a refused area ends the call before the amount is looked at;
// a case meant for the amount needs an area that passes, such as 3.5.
std::string Refusal(const TFigureCase& c) {
    fr::TRec_M_BEHANDLING t{};
    t.BHD_AREAL = c.area;
    fr::TRec_M_MARKFORBRUG m{};
    m.MFB_MAENGDE = c.amount;
    // The missing marker passes the check, so a refusal of this record can only come from the
    // amount.
    m.MFB_WMT_PLANUDBYTTE = m.MFB_TID = m.MFB_TIDEFF = MissingFloat;
    try {
        CheckTreatmentFigures(t, "1-1, 1.6.2004");
        CheckConsumptionFigures(m, "1-1, 1.6.2004, Handelsgødning, N1");
    } catch (const EKvNonFatalErr& e) {
        return e.what();
    }
    return {};
}

TEST_P(ImportFigureRanges, AFigureOutsideItsFieldsRangeIsRefusedNamingRecordAndField) {
    EXPECT_EQ(Refusal(GetParam()), GetParam().refused);
}

// The bracketed label must match the one Refusal passes for the treatment; the cases append only
// the figure's own part and the closing sentence.
const std::string AreaRefused =
    "Behandlingen fra Marvik vedrørende [1-1, 1.6.2004] har i arealet (BHD_AREAL) ";
const std::string AmountRefused =
    "Markforbruget fra Marvik vedrørende [1-1, 1.6.2004, Handelsgødning, N1] har i mængden (MFB_MAENGDE) ";

// The limits themselves are accepted: 10000 ha passes and 10000.001 is refused, as zero passes and
// -0.001 does not. The expected numbers use a decimal comma.
INSTANTIATE_TEST_SUITE_P(
    Figures, ImportFigureRanges,
    ::testing::Values(
        TFigureCase{"Ordinary", 3.5, 150, ""}, TFigureCase{"Zero", 0, 0, ""},
        TFigureCase{"AtTheTop", 10000, 1000000, ""},
        TFigureCase{"AreaAboveTheTop", 10000.001, 150,
                    AreaRefused +
                        "10000,001 ha, som ligger uden for 0 til 10000 ha.\r\nData indlæses ikke !"},
        TFigureCase{"HugeArea", 1e308, 150,
                    AreaRefused + "1E308 ha, som ligger uden for 0 til 10000 ha.\r\nData indlæses ikke !"},
        TFigureCase{"NegativeArea", -0.001, 150,
                    AreaRefused + "-0,001 ha, som ligger uden for 0 til 10000 ha.\r\nData indlæses ikke !"},
        TFigureCase{"InfiniteArea", std::numeric_limits<double>::infinity(), 150,
                    AreaRefused + "et tal, der ikke er endeligt.\r\nData indlæses ikke !"},
        TFigureCase{"AreaNoNumber", std::nan(""), 150,
                    AreaRefused + "et tal, der ikke er endeligt.\r\nData indlæses ikke !"},
        TFigureCase{
            "AmountAboveTheTop", 3.5, 1000000.5,
            AmountRefused +
                "1000000,5 pr. ha, som ligger uden for 0 til 1000000 pr. ha.\r\nData indlæses ikke !"},
        TFigureCase{"Missing", MissingFloat, MissingFloat, ""}, TFigureCase{"FromTheNorm", 3.5, -1e123, ""}),
    [](const ::testing::TestParamInfo<TFigureCase>& test) { return std::string(test.param.name); });

} // namespace
} // namespace kv
