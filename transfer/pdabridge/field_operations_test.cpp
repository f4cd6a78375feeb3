// Creations in the demo member's treatment hierarchy: the caller's fault of kind 2, sequence
// numbers, the parents a creation makes, and the store machine's consumption with its setting.
#include "transfer/pdabridge/field_operations.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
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
#include "transfer/pdabridge/pdabridge_fixture.h"
#include "transfer/pdabridge/unique_ids.h"

namespace kv {
namespace {

constexpr int32_t Year = 2004;

class FieldOperationsTest : public test::PdaBridgeTest {
protected:
    fr::TRec_M_MARKFORBRUG Consumption(int32_t packageId, int32_t lobenr, double amount) {
        auto c = test::NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
        c.MFB_FORBRUGSPAKKE_ID = packageId;
        c.MFB_HOSTAAR = Year;
        c.MFB_LOBENR = lobenr;
        c.MFB_MAENGDE = amount;
        return c;
    }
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
        std::vector<Rec> rows;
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
        std::sort(out.begin(), out.end());
        return out;
    }
    void PutStore(const char* machine) {
        auto s = test::NullRec<fr::TRec_M_GDNLAGER>(M_GDNLAGER);
        s.GLG_ID = 7;
        PutFieldText(s.GLG_EJENDOM_ID, "1234");
        PutFieldText(s.GLG_NAVN, "Gyllebeholder");
        PutFieldText(s.GLG_MASKINFORBRUGREF, machine);
        PutMark(M_GDNLAGER, s);
    }
    void PutSetting(double value) {
        auto d = test::NullRec<fr::TRec_M_DIVERSEPARAMETRE>(M_DIVERSEPARAMETRE);
        PutFieldText(d.DVP_EJENDOM_ID, "1234");
        d.DVP_PARAMETERGRUPPE = 10;
        d.DVP_PARAMETERNR = 0;
        d.DVP_PLANNR = 0;
        d.DVP_VAERDI = value;
        PutMark(M_DIVERSEPARAMETRE, d);
    }
    TUniqueIds ids;
};

TEST_F(FieldOperationsTest, KindNewConsumptionIsAProgramFaultOfTilfojFBPakke) {
    TFieldOperations ops(ids);
    fr::TRec_M_BEHANDLING t{};
    auto p = Package(2, 30);
    try {
        ops.TilfojFBPakke(fbthNytForbrug, 2, t, p);
        FAIL() << "no error";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "¤0 Programfejl: TilfojFBPakke kaldt med parameter fbthNytForbrug");
    }
    EXPECT_EQ(Stored<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE).size(), 1u) << "nothing written";
    EXPECT_EQ(ids.GET_UNIK_MFP_ID(), 3) << "no id used";
}

TEST_F(FieldOperationsTest, AMissingParentRaisesMissingData) {
    TFieldOperations ops(ids);
    fr::TRec_M_BEHANDLING t{};
    auto p = Package(99, 30);
    EXPECT_THROW(
        {
            try {
                ops.TilfojFBPakke(fbthNyPakke, 2, t, p);
            } catch (const EKvMissingData& e) {
                EXPECT_STREQ(e.what(), "¤0 Databasefejl. Behandling:99 kan ikke lokaliseres");
                throw;
            }
        },
        EKvMissingData);
    auto c = Consumption(98, MissingInt, 1);
    int32_t machine = NoMachineConsumption;
    EXPECT_THROW(
        {
            try {
                ops.TilfojForbrug(fbthNytForbrug, 2, t, machine, c, p);
            } catch (const EKvMissingData& e) {
                EXPECT_STREQ(e.what(), "¤0 Databasefejl. ForbrugsPakke:98 kan ikke lokaliseres");
                throw;
            }
        },
        EKvMissingData);
    EXPECT_EQ(Positions(2), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 2}}));
}

TEST_F(FieldOperationsTest, ConsumptionsAppendOrMoveTheLaterOnesUp) {
    TFieldOperations ops(ids);
    fr::TRec_M_BEHANDLING t{};
    fr::TRec_M_MARKFORBRUGSPAKKE p{};
    int32_t machine = NoMachineConsumption;
    // The demo package 2 holds consumptions 2 and 3: a missing position appends, a position past
    // the end is the end.
    auto third = Consumption(2, MissingInt, 10);
    ops.TilfojForbrug(fbthNytForbrug, 2, t, machine, third, p);
    EXPECT_EQ(third.MFB_ID, 4);
    EXPECT_EQ(third.MFB_LOBENR, 3);
    EXPECT_EQ(p.MFP_ID, 2) << "the package answered";
    auto first = Consumption(2, 1, 20);
    ops.TilfojForbrug(fbthNytForbrug, 2, t, machine, first, p);
    EXPECT_EQ(Positions(2), (std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {3, 3}, {4, 4}, {5, 1}}));
    auto last = Consumption(2, 40, 30);
    ops.TilfojForbrug(fbthNytForbrug, 2, t, machine, last, p);
    EXPECT_EQ(last.MFB_LOBENR, 5);
    const auto rows = Stored<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
    const auto stored = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.MFB_ID == 5; });
    ASSERT_NE(stored, rows.end());
    EXPECT_EQ(FieldText(stored->MFB_REDIGERETAF), "PD1");
    EXPECT_EQ(FieldText(stored->MFB_EJENDOM_ID), "1234");
    EXPECT_EQ(stored->MFB_MARKAFGR_ID, 2);
    EXPECT_DOUBLE_EQ(stored->MFB_MAENGDE, 20);
}

TEST_F(FieldOperationsTest, KindsZeroAndOneCreateTheParentsFirst) {
    TFieldOperations ops(ids);
    int32_t machine = NoMachineConsumption;
    fr::TRec_M_BEHANDLING t = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
    fr::TRec_M_MARKFORBRUGSPAKKE p = Package(MissingInt, 30);
    p.MFP_LOBENR = 5;
    auto c = Consumption(MissingInt, 3, 100);
    ops.TilfojForbrug(fbthNyBehandling, 2, t, machine, c, p);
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
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const auto& r : Stored<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE))
        if (r.MFP_BEHANDLING_ID == 4)
            order.emplace_back(r.MFP_ID, r.MFP_LOBENR);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{p.MFP_ID, 2}, {second.MFP_ID, 1}}));
    const auto treatments = Stored<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
    EXPECT_EQ(
        std::count_if(treatments.begin(), treatments.end(), [](const auto& r) { return r.BHD_ID == 4; }), 1);
}

struct TMachineCase {
    const char* name;
    std::optional<double> setting; // the group-10 row, none when unset
    const char* storeMachine;
    int32_t machinePos; // passed in
    int machinesAfterFirst;
};

class FieldOperationsMachineTest : public FieldOperationsTest,
                                   public ::testing::WithParamInterface<TMachineCase> {};

TEST_P(FieldOperationsMachineTest, AStoreSpreadGetsOneMachineConsumptionPerMachineAndTreatment) {
    const TMachineCase& k = GetParam();
    PutStore(k.storeMachine);
    if (k.setting)
        PutSetting(*k.setting);
    TFieldOperations ops(ids);
    fr::TRec_M_BEHANDLING t{};
    auto p = Package(2, 40);
    auto c = Consumption(MissingInt, MissingInt, 25);
    c.MFB_FORBRUGSSPEC = 7;
    int32_t machine = k.machinePos;
    ops.TilfojForbrug(fbthNyPakke, 2, t, machine, c, p);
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
    ASSERT_EQ(static_cast<int>(found.size()), k.machinesAfterFirst);
    if (k.machinesAfterFirst == 0) {
        EXPECT_EQ(machine, k.machinePos == NoMachineConsumption ? NoMachineConsumption : MissingInt);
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

struct TLink {
    int32_t code;
    int32_t part;
    char level;
    const char* machine;
};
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
    auto fertiliser = test::NullRec<fr::TRec_M_HANDGDN>(M_HANDGDN);
    test::OpenHead(fertiliser, 31, 0, 'L', GetKilde('L').c_str());
    fertiliser.HAG_GDNTYP = 2;
    AddToBuffer(M_HANDGDN, fertiliser);

    TFieldOperations ops(ids);
    fr::TRec_M_BEHANDLING t{};
    auto p = Package(2, k.inputType);
    auto c = Consumption(MissingInt, MissingInt, 4);
    if (k.inputType == 30)
        PutFieldText(c.MFB_FORBRUGSTYPEREF, MakeNormRef(31, 0, 'L', GetKilde('L')));
    if (k.variety != 0)
        PutFieldText(c.MFB_FORBRUGSTYPEREF, MakeNormRef(k.variety, 0, 'L', GetKilde('L')));
    int32_t machine = MissingInt;
    ops.TilfojForbrug(fbthNyPakke, 2, t, machine, c, p);

    std::vector<std::string> made;
    int32_t madeType = 0;
    const auto packages = Stored<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
    for (const auto& r : Stored<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG))
        for (const auto& q : packages)
            if (q.MFP_ID == r.MFB_FORBRUGSPAKKE_ID && IsJaArr(q.MFP_MASKINPAKKE)) {
                made.push_back(FieldText(r.MFB_FORBRUGSTYPEREF));
                madeType = q.MFP_FORBRUGSTYPENR;
                EXPECT_EQ(machine, r.MFB_ID);
                EXPECT_TRUE(IsNormFloat(r.MFB_MAENGDE)) << "the amount comes from the norm";
            }
    if (std::string(k.machine).empty()) {
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(machine, MissingInt);
        return;
    }
    EXPECT_EQ(made, std::vector<std::string>{k.machine});
    EXPECT_EQ(madeType, k.machineType);
}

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
