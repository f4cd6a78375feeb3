// XmlOut2005.so loaded as the field program loads it, fed from small fixtures; the written files
// are compared with stored ones byte for byte (KORVANE_UPDATE_GOLDEN=1 rewrites them).
#include "platform/file_bytes.h"
#include "platform/registry.h"
#include "reports/hostdata/host_data_sets.h"
#include "testing/temp_folder.h"
#include "tools/kvhost/xml_library_client.h"

#include <QString>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::reports {
namespace {

namespace fs = std::filesystem;
// The folder comes from the build as a macro; each holding is a subfolder of .rec files with its
// expected .xml beside it.
const fs::path TestData = KV_XML_TESTDATA;

// Turns a UTF-8 literal of this source into the single-byte form in which the library writes
// Danish letters.
std::string Latin1(const std::string& utf8) {
    return QString::fromUtf8(utf8.c_str()).toLatin1().toStdString();
}

// A read error is noted as a failure but does not stop the test; the caller gets whatever was
// read.
std::string ReadBytes(const fs::path& path) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(path, bytes), 0) << path;
    return bytes;
}

// Each test gets its own temporary folder, registry folder and library client, so settings and
// files do not carry over from one test to the next.
class XmlOut2005Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the library is opened, so the contact text is read from the test's folder.
        // Programs started by a test inherit the setting too.
        setenv("KORVANE_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        std::string error;
        library_ = kvhost::XmlLibraryClient::Open(KV_XMLOUT2005, error);
        ASSERT_NE(library_, nullptr) << error;
    }

    // The plain holding with some fixture files replaced (an empty text: an empty list).
    fs::path Case(const std::map<std::string, std::string>& files, const std::string& base = "plain") {
        // The running number keeps several cases within one test apart. The stored holding is
        // copied first and changed only in the copy.
        const fs::path dir = folder_ / ("case" + std::to_string(++cases_));
        fs::copy(TestData / base, dir);
        for (const auto& [name, text] : files)
            ReplaceFileContents(dir / (name + ".rec"), text);
        return dir;
    }

    // After a failed dump, xml still shows what was in the file before, which is how the tests see
    // that it was left alone.
    struct Outcome {
        bool ok;
        kvhost::LastError error;
        std::string xml; // what the file holds afterwards; "" when there is none
    };

    // Plays the host's part in full: asks the library which data sets it wants, loads just those
    // from the folder, hands them over, names the file and has it written.
    Outcome Dump(const fs::path& dir, const fs::path& out) {
        int32_t no;
        double from, to;
        kv_short_string title{};
        kvhost::HostDataSets requests, params, data;
        EXPECT_TRUE(library_->GetDLLInfo(&no, &from, &to, &title, 255, requests.Strings(), params.Strings()));
        for (const std::string& request : requests.Requests())
            data.LoadFixture(dir, request);
        // The chain stops at the first call that fails, and the braces are evaluated from left to
        // right, so the error read next belongs to that call.
        Outcome outcome{library_->SetData(data.Strings()) != 0 && library_->SetFile(out.string()) &&
                            library_->DoXmlDump() != 0,
                        library_->Error(), {}};
        if (fs::exists(out))
            outcome.xml = ReadBytes(out);
        return outcome;
    }

    Outcome Dump(const fs::path& dir) { return Dump(dir, folder_ / ("out" + std::to_string(cases_) + ".xml")); }

    // Declared before the client, so the library is released before its folder is removed.
    kvtest::TempFolder folder_{"kv_xmlout_"};
    std::unique_ptr<kvhost::XmlLibraryClient> library_;
    int cases_ = 0;
};

TEST_F(XmlOut2005Test, AnswersItsIdentityAndItsResourceCalls) {
    int32_t no = 0;
    double from = 0, to = 0;
    kv_short_string title{};
    kvhost::HostDataSets dataSets, params;
    ASSERT_TRUE(library_->GetDLLInfo(&no, &from, &to, &title, 255, dataSets.Strings(), params.Strings()));
    EXPECT_EQ(no, 10001);
    // Dates count days from 30 December 1899: 1 August 2001 is 37104 and 1 January 1901 is 367.
    EXPECT_EQ(from, 37104.0);
    EXPECT_EQ(to, 367.0);
    // The text is taken by its length, as a short string carries its length and is not relied on
    // to end in a zero. The expected title is in the single-byte form.
    EXPECT_EQ(std::string(title.text, title.length), Latin1("Gødningsregnskab, XML-fil"));
    // Compares the order as well as the names.
    EXPECT_EQ(dataSets.Requests(),
              (std::vector<std::string>{"Periode", "AddresseInfo", "Arealsum", "Plantedaekke", "HektarStotte",
                                        "NKvote", "OverdragetForbrug", "Harmoni", "HusrdyrGdn", "HandelsGdn",
                                        "AfsatGdn", "OrgGdnLagre", "OrgGdnType", "Pesticider", "Okologi",
                                        "DelMarkListe", "EjendomInfo", "Nogletalsemner", "ForarbejdetHusdyrGdn"}));
    EXPECT_EQ(params.Requests(),
              (std::vector<std::string>{"Nogletalsemner", "PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"}));
    kv_bool allocated = 0;
    EXPECT_TRUE(library_->dllResourcesAllocated(&allocated));
    EXPECT_EQ(allocated, 1);
    EXPECT_TRUE(library_->AllocateResources());
    EXPECT_TRUE(library_->FreeResources());
}

// The whole files through kvhost, as the field program would have them written.
TEST_F(XmlOut2005Test, KvhostWritesTheStoredFilesByteForByte) {
    for (const std::string name : {"plain", "full"}) {
        const fs::path out = folder_ / (name + ".xml");
        // The tool's error output is dropped, so only its standard output is compared below.
        const std::string command = std::string(KVHOST) + " xml " + KV_XMLOUT2005 + " " +
                                    (TestData / name).string() + " " + out.string() + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string printed;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            printed += buffer;
        // Only after the output has been read to its end; closing the pipe also gives the exit
        // status.
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
        EXPECT_EQ(printed, "Kode: 0\nTekst: \n");
        const std::string written = ReadBytes(out);
        const fs::path stored = TestData / (name + ".xml");
        // In this mode the stored file is overwritten first, so the comparison after it always
        // holds. The checks of the head and of the blocks below still test the content.
        if (std::getenv("KORVANE_UPDATE_GOLDEN") != nullptr)
            ReplaceFileContents(stored, written);
        EXPECT_EQ(written, ReadBytes(stored)) << name;
        // Spelled out here so that the head stays fixed even when the stored files are rewritten.
        EXPECT_EQ(written.substr(0, written.find("<NAVNAVN>")),
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                  "<!DOCTYPE GR2004v1 SYSTEM \"GR2003v1.DTD\">\r\n"
                  "<GR2004v1 senr=\"12345678\" skemanr=\"0000000000\" kilde=\"Kv\">\r\n");
        // The plain holding has no transfers or deliveries, so its file must lack both blocks, and
        // the full one must have them.
        EXPECT_EQ(written.find("GAKGMOD") == std::string::npos, name == "plain");
        EXPECT_EQ(written.find("GABILAG") == std::string::npos, name == "plain");
    }
}

// Each row builds on the ones above, all in the one fixture.
TEST_F(XmlOut2005Test, TheTotalsOfTheAccountsChainTogether) {
    const Outcome outcome = Dump(TestData / "full");
    ASSERT_TRUE(outcome.ok) << outcome.error.text;
    // G_707 goes into G_706, which goes with G_610 into G_901 and from there into G_902, so one
    // wrong step fails several of these. G_804 and G_805 are expected empty and not zero, while
    // G_901 still comes out as a number.
    for (const char* expected :
         {"<G_308>5500.000</G_308>", "<G_707>1500.000</G_707>", "<G_706>9500.000</G_706>",
          "<G_813>0.000</G_813>", "<G_804></G_804>", "<G_805></G_805>", "<G_501>20374.000</G_501>",
          "<G_609>5000.000</G_609>", "<G_610>4000.000</G_610>", "<G_901>13500.000</G_901>",
          "<G_914>300</G_914>", "<G_915>200</G_915>", "<G_902>6774.000</G_902>", "<G_204>60.0000</G_204>",
          "<G_209>62.0000</G_209>", "<G_181>109.000</G_181>"})
        EXPECT_NE(outcome.xml.find(expected), std::string::npos) << expected;
    // Only 2004 transfers; the 2003 one is left out of the block and the sums.
    EXPECT_EQ(outcome.xml.find("99999999"), std::string::npos);
}

TEST_F(XmlOut2005Test, DeliveriesStoresAndTheHoldersTexts) {
    const Outcome outcome = Dump(TestData / "full");
    ASSERT_TRUE(outcome.ok) << outcome.error.text;
    const std::string& xml = outcome.xml;
    // The delivery with Udeladt2 only has its row but stays out of G_161 and G_162; the one
    // with Udeladt1 and the 2003 one have neither.
    EXPECT_NE(xml.find("<G_161>500.000</G_161>\r\n<G_162>2.500</G_162>"), std::string::npos);
    // Listed although its quantity is missing from the total of 500.000 above.
    EXPECT_NE(xml.find("<G_153>44444444</G_153>"), std::string::npos);
    EXPECT_EQ(xml.find("55555555"), std::string::npos);
    EXPECT_EQ(xml.find("66666666"), std::string::npos);
    // This single row makes up the whole of G_161: 500.0000 here with four decimals and 500.000
    // there with three. The name is the fixed text for goods code 9.
    EXPECT_NE(xml.find(Latin1("<G_153>33333333</G_153>\r\n<G_154>Bl. husdyrgødning</G_154>\r\n"
                              "<G_165>60.00</G_165>\r\n<G_155>500.0000</G_155>")),
              std::string::npos);
    // The store's own name, with its ampersand escaped. G_165 is empty because the store has no
    // record of goods code 100.
    EXPECT_NE(xml.find(Latin1("<G_154>Møddinghus &amp; Ajle</G_154>\r\n<G_165></G_165>")), std::string::npos);
    EXPECT_NE(xml.find(Latin1("<NAVNAVN>Hansen &amp; Søn, Præstegården</NAVNAVN>\r\n<NAVADRSS>Åvej 3, Ærø</NAVADRSS>")),
              std::string::npos);
    // One byte for æ; in UTF-8 it would be the two bytes C3 A6.
    EXPECT_NE(xml.find("\xE6"), std::string::npos);
    EXPECT_NE(xml.find("<G_403>X</G_403>\r\n"), std::string::npos);
    // No contact text is set in the test's registry folder, so the default appears.
    EXPECT_NE(xml.find("<G_401></G_401>\r\n<G_404>Korvane</G_404>"), std::string::npos);
}

TEST_F(XmlOut2005Test, CasesOfTheDataGiveTheirElements) {
    // files names only the lists that differ from the plain holding; with none given, the row
    // tests that holding as it stands.
    struct Row {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> written;
    };
    // A field that is not named in a fixture loads as missing, so this text alone is the case
    // without a correction.
    const std::string cover = "Aar=2004\nAreal1=10\nAreal2=5\n";
    // Expected texts that span several lines also fix the order of the elements and that nothing
    // stands between them. A line of three dashes separates two records, as in the HandelsGdn row,
    // where Post1 must be 1 and not 9.
    const std::vector<Row> rows = {
        {"Korrektion -2.5", {}, {"<G_103>12.5000</G_103>", "<G_111>0.0000</G_111>"}},
        {"Korrektion 3",
         {{"Plantedaekke", cover + "Korrektion=3\n"}},
         {"<G_103>15.0000</G_103>", "<G_111>3.0000</G_111>"}},
        {"Korrektion missing", {{"Plantedaekke", cover}}, {"<G_103>15.0000</G_103>", "<G_111>0.0000</G_111>"}},
        {"Areal1 missing", {{"Arealsum", "Aar=2004\nAreal2=20\n"}}, {"<G_101></G_101>"}},
        {"no manure kinds",
         {{"OrgGdnType", ""}},
         {"<G_601_2></G_601_2>\r\n<G_601_4></G_601_4>\r\n<G_602_2></G_602_2>", "<G_612_2></G_612_2>",
          "<G_608_2></G_608_2>\r\n<G_608_4></G_608_4>\r\n<G_609>0.000</G_609>\r\n<G_610>0.000</G_610>"}},
        {"kind 1 only in 2003",
         {{"OrgGdnType", "Aar=2003\nType=1\nKgN1=5\nKgN2=6\n"}},
         {"<G_601_2></G_601_2>\r\n<G_601_4></G_601_4>", "<G_609>0.000</G_609>"}},
        {"kind 9",
         {{"OrgGdnType", "Aar=2004\nType=9\nNavn=Kompost\nKgN1=1\nKgN2=2\n"}},
         {"<G_611_4></G_611_4>\r\n<G_612_2></G_612_2>\r\n<G_612_4></G_612_4>\r\n<G_608_1>Kompost</G_608_1>\r\n"
          "<G_608_2>1.000</G_608_2>\r\n<G_608_4>2.000</G_608_4>\r\n<G_609>1.000</G_609>"}},
        {"address", {}, {Latin1("<NAVADRSS>Vej 1, Øby</NAVADRSS>")}},
        {"harmony code 2, Skema A1", {}, {"<G_401>X</G_401>", "<G_403></G_403>"}},
        {"the second of two records is not read",
         {{"HandelsGdn", "Post1=1\nPost2=2\nPost3=3\nPost4=4\n---\nPost1=9\n"}},
         {"<G_708>1.000</G_708>\r\n<G_703>2.000</G_703>\r\n<G_705>3.000</G_705>\r\n<G_704>4.000</G_704>"}},
        {"texts escaped, beyond ISO-8859-1 as references",
         {{"AddresseInfo", "Navn=A<B>C & \xE2\x82\xAC 5\nAdresse1=Vej 1\nSENr=1\"2\n"}},
         {"<NAVNAVN>A&lt;B&gt;C &amp; &#8364; 5</NAVNAVN>", "senr=\"1&quot;2\""}},
        {"a missing integer is skipped in G_209",
         {{"Harmoni", "Aar=2004\nDE1=40\nDEFradrag=1\n"}},
         {"<G_209>39.0000</G_209>"}},
    };
    // A dump that fails ends the test, since there is nothing to search; a text that is not found
    // is noted and the other rows still run.
    for (const Row& row : rows) {
        const Outcome outcome = Dump(Case(row.files));
        ASSERT_TRUE(outcome.ok) << row.what << ": " << outcome.error.text;
        for (const std::string& expected : row.written)
            EXPECT_NE(outcome.xml.find(expected), std::string::npos) << row.what << ": " << expected;
    }
}

TEST_F(XmlOut2005Test, TheContactTextIsTheRegistrySetting) {
    // Written after the library was opened, so the test also shows that the setting is read when
    // the file is made and not at loading.
    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30")
                    .WriteString("XmlKontaktTekst", "Rådgiver & Co"));
    const Outcome outcome = Dump(TestData / "plain");
    ASSERT_TRUE(outcome.ok) << outcome.error.text;
    EXPECT_NE(outcome.xml.find(Latin1("<G_404>Rådgiver &amp; Co</G_404>")), std::string::npos);
}

TEST_F(XmlOut2005Test, FailuresWriteNoFileAndLeaveAnExistingOneUntouched) {
    struct Row {
        const char* what;
        std::map<std::string, std::string> files;
        int32_t code;
        std::string text;
    };
    // The failures come at different points: the period at the very start, the empty list halfway,
    // and the control character only when the document is finished. None may reach the target.
    const std::vector<Row> rows = {
        {"2003/2004", {{"Periode", "FraAar=2003\nTilAar=2004\n"}}, 30, "Data indeholder ikke høståret 2004"},
        {"2004/2005", {{"Periode", "FraAar=2004\nTilAar=2005\n"}}, 30, "Data indeholder ikke høståret 2004"},
        {"empty HandelsGdn", {{"HandelsGdn", ""}}, 30, "List index out of bounds (0)"},
        {"empty Periode", {{"Periode", ""}}, 30, "List index out of bounds (0)"},
        {"a control character", {{"AddresseInfo", "Navn=A\x01" "B\n"}}, 30,
         "XML-filen kan ikke dannes: en tekst indeholder et tegn, som XML ikke tillader"},
    };
    for (const Row& row : rows) {
        const fs::path out = folder_ / "existing.xml";
        // Each case runs twice, first over an existing file that must keep its content, then
        // without one, when no file may appear.
        ReplaceFileContents(out, "old");
        const Outcome outcome = Dump(Case(row.files), out);
        EXPECT_FALSE(outcome.ok) << row.what;
        EXPECT_EQ(outcome.error.code, row.code) << row.what;
        EXPECT_EQ(outcome.error.text, row.text) << row.what;
        EXPECT_EQ(outcome.xml, "old") << row.what;
        // Without this the second run would find the old file and the last check would fail.
        fs::remove(out);
        EXPECT_FALSE(Dump(Case(row.files), out).ok);
        EXPECT_FALSE(fs::exists(out)) << row.what;
    }
}

TEST_F(XmlOut2005Test, AnAbsentDataSetFailsSetDataAndAnUnwritablePlaceTheDump) {
    const fs::path dir = Case({});
    // Without its fixture the list is never handed over. That is unlike an empty list, which
    // passes SetData and fails only in the dump.
    fs::remove(dir / "Harmoni.rec");
    const fs::path out = folder_ / "x.xml";
    Outcome outcome = Dump(dir, out);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.code, 6);
    // -1 is the index for a name that was not found, where an empty list gives 0.
    EXPECT_EQ(outcome.error.text, "List index out of bounds (-1)");
    EXPECT_FALSE(fs::exists(out));

    // An ordinary file stands where the path needs a folder, so the target cannot be created.
    ReplaceFileContents(folder_ / "afile", "x");
    outcome = Dump(TestData / "plain", folder_ / "afile" / "x.xml");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.code, 30);
    EXPECT_NE(outcome.error.text.find("Not a directory"), std::string::npos) << outcome.error.text;
    // The file in the way must have survived the attempt.
    EXPECT_EQ(ReadBytes(folder_ / "afile"), "x");

    // A read-only file is not replaced (told by its mode bits, which root's access ignores).
    const fs::path locked = folder_ / "locked.xml";
    // The content goes in before the write permission is taken away.
    ReplaceFileContents(locked, "old");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    outcome = Dump(TestData / "plain", locked);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.code, 30);
    EXPECT_EQ(outcome.xml, "old");
}

} // namespace
} // namespace kv::reports
