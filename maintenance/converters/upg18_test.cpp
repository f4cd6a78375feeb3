// Upg18 run through kvhost: a generation-4 property database (18) and a generation-2 norm
// database (8) become generation-6 ones (19 and 9); the conversion files and the closed norms.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "datalayer/buffers/init_record.h"
#include "datalayer/buffers/table_block_header.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "maintenance/converters/comma_file.h"
#include "maintenance/converters/converter_fixture_test_support.h"
#include "maintenance/converters/step_tables_test_support.h"

namespace kv::upg::test {
namespace {

// The property database starts in generation 4 and the norm database in generation 2; rows are
// inserted with those layouts and read back with generation 6 after the run.
constexpr auto G2 = TSchemaGeneration::Gen2;
constexpr auto G4 = TSchemaGeneration::Gen4;
constexpr auto G6 = TSchemaGeneration::Gen6;

// Binary mode keeps each byte as stored, which the edited norm file and its block lengths depend
// on.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes through the lookup table first and then through the line reader itself, where faulty fields
// give a warning and a missing value, while an unclosed quote or an absent file throws.
TEST(CommaFile, ReadsTheConversionFilesFieldsAndComments) {
    kvtest::TempFolder folder("kv_commafile_");
    const fs::path file = folder.Path() / "NyDirAfg.txt";
    // "// Ærø" in Windows-1252.
    WriteFile(file, "// \xC6r\xF8 har ingen afgr\xF8"
                    "der\r\n12; 34 ,56\r\n\r\n\"7\";8;9 // sidst\r\n"
                    "12;34;99\r\n  \r\n");
    TKonvTabStdAfgr19 table;
    table.Load(file);
    EXPECT_EQ(table.Lookup(12, 34), 56) << "the first line of a repeated key wins";
    // The quotes around 7 are not part of the value, and the comment after the 9 is cut off.
    EXPECT_EQ(table.Lookup(7, 8), 9);
    // The same two numbers in the other order are a different key.
    EXPECT_EQ(table.Lookup(34, 12), MissingInt);

    std::vector<std::string> warnings;
    // Inside quotes a doubled quotation mark stands for a single one, so the first field reads
    // 1"2.
    WriteFile(file, "\"1\"\"2\"; x\r\n");
    TCommaFile in(file);
    // Collects the messages, so that their wording and order can be compared at the end.
    in.ReportError = [&](const std::string& text) { warnings.push_back(text); };
    ASSERT_TRUE(in.NextLine());
    std::string field;
    ASSERT_TRUE(in.NextField(field));
    EXPECT_EQ(field, "1\"2");
    ASSERT_TRUE(in.NextField(field));
    EXPECT_EQ(in.FieldToInt(field), MissingInt);
    // Reading past the last field returns false and adds the second warning; it does not throw.
    EXPECT_FALSE(in.NextField(field));
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "x kunne ikke konverteres til et heltal. Derfor bruges værdien udefineret i stedet.",
                  "Der er ikke flere felter på linien."}));

    // The quote is still open at the end of the line. The whole line is checked when it is read,
    // so NextLine throws before any field is asked for.
    WriteFile(file, "1;\"2\r\n");
    TCommaFile open(file);
    EXPECT_THROW(open.NextLine(), EKvFatalErr);
    // The file was never written in this folder, and the constructor itself reports that.
    EXPECT_THROW(TCommaFile(folder.Path() / "UdbSlet.txt"), EKvFatalErr);
}

class Upg18 : public ConverterTest {
protected:
    // The base class goes first, since the paths used here come from it. The closed norms are not
    // written, so a test that needs them calls WriteClosedNorms before Run.
    void SetUp() override {
        ConverterTest::SetUp();
        MakeDatabase("markdb", G4);
        MakeDatabase("m_norm", G2);
        // One mapping only: 12 and 34 give 56. Other pairs stay without a number.
        WriteFile(module_ / "data" / "konvert" / "NyDirAfg.txt", "12;34;56\r\n");
        WriteFile(module_ / "data" / "konvert" / "UdbSlet.txt", "777\r\n");
    }

    // The demo set's closed norms of a generation; in generation 6 with the norms of livestock
    // types 5, 135 to 141 of harvest year 2004 (from 1 August 2003), of type 6 from 1 August 2004
    // and of type 7 from 2 August 2003.
    void WriteClosedNorms(int generation) {
        // Each generation gets a folder of its own, so a test can make more than one set.
        const fs::path demo = root_ / ("demo" + std::to_string(generation));
        const auto made =
            kvtest::RunChild(KVNORMDEMO_PROGRAM, {"--generation", std::to_string(generation), demo.string()});
        // An ASSERT in a helper leaves only the helper; the failure is recorded, but the calling
        // test carries on.
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        std::string bytes = ReadFile(demo / "mark" / "data" / "m_lnorm.bin");
        ASSERT_FALSE(bytes.empty());
        // Files of other generations are copied unedited, which is what the test of refused norms
        // needs.
        if (generation == 6) {
            std::string records;
            const std::pair<int32_t, TDateRec> types[] = {
                {5, {2003, 8, 1}},   {135, {2003, 8, 1}}, {136, {2003, 8, 1}}, {137, {2003, 8, 1}},
                {138, {2003, 8, 1}}, {139, {2003, 8, 1}}, {140, {2003, 8, 1}}, {141, {2003, 8, 1}},
                {6, {2004, 8, 1}},   {7, {2003, 8, 2}}};
            for (const auto& [type, from] : types) {
                gen6::TRec_M_HUSDYRPRODPARAM norm;
                // Gives the fields not set below their initial values, so the record holds no
                // stray bytes when it is copied raw.
                InitRecord(TCatalogueGeneration{G6}, M_HUSDYRPRODPARAM, &norm);
                norm.HPP_NORMNR = type;
                norm.HPP_NORMTID = from;
                norm.HPP_PARAM1DEF = 100;
                norm.HPP_PARAM2DEF = 20;
                norm.HPP_PARAM9DEF = 3;
                records.append(reinterpret_cast<const char*>(&norm), sizeof norm);
            }
            // The file is a chain of blocks, each a header of fixed size followed by AllocBytes of
            // records. The walk jumps from header to header until it meets the block named HPP.
            size_t pos = 0;
            while (pos + TableBlockHeader::Size <= bytes.size()) {
                TableBlockHeader::TBytes raw;
                std::memcpy(raw.data(), bytes.data() + pos, raw.size());
                TableBlockHeader h = TableBlockHeader::Decode(raw);
                if (h.NameText() == "HPP") {
                    // The test's livestock norms in place of the demo's.
                    const auto demoBytes = static_cast<size_t>(h.AllocBytes);
                    // The count and the length are both taken from the new records, ten of them,
                    // and must agree with the bytes put in below. The old length was saved above
                    // because the header loses it here.
                    h.Count = static_cast<int32_t>(records.size() / sizeof(gen6::TRec_M_HUSDYRPRODPARAM));
                    h.AllocBytes = static_cast<int32_t>(records.size());
                    const auto header = h.Encode();
                    // The header keeps its size, so the records still begin at the same place.
                    // Replacing them may change the length of the file, but the blocks behind
                    // simply move along.
                    bytes.replace(pos, TableBlockHeader::Size, reinterpret_cast<const char*>(header.data()),
                                  header.size());
                    bytes.replace(pos + TableBlockHeader::Size, demoBytes, records);
                    break;
                }
                pos += TableBlockHeader::Size + static_cast<size_t>(h.AllocBytes);
            }
            // The break leaves pos at the block found; a walk through the whole file without
            // finding it ends at the file's length.
            ASSERT_LT(pos, bytes.size()) << "no livestock block";
        }
        // The place from which ConvertLivestock2004 reads the norms.
        WriteFile(module_ / "data" / "m_lnorm.bin", bytes);
    }

    // Parameter 9 starts as 7, which is neither the norm's 3 nor missing. A test can thus tell a
    // herd left alone from one that took the norm's value or had it cleared.
    void Herd(int32_t id, int32_t year, const char* nKorr, const char* knownFeed, double p1, double p2,
              int32_t type = 5) {
        gen4::TRec_M_HUSDYRHOLD herd;
        InitRecord(TCatalogueGeneration{G4}, M_HUSDYRHOLD, &herd);
        herd.HDH_ID = id;
        SetText(herd.HDH_EJENDOM_ID, "12345678");
        herd.HDH_HUSDYRTYPE_ID = type;
        herd.HDH_AAR = year;
        herd.HDH_PRODPARAM1 = p1;
        herd.HDH_PRODPARAM2 = p2;
        herd.HDH_PRODPARAM9 = 7;
        SetText(herd.HDH_NKORRFORPRODUKTION, nKorr);
        SetText(herd.HDH_KENDTFODERFORBRUG, knownFeed);
        Insert("markdb", G4, M_HUSDYRHOLD, herd);
    }

    // The year is 2004, so the step's deletion of later events does not touch these rows. The
    // three amounts serve the delivery test; the others leave them at their defaults.
    void Event(int32_t id, int32_t type, const std::string& text, double tonnes = 10, double units = 4,
               double n = 30) {
        auto event = ManureEventRow(G4, id, type, 2004);
        event.GHN_MAENGDE = tonnes;
        event.GHN_DYREENHEDER = units;
        event.GHN_N = n;
        SetText(event.GHN_EXTRADATA, text);
        Insert("markdb", G4, M_HUSDYRGDNHAEND, event);
    }
};

TEST_F(Upg18, DeliveriesGetTheirNitrogenPerAnimalUnit) {
    // Events of 10 t, 4 animal units and 30 kg N unless said; the first delivery has no event. A
    // missing operand gives a missing result, however large the other operands.
    const struct {
        // The both-corrections case gives -(5 * 10 / -2) = 25, nitrogen alone 5 * 10 / 4 = 12.5
        // and animal units alone -(30 / -3) = 10. A correction of 0 is present but can't divide,
        // so its result is missing.
        double nKorr, deKorr, expected;
        bool event = true;
        double tonnes = 10, units = 4, n = 30;
    } cases[] = {{5, -2, MissingFloat, false},
                 {5, -2, 25},
                 {5, MissingFloat, 12.5},
                 {5, 0, MissingFloat},
                 {MissingFloat, -3, 10},
                 {MissingFloat, MissingFloat, MissingFloat},
                 {20, 2, MissingFloat, true, MissingFloat},
                 {5, MissingFloat, MissingFloat, true, MissingFloat, 20},
                 {MissingFloat, 3, MissingFloat, true, 10, 4, MissingFloat}};
    // One number serves as event id, as the delivery's reference and as the sort key, so that row
    // i after the run is case i.
    int32_t id = 0;
    for (const auto& c : cases) {
        ++id;
        // The first delivery points to an id without an event and must keep the missing default,
        // although its corrections equal those of the second.
        if (c.event)
            Event(id, 3, "", c.tonnes, c.units, c.n);
        gen4::TRec_M_AFSATGDN delivery;
        InitRecord(TCatalogueGeneration{G4}, M_AFSATGDN, &delivery);
        SetText(delivery.AGD_EJENDOM_ID, "12345678");
        delivery.AGD_GHN_ID = id;
        delivery.AGD_NKORR = c.nKorr;
        delivery.AGD_DEKORR = c.deKorr;
        Insert("markdb", G4, M_AFSATGDN, delivery);
    }
    const TLayouts before = Layouts("markdb");

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto rows = Rows<gen6::TRec_M_AFSATGDN>("markdb", G6, M_AFSATGDN, "order by AGD_GHN_ID");
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        // A missing result is checked through its own test, since it is a marker and not a figure
        // to compare.
        if (IsMissingFloat(cases[i].expected))
            EXPECT_TRUE(IsMissingFloat(rows[i].AGD_NPRDEKORR)) << i << ": " << rows[i].AGD_NPRDEKORR;
        else
            EXPECT_DOUBLE_EQ(rows[i].AGD_NPRDEKORR, cases[i].expected) << i;
    }
    EXPECT_EQ(Rows<gen6::TRec_M_ADMEJDDATA>("markdb", G6, M_ADMEJDDATA).at(0).AED_STRUKTUR_VERS, 19);
    ExpectLayouts(before, Layouts("markdb"), FreshLayouts("markdb", G6), Upg18s, NotUpg18s);
}

// Killed between the rows it converts, the step leaves no delivery converted and no column added.
TEST_F(Upg18, AStepKilledBetweenItsRowUpdatesLeavesTheDatabaseAsItWas) {
    // Three deliveries give the step several row updates, so that a kill can fall between two of
    // them.
    for (int32_t id : {1, 2, 3}) {
        Event(id, 3, "");
        gen4::TRec_M_AFSATGDN delivery;
        InitRecord(TCatalogueGeneration{G4}, M_AFSATGDN, &delivery);
        SetText(delivery.AGD_EJENDOM_ID, "12345678");
        delivery.AGD_GHN_ID = id;
        // The corrections 5 and -2 on an event of 10 t give 25, the figure expected after the
        // complete run.
        delivery.AGD_NKORR = 5;
        delivery.AGD_DEKORR = -2;
        Insert("markdb", G4, M_AFSATGDN, delivery);
    }
    const TLayouts before = Layouts("markdb");
    // The 49th statement is the first delivery's update, the 50th the second's.
    for (int n : {1, 30, 49, 50, 72}) {
        SCOPED_TRACE(n);
        // The variable makes the child process end after that many statements. A statement added
        // to the step ahead of the deliveries shifts the numbers at which their updates fall, and
        // the list has to follow.
        const TUpgRun killed = Run(18, 2, "ABC", {{"KORVANE_UPG_KILL_AFTER", std::to_string(n)}});
        EXPECT_EQ(killed.Child.ExitCode, -1) << killed.Child.Out;
        // Equal layouts show that the columns added before the kill are gone again, and the
        // version still reads 18.
        EXPECT_EQ(Layouts("markdb"), before);
        EXPECT_EQ(Column("markdb", "select AED_STRUKTUR_VERS from M_ADMEJDDATA"),
                  std::vector<std::string>{"18"});
    }
    // The same database then converts in full, so the killed runs left nothing that hinders a new
    // one.
    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Text;
    for (const auto& row : Rows<gen6::TRec_M_AFSATGDN>("markdb", G6, M_AFSATGDN))
        EXPECT_DOUBLE_EQ(row.AGD_NPRDEKORR, 25) << row.AGD_GHN_ID;
}

TEST_F(Upg18, LivestockOf2004TakesTheClosedNormsDefaults) {
    WriteClosedNorms(6);
    // Differs from the default by 1e-7, inside the tolerance of 1e-6, so it counts as the default.
    Herd(1, 2004, "J", "N", 100.0000001, 20);
    Herd(2, 2004, "J", "J", 90, 25);         // its own figures: kept in 12 and 13
    Herd(3, 2005, "J", "N", 100, 20);        // deleted with the later livestock data
    Herd(4, 2004, "N", "N", 90, 25, 135);    // a type that must correct its nitrogen
    Herd(5, 2004, "N", "J", 90, 25, 135);    // unless its feed use is known
    Herd(6, 2004, "J", "N", 100, 25);        // only its first figure is the default: its own stay
    Herd(7, 2004, "J", " ", 90, 25);         // feed use neither known nor unknown: parameter 9 from the norm
    Herd(8, 2004, "J", "N", 100.000002, 20); // just outside the tolerance: its own figures stay
    Herd(9, 2004, "J", "N", 100, 20, 6);     // its norm is of the next year: unchanged
    Herd(10, 2004, "J", "N", 100, 20, 7);    // its norm begins a day late: unchanged
    Herd(11, 2004, "J", "J", 100, 20); // at the defaults, but its feed use is known: its correction stays
    Herd(12, 2004, "J", "J", MissingFloat, MissingFloat); // only parameter 9 changes: still written

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto herds = Rows<gen6::TRec_M_HUSDYRHOLD>("markdb", G6, M_HUSDYRHOLD, "order by HDH_ID");
    // Twelve herds less number 3. The index is therefore one below the herd's number for the first
    // two and two below it from then on: herds[2] is herd 4.
    ASSERT_EQ(herds.size(), 11u);
    // At the defaults, with feed use not known: the correction is dropped, 12 and 13 come from the
    // norm, and parameter 9 is cleared.
    EXPECT_STREQ(herds[0].HDH_NKORRFORPRODUKTION, "N");
    EXPECT_DOUBLE_EQ(herds[0].HDH_PRODPARAM12, 100);
    EXPECT_DOUBLE_EQ(herds[0].HDH_PRODPARAM13, 20);
    EXPECT_TRUE(IsMissingFloat(herds[0].HDH_PRODPARAM9));
    EXPECT_STREQ(herds[1].HDH_NKORRFORPRODUKTION, "J");
    EXPECT_DOUBLE_EQ(herds[1].HDH_PRODPARAM12, 90);
    EXPECT_DOUBLE_EQ(herds[1].HDH_PRODPARAM13, 25);
    // Known feed use takes the norm's 3 in place of the herd's 7.
    EXPECT_DOUBLE_EQ(herds[1].HDH_PRODPARAM9, 3);
    EXPECT_STREQ(herds[2].HDH_NKORRFORPRODUKTION, "J");
    EXPECT_DOUBLE_EQ(herds[2].HDH_PRODPARAM12, 100) << "the defaults, taken before the correction was set";
    EXPECT_TRUE(IsMissingFloat(herds[2].HDH_PRODPARAM9));
    // Herd 5 is of type 135 as well, but the known feed use keeps the flag from being set.
    EXPECT_STREQ(herds[3].HDH_NKORRFORPRODUKTION, "N");
    EXPECT_DOUBLE_EQ(herds[3].HDH_PRODPARAM9, 3);
    // Herd 6: 100 matches but 25 does not match 20, and both must match for the correction to go.
    EXPECT_STREQ(herds[4].HDH_NKORRFORPRODUKTION, "J");
    EXPECT_DOUBLE_EQ(herds[4].HDH_PRODPARAM12, 100);
    EXPECT_DOUBLE_EQ(herds[4].HDH_PRODPARAM13, 25);
    // Herd 7 has a blank feed flag, which is not 'N', so parameter 9 is filled and not cleared.
    EXPECT_DOUBLE_EQ(herds[5].HDH_PRODPARAM9, 3);
    EXPECT_STREQ(herds[6].HDH_NKORRFORPRODUKTION, "J");
    EXPECT_DOUBLE_EQ(herds[6].HDH_PRODPARAM12, 100.000002);
    // Herds 9 and 10 find no norm valid on 1 August 2003. They are skipped before any field is
    // set: 12 keeps the column's default and 9 the inserted 7.
    for (size_t i : {7u, 8u}) {
        EXPECT_STREQ(herds[i].HDH_NKORRFORPRODUKTION, "J") << i;
        EXPECT_TRUE(IsMissingFloat(herds[i].HDH_PRODPARAM12)) << i;
        EXPECT_DOUBLE_EQ(herds[i].HDH_PRODPARAM9, 7) << i;
    }
    EXPECT_STREQ(herds[9].HDH_NKORRFORPRODUKTION, "J");
    EXPECT_DOUBLE_EQ(herds[9].HDH_PRODPARAM12, 100);
    EXPECT_DOUBLE_EQ(herds[9].HDH_PRODPARAM9, 3);
    // Herd 12 keeps its correction, so its missing figures are copied to 12 and 13, which already
    // held missing. The change of parameter 9 from 7 to 3 alone makes the step write the row.
    EXPECT_STREQ(herds[10].HDH_NKORRFORPRODUKTION, "J");
    EXPECT_TRUE(IsMissingFloat(herds[10].HDH_PRODPARAM12));
    EXPECT_DOUBLE_EQ(herds[10].HDH_PRODPARAM9, 3);
}

TEST_F(Upg18, TheLivestockTypesThatMustCorrectTheirNitrogenAreThoseFour) {
    WriteClosedNorms(6);
    const struct {
        // Types 137, 138 and 140 lie between the four and must stay uncorrected, which a range
        // test in the step would get wrong. Type 5 lies outside.
        int32_t type;
        const char* corrected;
    } cases[] = {{5, "N"},   {135, "J"}, {136, "J"}, {137, "N"},
                 {138, "N"}, {139, "J"}, {140, "N"}, {141, "J"}};
    int32_t id = 0;
    // Neither corrected nor with known feed use, so nothing but the type can set the flag to "J".
    // WriteClosedNorms has a norm for each of these types; without one the herd would be skipped.
    for (const auto& c : cases)
        Herd(++id, 2004, "N", "N", 90, 25, c.type);

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto herds = Rows<gen6::TRec_M_HUSDYRHOLD>("markdb", G6, M_HUSDYRHOLD, "order by HDH_ID");
    ASSERT_EQ(herds.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_STREQ(herds[i].HDH_NKORRFORPRODUKTION, cases[i].corrected) << "type " << cases[i].type;
}

TEST_F(Upg18, WithoutClosedNormsTheHoldingsStayAndAnotherGenerationsNormsAreRefused) {
    Herd(1, 2004, "J", "N", 100, 20);
    // The whole content, so that even a small change by the refused run shows.
    const std::string bytes = Bytes("markdb");
    // Norms of generation 4, where the step works with generation 6.
    WriteClosedNorms(4);
    const TUpgRun refused = Run(18, 2);
    EXPECT_FALSE(refused.Ok);
    // The refusal carries code 3 and names the file at fault.
    EXPECT_EQ(refused.Code, 3);
    EXPECT_NE(refused.Text.find("m_lnorm.bin"), std::string::npos) << refused.Text;
    EXPECT_EQ(Bytes("markdb"), bytes);

    // An absent file is treated differently from a wrong one: the step succeeds and leaves out the
    // livestock conversion.
    fs::remove(module_ / "data" / "m_lnorm.bin");
    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;
    const auto herds = Rows<gen6::TRec_M_HUSDYRHOLD>("markdb", G6, M_HUSDYRHOLD);
    ASSERT_EQ(herds.size(), 1u);
    EXPECT_STREQ(herds[0].HDH_NKORRFORPRODUKTION, "J");
    // The column is there with its default, since adding it does not depend on the norms; the
    // inserted 7 in parameter 9 is untouched.
    EXPECT_TRUE(IsMissingFloat(herds[0].HDH_PRODPARAM12));
    EXPECT_DOUBLE_EQ(herds[0].HDH_PRODPARAM9, 7);
}

TEST_F(Upg18, ATreatmentWithAListedConsumptionGoesWithAllItsPackages) {
    // Treatment 3's listed consumption is of harvest year 2004: it stays.
    const struct {
        // Treatment 1 goes because of package 12 alone, and takes 11 and 13 with it although their
        // consumptions are not listed. Treatment 2 has the listed 777 but under type 50, so it
        // stays.
        int32_t treatment, package, type, spec, year;
    } packages[] = {{1, 11, 50, 1, 2005},
                    {1, 12, 100, 777, 2005},
                    {1, 13, 50, 2, 2005},
                    {2, 21, 50, 777, 2005},
                    {3, 31, 100, 777, 2004}};
    for (int32_t treatment : {1, 2, 3}) {
        gen4::TRec_M_BEHANDLING bhd;
        InitRecord(TCatalogueGeneration{G4}, M_BEHANDLING, &bhd);
        bhd.BHD_ID = treatment;
        SetText(bhd.BHD_EJENDOM_ID, "12345678");
        Insert("markdb", G4, M_BEHANDLING, bhd);
    }
    for (const auto& p : packages) {
        gen4::TRec_M_MARKFORBRUGSPAKKE mfp;
        InitRecord(TCatalogueGeneration{G4}, M_MARKFORBRUGSPAKKE, &mfp);
        mfp.MFP_ID = p.package;
        mfp.MFP_BEHANDLING_ID = p.treatment;
        SetText(mfp.MFP_EJENDOM_ID, "12345678");
        mfp.MFP_FORBRUGSTYPENR = p.type;
        Insert("markdb", G4, M_MARKFORBRUGSPAKKE, mfp);
        gen4::TRec_M_MARKFORBRUG mfb;
        InitRecord(TCatalogueGeneration{G4}, M_MARKFORBRUG, &mfb);
        // Ten times the package id, so a consumption left over shows which package it belongs to:
        // 210 is from package 21.
        mfb.MFB_ID = p.package * 10;
        mfb.MFB_FORBRUGSPAKKE_ID = p.package;
        SetText(mfb.MFB_EJENDOM_ID, "12345678");
        mfb.MFB_HOSTAAR = p.year;
        mfb.MFB_FORBRUGSSPEC = p.spec;
        Insert("markdb", G4, M_MARKFORBRUG, mfb);
    }

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    EXPECT_EQ(Column("markdb", "select BHD_ID from M_BEHANDLING order by BHD_ID"),
              (std::vector<std::string>{"2", "3"}));
    // Packages 11 and 13 are gone along with 12, which shows that the deletion follows the
    // treatment and not the listed consumption.
    EXPECT_EQ(Column("markdb", "select MFP_ID from M_MARKFORBRUGSPAKKE order by MFP_ID"),
              (std::vector<std::string>{"21", "31"}));
    EXPECT_EQ(Column("markdb", "select MFB_ID from M_MARKFORBRUG order by MFB_ID"),
              (std::vector<std::string>{"210", "310"}));
}

TEST_F(Upg18, FieldCropsTakeTheirReformTypesFromTheirLevelsStandardCrops) {
    const struct {
        const char* dsn;
        const char* level;
        // The three standard crops share number, part and source; only database and level differ.
        // The type found thus tells which one was used, and 43, a level L crop in the property
        // database, must not turn up.
        int32_t main;
    } crops[] = {{"markdb", "E", 41}, {"m_norm", "L", 42}, {"markdb", "L", 43}};
    for (const auto& c : crops) {
        gen2::TRec_M_STDAFGR saf;
        InitRecord(TCatalogueGeneration{G2}, M_STDAFGR, &saf);
        saf.SAF_NORMNR = 300;
        saf.SAF_PARTINR = 2;
        SetText(saf.SAF_NIVEAU, c.level);
        SetText(saf.SAF_KILDE, "EGEN");
        // No end date is set, and the crop is still valid on 1 August 2004.
        saf.SAF_NORMTID = TDateRec{2000, 1, 1};
        saf.SAF_REFORMHOVEDTYPENR = c.main;
        // Main and sub type differ by 100, so that swapping them would show.
        saf.SAF_REFORMUNDERTYPENR = c.main + 100;
        Insert(c.dsn, G2, M_STDAFGR, saf);
    }
    int32_t id = 0;
    const struct {
        const char* level;
        int32_t year;
    } fieldCrops[] = {{"E", 2005}, {"L", 2005}, {"L", 2004}};
    for (const auto& f : fieldCrops) {
        gen4::TRec_M_MARKAFGR maf;
        InitRecord(TCatalogueGeneration{G4}, M_MARKAFGR, &maf);
        maf.MAF_ID = ++id;
        SetText(maf.MAF_EJENDOM_ID, "12345678");
        maf.MAF_HOSTAAR = f.year;
        // The reference is text with blanks in front of the numbers, then the level and the source
        // without a gap. It has to match the standard crop's number, part, level and source
        // together.
        SetText(maf.MAF_STDAFGRREF, std::string("   300  2") + f.level + "EGEN");
        Insert("markdb", G4, M_MARKAFGR, maf);
    }

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto rows = Rows<gen6::TRec_M_MARKAFGR>("markdb", G6, M_MARKAFGR, "order by MAF_ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].MAF_REFORMHOVEDTYPENR, 41) << "level E: the property's own";
    EXPECT_EQ(rows[0].MAF_REFORMUNDERTYPENR, 141);
    EXPECT_EQ(rows[1].MAF_REFORMHOVEDTYPENR, 42) << "another level: the norm database's";
    // The step reads only field crops after harvest year 2004, so this one is not looked up
    // although its reference has a match.
    EXPECT_TRUE(IsMissingInt(rows[2].MAF_REFORMHOVEDTYPENR)) << "harvest year 2004 keeps its old types";
}

// Grazing and production profiles from 1 August 2004 on go, and livestock events of 2005 on.
TEST_F(Upg18, LivestockDataFromHarvestYear2005OnGo) {
    // Each entry carries its column list, so one set of values serves both tables. The two dates
    // lie either side of the limit, 1 August 2004.
    for (const char* table : {"M_GRAESNINGSPERIODE (GPO_HUSDYRHOLD_ID, GPO_EJENDOM_ID, GPO_STARTDATO)",
                              "M_PRODUKTIONSPROFIL (PPR_HUSDYRHOLD_ID, PPR_EJENDOM_ID, PPR_STARTDATO)"})
        Sql("markdb", std::string("INSERT INTO ") + table +
                          " VALUES (1, '12345678', '2004-07-31'), (1, '12345678', '2004-08-01');");
    // Types 0 and 7 occur in both years, to show that the year decides for them; type 2 occurs in
    // 2005, to show that other types are not deleted.
    Sql("markdb", "INSERT INTO M_HUSDYRGDNHAEND (GHN_ID, GHN_EJENDOM_ID, GHN_HAENDTYPE, GHN_AAR) VALUES "
                  "(1, '12345678', 0, 2004), (2, '12345678', 7, 2004), (3, '12345678', 0, 2005), "
                  "(4, '12345678', 7, 2005), (5, '12345678', 2, 2005);");

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    EXPECT_EQ(Column("markdb", "select GPO_STARTDATO from M_GRAESNINGSPERIODE"),
              std::vector<std::string>{"2004-07-31"});
    EXPECT_EQ(Column("markdb", "select PPR_STARTDATO from M_PRODUKTIONSPROFIL"),
              std::vector<std::string>{"2004-07-31"});
    // Event 5 is of 2005 but of type 2, so it stays beside the two of 2004.
    EXPECT_EQ(Column("markdb", "select GHN_ID from M_HUSDYRGDNHAEND order by GHN_ID"),
              (std::vector<std::string>{"1", "2", "5"}));
}

// An own price beyond 100 000 either way is no price.
TEST_F(Upg18, OwnPricesBeyondAHundredThousandBecomeMissing) {
    // One step outside and exactly on the limit at both ends: the limits themselves are still
    // valid prices.
    const int32_t prices[] = {-100001, -100000, 5, 100000, 100001};
    const int32_t expected[] = {MissingInt, -100000, 5, 100000, MissingInt};
    for (int32_t price : prices)
        Sql("markdb",
            "INSERT INTO M_HANDGDN_PAA_EJENDOM (HPE_EJENDOM_ID, HPE_EGENPRIS) VALUES ('12345678', " +
                std::to_string(price) + ");");

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    // The rows have nothing but their price to tell them apart, so they are read in the order of
    // insertion to line up with the two arrays.
    const std::vector<std::string> stored =
        Column("markdb", "select HPE_EGENPRIS from M_HANDGDN_PAA_EJENDOM order by rowid");
    ASSERT_EQ(stored.size(), std::size(expected));
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i], std::to_string(expected[i])) << prices[i];
}

// The main crop (term 1) is the crop applied for; from harvest year 2005 the crops lose their
// nitrogen figures.
TEST_F(Upg18, MainCropsAreAppliedForAndCropsFrom2005LoseTheirNitrogenFigures) {
    // The third crop meets both rules at once: it is applied for because of its term and loses its
    // figures because of its year.
    const struct { int32_t term, year; } crops[] = {{1, 2004}, {2, 2004}, {1, 2005}};
    int32_t id = 0;
    for (const auto& c : crops) {
        gen4::TRec_M_MARKAFGR maf;
        InitRecord(TCatalogueGeneration{G4}, M_MARKAFGR, &maf);
        maf.MAF_ID = ++id;
        SetText(maf.MAF_EJENDOM_ID, "12345678");
        maf.MAF_TERMIN = c.term;
        maf.MAF_HOSTAAR = c.year;
        // Real figures are needed here, since fields that were missing from the start would not
        // show whether the step cleared them.
        maf.MAF_FORVUDBGDN = 12.5;
        maf.MAF_MAXNBEHOV = 140;
        maf.MAF_MAXNBEHOV_KORR = 7;
        Insert("markdb", G4, M_MARKAFGR, maf);
    }

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto rows = Rows<gen6::TRec_M_MARKAFGR>("markdb", G6, M_MARKAFGR, "order by MAF_ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(rows[0].MAF_ANSOEGAFGR, "J");
    EXPECT_STREQ(rows[1].MAF_ANSOEGAFGR, "N");
    EXPECT_STREQ(rows[2].MAF_ANSOEGAFGR, "J");
    // Both crops of 2004 keep their figures, whatever their term.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(rows[i].MAF_FORVUDBGDN, 12.5) << i;
        EXPECT_DOUBLE_EQ(rows[i].MAF_MAXNBEHOV, 140) << i;
        EXPECT_EQ(rows[i].MAF_MAXNBEHOV_KORR, 7) << i;
    }
    EXPECT_TRUE(IsMissingFloat(rows[2].MAF_FORVUDBGDN));
    EXPECT_TRUE(IsMissingFloat(rows[2].MAF_MAXNBEHOV));
    EXPECT_EQ(rows[2].MAF_MAXNBEHOV_KORR, MissingInt);
}

TEST_F(Upg18, TheColumnsItAddsHoldTheirDefaultsInTheRowsThatWereThere) {
    // The third entry is the default as an SQL literal, quoted for texts and dates. A column added
    // to the step needs an entry here too, or its default goes untested.
    std::vector<TAddedColumn> added = {{"M_STDAFGR", "SAF_DIREKTORATARTNORMNR", "-2147483647"},
                                       {"M_SORTER", "SOR_ANMELDERNR", "-2147483647"},
                                       {"M_SORTER", "SOR_GMO", "'N'"},
                                       {"M_HUSDYRHOLD", "HDH_E_KONTROL_P", "'N'"},
                                       {"M_HUSDYRHOLD", "HDH_BESAETNINGSNR", "-2147483647"},
                                       {"M_HUSDYRHOLD", "HDH_E_KONTROL_STARTDATO", "'1901-01-01'"},
                                       {"M_HUSDYRHOLD", "HDH_E_KONTROL_SLUTDATO", "'1901-01-01'"},
                                       {"M_AFSATGDN", "AGD_NPRDEKORR", "-1E+125"},
                                       {"M_MARKAFGR", "MAF_DIREKTORATARTNORMNR", "-2147483647"},
                                       {"M_MARKAFGR", "MAF_ANSOEGAFGR", "'N'"},
                                       {"M_MARKAFGR", "MAF_MAXN_FRADRAGFORFR", "-2147483647"},
                                       {"M_EJENDOMAAR", "EAA_EFTERAFGRAREAL_KORR", "-1E+125"},
                                       {"M_EJENDOMAAR", "EAA_EFTERAFGRGRUNDLAG_KORR", "-1E+125"},
                                       {"M_EJENDOMAAR", "EAA_EFTERAFGRPCT_KORR", "-1E+125"}};
    // These share one type and one default, so they are appended in a loop.
    for (const char* column : {"HDH_PRODPARAM12", "HDH_PRODPARAM13", "HDH_PRODPARAM3_P", "HDH_PRODPARAM5_P",
                               "HDH_PRODPARAM6_P", "HDH_PRODPARAM7_P", "HDH_PRODPARAM8_P", "HDH_PRODPARAM9_P",
                               "HDH_PRODPARAM12_P", "HDH_PRODPARAM13_P", "HDH_PRODPARAM3_EXTRA",
                               "HDH_PRODPARAM4_EXTRA", "HDH_PRODPARAM8_EXTRA", "HDH_PRODPARAM9_EXTRA",
                               "HDH_PRODPARAM3_P_EXTRA", "HDH_PRODPARAM8_P_EXTRA", "HDH_PRODPARAM9_P_EXTRA"})
        added.push_back({"M_HUSDYRHOLD", column, "-1E+125"});
    // Rows must be in place before the run: the default given with an added column shows in rows
    // that existed at that moment.
    PlantEmptyRows("markdb", added);
    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;
    ExpectDefaults("markdb", added);
}

// A field crop of harvest year 2005 takes a standard crop valid on 1 August 2004, the first day of
// its harvest year: validities that begin or end on that day, and the ones beside them.
TEST_F(Upg18, AFieldCropTakesTheStandardCropValidOnTheFirstDayOfItsHarvestYear) {
    const struct {
        TDateRec from, to;
        // A validity counts on its first and its last day alike, so starting or ending on 1 August
        // 2004 is enough, while a day later or earlier is not.
        bool taken;
    } cases[] = {{{2004, 8, 1}, {2010, 1, 1}, true},
                 {{2004, 8, 2}, {2010, 1, 1}, false},
                 {{2000, 1, 1}, {2004, 8, 1}, true},
                 {{2000, 1, 1}, {2004, 7, 31}, false}};
    // Each case has its own number, 301 to 304, so a field crop can match no standard crop but its
    // own.
    int32_t id = 0;
    for (const auto& c : cases) {
        ++id;
        gen2::TRec_M_STDAFGR saf;
        InitRecord(TCatalogueGeneration{G2}, M_STDAFGR, &saf);
        saf.SAF_NORMNR = 300 + id;
        saf.SAF_PARTINR = 2;
        SetText(saf.SAF_NIVEAU, "L");
        SetText(saf.SAF_KILDE, "EGEN");
        saf.SAF_NORMTID = c.from;
        saf.SAF_SLUTTID = c.to;
        // Types 41 to 44 follow the cases, and the check below computes the same figure as 41 plus
        // the index.
        saf.SAF_REFORMHOVEDTYPENR = 40 + id;
        Insert("m_norm", G2, M_STDAFGR, saf);
        gen4::TRec_M_MARKAFGR maf;
        InitRecord(TCatalogueGeneration{G4}, M_MARKAFGR, &maf);
        maf.MAF_ID = id;
        SetText(maf.MAF_EJENDOM_ID, "12345678");
        maf.MAF_HOSTAAR = 2005;
        // Builds for example "   301  2LEGEN"; level L sends the lookup to the norm database,
        // where the standard crops were inserted.
        SetText(maf.MAF_STDAFGRREF, "   " + std::to_string(300 + id) + "  2LEGEN");
        Insert("markdb", G4, M_MARKAFGR, maf);
    }

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto rows = Rows<gen6::TRec_M_MARKAFGR>("markdb", G6, M_MARKAFGR, "order by MAF_ID");
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].MAF_REFORMHOVEDTYPENR, cases[i].taken ? 41 + static_cast<int32_t>(i) : MissingInt)
            << cases[i].from.year << "-" << cases[i].from.month << "-" << cases[i].from.day << " to "
            << cases[i].to.year << "-" << cases[i].to.month << "-" << cases[i].to.day;
}

TEST_F(Upg18, ManureEventTextsGetTheirNFlags) {
    // A delivery's flags go in front of its first nine characters; from the fourteenth on the
    // text stays where it was.
    const struct {
        // The type 4 texts step through the cuts. Thirty characters lose J to M and keep their
        // length; fourteen keep just the N behind the first nine; thirteen or fewer have nothing
        // left to keep in place. Type 3 is not selected by the step and stays unmarked.
        int32_t type;
        const char* text;
        const char* marked;
    } cases[] = {{1, "ABCDEFGHIJK", "A N BCDEFGHIJK"},
                 {4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "N N ABCDEFGHINOPQRSTUVWXYZ0123"},
                 {4, "ABCDEFGHIJKLMN", "N N ABCDEFGHIN"},
                 {4, "ABCDEFGHIJKLM", "N N ABCDEFGHI"},
                 {4, "ABCDEFGHI", "N N ABCDEFGHI"},
                 {4, "ABC", "N N ABC"},
                 {3, "ABC", "ABC"}};
    int32_t id = 0;
    for (const auto& c : cases)
        Event(++id, c.type, c.text);

    const TUpgRun run = Run(18, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    // Read as plain column text, in the order of the ids given above, so that text i belongs to
    // case i.
    const std::vector<std::string> texts =
        Column("markdb", "select GHN_EXTRADATA from M_HUSDYRGDNHAEND order by GHN_ID");
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], cases[i].marked) << cases[i].text;
}

TEST_F(Upg18, TheNormDatabaseGetsItsDirectorateNumbersAndVersion9) {
    // The conversion file written by SetUp has a line for 12 and 34 but none for 13 and 34, so one
    // crop gets a number and the other goes without.
    for (int32_t pld : {12, 13}) {
        gen2::TRec_M_STDAFGR saf;
        InitRecord(TCatalogueGeneration{G2}, M_STDAFGR, &saf);
        saf.SAF_NORMNR = pld;
        SetText(saf.SAF_NIVEAU, "L");
        SetText(saf.SAF_KILDE, "QV");
        saf.SAF_NORMTID = TDateRec{2000, 1, 1};
        saf.SAF_PLD_AFGRNR = pld;
        saf.SAF_EUARTERNR = 34;
        Insert("m_norm", G2, M_STDAFGR, saf);
    }
    const TLayouts before = Layouts("m_norm");

    // The second argument is 1 for the norm database, where the property tests pass 2.
    const TUpgRun run = Run(18, 1);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto rows = Rows<gen6::TRec_M_STDAFGR>("m_norm", G6, M_STDAFGR, "order by SAF_NORMNR");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].SAF_DIREKTORATARTNORMNR, 56);
    // The crop without a line in the file keeps the default of the added column.
    EXPECT_EQ(rows[1].SAF_DIREKTORATARTNORMNR, MissingInt);
    EXPECT_EQ(Column("m_norm", "select STV_STRUKVERS from M_STRUKVERS"), std::vector<std::string>{"9"});
    // The norm database gets only the standard-crop part of the step: of its tables, crops and
    // varieties gain columns, and the version table is listed with them.
    ExpectLayouts(before, Layouts("m_norm"), FreshLayouts("m_norm", G6),
                  {"M_STDAFGR", "M_SORTER", "M_STRUKVERS"}, NotUpg18sInTheNorms);
}

TEST_F(Upg18, AMissingConversionFileLeavesTheDatabaseAsItWas) {
    const std::string bytes = Bytes("markdb");
    // The step adds its first column before it loads this file, so the failure comes when the
    // database has already been worked on. The comparison of bytes below shows that this is
    // undone.
    fs::remove(module_ / "data" / "konvert" / "NyDirAfg.txt");
    const TUpgRun run = Run(18, 2);
    EXPECT_FALSE(run.Ok);
    EXPECT_EQ(run.Code, 3);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the text.
    EXPECT_EQ(run.Text.rfind("Fejl ved oprettelse af ", 0), 0u) << run.Text;
    EXPECT_NE(run.Text.find("NyDirAfg.txt"), std::string::npos) << run.Text;
    EXPECT_EQ(Bytes("markdb"), bytes);
}

} // namespace
} // namespace kv::upg::test
