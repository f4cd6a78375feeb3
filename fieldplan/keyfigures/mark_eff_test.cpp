/*
 * Checks the manure effects per hectare against rows written to the field buffers. The fixture
 * builds a field with its soil, crop, treatment and consumption, and each test adds the manure
 * events it needs, or leaves them out, before the engine is created. The figures are then asked
 * through the engine, and the log shows how often a missing event was looked for. The cases cover
 * the factor limits, the search in neighbouring years, missing or zero input, recomputation after
 * a write, and the exceptions.
 */
#include "fieldplan/keyfigures/mark_eff.h"

#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

// All ids derive from one number n, which keeps several cases apart in the same buffers. For n = 1
// they are field 1, sub-field 10, crop 100, event 51 and consumption 2001.
class MarkEffTest : public test::KeyFigureDataTest {
protected:
    // Field n with sub-field 10n, crop 100n of spring barley in year, soil JB jb in layer 1, and one
    // manure consumption (id n + 2000) of event 50 + n on area ha treated on date.
    int32_t PutManuredCrop(int32_t n, int32_t year, int32_t jb, TDateRec date, double area) {
        PutField(n, n, 1990);
        PutSubField(n * 10, n, 1, 1990, MissingInt);
        PutSubFieldYear(n * 10, year, 10.0);
        PutCrop(n * 100, n * 10, 1, year, byg);
        PutSoil(n, 1, jb);
        // The event id goes in as the text of the type reference, which the code under test turns
        // back into a number. The event itself is not written here; a test that wants one adds it
        // under 50 + n.
        PutTreatment(n, n * 100, year, date, area, 40, std::to_string(50 + n), MissingInt);
        return n + 2000;
    }
    // The event of the derived case: N -1000, P -200, K -800, Mg -50, S -30, utilisation "60".
    void PutDerivedEvent(int32_t id, int32_t year, double n = -1000) {
        auto e = Event(id, year, 0, test::D(year - 1, 9, 1), test::D(year - 1, 9, 1), "60");
        // The amounts are negative because the effects turn the sign. A test passes 0 for n to get
        // an event without nitrogen but with the other nutrients.
        e.GHN_N = n;
        e.GHN_P = -200;
        e.GHN_K = -800;
        e.GHN_MG = -50;
        e.GHN_S = -30;
        PutEvent(e);
    }
    void SetUp() override {
        KeyFigureDataTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // before any row is written.
        if (IsSkipped())
            return;
        // The crops refer to this standard crop. Without it the planned utilisation, and with it
        // the N effect, would be missing.
        PutStdCrop(101, "Vårbyg", test::D(1990, 1, 1));
    }
    const std::string byg = MakeNormRef(101, 0, 'L', "QV");
};

TEST_F(MarkEffTest, FactorsByYearSoilAndTreatmentDate) {
    if (IsSkipped())
        return;
    // The rows sit on both sides of each limit: K goes from 64 to 72 between 1999 and 2001, and P
    // from 16 to 18 between 2001 and 2002. The last three rows have soil 1, where K is 40 on the
    // first and last day of the autumn and 72 on the day after.
    const struct {
        int32_t year, jb;
        TDateRec date;
        std::array<int32_t, 5> eff;
    } cases[] = {
        {1999, 4, test::D(1999, 4, 1), {60, 16, 64, 4, 3}},
        {2001, 4, test::D(2001, 4, 1), {60, 16, 72, 4, 3}},
        {2002, 4, test::D(2002, 4, 1), {60, 18, 72, 4, 3}},
        {2002, 1, test::D(2001, 8, 1), {60, 18, 40, 4, 3}},
        {2002, 1, test::D(2002, 1, 1), {60, 18, 72, 4, 3}},
        {2002, 1, test::D(2001, 12, 31), {60, 18, 40, 4, 3}},
    };
    int32_t n = 0;
    std::vector<int32_t> ids;
    for (const auto& c : cases) {
        ++n;
        ids.push_back(PutManuredCrop(n, c.year, c.jb, c.date, 10.0));
        PutDerivedEvent(50 + n, c.year);
    }
    CreateAtE();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(engine->ntMarkEff().EffekterAfrundet(MissingInt, ids[i], c.year), c.eff) << i;
        // This second question is answered from the record the effects just stored, so it also
        // shows that the total and the field were kept with it.
        const TMarkforbrugEffekt info = engine->nxMarkforbrugInfo().Info(MissingInt, ids[i], c.year);
        EXPECT_EQ(info.NTotalPrHa, 100) << i;
        EXPECT_EQ(info.MarkId, static_cast<int32_t>(i + 1)) << "found through the crop's sub-field";
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(MarkEffTest, EventYearsMissingNitrogenAndMissingEvents) {
    if (IsSkipped())
        return;
    const int32_t earlier = PutManuredCrop(1, 2003, 4, test::D(2003, 4, 1), 10.0);
    // The search for harvest year 2003 tries 2003 and 2004 first and then finds the event under
    // 2002, with the factors still those of 2003.
    PutDerivedEvent(51, 2002); // only under the year before
    const int32_t noN = PutManuredCrop(2, 2003, 4, test::D(2003, 4, 1), 10.0);
    PutDerivedEvent(52, 2003, 0);
    const int32_t none = PutManuredCrop(3, 2003, 4, test::D(2003, 4, 1), 10.0);
    // Consumption 3 gets no event, while this one has an event but nothing to divide by. The first
    // must give zeros and the second missing values.
    const int32_t noArea = PutManuredCrop(4, 2003, 4, test::D(2003, 4, 1), 0.0);
    PutDerivedEvent(54, 2003);
    CreateAtE();
    TntMarkEff& eff = engine->ntMarkEff();
    EXPECT_EQ(eff.EffekterAfrundet(MissingInt, earlier, 2003), (std::array<int32_t, 5>{60, 18, 72, 4, 3}));

    // Only the N effect depends on the percentage, so P is still 200 * 0.9 / 10 = 18.
    const std::array<double, 5> withoutN = eff.Effekter(MissingInt, noN, 2003);
    EXPECT_EQ(withoutN[0], MissingFloat) << "no N: no planned utilisation";
    EXPECT_DOUBLE_EQ(withoutN[1], 18);
    EXPECT_EQ(engine->ntPlanlagtUdnytPct().Value(noN, 2003), MissingFloat);
    EXPECT_DOUBLE_EQ(engine->ntPlanlagtUdnytPct().Value(earlier, 2003), 60);

    EXPECT_EQ(eff.Effekter(MissingInt, none, 2003), (std::array<double, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(engine->nxMarkforbrugInfo().Info(MissingInt, none, 2003).NTotalPrHa, 0);
    // Two questions about consumption 3 leave one line, as the zero record is held after the
    // first. The events of the other three were found and add nothing.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, "CalcPlanlagtUdnytPct: HusdyrGdnHaend 53 i år 2003 ikke fundet.");

    const TMarkforbrugEffekt zero = engine->nxMarkforbrugInfo().Info(MissingInt, noArea, 2003);
    for (double v : {zero.NEff, zero.PEff, zero.KEff, zero.MgEff, zero.SEff})
        EXPECT_EQ(v, MissingFloat) << "treated area 0";
    EXPECT_EQ(zero.NTotalPrHa, MissingInt);
}

TEST_F(MarkEffTest, AConsumptionIsComputedOnceUntilASourceChanges) {
    if (IsSkipped())
        return;
    const int32_t none = PutManuredCrop(1, 2003, 4, test::D(2003, 4, 1), 10.0);
    CreateAtE();
    TntMarkEff& eff = engine->ntMarkEff();
    eff.Effekter(MissingInt, none, 2003);
    eff.Effekter(MissingInt, none, 2003);
    EXPECT_EQ(log.size(), 1u) << "the missing event is looked for once";
    // Event 99 has nothing to do with the consumption, which refers to event 51. Any write to the
    // events drops the held records, and as 51 is still missing the new search logs a second line.
    auto e = Event(99, 2003, 0, test::D(2003, 3, 1), test::D(2003, 3, 1));
    ASSERT_TRUE(BufferOf<TDBBHusdyrGdnHaend>(SlotOfTable(M_HUSDYRGDNHAEND))->InsertEvent(&e, 2003));
    eff.Effekter(MissingInt, none, 2003);
    EXPECT_EQ(log.size(), 2u) << "a write to the events computes it again";
}

TEST_F(MarkEffTest, ATypeReferenceThatIsNoNumberRaises) {
    if (IsSkipped())
        return;
    // The rows are written one by one because PutManuredCrop would give a numeric type reference.
    // Treatment 1 again leads to consumption 2001.
    PutField(1, 1, 1990);
    PutSubField(10, 1, 1, 1990, MissingInt);
    PutCrop(100, 10, 1, 2003, byg);
    PutSoil(1, 1, 4);
    PutTreatment(1, 100, 2003, test::D(2003, 4, 1), 10.0, 40, "gylle", MissingInt);
    CreateAtE();
    EXPECT_THROW(engine->ntMarkEff().Effekter(MissingInt, 2001, 2003), EConvertError);
    // The unknown consumption fails on the first read, before any type reference is converted,
    // hence the other exception type.
    EXPECT_THROW(engine->ntMarkEff().Effekter(MissingInt, 9999, 2003), EKvMissingData) << "no consumption";
}

} // namespace
} // namespace kv
