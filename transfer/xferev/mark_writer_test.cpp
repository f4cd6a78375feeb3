// The announcement code of a crop by the crops grown before it, over the demo norms (code 4 on
// soil groups 0 and 3).
#include "transfer/xferev/mark_writer.h"

#include <gtest/gtest.h>

#include "datalayer/general/missing_values.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "transfer/common/open_ejd_db.h"
#include "transfer/testing/member_base_folder.h"
#include "transfer/testing/member_norm_environment.h"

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

} // namespace
} // namespace kv
