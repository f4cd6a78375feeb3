// The conversion's golden property-years converted by the Ravnport program itself, a process of
// its own on a fresh base folder, as the operator runs it: the target holds the rows the
// conversion's own tests expect, in every table. The target is a SQLite file, and a PostgreSQL
// schema in the server build (label postgres).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/odbc/odbc_layer.h"
#include "fieldplan/ravn/ravn_expected_tables.h"
#include "fieldplan/ravnport/ravnport_base_folder_test_support.h"
#include "platform/file_version.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// The day the runs take for today: harvest year 2003, the golden years' year.
constexpr const char* Today = "2003-03-01";

// The source rows of the golden years whose crop is grazed and takes manure of group 1.
constexpr const char* GrazedCrop =
    "UPDATE LK_AFGROEDETYPE SET L1AGT_UDBINDGRP = 1, L1AGT_NYTTEGRP = 1 WHERE L1AGT_NORMNR = 10";

struct GoldenYear {
    const char* set;
    std::vector<const char*> fixtures;
    bool grazedCrop;
};

void PrintTo(const GoldenYear& year, std::ostream* out) {
    *out << year.set;
}

// As the conversion's tests build them; "full" has four holdings and two stores.
const std::vector<GoldenYear>& GoldenYears() {
    static const std::vector<GoldenYear> years = {
        {"minimal", {"minimal.txt"}, false},
        {"field", {"minimal.txt", "field.txt", "applications.txt", "grazing.txt", "harvest.txt"}, true},
        {"manure", {"minimal.txt", "manure.txt"}, false},
        {"full",
         {"minimal.txt", "field.txt", "applications.txt", "grazing.txt", "harvest.txt", "manure.txt"},
         true},
    };
    return years;
}

const GoldenYear& Golden(const std::string& set) {
    for (const GoldenYear& year : GoldenYears())
        if (set == year.set)
            return year;
    throw std::logic_error(set);
}

class GoldenYearsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto why = kvtest::MissingServer())
            GTEST_SKIP() << *why;
        base_ = std::make_unique<kvtest::RavnportBaseFolder>();
        layer_.Catalogue = TCatalogueGeneration{FieldGeneration};
    }

    // The golden year's rows in the member's field database (a copy of the demo base's), with the
    // monitoring information of 2003 in catchment 12; the source's rows only with withSource.
    void PlantGoldenYear(const GoldenYear& year, const std::string& member, bool withSource = true) {
        if (member != "4711") {
            fs::create_directories(base_->PropertyMarkdb(member).parent_path());
            fs::copy_file(base_->WorkingMarkdb(), base_->PropertyMarkdb(member),
                          fs::copy_options::overwrite_existing);
        }
        const auto rows = withSource ? kvtest::PlantedRows::All : kvtest::PlantedRows::FieldDatabase;
        for (const char* fixture : year.fixtures)
            base_->Plant(std::string(KV_RAVN_TESTDATA_DIR) + "/" + fixture, member, rows);
        base_->Plant(std::string(KV_RAVNPORT_TESTDATA_DIR) + "/run.txt", member, rows);
        if (member != "4711")
            base_->MoveRowsTo(member);
        base_->AddMember(member, "Gård " + member);
    }

    // The property row's values the program's run sets itself: today's date, the program's version
    // and the source's RAVN version, which this source does not hold.
    static std::map<std::string, std::string> RunColumns() {
        std::map<std::string, std::string> columns{{"DAEJD_RAVN_VERSION", "-1"},
                                                   {"DAEJD_INDDATO", "20030301"}};
        std::string version;
        EXPECT_TRUE(GetFileVersionText(KV_RAVNPORT_PROGRAM, version));
        std::istringstream parts(version);
        std::string part;
        for (int i = 1; std::getline(parts, part, '.'); ++i)
            columns["DAEJD_PROG_VERSION" + std::to_string(i)] = part;
        EXPECT_EQ(columns.size(), 6u) << version;
        return columns;
    }

    // The log lines of one property-year, from its START to its SLUT line.
    static std::vector<std::string> YearLines(const std::vector<std::string>& lines, const std::string& member) {
        std::vector<std::string> year;
        bool in = false;
        for (const std::string& line : lines) {
            in = in || line.find("START RAVN Konvertering af ejendom: " + member) != std::string::npos;
            if (in)
                year.push_back(line);
            if (in && line.find("SLUT  RAVN Konvertering af ejendom: " + member) != std::string::npos)
                break;
        }
        return year;
    }

    // The golden log with the run's time before its kind-0 lines.
    static std::vector<std::string> ExpectedLog(const std::string& set) {
        std::vector<std::string> lines = test::RavnExpectedLines("expected/" + set + "/log.txt");
        for (std::string& line : lines)
            if (line.rfind("2003-11-05 14:07 ", 0) == 0)
                line.replace(0, 16, "2003-03-01 00:00");
        return lines;
    }

    // The first store's events with their first two manure-type shares, as the member's field
    // database holds them after the run.
    std::vector<std::string> EventShares(const std::string& member) const {
        SqliteDatabase db(base_->PropertyMarkdb(member), SqliteOpenMode::ReadOnly, 5000);
        SqliteStatement query(db, "SELECT GHN_ID, GHN_WMT_GDNTYPER_01, GHN_WMT_GDNTYPER_02 FROM M_HUSDYRGDNHAEND "
                                  "WHERE GHN_GDNLAGER_ID = 1 AND GHN_ID > 100 ORDER BY GHN_ID");
        std::vector<std::string> lines;
        while (query.Step()) {
            char text[96];
            std::snprintf(text, sizeof text, "%lld\t%.6g\t%.6g", static_cast<long long>(query.ColumnInt64(0)),
                          query.ColumnDouble(1), query.ColumnDouble(2));
            lines.push_back(text);
        }
        return lines;
    }

    std::unique_ptr<kvtest::RavnportBaseFolder> base_;
    TODBCLayer layer_;
};

class GoldenYearRunTest : public GoldenYearsRunTest, public ::testing::WithParamInterface<GoldenYear> {};

TEST_P(GoldenYearRunTest, TheProgramConvertsTheYearAsTheConversionDoes) {
    const GoldenYear& year = GetParam();
    PlantGoldenYear(year, "4711");
    if (year.grazedCrop)
        kvtest::RavnportBaseFolder::Execute(base_->Source(), GrazedCrop);
    const std::vector<std::string> lines = base_->ConvertThroughRavnport(Today);
    EXPECT_THAT(lines, Not(Contains(HasSubstr("IKKE konverteret"))));
    EXPECT_EQ(YearLines(lines, "4711"), ExpectedLog(year.set));
    const auto target = base_->OpenTarget(layer_);
    test::ExpectRavnTables(&target, layer_, year.set, RunColumns());
    // The balance's shares went back into the property's own field database.
    const std::vector<std::string> shares = test::RavnExpectedLines(std::string("expected/") + year.set + "/shares.txt");
    if (!shares.empty()) {
        EXPECT_EQ(EventShares("4711"), shares);
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenYearRunTest, ::testing::ValuesIn(GoldenYears()),
                         [](const ::testing::TestParamInfo<GoldenYear>& tested) {
                             return std::string(tested.param.set);
                         });

// The norm files hold their blocks in another order than the one this build writes: every table is
// found by its name, and the year converts as it does from files in order.
TEST_F(GoldenYearsRunTest, NormFilesWithTheirBlocksInAnotherOrderConvertTheSame) {
    for (const fs::path& file : {base_->ClosedNorms(), base_->NationalOpenNorms(), base_->AdviserOpenNorms()})
        kvtest::RavnportBaseFolder::ReverseBlocks(file);
    PlantGoldenYear(Golden("full"), "4711");
    kvtest::RavnportBaseFolder::Execute(base_->Source(), GrazedCrop);
    const std::vector<std::string> lines = base_->ConvertThroughRavnport(Today);
    EXPECT_EQ(YearLines(lines, "4711"), ExpectedLog("full"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("IKKE konverteret"))));
    const auto target = base_->OpenTarget(layer_);
    test::ExpectRavnTables(&target, layer_, "full", RunColumns());
}

// Three properties of a base with golden years of the grazed crop, the first of which fails half-way
// (its field database has lost its field years).
TEST_F(GoldenYearsRunTest, APropertyThatFailsLeavesTheOthersConvertedAndItselfUntouched) {
    // The source holds the rows of every golden year once.
    PlantGoldenYear(Golden("full"), "4711");
    PlantGoldenYear(Golden("full"), "4710", false);
    PlantGoldenYear(Golden("field"), "4713", false);
    kvtest::RavnportBaseFolder::Execute(base_->Source(), GrazedCrop);
    kvtest::RavnportBaseFolder::Execute(base_->PropertyMarkdb("4710"), "DELETE FROM M_MARKAAR");
    const std::string failed = kvtest::RavnportBaseFolder::Bytes(base_->PropertyMarkdb("4710"));
    const std::vector<std::string> lines = base_->ConvertThroughRavnport(Today);
    EXPECT_THAT(lines, Contains("*** Ejendom: 4710 IKKE konverteret"));
    EXPECT_THAT(lines, Not(Contains("*** Ejendom: 4711 IKKE konverteret")));
    EXPECT_THAT(lines, Not(Contains("*** Ejendom: 4713 IKKE konverteret")));
    EXPECT_EQ(YearLines(lines, "4711"), ExpectedLog("full"));
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_EJENDOM WHERE DAEJD_EJDNR = 4713"), "1");
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER WHERE DAMRK_EJDID IN (SELECT L2EJD_EJDID FROM "
                                  "LK_EJENDOM WHERE L2EJD_EJENDOM_ID = '4713')"),
              "2");
    // Without 4713's rows (its link rows name it, its other rows' ids begin with its property ids) the
    // target holds 4711's golden year alone: nothing of 4710's year is left behind.
    const auto target = base_->OpenTarget(layer_);
    std::vector<std::string> others;
    for (const std::string& row : test::DumpRavnTable(&target, LK_EJENDOM, layer_))
        if (row.find("\t4713\t") != std::string::npos)
            others.push_back(row.substr(row.rfind('\t') + 1));
    ASSERT_EQ(others.size(), 3u);
    const auto ofOthers = [&others](const std::string& row) {
        if (row.find("\t4713\t") != std::string::npos)
            return true;
        const std::string id = row.substr(0, row.find('\t'));
        for (const std::string& property : others)
            if (id.rfind(property, 0) == 0 && (id.size() - property.size()) % 2 == 0)
                return true;
        return false;
    };
    for (ODBCTableNo table : test::RavnTargetAndLinkTables()) {
        std::vector<std::string> rows = test::DumpRavnTable(&target, table, layer_);
        rows.erase(std::remove_if(rows.begin() + 1, rows.end(), ofOthers), rows.end());
        std::vector<std::string> golden = test::WithColumns(
            test::RavnExpectedLines(std::string("expected/full/") + ODBCTableNames[table] + ".tsv"), RunColumns());
        if (golden.empty())
            golden.push_back(rows.front());
        EXPECT_EQ(rows, golden) << ODBCTableNames[table];
    }
    EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(base_->PropertyMarkdb("4710")), failed);
}

std::string Joined(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields)
        line += (line.empty() ? "" : "\t") + field;
    return line;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// One property's rows of a run over several, in the terms of its golden year converted alone as
// 4711: the link rows that name it, the target rows under its property ids, and the link rows of
// the other property its golden year names (4800, an earlier owner of a field); every id that
// begins with one of those property ids begins with the golden run's, and the member is 4711.
class GoldenTermsOf {
public:
    GoldenTermsOf(const std::string& member, const std::string& set, const std::vector<std::string>& linkRows)
        : member_(member) {
        for (const std::string& line : test::RavnExpectedLines("expected/" + set + "/LK_EJENDOM.tsv")) {
            const std::vector<std::string> golden = test::RavnFields(line);
            if (golden.size() != 5 || golden[0] == "L2EJD_OPLNR")
                continue;
            const std::string owner = golden[2] == "4711" ? member : golden[2];
            if (owner != member)
                others_.push_back(owner);
            bool found = false;
            for (const std::string& row : linkRows) {
                const std::vector<std::string> actual = test::RavnFields(row);
                if (actual.size() == 5 && actual[0] == golden[0] && actual[1] == golden[1] &&
                    actual[2] == owner) {
                    ids_[actual[4]] = golden[4];
                    found = true;
                }
            }
            EXPECT_TRUE(found) << member << " has no property id of " << line;
        }
    }

    // The property's rows of a dumped table (its line of column names first), sorted.
    std::vector<std::string> Rows(ODBCTableNo table, const std::vector<std::string>& dumped) const {
        const bool link = std::string(ODBCTableNames[table]).rfind("LK_", 0) == 0;
        std::vector<std::string> rows;
        for (auto line = dumped.begin() + 1; line != dumped.end(); ++line) {
            std::vector<std::string> fields = test::RavnFields(*line);
            const bool ours = link ? fields[2] == member_ ||
                                         std::find(others_.begin(), others_.end(), fields[2]) != others_.end()
                                   : PropertyIdOf(fields[0]) != nullptr;
            if (!ours)
                continue;
            for (std::string& field : fields) {
                if (const std::string* golden = PropertyIdOf(field))
                    field = *golden + field.substr(6);
                else
                    field = Replaced(field, member_, "4711");
            }
            // The property's sequence number of its year is the last part of its id.
            if (table == LK_EJENDOM)
                fields[3] = std::to_string(std::stoi(fields[4].substr(4)));
            rows.push_back(Joined(fields));
        }
        std::sort(rows.begin(), rows.end());
        rows.insert(rows.begin(), dumped.front());
        return rows;
    }

    std::vector<std::string> LogLines(const std::vector<std::string>& lines) const {
        std::vector<std::string> ours;
        for (const std::string& line : lines)
            ours.push_back(Replaced(line, member_, "4711"));
        return ours;
    }

private:
    // The golden property id that an id of the run begins with (its first six digits); nullptr
    // when it begins with none of this property's.
    const std::string* PropertyIdOf(const std::string& field) const {
        if (field.size() < 6 ||
            !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return nullptr;
        const auto id = ids_.find(field.substr(0, 6));
        return id != ids_.end() ? &id->second : nullptr;
    }

    std::string member_;
    std::vector<std::string> others_;
    std::map<std::string, std::string> ids_;
};

// The golden years of one run, property after property (members 4711, 4712, 4713 in that order).
struct MixedRun {
    std::vector<const char*> sets;
};

void PrintTo(const MixedRun& run, std::ostream* out) {
    for (const char* set : run.sets)
        *out << set << " ";
}

class MixedRunTest : public GoldenYearsRunTest, public ::testing::WithParamInterface<MixedRun> {};

// Whatever was converted before, each property's rows are those of its own year converted alone:
// nothing of one property's treatments, stores or holdings reaches the next.
TEST_P(MixedRunTest, EveryPropertyGetsTheRowsOfItsOwnYearAlone) {
    const std::vector<const char*>& sets = GetParam().sets;
    std::vector<std::string> members;
    std::vector<std::string> sourceFixtures;
    bool grazedCrop = false;
    for (size_t i = 0; i < sets.size(); ++i) {
        const GoldenYear& year = Golden(sets[i]);
        members.push_back(std::to_string(4711 + i));
        PlantGoldenYear(year, members.back(), false);
        grazedCrop = grazedCrop || year.grazedCrop;
        for (const char* fixture : year.fixtures)
            if (std::find(sourceFixtures.begin(), sourceFixtures.end(), fixture) == sourceFixtures.end())
                sourceFixtures.push_back(fixture);
    }
    // The source holds the monitoring programme's rows of every year once.
    for (const std::string& fixture : sourceFixtures)
        base_->Plant(std::string(KV_RAVN_TESTDATA_DIR) + "/" + fixture, "4711", kvtest::PlantedRows::Source);
    for (size_t i = 1; i < members.size(); ++i)
        base_->CopySourceRowsTo(members[i]);
    if (grazedCrop)
        kvtest::RavnportBaseFolder::Execute(base_->Source(), GrazedCrop);

    const std::vector<std::string> lines = base_->ConvertThroughRavnport(Today);
    EXPECT_THAT(lines, Not(Contains(HasSubstr("IKKE konverteret"))));
    const auto target = base_->OpenTarget(layer_);
    const std::vector<std::string> linkRows = test::DumpRavnTable(&target, LK_EJENDOM, layer_);
    for (size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(members[i] + " (" + sets[i] + ")");
        const GoldenTermsOf terms(members[i], sets[i], linkRows);
        EXPECT_EQ(terms.LogLines(YearLines(lines, members[i])), ExpectedLog(sets[i]));
        for (ODBCTableNo table : test::RavnTargetAndLinkTables()) {
            const std::vector<std::string> rows =
                terms.Rows(table, test::DumpRavnTable(&target, table, layer_));
            std::vector<std::string> golden =
                test::WithColumns(test::RavnExpectedLines(std::string("expected/") + sets[i] + "/" +
                                                          ODBCTableNames[table] + ".tsv"),
                                  RunColumns());
            if (golden.empty())
                golden.push_back(rows.front());
            EXPECT_EQ(rows, golden) << ODBCTableNames[table];
        }
        const std::vector<std::string> shares =
            test::RavnExpectedLines(std::string("expected/") + sets[i] + "/shares.txt");
        if (!shares.empty()) {
            EXPECT_EQ(EventShares(members[i]), shares);
        }
    }
}

// A year without treatments, stores or holdings beside the whole year, in both orders, and the
// store year's beside them.
INSTANTIATE_TEST_SUITE_P(Golden, MixedRunTest,
                         ::testing::Values(MixedRun{{"minimal", "full"}}, MixedRun{{"full", "minimal"}},
                                           MixedRun{{"minimal", "full", "manure"}},
                                           MixedRun{{"manure", "full", "minimal"}}),
                         [](const ::testing::TestParamInfo<MixedRun>& tested) {
                             std::string name;
                             for (const char* set : tested.param.sets)
                                 name += (name.empty() ? "" : "_") + std::string(set);
                             return name;
                         });

// Soil quality of the top layer only: the year stops with a line that names the field and the
// layer the rule of 2003 needs, and the operator can mend it.
TEST_F(GoldenYearsRunTest, ASoilQualityWithoutALowerLayerNamesTheFieldAndTheLayer) {
    PlantGoldenYear(Golden("minimal"), "4711");
    kvtest::RavnportBaseFolder::Execute(base_->PropertyMarkdb("4711"), "DELETE FROM M_BONITET WHERE BON_JORDLAG > 1");
    const std::vector<std::string> lines = base_->ConvertThroughRavnport(Today);
    EXPECT_THAT(lines, Contains("### Marken 1 har ingen bonitet for jordlag 2 i høstår 2003 eller før"));
    EXPECT_THAT(lines, Contains("*** Ejendom: 4711 IKKE konverteret"));
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "0");
}

#ifndef KV_ODBC_TEST_POSTGRES
// A target file without write permission (its mode bits, which root would write through).
TEST_F(GoldenYearsRunTest, AReadOnlyTargetIsToldAsReadOnlyAlone) {
    PlantGoldenYear(Golden("minimal"), "4711");
    fs::permissions(base_->Target(), fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    const std::vector<std::string> lines = base_->ConvertThroughRavnport(Today);
    fs::permissions(base_->Target(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_THAT(lines, Contains("!!! RAVN-databasen " + base_->Target().string() + " er skrivebeskyttet"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("versionsfejl"))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("StrukVers"))));
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "0");
}
#endif

} // namespace
} // namespace kv
