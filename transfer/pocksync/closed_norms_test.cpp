// Lnorm.xml read into the three filtered closed-norm tables.
#include "transfer/pocksync/closed_norms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "transfer/pocksync/sync_base_test_support.h"
#include "transfer/pocksync/util_error.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// The rows of the table's filtered view, fields joined by ",", NULL for a missing value.
std::string View(TClientDataSet& set) {
    std::string text;
    for (set.First(); !set.Eof(); set.Next()) {
        // The bar goes before every row but the first: text is empty only until a row has been
        // added, because a row of several fields holds at least its commas.
        text += text.empty() ? "" : "|";
        for (int i = 0; i < set.FieldCount(); ++i)
            text += (i > 0 ? "," : "") +
                    (set.Fields(i).IsNull() ? std::string("NULL") : set.Fields(i).AsString());
    }
    return text;
}

// Values go in as raw bytes, so a caller writes entities such as "&amp;" and Windows-1252 bytes
// such as "\xE6" itself. A field left out of the list has no element at all, which is how the
// tests get a NULL.
std::string Record(const char* element, std::initializer_list<std::pair<const char*, const char*>> fields) {
    std::string text = std::string("<") + element + ">\r\n";
    for (const auto& [name, value] : fields)
        text += std::string("<") + name + ">" + value + "</" + name + ">\r\n";
    return text + "</" + element + ">\r\n";
}

class ClosedNorms : public test::SyncBaseFolder {
protected:
    fs::path File() const { return Arbejd() / "mark" / "Lnorm.xml"; }
    // Replaces the whole file, so each call sets the complete content of the three sections. The
    // declaration says ISO-8859-1 although the tests put Windows-1252 bytes below it.
    void Write(const std::string& units, const std::string& texts, const std::string& yields) const {
        fs::create_directories(File().parent_path());
        ReplaceFileContents(File(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MARKDB><M_ENHEDER>" +
                                        units + "</M_ENHEDER><M_FASTETEKSTER>" + texts +
                                        "</M_FASTETEKSTER><M_UDBTYPE>" + yields + "</M_UDBTYPE></MARKDB>");
    }
    std::vector<std::string> extractionLog;
    // Appends to extractionLog through this, so the lines of several calls pile up until a test
    // clears them.
    const TSyncLog addLog = [this](const std::string& line) { extractionLog.push_back(line); };
};

// Rows on both sides of each filter bound go in, and the views show which of them survive the
// load. The second half checks that a filter set by a caller does not outlive a close and a new
// load.
TEST_F(ClosedNorms, EachTableKeepsTheRowsOfItsFilter) {
    // Units 5 and 8 carry the flag 1; 6 has 0 and 7 has no flag, so both drop out. Of the yields,
    // 30 fails because 29068 is not above 29068, and 31 because 36371 is not above 36371. 29 and
    // 32 lie one day inside those bounds, with 29069 and 36372.
    Write(Record("ENH", {{"ID", "5"},
                         {"BETEGNELSE", "hkg"},
                         {"BASISENHED_ID", "2"},
                         {"FAKTOR", "100"},
                         {"ENHANVTIL", "1"}}) +
              Record("ENH", {{"ID", "6"}, {"BETEGNELSE", "t"}, {"ENHANVTIL", "0"}}) +
              Record("ENH", {{"ID", "7"}, {"BETEGNELSE", "m\xB3"}}) +
              Record("ENH", {{"ID", "8"},
                             {"BETEGNELSE", "l &amp; \xE6\xF8\xE5 \x80"},
                             {"FAKTOR", "0,5"},
                             {"ENHANVTIL", "1"}}),
          Record("FTK", {{"TEKSTGRUPPE", "5"}, {"TEKSTNR", "1002"}, {"TEKST", " (egen)"}}) +
              Record("FTK", {{"TEKSTGRUPPE", "18"}, {"TEKSTNR", "1"}, {"TEKST", "Planteavl"}}),
          Record("UDB", {{"NORMNR", "20"},
                         {"OPTID", "37991,3333333333"},
                         {"NORMTID", "36526"},
                         {"SLUTTID", "73050"},
                         {"NAVN", "Kerne"},
                         {"REFORM", "N"},
                         {"MAANED", "8"},
                         {"ENHED_ID", "5"}}) +
              Record("UDB", {{"NORMNR", "29"}, {"NORMTID", "29069"}, {"NAVN", "Halm &lt;str\xE5&gt;"}}) +
              Record("UDB", {{"NORMNR", "30"}, {"NORMTID", "29068"}, {"SLUTTID", "0"}}) +
              Record("UDB", {{"NORMNR", "31"}, {"NORMTID", "36000"}, {"SLUTTID", "36371"}}) +
              Record("UDB", {{"NORMNR", "32"}, {"NORMTID", "36000"}, {"SLUTTID", "36372"}}));
    dtm->OpenLukketNorm(addLog);
    TClosedNorms& norms = dtm->ClosedNorms;
    // The decimal comma of "0,5" is read as 0.5 and the missing BASISENHED_ID as NULL. Byte 0x80
    // is the euro sign only in Windows-1252, so this row fails if the declared ISO-8859-1 is
    // believed. The expected text is UTF-8.
    EXPECT_EQ(View(norms.cdEnheder), "5,hkg,2,100,1|8,l & æøå €,NULL,0.5,1");
    // The leading blank of " (egen)" belongs to the text and must survive the reading. The text of
    // group 18 is filtered away.
    EXPECT_EQ(View(norms.cdFasteTekster), "5,1002, (egen)");
    // The columns have a fixed order and number whatever elements a record holds: ten per row,
    // with NULL where the record has no such element. The reference to bytes in "Halm
    // &lt;str\xE5&gt;" is checked here too, as entities become plain angle brackets.
    EXPECT_EQ(View(norms.cdStdUdbytter), "20,37991.3333333333,36526,73050,Kerne,N,NULL,8,5,NULL|"
                                         "29,NULL,29069,NULL,Halm <strå>,NULL,NULL,NULL,NULL,NULL|"
                                         "32,NULL,36000,36372,NULL,NULL,NULL,NULL,NULL,NULL")
        << "an absent end is open; 29068 and 36371 are the filter's bounds";
    // The whole log is compared, so a changed wording, an extra line or another order of the three
    // tables breaks the test.
    EXPECT_EQ(extractionLog,
              (std::vector<std::string>{
                  "OpenLukketNorm", "Transformer " + Arbejd().string() + "/mark/Lnorm.xml",
                  "1: Ved hjælp af M_ENHEDER", "Enheder transformeret", "2: Ved hjælp af M_FASTETEKSTER",
                  "Faste tekster transformeret", "3: Ved hjælp af M_UDBTYPE",
                  "Standardudbytter transformeret", "OpenLukketNorm done"}));

    // The norm extraction sets a filter of its own on the yields.
    norms.cdStdUdbytter.SetFilter("NORMTID<36500 AND (SLUTTID=0 or SLUTTID IS NULL or SLUTTID>36000)");
    // Row 20 starts at 36526, which is not below 36500, so 29 is now the first row. Only the first
    // three characters are compared, which leaves the rows after it open.
    EXPECT_EQ(View(norms.cdStdUdbytter).substr(0, 3), "29,");

    // Cleared so that the lines of the close can be compared alone.
    extractionLog.clear();
    dtm->CloseLukketNorm(addLog);
    EXPECT_FALSE(norms.cdEnheder.Active());
    EXPECT_FALSE(norms.cdStdUdbytter.Active());
    EXPECT_EQ(extractionLog, (std::vector<std::string>{"CloseLukketNorm", "CloseLukketNorm done"}));

    // A second load starts from the file again, with the tables' own filters.
    Write("", "", "");
    // The same object is loaded again after its close. Empty sections are no fault: the load
    // succeeds and the view has no rows.
    dtm->OpenLukketNorm(addLog);
    EXPECT_EQ(View(norms.cdStdUdbytter), "");
    // The filter set above on this same table must be gone, or the next reader would see a wrong
    // choice of yields.
    EXPECT_EQ(norms.cdStdUdbytter.Filter(),
              "NORMTID>29068 and (SLUTTID>36371 or SLUTTID=0 or SLUTTID IS NULL)");
}

TEST_F(ClosedNorms, TheHandheldLibrarysFileOfTheDemoNormsIsRead) {
    fs::create_directories(File().parent_path());
    // copy_file raises when the target exists, so the test must not call Write first, and the
    // folder has to be made beforehand.
    fs::copy_file(KV_LNORM_XML_GOLDEN, File());
    dtm->OpenLukketNorm(addLog);
    // The demo's units that a handheld uses; "enheder" carries no use flag.
    EXPECT_EQ(View(dtm->ClosedNorms.cdEnheder), "0,stk,0,1,1|2,kg,2,1,1|5,hkg,2,100,1|12,tim,12,1,1");
    EXPECT_EQ(dtm->ClosedNorms.cdFasteTekster.RecordCount(), 2);
    // Every yield type of the file, the demo's and the test's.
    std::string xml;
    // Stops the test when the file cannot be read (0 means success), as the count below would then
    // say nothing.
    ASSERT_EQ(ReadWholeFile(File(), xml), 0);
    int32_t yieldTypes = 0;
    // Counts start tags as plain text, independently of the reader under test. "<M_UDBTYPE>" is
    // not counted, because the match needs the bracket right before UDB.
    for (size_t at = xml.find("<UDB>"); at != std::string::npos; at = xml.find("<UDB>", at + 1))
        ++yieldTypes;
    // Without a lower bound, the comparison below would also hold for a file with no yields and an
    // empty table, 0 against 0.
    EXPECT_GE(yieldTypes, 5);
    EXPECT_EQ(dtm->ClosedNorms.cdStdUdbytter.RecordCount(), yieldTypes);
}

TEST_F(ClosedNorms, AFileThatDoesNotReadRaisesAndLeavesTheTablesClosed) {
    // Each pair is the whole file and a piece of the message it must give. In the second the text
    // is 36 bytes long (8 + 11 + 5 + 2 + 4 + 1 + 5), so byte 36 is its end, where a tag is still
    // due. "1.5" is refused because the file's decimal sign is the comma.
    const std::vector<std::pair<std::string, std::string>> faults{
        {"", "et mærke ventes"},
        {"<MARKDB><M_ENHEDER><ENH>\r\n<ID>5</ID>", "ved byte 36: et mærke ventes"},
        {"<MARKDB><M_ENHEDER><ENH><ID", "mærket slutter ikke"},
        {"<MARKDB><M_ENHEDER><ENH><ID>5x</ID></ENH></M_ENHEDER></MARKDB>", "ID er ikke et heltal: 5x"},
        {"<MARKDB><M_UDBTYPE><UDB><NORMTID>1.5</NORMTID></UDB></M_UDBTYPE></MARKDB>",
         "NORMTID er ikke et tal"},
        {"<MARKDB><M_ENHEDER><ENH><ID>5</ID></ENHX></M_ENHEDER></MARKDB>", "</ENH> ventes"},
        {"<MARKDB><M_ENHEDER><ENH><BETEGNELSE>&#8364;</BETEGNELSE></ENH></M_ENHEDER></MARKDB>",
         "ukendt tegnreference"},
        {"<MARKDB><M_ENHEDER><ENH a=\"1\"></ENH></M_ENHEDER></MARKDB>", "uventet mærke"},
    };
    fs::create_directories(File().parent_path());
    // All faults run on one dtm with no close between them, so a failed load must also leave it
    // fit for the next one.
    for (const auto& [text, fault] : faults) {
        ReplaceFileContents(File(), text);
        try {
            dtm->OpenLukketNorm(addLog);
            // Reached only when nothing was raised. It records the failure and lets the loop go on
            // with the other faults.
            ADD_FAILURE() << "read: " << text;
        } catch (const EKvUtilError& e) {
            const std::string message = e.what();
            // rfind with position 0 can match only at the start, so this tests that the message
            // begins with the file's name.
            EXPECT_EQ(message.rfind("Fejl i " + File().string(), 0), 0u) << message;
            EXPECT_NE(message.find(fault), std::string::npos) << message;
        }
        // Checked for a fault in the first section and in the last one alike: no table may stay
        // open with part of the data.
        EXPECT_FALSE(dtm->ClosedNorms.cdEnheder.Active()) << text;
        EXPECT_FALSE(dtm->ClosedNorms.cdStdUdbytter.Active()) << text;
    }
    fs::remove(File());
    // A missing file must raise the same type as a damaged one, so that a caller needs one
    // handler.
    EXPECT_THROW(dtm->OpenLukketNorm(addLog), EKvUtilError);
}

} // namespace
} // namespace kv::pocksync
