/*
 * Checks how treatments are sorted into the working lists and how a catch crop is found, on small
 * years built by hand. Year is the shared builder: its methods append a treatment, a package or a
 * consumption and return the number the next call needs, so records are made from the treatment
 * downwards. Classify and SowsCatchCrop then pass views of those vectors to the code under test,
 * with a lookup backed by a map and a sink that collects log lines. The lists are compared as
 * pairs in their stored order, so the expected values also fix where pairs of equal key end up.
 */
#include "fieldplan/ravn/treatment_classification.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {
namespace {

// The record is uninitialised until InitRecord fills it, so table must be the one that T
// describes. A test then sets just the fields it is about.
template <class T> T Null(ODBCTableNo table) {
    T r;
    InitRecord(TCatalogueGeneration{FieldGeneration}, table, &r);
    return r;
}

// Text longer than N - 1 bytes is cut. strncpy writes no end mark in that case, so the last byte
// is set separately.
template <size_t N> void SetText(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = 0;
}

// One crop's year with its treatments, packages and consumptions, and a machine table.
class Year {
public:
    // 500 is also the default cropId of Treatment, so treatments belong to this crop unless a test
    // says otherwise. The MAF_TERMIN of 1 comes back as the value of the operation pairs.
    Year() {
        crop.MAF_ID = 500;
        crop.MAF_TERMIN = 1;
    }

    // Returns the ID, not the record number: the first treatment has ID 100 and record number 1.
    // Packages start at 200 and consumptions at 300, so a mix-up of ID and position shows in the
    // results.
    int32_t Treatment(TDateRec date, int32_t cropId = 500) {
        auto t = Null<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        t.BHD_ID = 100 + static_cast<int32_t>(treatments.size());
        t.BHD_MARKAFGR_ID = cropId;
        t.BHD_DATO = date;
        treatments.push_back(t);
        return t.BHD_ID;
    }
    // Takes the treatment's ID but returns the package's record number, counted from 1, because
    // that is what the package lists hold and what Consumption expects.
    int32_t Package(int32_t treatmentId, int32_t type, bool machine, int32_t running = 1) {
        auto p = Null<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
        p.MFP_ID = 200 + static_cast<int32_t>(packages.size());
        p.MFP_BEHANDLING_ID = treatmentId;
        p.MFP_FORBRUGSTYPENR = type;
        SetText(p.MFP_MASKINPAKKE, machine ? "J" : "N");
        p.MFP_LOBENR = running;
        packages.push_back(p);
        return static_cast<int32_t>(packages.size());
    }
    // The consumption's record number.
    int32_t Consumption(int32_t packageNo, const char* ref = "") {
        auto c = Null<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
        c.MFB_ID = 300 + static_cast<int32_t>(consumptions.size());
        // Turns the record number back into the package's ID, which is what links the two records.
        // The package must have been added before.
        c.MFB_FORBRUGSPAKKE_ID = packages[static_cast<size_t>(packageNo - 1)].MFP_ID;
        SetText(c.MFB_FORBRUGSTYPEREF, ref);
        consumptions.push_back(c);
        return static_cast<int32_t>(consumptions.size());
    }
    // The default irrigation of 2 is not the 1 that the irrigation list asks for, so tests that
    // leave it out describe a machine that does not irrigate.
    void Machine(const char* ref, int32_t operation, int32_t incorporation, int32_t irrigation = 2) {
        auto m = Null<fr::TRec_LK_MASKINER>(LK_MASKINER);
        m.L1MAS_OPERATION = operation;
        m.L1MAS_NEDBRINGNING = incorporation;
        m.L1MAS_VANDING = irrigation;
        machines[ref] = m;
    }

    void Classify() {
        const TYearTreatmentRecords year{treatments, packages, consumptions};
        // The lists are not cleared here, so a second call on the same Year would add to the first
        // result.
        EXPECT_TRUE(ClassifyTreatments(crop, year, Lookup(), "7-1", Log(), lists));
    }

    bool SowsCatchCrop() {
        const TYearTreatmentRecords year{treatments, packages, consumptions};
        // The kv:: is needed, as the member of the same name would otherwise hide the free
        // function. 2003 is the harvest year the tests date their treatments against.
        return kv::SowsCatchCrop(crop, year, 2003, Lookup(), "7-1", Log());
    }

    // The lambda reads machines through this, so machines added later are found too, but it must
    // not be used after the Year is gone.
    TMachineLookup Lookup() {
        return [this](const std::string& ref) -> std::optional<fr::TRec_LK_MASKINER> {
            const auto it = machines.find(ref);
            if (it == machines.end())
                return std::nullopt;
            return it->second;
        };
    }
    TConvLogSink Log() {
        return [this](int kind, const std::string& text) { logLines.emplace_back(kind, text); };
    }

    fr::TRec_M_MARKAFGR crop = Null<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
    std::vector<fr::TRec_M_BEHANDLING> treatments;
    std::vector<fr::TRec_M_MARKFORBRUGSPAKKE> packages;
    std::vector<fr::TRec_M_MARKFORBRUG> consumptions;
    std::map<std::string, fr::TRec_LK_MASKINER> machines;
    std::vector<std::pair<int, std::string>> logLines;
    TSubFieldWorkLists lists;
};

// Copies the list into a vector so that one comparison covers count, order, keys and values. Get
// counts from 1.
std::vector<TIntPair> Pairs(const TIntPairList& list) {
    std::vector<TIntPair> out;
    for (int32_t i = 1; i <= list.Count(); ++i)
        out.push_back(list.Get(i));
    return out;
}

// The day part shared by the operation and application keys. A test adds the rest itself: 5000
// plus the operation, or the treatment's record number.
int32_t DayKey(int32_t ravnDate) {
    return RavnDateToDayNo(ravnDate) * 10000;
}

TEST(ClassifyTreatments, ACropWithoutTreatmentsAddsNothing) {
    Year y;
    y.Treatment({2003, 4, 1}, 999); // another crop's
    // 100 is the ID the treatment above received as the first one. The package and its consumption
    // would reach the fertiliser list if the crop were not compared.
    y.Package(100, 30, false);
    y.Consumption(1);
    y.Classify();
    EXPECT_EQ(y.lists.FertiliserApplicationList.Count(), 0);
    EXPECT_TRUE(y.logLines.empty());
}

TEST(ClassifyTreatments, EachConsumptionTypeFeedsItsListOnlyWithTheRightPackageKind) {
    Year y;
    const int32_t t = y.Treatment({2003, 4, 10});
    y.Machine("PLOV", 7, 1);
    // The missing operation and the incorporation of 2 leave this machine with irrigation alone to
    // report.
    y.Machine("VAND", RavnMissing, 2, 1);
    const int32_t plough = y.Consumption(y.Package(t, 10, true), "PLOV");
    const int32_t water = y.Consumption(y.Package(t, 105, true), "VAND");
    y.Package(t, 45, true);
    const int32_t spray = y.Consumption(y.Package(t, 50, false));
    const int32_t fert = y.Consumption(y.Package(t, 30, false));
    y.Package(t, 25, true);
    const int32_t manure = y.Consumption(y.Package(t, 40, false));
    // The wrong package kind feeds nothing.
    y.Consumption(y.Package(t, 10, false), "PLOV");
    // Types 40 and 30 count just in packages that are not machine packages, and type 10 just in
    // those that are. These three have the flag turned round, so the exact comparisons below would
    // show an extra pair if it were ignored.
    y.Consumption(y.Package(t, 40, true));
    y.Consumption(y.Package(t, 30, true));
    y.Classify();

    const int32_t d = 20030410;
    // Operation 7 gives the day's key plus 5007, and the value 1 is the crop's MAF_TERMIN, not a
    // consumption number.
    EXPECT_EQ(Pairs(y.lists.OperationList), (std::vector<TIntPair>{{DayKey(d) + 5000 + 7, 1}}));
    EXPECT_EQ(Pairs(y.lists.IncorporationList), (std::vector<TIntPair>{{d, plough}}));
    EXPECT_EQ(Pairs(y.lists.IrrigationList), (std::vector<TIntPair>{{d, water}}));
    // Packages are numbered in the order they were added: plough 1, water 2, type 45 is 3, spray
    // 4, fertiliser 5 and type 25 is 6. Hence 3 here and 6 in the next line.
    EXPECT_EQ(Pairs(y.lists.TreatmentTechniquePackages), (std::vector<TIntPair>{{t, 3}}));
    EXPECT_EQ(Pairs(y.lists.ApplicationMethodPackages), (std::vector<TIntPair>{{t, 6}}));
    // The 1 added to the day's key is the record number of the year's single treatment. The value
    // is the consumption's record number.
    EXPECT_EQ(Pairs(y.lists.PesticideApplicationList), (std::vector<TIntPair>{{DayKey(d) + 1, spray}}));
    EXPECT_EQ(Pairs(y.lists.FertiliserApplicationList), (std::vector<TIntPair>{{DayKey(d) + 1, fert}}));
    EXPECT_EQ(Pairs(y.lists.ManureApplicationList), (std::vector<TIntPair>{{DayKey(d) + 1, manure}}));
    EXPECT_TRUE(y.logLines.empty());
}

TEST(ClassifyTreatments, TwoTreatmentsOnOneDateAreVisitedHigherRecordFirst) {
    Year y;
    const int32_t t1 = y.Treatment({2003, 5, 2});
    const int32_t t2 = y.Treatment({2003, 5, 2});
    y.Machine("HARVE", RavnMissing, 1);
    const int32_t c1 = y.Consumption(y.Package(t1, 10, true), "HARVE");
    // The unknown machines add no pair. They are there for their log lines, which show the order
    // in which the treatments were visited.
    y.Consumption(y.Package(t1, 10, true), "UKENDT-A");
    const int32_t c2 = y.Consumption(y.Package(t2, 10, true), "HARVE");
    y.Consumption(y.Package(t2, 10, true), "UKENDT-B");
    y.Classify();

    // The second treatment first: its pair is added first and so ends after the first's.
    EXPECT_EQ(Pairs(y.lists.IncorporationList), (std::vector<TIntPair>{{20030502, c1}, {20030502, c2}}));
    ASSERT_EQ(y.logLines.size(), 2u);
    // UKENDT-B belongs to the second treatment and is logged first, so the higher record number
    // was visited first.
    EXPECT_EQ(y.logLines[0],
              (std::pair<int, std::string>{3, "Kunne ikke finde post i LK_MASKINER: UKENDT-B Pr. "
                                              "20030502 på mark: 7-1"}));
    EXPECT_EQ(y.logLines[1].second,
              "Kunne ikke finde post i LK_MASKINER: UKENDT-A Pr. 20030502 på mark: 7-1");
    // Operation -99 with incorporation: no operation pair.
    EXPECT_EQ(y.lists.OperationList.Count(), 0);
}

TEST(ClassifyTreatments, AMissingMachineSkipsOnlyItsConsumption) {
    Year y;
    const int32_t t = y.Treatment({2003, 3, 1});
    // Operation 2 gives a key ending in 5002, while the incorporation of 2 is not 1 and adds no
    // pair.
    y.Machine("GOD", 2, 2);
    // Both consumptions hang on one package and the missing machine comes first, so the operation
    // pair proves that the visit went on after the miss.
    const int32_t p = y.Package(t, 15, true);
    y.Consumption(p, "VÆK");
    y.Consumption(p, "GOD");
    y.Classify();
    EXPECT_EQ(Pairs(y.lists.OperationList), (std::vector<TIntPair>{{DayKey(20030301) + 5002, 1}}));
    ASSERT_EQ(y.logLines.size(), 1u);
    EXPECT_EQ(y.logLines[0].first, 3);
}

TEST(ClassifyTreatments, PackagesGoByRunningNumberAndTheFirstPackageOfAKeyStays) {
    Year y;
    const int32_t t = y.Treatment({2003, 6, 1});
    y.Machine("A", 1, 1);
    const int32_t late = y.Consumption(y.Package(t, 10, true, 9), "A");
    const int32_t early = y.Consumption(y.Package(t, 10, true, 2), "A");
    // This is package 3 and the next is package 4, both under the same treatment. The list refuses
    // the second pair of a key, so 3 stays.
    const int32_t firstMethod = y.Package(t, 25, true);
    y.Package(t, 25, true);
    y.Classify();
    // Running number 2 before 9: 'early' is added first and so stands after 'late'.
    EXPECT_EQ(Pairs(y.lists.IncorporationList), (std::vector<TIntPair>{{20030601, late}, {20030601, early}}));
    EXPECT_EQ(Pairs(y.lists.ApplicationMethodPackages), (std::vector<TIntPair>{{t, firstMethod}}));
}

TEST(ClassifyTreatments, ATreatmentWithoutDateIsLoggedAndSkipped) {
    Year y;
    // The package below would feed the fertiliser list if the treatment had a date. The treatment
    // is dropped before its packages are looked at, leaving one line of kind 2.
    const int32_t t = y.Treatment(MissingDate);
    y.Consumption(y.Package(t, 30, false));
    y.Classify();
    EXPECT_EQ(y.lists.FertiliserApplicationList.Count(), 0);
    ASSERT_EQ(y.logLines.size(), 1u);
    EXPECT_EQ(y.logLines[0], (std::pair<int, std::string>{2, "Behandling mangler dato på mark: 7-1"}));
}

TEST(ClassifyTreatments, ClearEmptiesEveryListAndKeepsTheOrderRules) {
    Year y;
    const int32_t t = y.Treatment({2003, 6, 1});
    y.Package(t, 25, true);
    y.Classify();
    y.lists.Clear();
    EXPECT_EQ(y.lists.ApplicationMethodPackages.Count(), 0);
    // Pairs are added straight to the lists to see whether the duplicate rules outlive Clear. The
    // package list drops the second pair of key 5, while the operation list keeps both with the
    // later one in front.
    y.lists.ApplicationMethodPackages.Add({5, 1});
    y.lists.ApplicationMethodPackages.Add({5, 2});
    y.lists.OperationList.Add({5, 1});
    y.lists.OperationList.Add({5, 2});
    EXPECT_EQ(Pairs(y.lists.ApplicationMethodPackages), (std::vector<TIntPair>{{5, 1}}));
    EXPECT_EQ(Pairs(y.lists.OperationList), (std::vector<TIntPair>{{5, 2}, {5, 1}}));
}

TEST(SowsCatchCrop, ASowingMachineOfTheYearUpTo20AugustSowsTheCatchCrop) {
    struct Case {
        TDateRec date;
        int32_t packageType;
        bool machinePackage;
        int32_t operation;
        bool sows;
    } cases[] = {
        {{2003, 8, 20}, 15, true, 1, true},  // the last day
        {{2003, 8, 21}, 15, true, 1, false}, // too late
        {{2002, 8, 1}, 15, true, 1, false},  // the year before
        {{2003, 4, 1}, 10, true, 1, false},  // a soil-work package
        {{2003, 4, 1}, 15, false, 1, false}, // no machine package
        {{2003, 4, 1}, 15, true, 2, false},  // a machine that does not sow
    };
    for (const Case& c : cases) {
        // Adds the date to a failure message, as the loop runs the same expectations for each
        // case.
        SCOPED_TRACE(DateRecToRavnDate(c.date));
        Year y;
        y.Machine("SÅ", c.operation, 2);
        // Built from the inside out: Treatment gives the ID, Package its record number, and
        // Consumption ties the machine reference to that package.
        y.Consumption(y.Package(y.Treatment(c.date), c.packageType, c.machinePackage), "SÅ");
        EXPECT_EQ(y.SowsCatchCrop(), c.sows);
        // The machine is known in each case, so a refusal for date, type, package kind or
        // operation leaves no log line.
        EXPECT_TRUE(y.logLines.empty());
    }
}

TEST(SowsCatchCrop, AMachineWithoutLinkIsLoggedAndTheSearchGoesOn) {
    Year y;
    y.Machine("SÅ", 1, 2);
    const int32_t p = y.Package(y.Treatment({2003, 5, 1}), 15, true);
    // The unknown machine stands before the sowing one in the same package, so the search has to
    // log it and go on to find the hit.
    y.Consumption(p, "VÆK");
    y.Consumption(p, "SÅ");
    // ANDEN is not in the machine table. Had the other crop's treatment been examined before the
    // hit, a second line would stand in the log.
    y.Consumption(y.Package(y.Treatment({2003, 5, 1}, 999), 15, true), "ANDEN"); // another crop's
    EXPECT_TRUE(y.SowsCatchCrop());
    ASSERT_EQ(y.logLines.size(), 1u);
    EXPECT_EQ(y.logLines[0], (std::pair<int, std::string>{
                                 3, "Kunne ikke finde post i LK_MASKINER: VÆK Pr. 20030501 på mark: 7-1"}));
}

} // namespace
} // namespace kv
