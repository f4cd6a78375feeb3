// The announcement code of a crop by the crops grown before it, over the demo norms (code 4 on
// soil groups 0 and 3) and announcement rows of a test's own.
#include "transfer/xferev/mark_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/general/missing_values.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "framework/membertesting/member_base_folder.h"
#include "framework/membertesting/member_norm_environment.h"
#include "transfer/common/open_ejd_db.h"

namespace kv {
namespace {

TEST(ChoosePLDCode, TheFirstCodeFoundEndsTheSearchAndNoTryGivesNoCode) {
    kvtest::MemberBaseFolder folder;
    kvtest::MemberNormEnvironment data;
    TKeyFigureEngine engine;
    engine.ConnectToBuffers();
    OpenEjdDb("1234");
    engine.Host().SetAar(2003);
    struct TCase {
        const char* name;
        int32_t j, p1, p2, c;
        bool found;
        int32_t nBehov, code;
    };
    const TCase cases[] = {
        {"even code, found on its soil group", 3, 150, 0, 4, true, 170, 4},
        {"even code, the general row", 5, 0, 0, 4, true, 160, 4},
        {"odd after type 150: 7, then 4 found", 0, 150, 0, 3, true, 160, 4},
        {"odd after type 450: 9, 7 passed over, 4 found", 0, 450, 0, 3, true, 160, 4},
        {"odd after type 250: 5, 7, 4 found", 0, 250, 0, 3, true, 160, 4},
        {"nothing found: the last code tried", 0, 150, 0, 5, false, MissingInt, 5},
        {"no preceding crop: no code", 0, 0, 0, 3, false, MissingInt, MissingInt},
        {"a type outside the rules: no code", 0, 7000, 0, 3, false, MissingInt, MissingInt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPLDCodeChoice choice = ChoosePLDCode(engine, 2003, c.j, c.p1, c.p2, c.c);
        EXPECT_EQ(choice.Found, c.found);
        EXPECT_EQ(choice.NBehov, c.nBehov);
        EXPECT_EQ(choice.Code, c.code);
    }
    CloseEjdDb();
}

// An announcement row of code on soil group j, whose N requirement is its code, so that the row
// found shows which code won.
std::string AnnouncementRow(int32_t code, int32_t j) {
    const std::string c = std::to_string(code);
    return "M_PLDBEKENDTGORELSE\tBKG_NORMNR=" + c +
           "\tBKG_OPTID=2004-01-05 08:00:00\tBKG_NORMTID=1990-01-01\tBKG_SLUTTID=2099-12-31"
           "\tBKG_KVOTE_FAKTOR1=0\tBKG_KVOTE_FAKTOR2=0\tBKG_JBGRUPPE=" +
           std::to_string(j) + "\tBKG_NAVN=Kode " + c + "\tBKG_N_BEHOV=" + c + "\n";
}

// Each case has a soil group of its own holding only the codes it names, none on the general
// group: which code is found, or the last one tried, shows the order of the tries.
TEST(ChoosePLDCode, TheAnnouncementCodesAreTriedInTheOrderThePrecedingCropGives) {
    struct TCase {
        const char* name;
        int32_t y, j, p1, c;
        std::vector<int32_t> codes;
        bool found;
        int32_t code;
    };
    const TCase cases[] = {
        {"512 after type 150: only 512, not 516 or 513", 1999, 20, 150, 512, {516, 513}, false, 512},
        {"512 after type 150, found", 1999, 21, 150, 512, {516, 513, 512}, true, 512},
        {"511 after type 150, 1999: 515 first", 1999, 30, 150, 511, {515, 512, 511}, true, 515},
        {"511 after type 150, 1999: then 512", 1999, 31, 150, 511, {512, 511}, true, 512},
        {"511 after type 150, 1999: then 511", 1999, 32, 150, 511, {511}, true, 511},
        {"511 after type 150, 1999: 517 and 518 are not tried", 1999, 33, 150, 511, {517, 518}, false, 511},
        {"511 after type 450, 1997: 517 first", 1997, 40, 450, 511, {517, 515, 512}, true, 517},
        {"511 after type 450, 1997: then 515", 1997, 41, 450, 511, {515, 512}, true, 515},
        {"511 after type 450, 1997: then 512", 1997, 42, 450, 511, {512, 511}, true, 512},
        {"511 after type 450, 1997: nothing found", 1997, 43, 450, 511, {}, false, 511},
        {"511 after type 450, 1999: 515 found and passed over", 1999, 45, 450, 511, {515, 512}, true, 512},
        {"511 after type 450, 1999: only 515 there", 1999, 44, 450, 511, {515}, false, 511},
    };
    std::string rows;
    for (const TCase& c : cases)
        for (const int32_t code : c.codes)
            rows += AnnouncementRow(code, c.j);
    kvtest::MemberBaseFolder folder(rows);
    kvtest::MemberNormEnvironment data;
    TKeyFigureEngine engine;
    engine.ConnectToBuffers();
    OpenEjdDb("1234");
    engine.Host().SetAar(2003);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPLDCodeChoice choice = ChoosePLDCode(engine, c.y, c.j, c.p1, 0, c.c);
        EXPECT_EQ(choice.Found, c.found);
        EXPECT_EQ(choice.Code, c.code);
        EXPECT_EQ(choice.NBehov, c.found ? c.code : MissingInt);
    }
    CloseEjdDb();
}

} // namespace
} // namespace kv
