// The generator's checks: a fault in tables.cat stops the build with a message that names its place.
#include "tools/catalogue_gen/catalogue_checks.h"
#include "tools/catalogue_gen/catalogue_reader.h"
#include "tools/catalogue_gen/catalogue_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kv::catgen {
namespace {

// A catalogue of 432 one-column tables with the right generation counts; table 0 is the worked
// example of the layout rule. edit may change the text of any table before it is joined.
std::string SyntheticCatalogue(const std::function<void(int, std::string&)>& edit = {}) {
    // The catalogue is built as text, so the tests pass through the reader as well as the checks.
    std::string out;
    for (int i = 0; i < TableCount; ++i) {
        std::string gens;
        // Table i carries generation g when i is below that generation's count, so tables 0 to 420
        // make up the 421 of generation 1. Table 300 lies in generations 1 to 4, and tables from
        // 422 up lie in none.
        for (int g = 1; g <= GenerationCount; ++g)
            if (i < GenerationTableCounts[g - 1])
                gens += (gens.empty() ? "" : ",") + std::to_string(g);
        std::string t;
        if (i == 0) {
            t = "table 0 M_STDBEHANDLING SBH\n  gens " + gens +
                "\n  db norm\n  key SBH_STDPLANREF SBH_ID\n  size 312\n  columns\n"
                "    SBH_STDPLANREF char 18\n    SBH_ID integer\n    SBH_OPTID timestamp\n"
                "    SBH_REDIGERETAF char 3\n    SBH_DATO integer\n    SBH_AREAL integer\n"
                "    SBH_VAEKSTSTADIE integer\n    SBH_KOMMENTAR char 254\n";
        } else {
            std::string n = std::to_string(i);
            t = "table " + n + " T" + n + " P" + n + "\n  gens " + (gens.empty() ? "none" : gens) +
                "\n  key -\n  size 4\n  columns\n    P" + n + "_A integer\n";
        }
        // Calling an empty std::function throws std::bad_function_call, so the default must be
        // skipped.
        if (edit)
            edit(i, t);
        // "end" is added after the edit, so an edit can append lines to the table. It can also
        // close the table itself and open a database block, which this "end" then closes.
        out += t + "end\n";
    }
    return out;
}

// Gives the fault text, or an empty string when the catalogue is accepted, so a search for a
// message then fails. Faults from the reader and from the checks arrive the same way, as both
// throw ECatalogueError.
std::string Faults(const std::string& text) {
    try {
        ResolveAndCheck(ReadCatalogue(text, "tables.cat"));
    } catch (const ECatalogueError& e) {
        return e.what();
    }
    return {};
}

TEST(CatalogueChecks, ValidCatalogueResolvesWithTheLayoutRule) {
    TCatalogue cat = ReadCatalogue(SyntheticCatalogue(), "tables.cat");
    auto layouts = ResolveAndCheck(cat);
    ASSERT_EQ(layouts.size(), size_t(TableCount));
    EXPECT_EQ(layouts[0].StructName, "TRec_M_STDBEHANDLING");
    EXPECT_EQ(layouts[0].RecordSize, 312);
    // The char 18 takes 19 bytes, so the integer moves from 19 to 20. The timestamp fills 24 to
    // 39, and the char 3 takes four bytes from 40, so the integers follow at 44 without padding.
    EXPECT_EQ(layouts[0].Offsets, (std::vector<int>{0, 20, 24, 40, 44, 48, 52, 56}));
    EXPECT_EQ(CreateTableSql(layouts[0], true),
              "create table M_STDBEHANDLING (SBH_STDPLANREF char(18),SBH_ID integer,SBH_OPTID timestamp,"
              "SBH_REDIGERETAF char(3),SBH_DATO integer,SBH_AREAL integer,SBH_VAEKSTSTADIE integer,"
              "SBH_KOMMENTAR char(254))");
}

TEST(CatalogueChecks, LayoutRuleAlignsEachTypeAndRoundsOnlyToTheLargestAlignment) {
    struct Case {
        std::vector<TColumn> cols;
        std::vector<int> offsets;
        int size;
    };
    // ComputeLayout looks only at type and width, so the columns can share one name.
    auto col = [](TColType t, int w = 0) { return TColumn{"X", t, w, false, 0}; };
    // In the second case the char takes 2 bytes, so the date starts at 2 unpadded and ends at 8.
    // In the last, the memo takes 701 bytes from offset 3, which ends at 704, already a multiple
    // of 4.
    std::vector<Case> cases = {
        {{col(TColType::Char, 15), col(TColType::Char, 148)}, {0, 16}, 165}, // text only: not rounded
        {{col(TColType::Char, 1), col(TColType::Date)}, {0, 2}, 8},
        {{col(TColType::Date), col(TColType::Double)}, {0, 8}, 16}, // a double aligns to 4, not 8
        {{col(TColType::Integer)}, {0}, 4},
        {{col(TColType::Char, 2), col(TColType::Memo, 700), col(TColType::Integer)}, {0, 3, 704}, 708},
    };
    for (const auto& c : cases) {
        std::vector<int> offsets;
        EXPECT_EQ(ComputeLayout(c.cols, &offsets), c.size);
        EXPECT_EQ(offsets, c.offsets);
    }
}

TEST(CatalogueChecks, StatedSizeThatDiffersNamesTableAndBothNumbers) {
    std::string msg = Faults(SyntheticCatalogue([](int i, std::string& t) {
        if (i == 0)
            t.replace(t.find("size 312"), 8, "size 300");
    }));
    EXPECT_NE(msg.find("M_STDBEHANDLING"), std::string::npos) << msg;
    EXPECT_NE(msg.find("stated record size 300, computed 312"), std::string::npos) << msg;
    // The fault is placed at the line of the canonical block, which is the table line, and table 0
    // opens the text.
    EXPECT_NE(msg.find("tables.cat:1:"), std::string::npos) << msg;
}

// Each case breaks one rule by editing the text of one table. The test looks for a part of the
// message, so further faults caused by the same edit do no harm.
TEST(CatalogueChecks, EachFaultIsReported) {
    struct Case {
        const char* what;
        std::function<void(int, std::string&)> edit;
        const char* expected;
    };
    std::vector<Case> cases = {
        {"key column missing",
         [](int i, std::string& t) {
             // The newline in the search text finds SBH_ID at the end of the key line and not its
             // column line. Only six characters are replaced, so the newline stays.
             if (i == 0)
                 t.replace(t.find("SBH_ID\n"), 6, "SBH_IDX");
         },
         "key column SBH_IDX is not a column of the table"},
        {"timestamp in key",
         [](int i, std::string& t) {
             // Only the first key column is swapped, which leaves the key SBH_OPTID SBH_ID.
             if (i == 0)
                 t.replace(t.find("key SBH_STDPLANREF"), 18, "key SBH_OPTID");
         },
         "key column SBH_OPTID is a timestamp or memo"},
        {"wrong prefix",
         [](int i, std::string& t) {
             if (i == 5)
                 t.replace(t.find("P5_A"), 4, "Q5_A");
         },
         "column Q5_A does not carry the prefix P5_"},
        {"numbers out of order",
         [](int i, std::string& t) {
             // The name stays T7, so the number is wrong without a duplicate name.
             if (i == 7)
                 t.replace(0, 7, "table 8");
         },
         "has number 8, expected 7"},
        {"generation count",
         [](int i, std::string& t) {
             // Table 430 carries no generation, so this adds one table to the 287 of generation 6.
             if (i == 430)
                 t.replace(t.find("gens none"), 9, "gens 6");
         },
         "generation 6 carries 288 tables, expected 287"},
        {"layout outside the table's generations",
         [](int i, std::string& t) {
             // Table 425 carries no generation, so any layout lies outside it. The variant needs
             // no size line and inherits the prefix P425.
             if (i == 425)
                 t += "  layout 6\n    P425_A integer\n";
         },
         "layout for generations 6, which do not carry the table"},
        {"no key line",
         [](int i, std::string& t) {
             // Without the line the key is empty, just as with "key -"; HasKeyLine is what tells
             // the two apart.
             if (i == 3)
                 t.replace(t.find("  key -\n"), 8, "");
         },
         "T3: no key line"},
        {"onechar on a wider column",
         [](int i, std::string& t) {
             if (i == 0)
                 t.replace(t.find("char 3"), 6, "char 3 onechar");
         },
         "onechar on SBH_REDIGERETAF"},
        {"no size line",
         [](int i, std::string& t) {
             if (i == 9)
                 t.replace(t.find("  size 4\n"), 9, "");
         },
         "T9: no size line"},
        {"key condition column missing",
         [](int i, std::string& t) {
             // A length of 0 makes the replace an insertion before the size line. SBH_ID exists,
             // so the fault is about SBH_NONE.
             if (i == 0)
                 t.replace(t.find("  size"), 0, "  keycond SBH_ID SBH_NONE\n");
         },
         "key condition column SBH_NONE"},
        {"version row in a generation without its table",
         [](int i, std::string& t) {
             // Table 431 is the last one, so a database block can follow it. T300 ends at
             // generation 4, so a row for 4-6 goes too far in 5 and 6.
             if (i == 431)
                 t += "end\ndatabase d\n  tables T300\n  row T300 P300_A=1 for 4-6\n";
         },
         "database d: row for T300 in generations 5,6, which do not carry it"},
        {"two version rows for one generation",
         [](int i, std::string& t) {
             // T5 carries all six generations, so each row is valid alone and they clash in 6.
             if (i == 431)
                 t += "end\ndatabase d\n  tables T5\n  row T5 P5_A=1 for 1-6\n  row T5 P5_A=2 for 6\n";
         },
         "database d: two rows for T5 in generations 6"},
    };
    for (const auto& c : cases) {
        std::string msg = Faults(SyntheticCatalogue(c.edit));
        EXPECT_NE(msg.find(c.expected), std::string::npos) << c.what << ": " << msg;
    }
}

TEST(CatalogueChecks, VariantLayoutGetsItsOwnStructAndGenerations) {
    TCatalogue cat = ReadCatalogue(SyntheticCatalogue([](int i, std::string& t) {
                                       // The layout line turns the reader to a new block, so the
                                       // size, prefix and key after it belong to the variant and
                                       // leave the table's own alone.
                                       if (i == 0)
                                           t += "  layout 1\n    size 8\n    prefix SBX\n    key SBX_A\n"
                                                "    SBX_A integer\n    SBX_B char 1 onechar\n";
                                   }),
                                   "tables.cat");
    auto layouts = ResolveAndCheck(cat);
    // The one extra layout is the variant, which comes right after the canonical layout of table 0
    // and so takes index 1.
    ASSERT_EQ(layouts.size(), size_t(TableCount) + 1);
    EXPECT_EQ(layouts[0].Gens, TGenMask(0b111110));
    EXPECT_EQ(layouts[1].StructName, "TRec_M_STDBEHANDLING_G1");
    EXPECT_EQ(layouts[1].Gens, TGenMask(0b1));
    EXPECT_EQ(layouts[1].Prefix, "SBX");
    EXPECT_EQ(layouts[1].Key, std::vector<std::string>{"SBX_A"});
    // The integer ends at 4 and the char 1 takes two bytes, so 6 is rounded up to 8.
    EXPECT_EQ(layouts[1].RecordSize, 8);
}

TEST(CatalogueReader, MalformedLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The texts have no size lines and far too few tables, which the reader lets pass; those are
    // matters for the checks. It stops at the first fault, so one message is expected per text.
    std::vector<Case> cases = {
        {"table 0 A P\n  gens 7\nend\n", "tables.cat:2: bad generations: 7"},
        {"table 0 A P\n  columns\n    P_X varchar 3\nend\n",
         "tables.cat:3: column P_X has an unknown type varchar"},
        {"table 0 A P\n  columns\n    P_X char\nend\n", "tables.cat:3: column P_X has no width"},
        {"table 0 A P\n", "tables.cat:2: missing \"end\""},
        {"  key -\n", "tables.cat:1: line outside a table"},
        {"database x\n  row T C for 1\nend\n", "tables.cat:2: expected <column>=<value>"},
        {"database x\n  row T C=1\nend\n", "tables.cat:2: expected: row <table> <column>=<value>... for"},
        {"database x\n  row T C=1 for 9\nend\n", "tables.cat:2: bad generations: 9"},
    };
    for (const auto& c : cases) {
        try {
            ReadCatalogue(c.text, "tables.cat");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ECatalogueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(CatalogueReader, GenerationTexts) {
    EXPECT_EQ(ParseGenerations("1-6"), 0b111111);
    EXPECT_EQ(ParseGenerations("3-6"), 0b111100);
    EXPECT_EQ(ParseGenerations("1,2"), 0b11);
    EXPECT_EQ(ParseGenerations("5,6"), 0b110000);
    EXPECT_EQ(ParseGenerations("1,3-4"), 0b1101);
    EXPECT_EQ(ParseGenerations("none"), 0);
    // ParseGenerations knows no line number, so it throws std::invalid_argument and ReadCatalogue
    // adds the place. Here 0 lies below the first generation, and the next range runs backwards.
    EXPECT_THROW(ParseGenerations("0-2"), std::invalid_argument);
    EXPECT_THROW(ParseGenerations("4-2"), std::invalid_argument);
}

} // namespace
} // namespace kv::catgen
