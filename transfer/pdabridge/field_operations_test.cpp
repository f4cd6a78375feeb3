// Creations in the demo member's treatment hierarchy: the caller's fault of kind 2, sequence
// numbers, the parents a creation makes, and the store machine's consumption with its setting.
#include "transfer/pdabridge/field_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "transfer/pdabridge/date_texts.h"
#include "transfer/pdabridge/husdyr_gdn_haend_agent.h"
#include "transfer/pdabridge/pdabridge_fixture.h"
#include "transfer/pdabridge/unique_ids.h"

namespace kv {
namespace {

// Runs TFieldOperations against the demo member's data of harvest year 2004 and checks what
// creations, updates and deletions leave in the treatment, package, consumption and store event
// tables. The fixtures store extra rows directly, a test hands records to an operation, and the
// rows are read back and compared, often as the compact texts of State() and Events(). The
// operations share the fixture's id source and figures, so the ids a test expects follow the
// highest ones already stored. The year below goes into the records built here and selects the
// rows read back.
constexpr int32_t Year = 2004;

// Base of the other fixtures here. It builds unsaved records for the operations to complete,
// stores single rows for a test's starting point, and reads the outcome back as records or as
// text.
class FieldOperationsTest : public test::PdaBridgeTest {
protected:
    // The order matters: the engine connects to the buffers before the base fixture sets up, and
    // its registry is created only after that. TearDown runs the other way round, engine first.
    void SetUp() override {
        engine.ConnectToBuffers();
        test::PdaBridgeTest::SetUp();
        engine.CreateRegistry();
    }
    // The figures and agents leave the buffers they listen to before those go.
    void TearDown() override {
        engine.ResetNoegleTal();
        test::PdaBridgeTest::TearDown();
    }
    // Builds a consumption as a caller would send it, without id, property, crop or stamp, since
    // the operations have to supply those. MissingInt as lobenr asks for the end of the package,
    // and MissingInt as packageId suits the kinds that create the package themselves.
    fr::TRec_M_MARKFORBRUG Consumption(int32_t packageId, int32_t lobenr, double amount) {
        auto c = test::NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
        c.MFB_FORBRUGSPAKKE_ID = packageId;
        c.MFB_HOSTAAR = Year;
        c.MFB_LOBENR = lobenr;
        c.MFB_MAENGDE = amount;
        return c;
    }
    // Builds a package without id or position. Tests that need a package already in place set
    // MFP_ID themselves and store it with PutMark; otherwise the operation gives out the id.
    fr::TRec_M_MARKFORBRUGSPAKKE Package(int32_t treatmentId, int32_t type) {
        auto p = test::NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
        p.MFP_BEHANDLING_ID = treatmentId;
        p.MFP_HOSTAAR = Year;
        p.MFP_FORBRUGSTYPENR = type;
        return p;
    }
    // The stored rows of the year in the buffer, read from the database afresh.
    template <class Rec> std::vector<Rec> Stored(ODBCTableNo table) {
        auto& b = Buffer<TDBBYear>(table);
        b.Clear();
        // The rows are copied out because a later call for the same table clears the buffer that
        // the record pointers lead into.
        std::vector<Rec> rows;
        // Record positions within a year count from 1, so the loop includes the count itself.
        for (int32_t i = 1; i <= b.RecCountForYear(Year); ++i)
            rows.push_back(*static_cast<const Rec*>(b.RecForYear(i, Year)));
        return rows;
    }
    // consumption id -> MFB_LOBENR of the package's consumptions.
    std::vector<std::pair<int32_t, int32_t>> Positions(int32_t packageId) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& c : Stored<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG))
            if (c.MFB_FORBRUGSPAKKE_ID == packageId)
                out.emplace_back(c.MFB_ID, c.MFB_LOBENR);
        // Sorting by id makes the expected lists independent of the order in the buffer. A moved
        // consumption therefore shows as a changed second number and not as a changed place in the
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The year's treatments, packages (@position/type), consumptions (@position=amount) and the
    // packages the problems name, by id; "*" marks a row this user stamped.
    std::string State() {
        // Takes the initials by reference to the whole four-character field, which lets FieldText
        // know its size. "PD1" is the user under whom the operations write, so a row stored
        // directly by a test carries no star.
        const auto stamp = [](const char(&initials)[4]) { return FieldText(initials) == "PD1" ? "*" : ""; };
        // A missing area or amount becomes "-" instead of the number that stands for missing.
        // Default stream formatting keeps the others short: 150 prints as "150" and 7.5 as "7.5".
        const auto num = [](double v) {
            std::ostringstream out;
            out << v;
            return IsMissingFloat(v) ? std::string("-") : out.str();
        };
        const auto integer = [](int32_t v) { return IsMissingInt(v) ? std::string("-") : std::to_string(v); };
        std::string text;
        // The rows by id after their kind.
        const auto add = [&](const char* kind, const std::map<int32_t, std::string>& rows) {
            // The kind is written even when no rows follow, so an emptied table still leaves its
            // heading in the text. The separator is left out before the first kind only.
            text += text.empty() ? kind : std::string("; ") + kind;
            for (const auto& [id, row] : rows)
                text += " " + row;
        };
        // Maps keyed by id fix the order of the rows, so the texts compare equal whatever order
        // the buffer returns them in.
        std::map<int32_t, std::string> treatments, packages, consumptions;
        for (const auto& r : Stored<fr::TRec_M_BEHANDLING>(M_BEHANDLING))
            treatments[r.BHD_ID] =
                std::to_string(r.BHD_ID) + ":" + num(r.BHD_AREAL) + stamp(r.BHD_REDIGERETAF);
        for (const auto& r : Stored<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE))
            packages[r.MFP_ID] = std::to_string(r.MFP_ID) + "@" + std::to_string(r.MFP_LOBENR) + "/" +
                                 integer(r.MFP_FORBRUGSTYPENR) + stamp(r.MFP_REDIGERETAF);
        for (const auto& r : Stored<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG))
            consumptions[r.MFB_ID] = std::to_string(r.MFB_ID) + "@" + std::to_string(r.MFB_LOBENR) + "=" +
                                     num(r.MFB_MAENGDE) + stamp(r.MFB_REDIGERETAF);
        add("BHD", treatments);
        add("MFP", packages);
        add("MFB", consumptions);
        // Problems are named by their package id alone. A text ending in "PRB" without a number
        // therefore means that no problem is left in the year.
        text += "; PRB";
        for (const auto& r : Stored<fr::TRec_M_PROBLEM>(M_PROBLEM))
            text += " " + std::to_string(r.PRB_FORBRUGSPAKKE_ID);
        return text;
    }
    // Stores store 7 with the machine its manure is spread with; an empty name means that the
    // store has none. Years and utilisation value stay unset here, unlike in PutStoreRow.
    void PutStore(const char* machine) {
        auto s = test::NullRec<fr::TRec_M_GDNLAGER>(M_GDNLAGER);
        s.GLG_ID = 7;
        PutFieldText(s.GLG_EJENDOM_ID, "1234");
        PutFieldText(s.GLG_NAVN, "Gyllebeholder");
        PutFieldText(s.GLG_MASKINFORBRUGREF, machine);
        PutMark(M_GDNLAGER, s);
    }
    // Stores the one parameter row, group 10 and number 0, that decides whether store manure gets
    // a machine consumption. Leaving the row out is a case of its own and does not act like the
    // value 0.
    void PutSetting(double value) {
        auto d = test::NullRec<fr::TRec_M_DIVERSEPARAMETRE>(M_DIVERSEPARAMETRE);
        PutFieldText(d.DVP_EJENDOM_ID, "1234");
        d.DVP_PARAMETERGRUPPE = 10;
        d.DVP_PARAMETERNR = 0;
        d.DVP_PLANNR = 0;
        d.DVP_VAERDI = value;
        PutMark(M_DIVERSEPARAMETRE, d);
    }
    // The engine is declared before the figures because they are built on a reference to it.
    // Members are destroyed in reverse order, so the figures go first.
    TKeyFigureEngine engine;
    TTransferKeyFigures figures{engine};
    TUniqueIds ids;
};

// TilfojFBPakke makes a package, with or without a new treatment. The kind for a new consumption
// in an existing package has nothing for it to create, so it is refused as a fatal error before
// anything is written.
TEST_F(FieldOperationsTest, KindNewConsumptionIsAProgramFaultOfTilfojFBPakke) {
    TFieldOperations ops(ids, figures);
    fr::TRec_M_BEHANDLING t{};
    auto p = Package(2, 30);
    try {
        ops.TilfojFBPakke(fbthNytForbrug, 2, t, p);
        FAIL() << "no error";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Programfejl: TilfojFBPakke kaldt med parameter fbthNytForbrug");
    }
    EXPECT_EQ(Stored<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE).size(), 2u) << "nothing written";
    // The demo packages are 2 and 3, so the next free id is 4. Had the refused call drawn an id,
    // this call would answer 5.
    EXPECT_EQ(ids.GET_UNIK_MFP_ID(), 4) << "no id used";
}

// A kind that relies on an existing parent must find it: the treatment for a new package, the
// package for a new consumption. Ids 99 and 98 do not exist in the demo data.
TEST_F(FieldOperationsTest, AMissingParentRaisesMissingData) {
    TFieldOperations ops(ids, figures);
    fr::TRec_M_BEHANDLING t{};
    auto p = Package(99, 30);
    // The inner handler checks the text and throws again, so that EXPECT_THROW still sees the
    // exception and checks its type. The same nesting is used for the consumption below.
    EXPECT_THROW(
        {
            try {
                ops.TilfojFBPakke(fbthNyPakke, 2, t, p);
            } catch (const EKvMissingData& e) {
                EXPECT_STREQ(e.what(), "Databasefejl. Behandling:99 kan ikke lokaliseres");
                throw;
            }
        },
        EKvMissingData);
    auto c = Consumption(98, MissingInt, 1);
    // NoMachineConsumption tells the operation not to add a machine consumption. The argument is
    // also where the id of a created one is answered, so it has to be a variable.
    int32_t machine = NoMachineConsumption;
    EXPECT_THROW(
        {
            try {
                ops.TilfojForbrug(fbthNytForbrug, 2, t, machine, c, p);
            } catch (const EKvMissingData& e) {
                EXPECT_STREQ(e.what(), "Databasefejl. ForbrugsPakke:98 kan ikke lokaliseres");
                throw;
            }
        },
        EKvMissingData);
    // Package 2 still has its two demo consumptions at their old positions, so the failed calls
    // neither added a row nor moved one.
    EXPECT_EQ(Positions(2), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 2}}));
}

// Three creations in the same package cover a missing position, the first position and one past
// the end. Each starts from what the one before it left, so the order of the calls is part of the
// expected numbers.
TEST_F(FieldOperationsTest, ConsumptionsAppendOrMoveTheLaterOnesUp) {
    TFieldOperations ops(ids, figures);
    fr::TRec_M_BEHANDLING t{};
    fr::TRec_M_MARKFORBRUGSPAKKE p{};
    int32_t machine = NoMachineConsumption;
    // The demo package 2 holds consumptions 2 and 3, the highest id is 4: a missing position
    // appends, a position past the end is the end.
    auto third = Consumption(2, MissingInt, 10);
    ops.TilfojForbrug(fbthNytForbrug, 2, t, machine, third, p);
    EXPECT_EQ(third.MFB_ID, 5);
    EXPECT_EQ(third.MFB_LOBENR, 3);
    EXPECT_EQ(p.MFP_ID, 2) << "the package answered";
    // Inserting at position 1 makes room first: consumption 2 goes from 1 to 2, 3 from 2 to 3 and
    // 5 from 3 to 4. The new one gets id 6 and position 1.
    auto first = Consumption(2, 1, 20);
    ops.TilfojForbrug(fbthNytForbrug, 2, t, machine, first, p);
    EXPECT_EQ(Positions(2), (std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {3, 3}, {5, 4}, {6, 1}}));
    // The package holds four consumptions by now, so the requested position 40 is cut down to 5
    // and leaves no gap in the numbering.
    auto last = Consumption(2, 40, 30);
    ops.TilfojForbrug(fbthNytForbrug, 2, t, machine, last, p);
    EXPECT_EQ(last.MFB_LOBENR, 5);
    // Consumption 6 is the one put first. Its stamp, property and crop were unset in the record
    // passed in, so finding them stored shows that the operation filled them, while the amount of
    // 20 came through unchanged.
    const auto rows = Stored<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
    const auto stored = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.MFB_ID == 6; });
    ASSERT_NE(stored, rows.end());
    EXPECT_EQ(FieldText(stored->MFB_REDIGERETAF), "PD1");
    EXPECT_EQ(FieldText(stored->MFB_EJENDOM_ID), "1234");
    EXPECT_EQ(stored->MFB_MARKAFGR_ID, 2);
    EXPECT_DOUBLE_EQ(stored->MFB_MAENGDE, 20);
}

// With fbthNyBehandling the operation creates the treatment, then the package, then the
// consumption, and each child takes the id of the parent just made. With fbthNyPakke the treatment
// has to exist already and only the two lower levels are new.
TEST_F(FieldOperationsTest, KindsZeroAndOneCreateTheParentsFirst) {
    TFieldOperations ops(ids, figures);
    int32_t machine = NoMachineConsumption;
    fr::TRec_M_BEHANDLING t = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
    fr::TRec_M_MARKFORBRUGSPAKKE p = Package(MissingInt, 30);
    // Positions 5 and, for the consumption below, 3 are asked for on purpose. Both parents are new
    // and empty, so both positions must come out as 1.
    p.MFP_LOBENR = 5;
    auto c = Consumption(MissingInt, 3, 100);
    ops.TilfojForbrug(fbthNyBehandling, 2, t, machine, c, p);
    // The demo's highest treatment id is 3, so the new one is 4. The caller's records are filled
    // in as well as the database, which is why the ids can be read from t, p and c.
    EXPECT_EQ(t.BHD_ID, 4);
    EXPECT_EQ(t.BHD_HOSTAAR, Year);
    EXPECT_EQ(t.BHD_MARKAFGR_ID, 2);
    EXPECT_EQ(p.MFP_BEHANDLING_ID, 4);
    EXPECT_EQ(p.MFP_LOBENR, 1) << "first in a new treatment";
    EXPECT_EQ(c.MFB_FORBRUGSPAKKE_ID, p.MFP_ID);
    EXPECT_EQ(c.MFB_LOBENR, 1) << "first in a new package";
    // A second package in the same treatment, put first: the first moves to 2.
    auto second = Package(4, 20);
    second.MFP_LOBENR = 1;
    auto c2 = Consumption(MissingInt, MissingInt, 5);
    ops.TilfojForbrug(fbthNyPakke, 2, t, machine, c2, second);
    // Only the packages of treatment 4 are collected, because positions count separately within
    // each treatment.
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const auto& r : Stored<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE))
        if (r.MFP_BEHANDLING_ID == 4)
            order.emplace_back(r.MFP_ID, r.MFP_LOBENR);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{p.MFP_ID, 2}, {second.MFP_ID, 1}}));
    // The second call put its package into treatment 4. Exactly one row with that id shows that it
    // did not create the treatment again.
    const auto treatments = Stored<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
    EXPECT_EQ(
        std::count_if(treatments.begin(), treatments.end(), [](const auto& r) { return r.BHD_ID == 4; }), 1);
}

// The demo member's harvest year 2004: treatment 2 holds package 2 (consumptions 2 and 3 at
// positions 1 and 2, and a problem); treatment 3, on no crop, holds package 3 of property work
// (type 120) with consumption 4. No area is given.
const char* const Demo2004 = "BHD 2:- 3:-; MFP 2@1/- 3@1/120; MFB 2@1=150 3@2=80 4@1=6; PRB 2";

// One call or sequence of calls and the complete hierarchy it has to leave. A case with an error
// expects Demo2004 as its state, which proves that the failed call changed none of the listed
// rows.
struct TChangeCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    std::function<void(TFieldOperations&)> change;
    const char* error; // the EKvMissingData text, "" none
    const char* state; // State() afterwards
};

class FieldOperationsChangeTest : public FieldOperationsTest,
                                  public ::testing::WithParamInterface<TChangeCase> {};

// Both branches end in the same comparison of the whole state, so an unwanted side effect on
// another treatment or a missing stamp fails the case too.
TEST_P(FieldOperationsChangeTest, UpdatesAndDeletionsKeepTheHierarchyWhole) {
    const TChangeCase& k = GetParam();
    TFieldOperations ops(ids, figures);
    // Without an expected error the change runs unguarded, and an exception fails the test.
    // Otherwise FAIL catches a change that went through although it should have been refused.
    if (*k.error == '\0') {
        k.change(ops);
    } else {
        try {
            k.change(ops);
            FAIL() << "no error";
        } catch (const EKvMissingData& e) {
            EXPECT_STREQ(e.what(), k.error);
        }
    }
    EXPECT_EQ(State(), k.state);
}

// Fetches a stored consumption for the case lambdas, which stand outside the fixture and cannot
// use its helpers. The id must exist in Year, because the position found goes straight on to Get.
// The caller receives a copy and can edit it without touching the buffer.
fr::TRec_M_MARKFORBRUG StoredConsumption(int32_t id) {
    auto& b = *BufferOf<TDBBMarkForbrug>(SlotOfTable(M_MARKFORBRUG));
    fr::TRec_M_MARKFORBRUG c;
    b.Get(YearPositionOfId(b, id, Year), Year, &c);
    return c;
}

// The expected texts differ from Demo2004 only where the change reaches. Deleting consumption 2,
// for example, moves consumption 3 from position 2 to 1 and stamps it, giving "3@1=80*", while
// package 2 stays unstamped. MissingInt as the position argument makes the operation look the
// record up by its id.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldOperationsChangeTest,
    ::testing::Values(TChangeCase{"RetForbrugKeepsThePosition",
                                  [](TFieldOperations& ops) {
                                      auto c = StoredConsumption(3);
                                      // The changed position must not be taken over. Only the new
                                      // amount is stored, and the row still reads 3@2.
                                      c.MFB_LOBENR = 9;
                                      c.MFB_MAENGDE = 99;
                                      ops.RetForbrug(c, MissingInt);
                                  },
                                  "", "BHD 2:- 3:-; MFP 2@1/- 3@1/120; MFB 2@1=150 3@2=99* 4@1=6; PRB 2"},
                      TChangeCase{"RetForbrugAtItsPosition",
                                  [](TFieldOperations& ops) {
                                      auto c = StoredConsumption(3);
                                      c.MFB_MAENGDE = 99;
                                      // The caller may name the position it knows instead of
                                      // having the record searched for. Consumption 3 is the
                                      // second one, so the result is the same as with MissingInt.
                                      ops.RetForbrug(c, 2);
                                  },
                                  "", "BHD 2:- 3:-; MFP 2@1/- 3@1/120; MFB 2@1=150 3@2=99* 4@1=6; PRB 2"},
                      TChangeCase{"RetForbrugAtAnotherRecordsPosition",
                                  [](TFieldOperations& ops) {
                                      auto c = StoredConsumption(3);
                                      c.MFB_MAENGDE = 99;
                                      // Position 1 belongs to consumption 2. The ids do not match,
                                      // so the call reports consumption 3 as not found and does
                                      // not overwrite its neighbour.
                                      ops.RetForbrug(c, 1);
                                  },
                                  "Databasefejl. Forbrug:3 kan ikke lokaliseres", Demo2004},
                      TChangeCase{"RetFBPakke",
                                  [](TFieldOperations& ops) {
                                      auto p =
                                          test::NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
                                      p.MFP_ID = 2;
                                      p.MFP_BEHANDLING_ID = 2;
                                      p.MFP_MARKAFGR_ID = 2;
                                      p.MFP_HOSTAAR = Year;
                                      p.MFP_FORBRUGSTYPENR = 30;
                                      // As with consumptions, an update does not move the package:
                                      // position 5 is ignored and the row keeps 1, while the type
                                      // changes from missing to 30.
                                      p.MFP_LOBENR = 5;
                                      ops.RetFBPakke(p, MissingInt);
                                  },
                                  "", "BHD 2:- 3:-; MFP 2@1/30* 3@1/120; MFB 2@1=150 3@2=80 4@1=6; PRB 2"},
                      TChangeCase{"RetFBPakkeUnknown",
                                  [](TFieldOperations& ops) {
                                      auto p =
                                          test::NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
                                      p.MFP_ID = 99;
                                      p.MFP_HOSTAAR = Year;
                                      ops.RetFBPakke(p, MissingInt);
                                  },
                                  "Databasefejl. Forbrugspakke:99 kan ikke lokaliseres", Demo2004},
                      TChangeCase{"RetBehandling",
                                  [](TFieldOperations& ops) {
                                      // The treatment is built from nothing but its keys and an
                                      // area. The packages and consumptions below it must come
                                      // through untouched, and the star shows that the treatment
                                      // alone was written.
                                      auto treatment = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
                                      treatment.BHD_ID = 2;
                                      treatment.BHD_MARKAFGR_ID = 2;
                                      treatment.BHD_HOSTAAR = Year;
                                      treatment.BHD_AREAL = 7.5;
                                      ops.RetBehandling(treatment, MissingInt);
                                  },
                                  "", "BHD 2:7.5* 3:-; MFP 2@1/- 3@1/120; MFB 2@1=150 3@2=80 4@1=6; PRB 2"},
                      TChangeCase{"RetBehandlingUnknown",
                                  [](TFieldOperations& ops) {
                                      auto treatment = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
                                      treatment.BHD_ID = 99;
                                      treatment.BHD_HOSTAAR = Year;
                                      ops.RetBehandling(treatment, MissingInt);
                                  },
                                  "Databasefejl. Behandling: 99 kan ikke lokaliseres", Demo2004},
                      TChangeCase{"SletForbrugMovesTheLaterOnesDown",
                                  [](TFieldOperations& ops) { ops.SletForbrug(2, MissingInt, Year, true); },
                                  "", "BHD 2:- 3:-; MFP 2@1/- 3@1/120; MFB 3@1=80* 4@1=6; PRB 2"},
                      TChangeCase{"SletForbrugOfTheLastKeepsAnEmptyPackage",
                                  [](TFieldOperations& ops) {
                                      // Removing the last position first leaves nothing to move
                                      // down. With false as the last argument package 2 stays
                                      // although the second call empties it, and its problem stays
                                      // with it.
                                      ops.SletForbrug(3, MissingInt, Year, false);
                                      ops.SletForbrug(2, MissingInt, Year, false);
                                  },
                                  "", "BHD 2:- 3:-; MFP 2@1/- 3@1/120; MFB 4@1=6; PRB 2"},
                      TChangeCase{"SletForbrugOfTheLastTakesItsPackageAndTreatment",
                                  [](TFieldOperations& ops) {
                                      // With true the first call still finds consumption 2 in the
                                      // package and keeps the parents. The second call empties
                                      // package 2, so the package, its problem and treatment 2,
                                      // which has no other package, go as well.
                                      ops.SletForbrug(3, MissingInt, Year, true);
                                      ops.SletForbrug(2, 1, Year, true);
                                  },
                                  "", "BHD 3:-; MFP 3@1/120; MFB 4@1=6; PRB"},
                      TChangeCase{"SletForbrugUnknown",
                                  [](TFieldOperations& ops) { ops.SletForbrug(99, MissingInt, Year, true); },
                                  "Databasefejl. Forbrug:99 kan ikke lokaliseres", Demo2004},
                      TChangeCase{"SletFBPakkeTakesItsConsumptionsAndProblems",
                                  [](TFieldOperations& ops) { ops.SletFBPakke(2, MissingInt, Year, false); },
                                  "", "BHD 2:- 3:-; MFP 3@1/120; MFB 4@1=6; PRB"},
                      TChangeCase{"SletFBPakkeWithAnEmptyParent",
                                  [](TFieldOperations& ops) { ops.SletFBPakke(2, 1, Year, true); }, "",
                                  "BHD 3:-; MFP 3@1/120; MFB 4@1=6; PRB"},
                      TChangeCase{"SletFBPakkeUnknown",
                                  [](TFieldOperations& ops) { ops.SletFBPakke(99, MissingInt, Year, true); },
                                  "Databasefejl. ForbrugsPakke:99 kan ikke lokaliseres", Demo2004},
                      TChangeCase{"SletBehandlingTakesEverythingUnderIt",
                                  [](TFieldOperations& ops) { ops.SletBehandling(2, MissingInt, Year); }, "",
                                  "BHD 3:-; MFP 3@1/120; MFB 4@1=6; PRB"},
                      TChangeCase{"SletBehandlingUnknown",
                                  [](TFieldOperations& ops) { ops.SletBehandling(99, MissingInt, Year); },
                                  "Databasefejl. Behandling: 99 kan ikke lokaliseres", Demo2004},
                      TChangeCase{"SletProblemer", [](TFieldOperations& ops) { ops.SletProblemer(2, Year); },
                                  "", "BHD 2:- 3:-; MFP 2@1/- 3@1/120; MFB 2@1=150 3@2=80 4@1=6; PRB"}),
    [](const ::testing::TestParamInfo<TChangeCase>& param) { return std::string(param.param.name); });

// Store 1 of the member from harvest year 2003 (utilisation value 70) with two supplies: 60 t with
// 300 kg N and 40 t with 100 kg N, so it holds 100 t and 400 kg N; store 2 from 2004, empty.
// Treatment 10 on crop 2 (1 June 2004, 3.5 ha) holds an empty store package 20.
class StoreConsumptionTest : public FieldOperationsTest {
protected:
    // The supplies carry different utilisation requirements, so a mixed withdrawal needs their
    // average weighted by nitrogen: (300 × 50 + 100 × 100) / 400 = 62.5. The ids set directly also
    // raise the highest ones in use, so the next treatment created is 11 and the next package 21.
    void SetUp() override {
        FieldOperationsTest::SetUp();
        // MissingInt as the closing year means that the store is still in use.
        PutStoreRow(1, 2003, MissingInt);
        PutStoreRow(2, 2004, MissingInt);
        PutEvent(1001, 1, {2003, 9, 1}, 60, 300, 60, 50);
        PutEvent(1002, 1, {2003, 10, 1}, 40, 100, 20, 100);
        auto t = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        t.BHD_ID = 10;
        t.BHD_MARKAFGR_ID = 2;
        PutFieldText(t.BHD_EJENDOM_ID, "1234");
        t.BHD_HOSTAAR = Year;
        t.BHD_DATO = {2004, 6, 1};
        t.BHD_AREAL = 3.5;
        PutMark(M_BEHANDLING, t);
        auto p = Package(10, 40);
        p.MFP_ID = 20;
        p.MFP_MARKAFGR_ID = 2;
        p.MFP_LOBENR = 1;
        PutFieldText(p.MFP_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUGSPAKKE, p);
    }
    // Stores a manure store with the harvest years it was opened and closed in. Writing the
    // machine name here lets a test have the store's machine consumption created along with the
    // manure.
    void PutStoreRow(int32_t id, int32_t created, int32_t closed, const char* machine = "") {
        auto s = test::NullRec<fr::TRec_M_GDNLAGER>(M_GDNLAGER);
        s.GLG_ID = id;
        PutFieldText(s.GLG_EJENDOM_ID, "1234");
        PutFieldText(s.GLG_NAVN, "Gyllebeholder");
        PutFieldText(s.GLG_MASKINFORBRUGREF, machine);
        s.GLG_OPRETTET = created;
        s.GLG_NEDLAGT = closed;
        // New withdrawals carry this 70 in GHN_EXTRADATA, unless the caller asks for its own event
        // number to be used there.
        s.GLG_NUDNYTVAERDI = 70;
        PutMark(M_GDNLAGER, s);
    }
    // A one-day event of a store under its own utilisation requirement.
    void PutEvent(int32_t id, int32_t type, TDateRec day, double amount, double n, double p, int32_t udnKrav,
                  int32_t consumption = MissingInt) {
        // The event belongs to store 1. Supplies are passed with positive amounts and withdrawals
        // with negative ones, nitrogen and phosphorus included. GHN_EXTRADATA stays unset, which
        // is why events stored this way show an empty place between two slashes in Events().
        auto e = test::NullRec<fr::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND);
        e.GHN_ID = id;
        PutFieldText(e.GHN_EJENDOM_ID, "1234");
        e.GHN_GDNLAGER_ID = 1;
        e.GHN_HAENDTYPE = type;
        e.GHN_STARTDATO = e.GHN_SLUTDATO = day;
        // The harvest year is derived from the day and not from the calendar year. The rows are
        // read by harvest year, so a wrong value here would hide the event.
        e.GHN_AAR = DatoToHostAar(day);
        e.GHN_MAENGDE = amount;
        e.GHN_N = n;
        e.GHN_P = p;
        e.GHN_UDNKRAV = udnKrav;
        e.GHN_MINFAKTOR = 0.5;
        e.GHN_LOVKRAVNR = -1;
        // Ties a withdrawal to the consumption that caused it. Supplies keep MissingInt.
        e.GHN_REF_ID = consumption;
        PutMark(M_HUSDYRGDNHAEND, e);
    }
    fr::TRec_M_BEHANDLING StoredTreatment(int32_t id) {
        // An id that is not stored gives back a zeroed record. The result is a copy, so tests
        // change its area or date and pass it on as the handheld's version of the treatment.
        fr::TRec_M_BEHANDLING t{};
        for (const auto& r : Stored<fr::TRec_M_BEHANDLING>(M_BEHANDLING))
            if (r.BHD_ID == id)
                t = r;
        return t;
    }
    // The withdrawals (type 3) and opening stocks (type 5) of the years 2004 and 2005 by id:
    // "id:store/type/amount/N/GHN_UDNKRAV/GHN_EXTRADATA/consumption", "*" when this user stamped it.
    std::string Events() {
        // The buffer is cleared first so that the text shows the database and not rows left from
        // before the operation. Two years are read because opening stocks and moved withdrawals
        // end up in 2005.
        auto& b = Buffer<TDBBYear>(M_HUSDYRGDNHAEND);
        b.Clear();
        std::map<int32_t, std::string> rows;
        for (int32_t year : {2004, 2005})
            for (int32_t i = 1; i <= b.RecCountForYear(year); ++i) {
                const auto& e = *static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(b.RecForYear(i, year));
                // Supplies never change in these tests and would only lengthen the expected texts.
                if (e.GHN_HAENDTYPE != 3 && e.GHN_HAENDTYPE != 5)
                    continue;
                std::ostringstream out;
                out << e.GHN_ID << ":" << e.GHN_GDNLAGER_ID << "/" << e.GHN_HAENDTYPE << "/" << e.GHN_MAENGDE
                    << "/" << e.GHN_N << "/" << e.GHN_UDNKRAV << "/" << FieldText(e.GHN_EXTRADATA) << "/"
                    << (IsMissingInt(e.GHN_REF_ID) ? std::string("-") : std::to_string(e.GHN_REF_ID))
                    << (FieldText(e.GHN_REDIGERETAF) == "PD1" ? "*" : "");
                // Collecting both years in one map sorts by id across them, so an event keeps its
                // place in the text when it moves to the other year.
                rows[e.GHN_ID] = out.str();
            }
        std::string text;
        for (auto& [id, row] : rows)
            text += (text.empty() ? "" : " ") + row;
        return text;
    }
    fr::TRec_M_MARKFORBRUG StoreConsumption(int32_t packageId, double amount, int32_t store) {
        // For store manure MFB_FORBRUGSSPEC holds the id of the store. The amount is per hectare,
        // and the withdrawal is that amount times the treatment's area.
        auto c = Consumption(packageId, MissingInt, amount);
        c.MFB_FORBRUGSSPEC = store;
        return c;
    }
    // 4 t/ha from store 1 in package 20 of treatment 10: consumption 5 with its event 1003.
    fr::TRec_M_MARKFORBRUG BookStoreConsumption(TFieldOperations& ops) {
        fr::TRec_M_BEHANDLING t{};
        fr::TRec_M_MARKFORBRUGSPAKKE p{};
        auto c = StoreConsumption(20, 4, 1);
        // The withdrawal is 4 t/ha × 3.5 ha = 14 t. The store holds 400 kg N in 100 t, so 14 t
        // take 56 kg. The requirement of 62.5 is stored as 62, and 5 at the end is the new
        // consumption.
        EXPECT_TRUE(ops.TilfojGdnForbrug(fbthNytForbrug, 2, t, 0, false, c, p));
        EXPECT_EQ(Events(), "1003:1/3/-14/-56/62/70/5*");
        return c;
    }
    // The event of the id in the harvest year: "GHN_AAR|start|amount", "" when it is not there.
    std::string EventIn(int32_t id, int32_t year) {
        // Looks in a single harvest year, unlike Events(), so a pair of calls can show that an
        // event left one year and arrived in the other.
        auto& events = Buffer<TDBBYear>(M_HUSDYRGDNHAEND);
        events.Clear();
        for (int32_t i = 1; i <= events.RecCountForYear(year); ++i) {
            const auto& e = *static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(events.RecForYear(i, year));
            if (e.GHN_ID == id) {
                std::ostringstream out;
                out << e.GHN_AAR << "|" << DatoTekst(e.GHN_STARTDATO) << "|" << e.GHN_MAENGDE;
                return out.str();
            }
        }
        return {};
    }
};

// The demo hierarchy with treatment 10 and its empty package 20 added. Nothing is starred, as the
// fixture stored these rows without going through the operations.
const char* const StoreState =
    "BHD 2:- 3:- 10:3.5; MFP 2@1/- 3@1/120 20@1/40; MFB 2@1=150 3@2=80 4@1=6; PRB 2";

// One creation against store 3. Three outcomes are possible: created together with its withdrawal,
// refused with a message box, or stopped by an exception. The last two expect StoreState and no
// events.
struct TStoreCase {
    const char* name;
    TFbThKind kind;
    int32_t closed;      // the store's last harvest year
    const char* machine; // the store's machine
    // When true, the number passed by the test, 12, lands in GHN_EXTRADATA instead of the store's
    // 70.
    bool useEventNumber;
    int32_t packageId; // of a kind-2 consumption
    // The expected return value. It is not compared in the case with an error, since the call
    // throws before it returns.
    bool created;
    const char* box;    // "" none
    const char* error;  // EKvMissingData, "" none
    const char* state;  // State() afterwards
    const char* events; // Events() afterwards
};

class StoreConsumptionCreateTest : public StoreConsumptionTest,
                                   public ::testing::WithParamInterface<TStoreCase> {};

// The highest ids: consumption 4 (the demo's), event 1002; here treatment 10, package 20.
TEST_P(StoreConsumptionCreateTest, AStoreConsumptionComesWithItsWithdrawalOrNotAtAll) {
    const TStoreCase& k = GetParam();
    // Store 3 has no supplies, so its withdrawal takes 14 t but no nitrogen and has no requirement
    // to average, which gives "-14/0/0". The closing year and machine vary by case.
    PutStoreRow(3, 2003, k.closed, k.machine);
    // The refused cases expect this very text afterwards, so it has to hold before the call for
    // the comparison to prove anything.
    ASSERT_EQ(State(), StoreState);
    TFieldOperations ops(ids, figures);
    // A new treatment is made from this record, so it needs its own day and area. They equal those
    // of treatment 10, which makes the withdrawal 4 × 3.5 = 14 t for any of the kinds.
    auto t = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
    t.BHD_DATO = {2004, 6, 1};
    t.BHD_AREAL = 3.5;
    auto p = Package(10, 40);
    auto c = StoreConsumption(k.packageId, 4, 3);
    try {
        EXPECT_EQ(ops.TilfojGdnForbrug(k.kind, 2, t, 12, k.useEventNumber, c, p), k.created);
        // Reached only when nothing was thrown, so it fails a case that expected an error and did
        // not get one.
        EXPECT_STREQ("", k.error);
    } catch (const EKvMissingData& e) {
        EXPECT_STREQ(e.what(), k.error);
    }
    // The first box is streamed only when the check fails. The list is not empty then, so front()
    // has something to return.
    if (*k.box == '\0')
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    else
        EXPECT_EQ(boxes, std::vector<std::string>{k.box});
    EXPECT_EQ(State(), k.state);
    EXPECT_EQ(Events(), k.events);
    if (k.created) {
        // The link runs both ways: the consumption holds the event's id as text, and the event
        // holds the consumption's id. The highest event before was 1002.
        EXPECT_EQ(FieldText(c.MFB_FORBRUGSTYPEREF), "1003") << "the consumption names its event";
        EXPECT_EQ(c.MFB_FORBRUGSPAKKE_ID, p.MFP_ID);
    }
}

// The box as the fixture records it, with title, text and button divided by bars. The day in the
// text is that of the treatment.
const char* const StoreGone =
    "PDA -> Zuzi | Et husdyrgødningsforbrug, som refererer til et ikke-eksisterende "
    "husdyrgødningslager 1.6.2004, er ikke blevet kopieret | Ok";

// A store closed in 2003 cannot serve a day in harvest year 2004, and this has to be settled
// before any parent is created, so the kinds for a new treatment and a new package leave
// StoreState as well. With a machine, treatment 11 gets two packages: 21 with the manure and 22 of
// type 25 with machine consumption 6, which has no event of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreConsumptionCreateTest,
    ::testing::Values(
        // 14 t of the store's 100 t: 56 kg N at the supplies' (50 × 300 + 100 × 100) / 400 = 62.5 %.
        TStoreCase{"IntoItsPackage", fbthNytForbrug, MissingInt, "", false, 20, true, "", "",
                   "BHD 2:- 3:- 10:3.5; MFP 2@1/- 3@1/120 20@1/40; MFB 2@1=150 3@2=80 4@1=6 5@1=4*; PRB 2",
                   "1003:3/3/-14/0/0/70/5*"},
        TStoreCase{"WithTheEventNumber", fbthNytForbrug, MissingInt, "", true, 20, true, "", "",
                   "BHD 2:- 3:- 10:3.5; MFP 2@1/- 3@1/120 20@1/40; MFB 2@1=150 3@2=80 4@1=6 5@1=4*; PRB 2",
                   "1003:3/3/-14/0/0/12/5*"},
        TStoreCase{
            "NewTreatmentWithTheStoresMachine", fbthNyBehandling, MissingInt, "Gyllevogn", false, MissingInt,
            true, "", "",
            "BHD 2:- 3:- 10:3.5 11:3.5*; MFP 2@1/- 3@1/120 20@1/40 21@1/40* 22@2/25*; MFB 2@1=150 3@2=80 "
            "4@1=6 5@1=4* 6@1=4*; PRB 2",
            "1003:3/3/-14/0/0/70/5*"},
        TStoreCase{"StoreClosedBeforeTheDayCreatesNoTreatment", fbthNyBehandling, 2003, "Gyllevogn", false,
                   MissingInt, false, StoreGone, "", StoreState, ""},
        TStoreCase{"StoreClosedBeforeTheDayCreatesNoPackage", fbthNyPakke, 2003, "Gyllevogn", false,
                   MissingInt, false, StoreGone, "", StoreState, ""},
        TStoreCase{"StoreClosedBeforeTheDay", fbthNytForbrug, 2003, "", false, 20, false, StoreGone, "",
                   StoreState, ""},
        TStoreCase{"UnknownPackage", fbthNytForbrug, MissingInt, "", false, 99, false, "",
                   "Databasefejl. ForbrugsPakke:99 kan ikke lokaliseres", StoreState, ""}),
    [](const ::testing::TestParamInfo<TStoreCase>& param) { return std::string(param.param.name); });

// Two switches decide what is left in treatment 10 when consumption 30 is deleted, and with it how
// far the deletion spreads.
struct TStoreDeletionCase {
    const char* name;
    bool secondConsumption; // consumption 32 (event 1006) beside 30 in the store package
    bool fertiliser;        // a fertiliser package 23 in the treatment
    const char* state;      // State() afterwards
    const char* events;     // Events() afterwards
};

class StoreConsumptionDeletionTest : public StoreConsumptionTest,
                                     public ::testing::WithParamInterface<TStoreDeletionCase> {};

// Treatment 10's store package 20 holds consumption 30 (event 1005); its spreading machine
// package 21 (consumption 31) and spreading package 22 go with the last store manure.
TEST_P(StoreConsumptionDeletionTest, DeletingAStoreConsumptionTakesWhatItLeavesEmpty) {
    const TStoreDeletionCase& k = GetParam();
    // Stores a consumption under a fixed id. The reference is the event's id for manure and the
    // machine's name for the machine consumption.
    const auto put = [&](int32_t id, int32_t package, int32_t lobenr, const char* ref) {
        auto c = StoreConsumption(package, 4, 1);
        c.MFB_ID = id;
        c.MFB_LOBENR = lobenr;
        c.MFB_MARKAFGR_ID = 2;
        PutFieldText(c.MFB_EJENDOM_ID, "1234");
        PutFieldText(c.MFB_FORBRUGSTYPEREF, ref);
        PutMark(M_MARKFORBRUG, c);
    };
    const auto putPackage = [&](int32_t id, int32_t type, int32_t lobenr) {
        auto p = Package(10, type);
        p.MFP_ID = id;
        p.MFP_MARKAFGR_ID = 2;
        p.MFP_LOBENR = lobenr;
        PutFieldText(p.MFP_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUGSPAKKE, p);
    };
    // The consumption names event 1005 and the event names consumption 30. The amounts are 14 % of
    // the store's 100 t, 400 kg N and 80 kg P, which gives 14, 56 and 11.2, negative because they
    // leave the store.
    put(30, 20, 1, "1005");
    PutEvent(1005, 3, {2004, 6, 1}, -14, -56, -11.2, 62, 30);
    if (k.secondConsumption) {
        put(32, 20, 2, "1006");
        PutEvent(1006, 3, {2004, 6, 1}, -7, -28, -5.6, 62, 32);
    }
    // Machine package and spreading package take positions 2 and 3, behind the manure, so the
    // renumbering can be seen when package 20 goes.
    putPackage(21, 25, 2);
    put(31, 21, 1, "GYLLEVOGN");
    putPackage(22, 55, 3);
    if (k.fertiliser)
        putPackage(23, 30, 4);
    TFieldOperations ops(ids, figures);
    ops.SletGdnForbrug(30, Year);
    EXPECT_EQ(State(), k.state);
    EXPECT_EQ(Events(), k.events);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Alone, consumption 30 takes its package, the spreading and finally the treatment with it, back
// to Demo2004. With a fertiliser in the treatment only package 20 goes, and the three others move
// up one position and are stamped. With a second manure consumption the package stays, and 32
// moves from position 2 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreConsumptionDeletionTest,
    ::testing::Values(
        TStoreDeletionCase{"TheOnlyOneTakesTheTreatment", false, false, Demo2004, ""},
        TStoreDeletionCase{
            "AFertiliserKeepsTheSpreading", false, true,
            "BHD 2:- 3:- 10:3.5; MFP 2@1/- 3@1/120 21@1/25* 22@2/55* 23@3/30*; MFB 2@1=150 3@2=80 4@1=6 "
            "31@1=4; PRB 2",
            ""},
        TStoreDeletionCase{
            "ASecondOneKeepsThePackage", true, false,
            "BHD 2:- 3:- 10:3.5; MFP 2@1/- 3@1/120 20@1/40 21@2/25 22@3/55; MFB 2@1=150 3@2=80 "
            "4@1=6 31@1=4 32@1=4*; PRB 2",
            "1006:1/3/-7/-28/62//32"}),
    [](const ::testing::TestParamInfo<TStoreDeletionCase>& param) { return std::string(param.param.name); });

// With the agent of an import, the store's later withdrawal (10 t on 1 July) and the next year's
// opening stock follow every change of an earlier withdrawal: booked, moved to another store,
// deleted.
TEST_F(StoreConsumptionTest, TheAgentBooksTheStoresLaterWithdrawalsAgain) {
    // This withdrawal is later than the one about to be booked on 1 June, so its share of the
    // store depends on that one. It is stored with the values that hold for the full store.
    PutEvent(1004, 3, {2004, 7, 1}, -10, -40, -8, 62, 3);
    // The engine's log calls are gathered as plain texts, with a slash before the routine on
    // leaving, so that entries and exits can be counted against each other.
    std::vector<std::string> probes;
    engine.LogStart = [&](const std::string& name, const std::string& what) {
        probes.push_back(name + " " + what);
    };
    engine.LogLeave = [&](const std::string& name, const std::string& what) {
        probes.push_back(name + " /" + what);
    };
    engine.LogMsg = [&](const std::string& name, const std::string& text) {
        probes.push_back(name + " " + text);
    };
    THusdyrGdnHaendAgent& agent = THusdyrGdnHaendAgent::Create(figures, ids);
    // The host's year is set before the first operation, so that the agent works on the harvest
    // year of the treatment.
    engine.Host().SetAar(Year);
    // Passing the agent is what makes the other events of the store follow. The tests that leave
    // it out see just the consumption's own withdrawal change.
    TFieldOperations ops(ids, figures, &agent);
    fr::TRec_M_BEHANDLING t{};
    fr::TRec_M_MARKFORBRUGSPAKKE p{};
    auto c = StoreConsumption(20, 4, 1);
    // The new withdrawal is stored with the rounded requirement 62, so the rest has to carry the
    // difference: (400 × 62.5 - 56 × 62) / 344 = 62.58. That is why event 1004 changes from 62 to
    // 63.
    ASSERT_TRUE(ops.TilfojGdnForbrug(fbthNytForbrug, 2, t, 0, false, c, p));
    // 86 t with 344 kg N are left for 1 July; the remainder's utilisation is 62.58 %. The next
    // year opens with 76 t.
    EXPECT_EQ(Events(), "1004:1/3/-10/-40/63//3* 1005:1/3/-14/-56/62/70/5* 1006:1/5/76/304/62/625000/-*");
    EXPECT_NE(std::find(probes.begin(), probes.end(), "HusdyrGdnHaendAgent Trigger"), probes.end());
    EXPECT_NE(std::find(probes.begin(), probes.end(), "GdnFunc Lager: 1"), probes.end());
    for (const char* routine :
         {"HusdyrGdnHaendAgent Trigger", "GdnFunc JusterLagerUdtag", "GdnFunc UdfyldLagerUdtag"}) {
        const std::string name(routine);
        // Turns "GdnFunc JusterLagerUdtag" into "GdnFunc /JusterLagerUdtag", the form in which
        // LogLeave recorded the exit.
        const std::string leave = name.substr(0, name.find(' ')) + " /" + name.substr(name.find(' ') + 1);
        // Without this check a routine that never ran would pass the comparison below with 0 on
        // both sides.
        EXPECT_GT(std::count(probes.begin(), probes.end(), name), 0) << name;
        EXPECT_EQ(std::count(probes.begin(), probes.end(), name),
                  std::count(probes.begin(), probes.end(), leave))
            << name;
    }

    // Moved to store 2: store 1's later withdrawal and opening see the full store again (62.5 %
    // to even).
    c.MFB_FORBRUGSSPEC = 2;
    // RetForbrug stores the changed consumption, and RetGdnHaendelse then carries the change over
    // to its event. Both calls are needed for the tables to agree.
    ops.RetForbrug(c, MissingInt);
    ops.RetGdnHaendelse(StoredTreatment(10), c, false, 0);
    // Event 1005 keeps its id and now belongs to store 2. That store is empty, so the withdrawal
    // takes no nitrogen, and the store's next year opens at -14 t as new event 1007. Store 1 opens
    // at 100 - 10 = 90 t with 360 kg N.
    EXPECT_EQ(Events(), "1004:1/3/-10/-40/62//3* 1005:2/3/-14/0/0/70/5* 1006:1/5/90/360/62/625000/-* "
                        "1007:2/5/-14/0/0/0/-*");
    // Back to store 1 and deleted: the same.
    c.MFB_FORBRUGSSPEC = 1;
    ops.RetForbrug(c, MissingInt);
    ops.RetGdnHaendelse(StoredTreatment(10), c, false, 0);
    // Store 2's opening stock is not deleted when its cause is gone. It stays as event 1007 with
    // an amount of 0.
    EXPECT_EQ(Events(), "1004:1/3/-10/-40/63//3* 1005:1/3/-14/-56/62/70/5* 1006:1/5/76/304/62/625000/-* "
                        "1007:2/5/0/0/0/0/-*");
    ops.SletGdnForbrug(c.MFB_ID, Year);
    EXPECT_EQ(Events(), "1004:1/3/-10/-40/62//3* 1006:1/5/90/360/62/625000/-* 1007:2/5/0/0/0/0/-*");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The log functions refer to the local list of probes, while the engine lives on into
    // TearDown. They are taken off before the list is destroyed.
    engine.LogStart = nullptr;
    engine.LogLeave = nullptr;
    engine.LogMsg = nullptr;
}

// A treatment whose area or date changes takes its store consumption's withdrawal with it: 4 t/ha
// on 5 ha are 20 t; on 2 August 2004 the withdrawal lies in harvest year 2005.
TEST_F(StoreConsumptionTest, ATreatmentChangedInAreaOrDateBooksItsWithdrawalAgain) {
    TFieldOperations ops(ids, figures);
    BookStoreConsumption(ops);
    // Works on a copy of the stored treatment, so that just the field under test differs and the
    // keys stay right.
    fr::TRec_M_BEHANDLING changed = StoredTreatment(10);
    changed.BHD_AREAL = 5;
    ops.RetBehandling(changed, MissingInt);
    // The event is filled again and not replaced: the id is still 1003. The 20 t take 80 of the
    // store's 400 kg N.
    EXPECT_EQ(Events(), "1003:1/3/-20/-80/62/70/5*");
    changed.BHD_DATO = {2004, 8, 2};
    ops.RetBehandling(changed, MissingInt);
    // The old year has to be empty as well, or the store would be charged twice for the same
    // spreading. The area of 5 ha from the first change still holds, so the amount stays 20 t.
    EXPECT_EQ(EventIn(1003, 2004), "");
    EXPECT_EQ(EventIn(1003, 2005), "2005|2.8.2004|-20");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The handheld moved treatment 10 from 1 June to 2 August 2004, into harvest year 2005, and sent
// its store consumption changed: the event is found where it was booked, filled again, moved to
// 2005 and deleted with the consumption; an event that is nowhere is reported.
TEST_F(StoreConsumptionTest, AnEventIsFoundWhenItsTreatmentMovedToAnotherHarvestYear) {
    TFieldOperations ops(ids, figures);
    fr::TRec_M_MARKFORBRUG c = BookStoreConsumption(ops);
    // The new date is put on a copy that is not stored yet. Until RetBehandling below, the
    // database has the treatment on 1 June.
    fr::TRec_M_BEHANDLING moved = StoredTreatment(10);
    moved.BHD_DATO = {2004, 8, 2};
    // The field database's treatment keeps its day: the consumption brings the handheld's.
    c.MFB_MAENGDE = 2;
    // 2 t/ha × 3.5 ha make 7 t. The event is still in 2004 at this point although the treatment
    // passed along lies in 2005, so the search cannot rely on the new date's year alone.
    ops.RetForbrug(c, MissingInt);
    ops.RetGdnHaendelse(moved, c, false, 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(EventIn(1003, 2004), "");
    // All 100 t are in the store on 2 August; 7 t of them go.
    EXPECT_EQ(EventIn(1003, 2005), "2005|2.8.2004|-7");
    // Now the treatment itself moves, with its event already in 2005. The deletion then gets the
    // consumption's own year, 2004, and must still reach the event. Package 20 and treatment 10
    // are left empty and go too.
    ops.RetBehandling(moved, MissingInt);
    ops.SletGdnForbrug(c.MFB_ID, Year);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(EventIn(1003, 2005), "");
    EXPECT_EQ(State(), Demo2004);

    // This consumption is not stored and names an event that does not exist. The search ends in a
    // message box and not in an exception, so the call returns normally.
    auto lost = StoreConsumption(20, 4, 1);
    PutFieldText(lost.MFB_FORBRUGSTYPEREF, "4711");
    ops.RetGdnHaendelse(StoredTreatment(2), lost, false, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"PDA -> Zuzi | Manglende GødningsHændelse i databasen: 4711 | Ok"});
}

// One combination of parameter row, store machine and caller's wish, with the number of machine
// consumptions the first store manure brings.
struct TMachineCase {
    const char* name;
    // Unset means that no row is stored, which has the same effect as 1: a machine consumption is
    // made.
    std::optional<double> setting; // the group-10 row, none when unset
    const char* storeMachine;
    // MissingInt allows a machine consumption, and NoMachineConsumption forbids it for this call
    // only.
    int32_t machinePos; // passed in
    int machinesAfterFirst;
};

class FieldOperationsMachineTest : public FieldOperationsTest,
                                   public ::testing::WithParamInterface<TMachineCase> {};

// Follows one treatment through several manure consumptions. The machine consumption must come
// with the first one or be added later by TilfojMaskinForbrug, and no second one may appear.
TEST_P(FieldOperationsMachineTest, AStoreSpreadGetsOneMachineConsumptionPerMachineAndTreatment) {
    const TMachineCase& k = GetParam();
    PutStore(k.storeMachine);
    if (k.setting)
        PutSetting(*k.setting);
    TFieldOperations ops(ids, figures);
    fr::TRec_M_BEHANDLING t{};
    auto p = Package(2, 40);
    auto c = Consumption(MissingInt, MissingInt, 25);
    c.MFB_FORBRUGSSPEC = 7;
    int32_t machine = k.machinePos;
    ops.TilfojForbrug(fbthNyPakke, 2, t, machine, c, p);
    // Picks the machine consumptions of treatment 2 by joining each consumption to its package.
    // The type alone is not enough, so the package must also be marked as a machine package. Both
    // tables are read again on each call, so the lambda can be used after every step.
    const auto machines = [&] {
        std::vector<fr::TRec_M_MARKFORBRUG> out;
        const auto packages = Stored<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
        for (const auto& r : Stored<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG))
            for (const auto& q : packages)
                if (q.MFP_ID == r.MFB_FORBRUGSPAKKE_ID && q.MFP_FORBRUGSTYPENR == 25 &&
                    IsJaArr(q.MFP_MASKINPAKKE) && q.MFP_BEHANDLING_ID == 2)
                    out.push_back(r);
        return out;
    };
    auto found = machines();
    // Asserted and not just expected, because the checks further down read found[0].
    ASSERT_EQ(static_cast<int>(found.size()), k.machinesAfterFirst);
    if (k.machinesAfterFirst == 0) {
        // When no machine is made, the argument keeps the value that was passed in.
        EXPECT_EQ(machine, k.machinePos == NoMachineConsumption ? NoMachineConsumption : MissingInt);
        // Added afterwards, once, where the setting and the store allow one at all.
        const int32_t later = ops.TilfojMaskinForbrug(c.MFB_ID, Year);
        found = machines();
        // SettingZero, SettingAlmostZero and StoreWithoutMachine rule a machine out for good, so
        // asking again brings nothing. Where only the caller had switched it off, the later call
        // creates one.
        if (k.machinePos != NoMachineConsumption) {
            EXPECT_EQ(later, MissingInt);
            EXPECT_TRUE(found.empty());
            return;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(later, found[0].MFB_ID);
        // A second request finds the machine already there and answers MissingInt without adding
        // another.
        EXPECT_EQ(ops.TilfojMaskinForbrug(c.MFB_ID, Year), MissingInt);
        EXPECT_EQ(machines().size(), 1u);
        return;
    }
    EXPECT_EQ(machine, found[0].MFB_ID);
    EXPECT_EQ(FieldText(found[0].MFB_FORBRUGSTYPEREF), "Gyllevogn");
    EXPECT_DOUBLE_EQ(found[0].MFB_MAENGDE, 25) << "the manure's amount";
    EXPECT_EQ(found[0].MFB_PRISPRENHED, NormInt);
    EXPECT_EQ(found[0].MFB_MARKAFGR_ID, 2);
    // A second consumption from the same store, in its package and in another package of the
    // treatment: the treatment's machine serves both.
    auto again = Consumption(p.MFP_ID, MissingInt, 30);
    again.MFB_FORBRUGSSPEC = 7;
    // MissingInt would allow another machine, so an unchanged value after the call shows that the
    // operation found the existing one by itself.
    int32_t second = MissingInt;
    ops.TilfojForbrug(fbthNytForbrug, 2, t, second, again, p);
    EXPECT_EQ(second, MissingInt);
    auto otherPackage = Package(2, 40);
    auto third = Consumption(MissingInt, MissingInt, 35);
    third.MFB_FORBRUGSSPEC = 7;
    ops.TilfojForbrug(fbthNyPakke, 2, t, second, third, otherPackage);
    EXPECT_EQ(second, MissingInt);
    EXPECT_EQ(machines().size(), 1u);
}

// SettingAlmostZero shows that the parameter is compared with a tolerance: 1e-7 counts as 0 and
// switches the machine off.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldOperationsMachineTest,
    ::testing::Values(TMachineCase{"NoSetting", std::nullopt, "Gyllevogn", MissingInt, 1},
                      TMachineCase{"SettingOne", 1.0, "Gyllevogn", MissingInt, 1},
                      TMachineCase{"SettingZero", 0.0, "Gyllevogn", MissingInt, 0},
                      TMachineCase{"SettingAlmostZero", 1e-7, "Gyllevogn", MissingInt, 0},
                      TMachineCase{"StoreWithoutMachine", std::nullopt, "", MissingInt, 0},
                      TMachineCase{"SwitchedOffByTheCaller", std::nullopt, "Gyllevogn", NoMachineConsumption,
                                   0}),
    [](const ::testing::TestParamInfo<TMachineCase>& param) { return std::string(param.param.name); });

// One row of the machine link table, which says what machine goes with a kind of input. The cases
// list several rows to show which one wins.
struct TLink {
    // In the cases the code is the input's group plus its subtype: 30002 for a fertiliser of type
    // 2, 20001 for seed of variety group 1, and 50000 for the spray types, which have no subtype.
    int32_t code;
    int32_t part;
    // The cases use 'L' for national links, 'V' for the adviser's and 'E' for the member's own.
    char level;
    const char* machine;
};
// An input type with its link rows and the machine expected from them. An empty machine means that
// none may be created, and machineType is then not looked at.
struct TLinkCase {
    const char* name;
    int32_t inputType;
    std::vector<TLink> links;
    const char* machine; // "" none
    int32_t machineType;
    int32_t variety = 0; // the seed's variety in the demo norms (0 none)
};

class FieldOperationsLinkTest : public FieldOperationsTest,
                                public ::testing::WithParamInterface<TLinkCase> {};

// Stores the links, creates one input in treatment 2 and looks for the machine package that came
// with it. The machine is found through the kind of input here, and no manure store takes part.
TEST_P(FieldOperationsLinkTest, TheMachineLinkTableNamesTheMachineOfAnInput) {
    const TLinkCase& k = GetParam();
    for (const TLink& l : k.links) {
        auto r = test::NullRec<fr::TRec_M_MASKINTILKNYTNING>(M_MASKINTILKNYTNING);
        r.MTK_NORMNR = l.code;
        r.MTK_PARTINR = l.part;
        r.MTK_NIVEAU[0] = l.level;
        PutFieldText(r.MTK_KILDE, GetKilde(l.level));
        PutFieldText(r.MTK_MASKHANDLINGREF, l.machine);
        AddToBuffer(M_MASKINTILKNYTNING, r);
    }
    // Fertiliser norm 31 gets type 2, so a link with code 30002 fits and one with 30001 does not.
    // The norm is there in every case, but only inputs of type 30 refer to it.
    auto fertiliser = test::NullRec<fr::TRec_M_HANDGDN>(M_HANDGDN);
    test::OpenHead(fertiliser, 31, 0, 'L', GetKilde('L').c_str());
    fertiliser.HAG_GDNTYP = 2;
    AddToBuffer(M_HANDGDN, fertiliser);

    TFieldOperations ops(ids, figures);
    fr::TRec_M_BEHANDLING t{};
    auto p = Package(2, k.inputType);
    auto c = Consumption(MissingInt, MissingInt, 4);
    if (k.inputType == 30)
        PutFieldText(c.MFB_FORBRUGSTYPEREF, MakeNormRef(31, 0, 'L', GetKilde('L')));
    // The reference leads to the seed's variety and through it to the variety group. Variety 41 is
    // in the demo norms and 49 is not, so the latter has no group to look a link up by.
    if (k.variety != 0)
        PutFieldText(c.MFB_FORBRUGSTYPEREF, MakeNormRef(k.variety, 0, 'L', GetKilde('L')));
    int32_t machine = MissingInt;
    ops.TilfojForbrug(fbthNyPakke, 2, t, machine, c, p);

    // Collects the machines of all machine packages, not just one, so the comparison at the end
    // also fails when two were created.
    std::vector<std::string> made;
    int32_t madeType = 0;
    const auto packages = Stored<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
    for (const auto& r : Stored<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG))
        for (const auto& q : packages)
            if (q.MFP_ID == r.MFB_FORBRUGSPAKKE_ID && IsJaArr(q.MFP_MASKINPAKKE)) {
                made.push_back(FieldText(r.MFB_FORBRUGSTYPEREF));
                madeType = q.MFP_FORBRUGSTYPENR;
                // The id answered to the caller must be that of the machine consumption, not that
                // of the input.
                EXPECT_EQ(machine, r.MFB_ID);
                EXPECT_TRUE(IsNormFloat(r.MFB_MAENGDE)) << "the amount comes from the norm";
            }
    // Without a fitting link the input is still created, but no machine package appears and the
    // argument stays MissingInt.
    if (std::string(k.machine).empty()) {
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(machine, MissingInt);
        return;
    }
    EXPECT_EQ(made, std::vector<std::string>{k.machine});
    EXPECT_EQ(madeType, k.machineType);
}

// Own and adviser's links win over the national one although they are listed after it, so the
// order of the rows does not decide. An own link of part 0 is passed over even when it is the only
// one. The rows named "Forkert" have a code that does not fit and must not be used as a fallback.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldOperationsLinkTest,
    ::testing::Values(TLinkCase{"SprayNational", 50, {{50000, 0, 'L', "Sprojte L"}}, "Sprojte L", 45},
                      TLinkCase{"SprayOwnBeforeNational",
                                70,
                                {{50000, 0, 'L', "Sprojte L"}, {50000, 1, 'E', "Sprojte E"}},
                                "Sprojte E",
                                45},
                      TLinkCase{"SprayAdviserBeforeNational",
                                80,
                                {{50000, 0, 'L', "Sprojte L"}, {50000, 1, 'V', "Sprojte V"}},
                                "Sprojte V",
                                45},
                      TLinkCase{"OwnLinkOfPartZeroCountsNot", 60, {{50000, 0, 'E', "Sprojte E"}}, "", 0},
                      TLinkCase{"FertiliserByItsType",
                                30,
                                {{30002, 0, 'L', "Gødningsspreder"}, {30001, 0, 'L', "Forkert"}},
                                "Gødningsspreder",
                                25},
                      TLinkCase{"FertiliserWithoutLink", 30, {{30001, 0, 'L', "Forkert"}}, "", 0},
                      // Nordmannsgran of the demo's variety group 1.
                      TLinkCase{"SeedByItsVarietyGroup",
                                20,
                                {{20002, 0, 'L', "Forkert"}, {20001, 0, 'L', "Plantemaskine"}},
                                "Plantemaskine",
                                15,
                                41},
                      TLinkCase{"SeedWithoutLink", 20, {{20002, 0, 'L', "Forkert"}}, "", 0, 41},
                      TLinkCase{"SeedOfAVarietyTheNormsLack", 20, {{20001, 0, 'L', "Plantemaskine"}}, "", 0, 49},
                      TLinkCase{"OtherConsumptionHasNone", 110, {{50000, 0, 'L', "Sprojte L"}}, "", 0}),
    [](const ::testing::TestParamInfo<TLinkCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace kv
