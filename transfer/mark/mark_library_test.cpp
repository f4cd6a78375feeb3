// mark.so loaded as the economy program loads it, over the demo member's base folder: the codes,
// the last error, and the posting files (the demo year's byte for byte against a stored file;
// KORVANE_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "datalayer/general/date_records.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "framework/membertesting/framework_exports_check.h"
#include "framework/membertesting/member_base_folder.h"
#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/file_bytes.h"
#include "testing/child_process.h"
#include "testing/environment_overrides.h"
#include "testing/file_size_limit.h"
#include "testing/library_exports.h"
#include "transfer/mark/ovf_list.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

const fs::path TestData = KV_MARK_TESTDATA_DIR;

// Left-pads with zeros to the six digits of a number inside an article number: 61 gives "000061".
// The text of n must be at most six characters long, as the pad length is worked out unsigned.
std::string ZeroPadded(int32_t n) {
    std::string text = std::to_string(n);
    return std::string(6 - text.size(), '0') + text;
}

// The whole file as raw bytes. Posting files hold zero bytes, so they are kept in a std::string
// with its own length and compared as such, not as C strings.
std::string Bytes(const fs::path& file) {
    std::string bytes;
    ReadWholeFile(file, bytes);
    return bytes;
}

using TMxVersion = int32_t (*)();
using TMxGetLastError = void (*)(int32_t*, uint8_t*, int32_t);
using TMxHentBPosterMS = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, const TDateRec*,
                                     const TDateRec*, uint8_t, uint8_t, uint8_t*, int32_t, int32_t*);
using TMxHentKPosterMS = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, const TDateRec*,
                                     const TDateRec*, uint8_t, uint8_t, uint8_t*, int32_t, int32_t*);

// Holds one loaded mark library and calls it through the C signatures above, turning short texts
// and out values into plain C++ values. The function pointers point into the library, so they are
// good no longer than library_ is. A test that wants a fresh load makes a new MarkSo after the old
// one has gone.
class MarkSo {
public:
    // Throws where a load or a look-up fails, since a constructor cannot use ASSERT; gtest reports
    // the exception as the test's failure. Without the check a missing export would show up as a
    // call through a null pointer.
    MarkSo() {
        std::string error;
        library_ = TDynamicLibrary::Open(KV_MARK_LIBRARY, error);
        if (!library_)
            throw std::runtime_error(error);
        version = library_->Bind<TMxVersion>("MX_DLL_Version");
        lastError_ = library_->Bind<TMxGetLastError>("MX_GetLastError");
        budget_ = library_->Bind<TMxHentBPosterMS>("MX_HentBPosterMS");
        control_ = library_->Bind<TMxHentKPosterMS>("MX_HentKPosterMS");
        if (!version || !lastError_ || !budget_ || !control_)
            throw std::runtime_error(library_->ErrorText());
    }

    // What one fetch hands back. Result is -1 for a good call, 0 for a failure told by text alone,
    // and otherwise the error code itself, such as 900005. On a failure FileName is empty and
    // Count is 0.
    struct TAnswer {
        int32_t Result;
        std::string FileName;
        int32_t Count;
    };
    // The capacity is the highest index of the buffer, not its size, so the 256 bytes go with 255:
    // the length byte and up to 255 characters. A smaller capacity tries the refusal of a name
    // that does not fit.
    TAnswer Budget(int32_t year, bool economy, bool sums, int32_t capacity = 255) const {
        uint8_t name[256] = {};
        // A count no call gives, so an export that left the out value alone would be seen.
        int32_t count = -7;
        // Both exports take the two dates without using them; a valid record is passed to fill the
        // places.
        const TDateRec d{2003, 1, 1};
        const int32_t r = budget_(Member, 0, 0, 0, year, &d, &d, economy, sums, name, capacity, &count);
        // The length byte is name[0] and the text starts one byte on. The text has no terminator
        // to rely on, hence the explicit length.
        return {r, std::string(reinterpret_cast<const char*>(name + 1), name[0]), count};
    }
    // A call without a file-name buffer; its count.
    std::pair<int32_t, int32_t> BudgetWithoutName(int32_t year) const {
        int32_t count = -7;
        const TDateRec d{2003, 1, 1};
        // The null buffer decides, not the 255 beside it: the export then hands the session a room
        // of -1, which is how the session learns that there is no place for a name.
        const int32_t r = budget_(Member, 0, 0, 0, year, &d, &d, 0, 1, nullptr, 255, &count);
        return {r, count};
    }
    // The control export has one integer fewer before the branch than the budget export: here the
    // second 0 is the branch, in Budget the third. The two signatures must not be mixed up, as the
    // compiler sees only integers.
    TAnswer Control(int32_t year, bool economy, bool sums) const {
        uint8_t name[256] = {};
        int32_t count = -7;
        const TDateRec d{2003, 1, 1};
        const int32_t r = control_(Member, 0, 0, year, &d, &d, economy, sums, name, 255, &count);
        return {r, std::string(reinterpret_cast<const char*>(name + 1), name[0]), count};
    }
    // Reads the outcome of the latest fetch. Asking does not clear it, so a test may call this
    // both in a failure message and in a check. The text comes in code page 1252 and is turned
    // into UTF-8 to match the literals here, such as "høstår".
    std::pair<int32_t, std::string> LastError() const {
        int32_t code = -7;
        uint8_t msg[256] = {};
        lastError_(&code, msg, 255);
        return {code, Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(msg + 1), msg[0]))};
    }

    TMxVersion version = nullptr;

private:
    // A short text: the length byte 4 and then the four digits. The same member stands as '1234'
    // in the rows the fixture inserts, so the two must be changed together.
    static constexpr uint8_t Member[] = {4, '1', '2', '3', '4'};
    // Owns the loaded library that version and the three pointers below point into.
    std::unique_ptr<TDynamicLibrary> library_;
    TMxGetLastError lastError_ = nullptr;
    TMxHentBPosterMS budget_ = nullptr;
    TMxHentKPosterMS control_ = nullptr;
};

class MarkLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The posting files are looked for here by the tests, so TMPDIR must point here before the
        // first fetch and the folder must exist. The kvhost child processes are expected to write
        // here as well.
        tmp = folder.Home() / "tmp";
        fs::create_directories(tmp);
        environment.Set("TMPDIR", tmp.string());
    }
    // The text may hold several statements parted by semicolons, which the helpers below use to
    // insert a treatment, its package and its consumption in one go.
    void Property(const std::string& sql) const { MemberBaseFolder::Execute(folder.PropertyMarkdb(), sql); }
    // A registered fertiliser line (type 20) of 200 kg/ha on 3.0 ha at 1,50 kr per kg on the crop.
    void Fertiliser() const {
        // The three rows hang together by id 31: consumption to package to treatment to crop 1.
        // Prices are stored in hundredths, so 150 is 1,50 kr. The posting becomes 200 × 3.0 = 600
        // in quantity and 600 × 1,50 = 900 kr, both negative as it is a consumption.
        Property(
            "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, "
            "BHD_AREAL, BHD_REGISTRERET, BHD_OMKTILMARKBRUG) values (31, 1, '1234', 2003, '2003-04-20', 3.0, "
            "'J', 'N');"
            "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_EJENDOM_ID, "
            "MFP_HOSTAAR, MFP_LOBENR, MFP_FORBRUGSTYPENR, MFP_MASKINPAKKE) values (31, 31, 1, '1234', 2003, "
            "1, "
            "20, 'N');"
            "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
            "MFB_LOBENR, "
            "MFB_EJENDOM_ID, MFB_MAENGDE, MFB_PRISPRENHED, MFB_FORBRUGSTYPEREF) values (31, 31, 1, 2003, 1, "
            "'1234', 200, 150, '   501  0LQV')");
    }
    // The 2003 crop becomes the demo's Christmas trees (branch 160) on 10 ha.
    void ChristmasTrees() const {
        // The second statement sets the area of all the 2003 sub-field rows, so the area sum
        // becomes 10 in place of the demo's 4.5. The yield per ha in the sums tests rests on this
        // 10.
        Property("update M_MARKAFGR set MAF_STDAFGRREF = '   510  0LQV' where MAF_ID = 1;"
                 "update M_DELMARKAAR set DMA_AREAL = 10 where DMA_HOSTAAR = 2003");
    }
    // A registered treatment of the crop with one package of type `type` and one consumption.
    void Line(int32_t id, const char* date, int32_t type, const std::string& columns,
              const std::string& values) const {
        // One id serves the treatment, the package and the consumption, so each call in a test
        // needs an id of its own; 31 is taken by Fertiliser. The texts columns and values are
        // appended as they are and must list the same fields in the same order. The treated area
        // is fixed at 10 ha, and type 35 alone is marked as a machine package.
        const std::string i = std::to_string(id);
        Property(
            "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, "
            "BHD_AREAL, BHD_REGISTRERET, BHD_OMKTILMARKBRUG) values (" +
            i + ", 1, '1234', 2003, '" + date +
            "', 10, 'J', 'N');"
            "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_EJENDOM_ID, "
            "MFP_HOSTAAR, MFP_LOBENR, MFP_FORBRUGSTYPENR, MFP_MASKINPAKKE) values (" +
            i + ", " + i + ", 1, '1234', 2003, 1, " + std::to_string(type) + ", '" +
            (type == 35 ? "J" : "N") +
            "');"
            "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
            "MFB_LOBENR, MFB_EJENDOM_ID, " +
            columns + ") values (" + i + ", " + i + ", 1, 2003, 1, '1234', " + values + ")");
    }
    // 600 trees sold at 150 kr (yield type 21 of the crop's norm).
    void Sale() const {
        // The quantity is per ha: 60 × 10 ha = 600 trees. At 15000 hundredths, 150 kr each, the
        // sale is posted as 90000.
        Line(42, "2003-11-20", 100, "MFB_FORBRUGSTYPEREF, MFB_FORBRUGSSPEC, MFB_MAENGDE, MFB_PRISPRENHED",
             "'   510  0LQV', 21, 60, 15000");
    }
    // 2.5 hours at 400 kr of machine 61, whose kind is `kind` (no row: the machine is unknown).
    void MachineWork(std::optional<int32_t> kind) const {
        // Without a kind the machine's row is left out while the work below still points at
        // machine 61, which gives the case of an unknown machine.
        if (kind)
            Property("insert into M_BMAKTIV (AKT_ID, AKT_EJENDOM_ID, AKT_AKTIVTYPE, AKT_TEKST1) values (61, "
                     "'1234', " +
                     std::to_string(*kind) + ", 'Plantemaskine')");
        // Priced by time alone: 2.5 × 400 kr = 1000, posted as -1000. The treatment's 10 ha do not
        // enter into it.
        Line(41, "2003-04-21", 35, "MFB_FORBRUGSSPEC, MFB_TID, MFB_TIMEPRIS", "61, 2.5, 40000");
    }
    // The records of the budget file written last. Their number comes from the file's size, not
    // from its header or the call's count: 176 bytes less the 32 of the header is one record of
    // 144. The file must be there with its full header, so check the call's result first. The
    // bytes are copied out since a string's buffer need not be aligned for the record.
    std::vector<TBudgetPostRec> BudgetRecords() const {
        const std::string bytes = Bytes(tmp / "M_Budget.bin");
        std::vector<TBudgetPostRec> records((bytes.size() - 32) / sizeof(TBudgetPostRec));
        std::memcpy(records.data(), bytes.data() + 32, records.size() * sizeof(TBudgetPostRec));
        return records;
    }
    // The economy program's stand-in under module zuvuroza, answering account 4711 without units.
    void EconomyLibrary() {
        // Sets the accounts variable itself, so a test with accounts of its own must set them
        // after this call, or they are overwritten.
        folder.InstallEconomyLibrary(KV_ECONOMY_DOUBLE);
        environment.Set("KV_ECONOMY_LOG", (folder.Home() / "economy.log").string());
        environment.Set("KV_ECONOMY_ACCOUNTS", "");
    }

    // Declared before the environment and therefore destroyed after it.
    MemberBaseFolder folder;
    kvtest::EnvironmentOverrides environment;
    fs::path tmp;
};

// No crops is not an error: the call answers -1 and writes a file that is the 32-byte header and
// nothing more.
TEST_F(MarkLibraryTest, AYearWithoutCropsGivesAnEmptyBlock) {
    MarkSo mark;
    EXPECT_EQ(mark.version(), 5);
    const auto answer = mark.Budget(2010, false, true);
    ASSERT_EQ(answer.Result, -1) << mark.LastError().second;
    EXPECT_EQ(answer.FileName, (tmp / "M_Budget.bin").string());
    EXPECT_EQ(answer.Count, 0);
    // The length 32 is given because the text holds zero bytes; built from the pointer alone, the
    // string would end at the first of them. The literal must stay split before BPL: a hex escape
    // takes as many hex digits as follow, so B would become part of the escape.
    EXPECT_EQ(Bytes(tmp / "M_Budget.bin"),
              std::string("\x01\x00\x00\x00\x90\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                          "\x00\x03\x00\x00\x00"
                          "BPL\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                          32));
    // A good call leaves code 0 and an empty text, which is how a caller tells it from a failure
    // that has code 0 too.
    EXPECT_EQ(mark.LastError(), (std::pair<int32_t, std::string>{0, ""}));
}

// The fertiliser line is in the database but gives no posting, as consumptions are posted only
// with the look-up on. The single record is the area sum.
TEST_F(MarkLibraryTest, WithoutTheEconomyLookupOnlyTheBranchAreaIsPosted) {
    Fertiliser();
    MarkSo mark;
    const auto answer = mark.Budget(2003, false, true);
    ASSERT_EQ(answer.Result, -1) << mark.LastError().second;
    ASSERT_EQ(answer.Count, 1);
    const std::string bytes = Bytes(tmp / "M_Budget.bin");
    ASSERT_EQ(bytes.size(), 32u + 144u);
    TBudgetPostRec rec;
    std::memcpy(&rec, bytes.data() + 32, sizeof rec);
    EXPECT_EQ(rec.Head.PostType, SumAreal);
    // Sums use the amount field for their figure, here 4.5 ha, and have account 0.
    EXPECT_EQ(rec.Head.Beloeb, 4.5);
    EXPECT_EQ(rec.Head.KontoNr, 0);
    // A branch sum has no day of its own and spans the year, from January to the 31st of the
    // closing month.
    EXPECT_EQ(rec.Head.DatoFra.month, 1);
    EXPECT_EQ(rec.Head.DatoTil.day, 31);
    const fs::path stored = TestData / "M_Budget_1234_2003.bin";
    // With the variable set, the stored file is replaced before it is read back, so the comparison
    // then holds by itself. The checks of single fields above still test the new bytes.
    if (std::getenv("KORVANE_UPDATE_GOLDEN") != nullptr)
        ReplaceFileContents(stored, bytes);
    EXPECT_EQ(bytes, Bytes(stored));
}

TEST_F(MarkLibraryTest, ACallWithoutAFileNameBufferWritesNoFile) {
    MarkSo mark;
    // The count is 0 and not the -7 it started as: it is written even when the call is refused.
    EXPECT_EQ(mark.BudgetWithoutName(2003), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(mark.LastError(),
              (std::pair<int32_t, std::string>{0, "Kaldet har ingen plads til filnavnet: der skrives ingen fil"}));
    EXPECT_FALSE(fs::exists(tmp / "M_Budget.bin"));
    // The next call with a buffer is answered as ever.
    EXPECT_EQ(mark.Budget(2003, false, true).Result, -1);
    EXPECT_TRUE(fs::exists(tmp / "M_Budget.bin"));
}

TEST_F(MarkLibraryTest, ClosedNormsOfGenerationFourAreRefusedWithTheirOwnVersion) {
    // Its norm-version block holds 14, this program's closed-norm version: only the version block
    // found by its name tells the file's 13.
    MemberBaseFolder::InstallGeneration4ClosedNorms(KV_KVNORMDEMO, folder.ClosedNormFile(), 14);
    MarkSo mark;
    const auto answer = mark.Budget(2003, false, true);
    // Here the error code is the result itself, unlike the failures that answer 0 and have a text
    // alone.
    EXPECT_EQ(answer.Result, 900005);
    EXPECT_EQ(mark.LastError().second,
              "Lukkede normer til markmodulet har strukturversion 13, dette program forventer strukturversion 14");
    // The version is refused before any posting file is made.
    EXPECT_FALSE(fs::exists(tmp / "M_Budget.bin"));
}

TEST_F(MarkLibraryTest, AFieldCropWithoutAnIdIsLeftOutOfBothLists) {
    // A second-term crop whose id is 0, on the sub-field of the year's crop.
    Property("insert into M_MARKAFGR (MAF_ID, MAF_EJENDOM_ID, MAF_DELMARK_ID, MAF_TERMIN, MAF_HOSTAAR, "
             "MAF_STDAFGRREF) values (0, '1234', 1, 2, 2003, '    11  0LQV')");
    Fertiliser();
    MarkSo mark;
    // The look-up is off, so the one posting counted is the area sum. Had the crop with id 0 been
    // taken in, its sub-field would have been able to add to the area or bring a further branch.
    const auto budget = mark.Budget(2003, false, true);
    ASSERT_EQ(budget.Result, -1) << mark.LastError().second;
    ASSERT_EQ(budget.Count, 1);
    // The branch's area is the year's crop's alone.
    EXPECT_EQ(BudgetRecords().at(0).Head.Beloeb, 4.5);
    const auto control = mark.Control(2003, false, true);
    ASSERT_EQ(control.Result, -1) << mark.LastError().second;
    EXPECT_EQ(control.Count, 1);
}

TEST_F(MarkLibraryTest, TheEconomyLookupPricesAConsumptionBetweenStartAndSlut) {
    Fertiliser();
    EconomyLibrary();
    environment.Set("KV_ECONOMY_ACCOUNTS", "");
    MarkSo mark;
    const auto answer = mark.Control(2003, true, false);
    ASSERT_EQ(answer.Result, -1) << mark.LastError().second;
    ASSERT_EQ(answer.Count, 1);
    const std::string bytes = Bytes(tmp / "M_kontrol.bin");
    TKontrolPostRec rec;
    std::memcpy(&rec, bytes.data() + 32, sizeof rec);
    EXPECT_EQ(rec.Head.PostType, PostForbrug);
    EXPECT_EQ(rec.Head.Beloeb, -900.0);
    EXPECT_EQ(rec.Head.Maengde1, -600.0);
    EXPECT_EQ(rec.Head.Maengde2, -600.0);
    EXPECT_EQ(rec.Head.HostAar, 2003);
    const std::string log = Bytes(folder.Home() / "economy.log");
    // The log is checked at both ends: 13 characters for the opening line and 5 for the closing
    // one. All look-ups thus lie between Start and Slut.
    EXPECT_EQ(log.substr(0, 13), "Start 1234 3\n");
    EXPECT_EQ(log.substr(log.size() - 5), "Slut\n");
}

// The economy library answers a unit letter outside the table: the walk stops between Start and
// Slut, and Slut is called all the same.
TEST_F(MarkLibraryTest, AWalkThatFailsStillEndsTheArticleLookUp) {
    Fertiliser();
    EconomyLibrary();
    const fs::path log = folder.Home() / "economy.log";
    std::string article;
    std::string earlier;
    {
        // The good first run does two things: its log tells the article number the fertiliser line
        // is looked up by, and its file is the one that must outlive the failing run.
        MarkSo mark;
        ASSERT_EQ(mark.Budget(2003, true, false).Result, -1) << mark.LastError().second;
        earlier = Bytes(tmp / "M_Budget.bin");
        const std::string calls = Bytes(log);
        const size_t find = calls.find("Find ");
        ASSERT_NE(find, std::string::npos) << calls;
        // Skips the five characters of "Find " and takes the 16 of the article number.
        article = calls.substr(find + 5, 16);
    }
    // Removed so that the log compared below holds the failing run alone.
    fs::remove(log);
    // The form is article=account:units, with one letter for each of the account's two units. W is
    // the letter that is not known; - stands for no unit.
    environment.Set("KV_ECONOMY_ACCOUNTS", article + "=4711:W-");
    MarkSo mark;
    const auto answer = mark.Budget(2003, true, false);
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.Count, 0);
    EXPECT_EQ(answer.FileName, "");
    EXPECT_EQ(mark.LastError(), (std::pair<int32_t, std::string>{0, "Ukendt enhedsbetegnelse: 'W'"}));
    // The whole log is compared: one look-up, no further ones after the failure, and then Slut. If
    // Slut were skipped on a failure, the economy library would be left with an open look-up.
    EXPECT_EQ(Bytes(log), "Start 1234 3\nFind " + article + "\nSlut\n");
    EXPECT_EQ(Bytes(tmp / "M_Budget.bin"), earlier) << "the earlier call's file stays";
}

TEST_F(MarkLibraryTest, FailuresAreACodeAndATextAndTheNextGoodCallClearsThem) {
    Fertiliser();
    MarkSo mark;
    // No economy library, lookup on.
    auto answer = mark.Budget(2003, true, false);
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.FileName, "");
    EXPECT_EQ(answer.Count, 0);
    // The economy library is missed at the first use of the look-up, not when mark is loaded, so
    // calls with the look-up off work without it.
    EXPECT_EQ(mark.LastError(),
              (std::pair<int32_t, std::string>{0, "Kan ikke kalde funktion OX_FindVareKontoMS i link-library "
                                                  "ZUVUROZA.DLL"}));
    // A file name longer than the caller's room: nothing written.
    answer = mark.Budget(2003, false, false, 10);
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.FileName, "");
    EXPECT_EQ(answer.Count, 0);
    // The name is refused whole, not cut to ten characters: a cut path would send the caller to a
    // wrong file.
    EXPECT_EQ(mark.LastError().second,
              "Filnavnet " + (tmp / "M_Budget.bin").string() + " kan ikke rummes i 10 tegn");
    // Neither of the two failed calls above has left a file, so this stands for both.
    EXPECT_FALSE(fs::exists(tmp / "M_Budget.bin"));
    // The field database of structure version 18.
    Property("update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18");
    // The same loaded library sees the new version at once: the structure version is checked anew
    // by the call, not kept from the earlier ones.
    answer = mark.Budget(2003, false, false);
    EXPECT_EQ(answer.Result, 900007);
    EXPECT_EQ(answer.FileName, "");
    EXPECT_EQ(answer.Count, 0);
    EXPECT_EQ(
        mark.LastError(),
        (std::pair<int32_t, std::string>{
            900007, "Markdatabasens strukturversion er 18, dette program forventer strukturversion 19"}));
    Property("update M_ADMEJDDATA set AED_STRUKTUR_VERS = 19");
    answer = mark.Budget(2003, false, false);
    EXPECT_EQ(answer.Result, -1);
    // The good call has cleared both the code 900007 and its text.
    EXPECT_EQ(mark.LastError(), (std::pair<int32_t, std::string>{0, ""}));
}

// A treatment of 1e308 ha makes the amount and the quantities of its posting infinite: the fetch
// is refused naming the consumption, and the file of the last good fetch stays as it was.
TEST_F(MarkLibraryTest, AFigureThatIsNoFiniteNumberIsRefusedAndNoFileIsWritten) {
    Fertiliser();
    EconomyLibrary();
    MarkSo mark;
    // A good fetch first, so that there is a file the refused one could spoil.
    ASSERT_EQ(mark.Budget(2003, true, false).Result, -1) << mark.LastError().second;
    const std::string good = Bytes(tmp / "M_Budget.bin");
    // The area itself is a finite double, whose largest value is about 1.8e308. Multiplied by 200
    // a ha it overflows to infinity, so the check has to be on the worked-out figures and not on
    // what is stored.
    Property("update M_BEHANDLING set BHD_AREAL = 1e308 where BHD_ID = 31");
    const auto answer = mark.Budget(2003, true, false);
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.FileName, "");
    EXPECT_EQ(answer.Count, 0);
    EXPECT_EQ(mark.LastError().second,
              "Markforbruget 31 i behandlingen 31 af mark 1-1 den 20-04-2003 giver et "
              "beløb, der ikke er et endeligt tal. Der skrives ingen fil");
    EXPECT_EQ(Bytes(tmp / "M_Budget.bin"), good);
}

// No harvest year before the first: 0 and below are refused as Xferev refuses them, and nothing
// is written; year 1 is a year without crops.
TEST_F(MarkLibraryTest, AHarvestYearOfZeroOrBelowIsRefused) {
    MarkSo mark;
    // Both sides of the limit that are refused; year 1 below is the lowest that is taken. No file
    // is there from an earlier call, so its absence shows that the refusal comes before the
    // writing.
    for (const int32_t year : {0, -1}) {
        const auto answer = mark.Budget(year, false, true);
        EXPECT_EQ(answer.Result, 0) << year;
        EXPECT_EQ(mark.LastError().second, "Ugyldigt høstår: " + std::to_string(year));
        EXPECT_FALSE(fs::exists(tmp / "M_Budget.bin"));
    }
    const auto first = mark.Budget(1, false, true);
    EXPECT_EQ(first.Result, -1) << mark.LastError().second;
    EXPECT_EQ(first.Count, 0);
}

TEST_F(MarkLibraryTest, TheControlListTakesRegisteredTreatmentsWithTheArticleText) {
    Fertiliser();
    // The same line once more, planned only.
    Property(
        "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, "
        "BHD_AREAL, "
        "BHD_REGISTRERET, BHD_OMKTILMARKBRUG) values (32, 1, '1234', 2003, '2003-05-20', 3.0, 'N', 'N');"
        "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_EJENDOM_ID, "
        "MFP_HOSTAAR, MFP_LOBENR, MFP_FORBRUGSTYPENR, MFP_MASKINPAKKE) values (32, 32, 1, '1234', 2003, 1, "
        "20, "
        "'N');"
        "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, MFB_LOBENR, "
        "MFB_EJENDOM_ID, MFB_MAENGDE, MFB_PRISPRENHED, MFB_FORBRUGSTYPEREF) values (32, 32, 1, 2003, 1, "
        "'1234', 200, 150, '   501  0LQV')");
    EconomyLibrary();
    MarkSo mark;
    // The budget takes both lines, the registered and the planned one. This shows that the planned
    // line is fit to be posted and is missing from the control list because of its mark alone.
    ASSERT_EQ(mark.Budget(2003, true, false).Count, 2);
    const auto answer = mark.Control(2003, true, false);
    ASSERT_EQ(answer.Result, -1) << mark.LastError().second;
    ASSERT_EQ(answer.Count, 1);
    const std::string bytes = Bytes(tmp / "M_kontrol.bin");
    // A control record is 176 bytes, against 144 in the budget file: the same head, followed by
    // the text.
    ASSERT_EQ(bytes.size(), 32u + 176u);
    TKontrolPostRec rec;
    std::memcpy(&rec, bytes.data() + 32, sizeof rec);
    // 20 April is the registered line; the planned one is dated 20 May.
    EXPECT_EQ(rec.Head.DatoFra.day, 20);
    EXPECT_EQ(rec.Head.DatoFra.month, 4);
    // The article number's last digit, then its text, at most 31 characters with the terminator.
    const std::string log = Bytes(folder.Home() / "economy.log");
    const size_t find = log.find("Find ");
    ASSERT_NE(find, std::string::npos);
    // Past "Find " (5) the article number has 16 characters, so its last digit is at offset 15.
    EXPECT_EQ(rec.Tekst[0], log[find + 5 + 15]);
    EXPECT_LE(std::strlen(rec.Tekst), 30u);
}

// One kind of machine and the quantity expected in both quantity fields. An empty kind means no
// row for the machine. The name becomes the end of the test's name, so it must be letters and
// digits only.
struct TMachineCase {
    const char* name;
    std::optional<int32_t> kind;
    double quantity;
};

// MarkLibraryTest is a gtest fixture already, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MarkMachineTest : public MarkLibraryTest, public ::testing::WithParamInterface<TMachineCase> {};

TEST_P(MarkMachineTest, MachineWorkIsPricedByTheHourAndOnlySomeKindsCarryQuantities) {
    const TMachineCase& c = GetParam();
    MachineWork(c.kind);
    EconomyLibrary();
    // The article: group 98, the machine's kind (1 when it is unknown) and its id. Hours (Q, unit
    // 12) for the account's first unit, no unit for its second: both keep the hours.
    const std::string article = "0398" + ZeroPadded(c.kind.value_or(1)) + ZeroPadded(61);
    // For kind 60 the article is 0398, 000060 and 000061, that is 0398000060000061. If the library
    // built it differently, the account would not be the 4720 checked below.
    environment.Set("KV_ECONOMY_ACCOUNTS", article + "=4720:Q-");
    MarkSo mark;
    const auto answer = mark.Budget(2003, true, false);
    ASSERT_EQ(answer.Result, -1) << mark.LastError().second;
    const auto records = BudgetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Head.KontoNr, 4720);
    EXPECT_EQ(records[0].Head.PostType, PostForbrug);
    // The amount is the same for all the kinds, 2.5 × 400; the kind decides the quantities alone.
    EXPECT_EQ(records[0].Head.Beloeb, -1000.0);
    EXPECT_EQ(records[0].Head.Maengde1, c.quantity);
    EXPECT_EQ(records[0].Head.Maengde2, c.quantity);
}

// Kinds 60, 90 and 100 carry the 2.5 hours, negative as a consumption. Kind 20 and the unknown
// machine are posted with quantity 0, though the unknown one is looked up as kind 1.
INSTANTIATE_TEST_SUITE_P(Kinds, MarkMachineTest,
                         ::testing::Values(TMachineCase{"Kind60", 60, -2.5}, TMachineCase{"Kind90", 90, -2.5},
                                           TMachineCase{"Kind100", 100, -2.5},
                                           TMachineCase{"Kind20", 20, 0.0},
                                           TMachineCase{"UnknownMachine", std::nullopt, 0.0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MarkLibraryTest, BranchSumsGiveAreaYieldYieldPerHaAndPrice) {
    ChristmasTrees();
    Sale();
    MarkSo mark;
    ASSERT_EQ(mark.Budget(2003, false, true).Result, -1) << mark.LastError().second;
    auto records = BudgetRecords();
    // The sale and four sums. The sale is posted with the look-up off because it is a yield.
    ASSERT_EQ(records.size(), 5u);
    // Without the look-up the sale has no account and no units.
    EXPECT_EQ(records[0].Head.PostType, PostUdbytte);
    EXPECT_EQ(records[0].Head.KontoNr, 0);
    EXPECT_EQ(records[0].Head.Beloeb, 90000.0);
    EXPECT_EQ(records[0].Head.Maengde1, 0.0);
    // The sums follow from one another: 600 trees on 10 ha give 60 a ha, and 90000 kr for 600
    // trees give 150 each. Their order in the file is part of what is checked.
    const std::pair<int32_t, double> sums[] = {
        {SumAreal, 10}, {SumUdbytte, 600}, {SumUdbyttePrHa, 60}, {SumPrisPrEnhed, 150}};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(records[k + 1].Head.PostType, sums[k].first);
        EXPECT_EQ(records[k + 1].Head.Prodgren, 160);
        EXPECT_EQ(records[k + 1].Head.Beloeb, sums[k].second);
    }
    // No yield: the area only.
    Property("delete from M_MARKFORBRUG where MFB_ID = 42");
    // The treatment and its package are still there without a consumption, so nothing is sold. The
    // three sums built on the yield are then left out, not posted as 0.
    ASSERT_EQ(mark.Budget(2003, false, true).Result, -1) << mark.LastError().second;
    records = BudgetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Head.PostType, SumAreal);
    EXPECT_EQ(records[0].Head.Beloeb, 10.0);
}

// The demo year with a consumption, machine work and a sale on the Christmas trees, the economy
// look-up and the sums on: both files byte for byte, and each figure as worked out by hand.
TEST_F(MarkLibraryTest, TheEconomyAndSumsFilesOfTheDemoYearAreTheStoredOnes) {
    ChristmasTrees();
    Fertiliser();    // 200 a ha on 3 ha at 1,50 kr
    MachineWork(60); // 2.5 h at 400 kr
    Sale();          // 60 a ha on 10 ha at 150 kr
    EconomyLibrary();
    // Articles: group 91 norm 501; group 98 kind 60 machine 61; the yield group 00 of norm 510,
    // 510 × 1000 + yield type 21. The sale's second unit (B) is none.
    environment.Set("KV_ECONOMY_ACCOUNTS",
                    "0391000501000000=4711:--;0398000060000061=4720:QQ;0300510021000000=3100:-B");
    // What a posting should hold. Month and day are those of its first date; the last date is
    // worked out in check.
    struct TExpected {
        int32_t konto, postType;
        int16_t month, day;
        double beloeb, m1, m2;
    };
    const TExpected expected[] = {
        {4711, PostForbrug, 4, 20, -900, -600, -600},
        {4720, PostForbrug, 4, 21, -1000, -2.5, -2.5},
        {3100, PostUdbytte, 11, 20, 90000, 600, 0},
        {0, SumAreal, 1, 1, 10, 0, 0},
        {0, SumUdbytte, 1, 1, 600, 0, 0},
        {0, SumUdbyttePrHa, 1, 1, 60, 0, 0},
        {0, SumPrisPrEnhed, 1, 1, 150, 0, 0},
    };
    // Compares the head that budget and control records share, so one table serves both files. The
    // sums have post types below PostForbrug and run to December; the other postings end in the
    // month they start in.
    const auto check = [&](const TPostHead& head, const TExpected& e) {
        EXPECT_EQ(head.KontoNr, e.konto);
        EXPECT_EQ(head.Prodgren, 160);
        EXPECT_EQ(head.PostType, e.postType);
        EXPECT_EQ(head.HostAar, 2003);
        EXPECT_EQ(head.DatoFra.month, e.month);
        EXPECT_EQ(head.DatoFra.day, e.day);
        EXPECT_EQ(head.DatoTil.month, e.postType < PostForbrug ? 12 : e.month);
        EXPECT_EQ(head.Beloeb, e.beloeb);
        EXPECT_EQ(head.Maengde1, e.m1);
        EXPECT_EQ(head.Maengde2, e.m2);
    };
    // When the stored files are being rewritten this compares the new bytes with themselves; the
    // figures are then held by the expected table alone.
    const auto golden = [](const std::string& bytes, const std::string& name) {
        const fs::path stored = TestData / name;
        if (std::getenv("KORVANE_UPDATE_GOLDEN") != nullptr)
            ReplaceFileContents(stored, bytes);
        EXPECT_EQ(bytes, Bytes(stored)) << name;
    };
    MarkSo mark;
    auto answer = mark.Budget(2003, true, true);
    ASSERT_EQ(answer.Result, -1) << mark.LastError().second;
    // Three postings and the four sums of branch 160, the one branch in the year.
    ASSERT_EQ(answer.Count, 7);
    const auto budget = BudgetRecords();
    ASSERT_EQ(budget.size(), 7u);
    for (size_t i = 0; i < budget.size(); ++i) {
        SCOPED_TRACE(i);
        check(budget[i].Head, expected[i]);
    }
    golden(Bytes(tmp / "M_Budget.bin"), "M_Budget_1234_2003_economy_sums.bin");

    // The helpers insert registered treatments only, so the control list has the same seven
    // postings as the budget, each with a text besides.
    answer = mark.Control(2003, true, true);
    ASSERT_EQ(answer.Result, -1) << mark.LastError().second;
    ASSERT_EQ(answer.Count, 7);
    const std::string bytes = Bytes(tmp / "M_kontrol.bin");
    ASSERT_EQ(bytes.size(), 32u + 7 * sizeof(TKontrolPostRec));
    // The article number's last digit, then the article's text.
    // Norm 501 is not in the demo norms.
    const std::string texts[] = {
        "0(Findes ikke)", "1Plantemaskine", Utf8ToCp1252("0Juletræer,Juletræer, sol"), "", "", "", ""};
    // The first characters come from the articles set above: 0391000501000000 ends in 0,
    // 0398000060000061 in 1 and 0300510021000000 in 0. The sums have no article and so an empty
    // text. The texts are compared in code page 1252, as the record holds them.
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        TKontrolPostRec rec;
        std::memcpy(&rec, bytes.data() + 32 + i * sizeof rec, sizeof rec);
        check(rec.Head, expected[i]);
        EXPECT_EQ(std::string(rec.Tekst), texts[i]);
    }
    golden(bytes, "M_kontrol_1234_2003_economy_sums.bin");
}

// The economy program's stand-in calls mark back from inside the walk, as a second caller would.
TEST_F(MarkLibraryTest, ACallWhileAnotherRunsIsRefusedAndTheRunningCallKeepsItsAnswer) {
    Fertiliser();
    EconomyLibrary();
    environment.Set("KV_ECONOMY_REENTER", KV_MARK_LIBRARY);
    MarkSo mark;
    const auto answer = mark.Budget(2003, false, true);
    ASSERT_EQ(answer.Result, -1) << mark.LastError().second;
    EXPECT_EQ(answer.Count, 1);
    EXPECT_EQ(answer.FileName, (tmp / "M_Budget.bin").string());
    // The refused call stores its text outside the session while the outer one runs. The outer
    // call sets that text again when it is done, so the caller reads the answer to its own call.
    EXPECT_EQ(mark.LastError(), (std::pair<int32_t, std::string>{0, ""})) << "not the refused call's text";
    const std::string log = Bytes(folder.Home() / "economy.log");
    EXPECT_NE(log.find("Reenter 0 0 Biblioteket er optaget af et andet kald\n"), std::string::npos) << log;
    environment.Set("KV_ECONOMY_REENTER", "");
    EXPECT_EQ(mark.Budget(2003, false, true).Result, -1) << "free again";
}

// The disk fills once the field database is copied: the stand-in lowers the file-size limit
// (root-proof) at the start of the walk.
TEST_F(MarkLibraryTest, AFileTheFullDiskCutsShortIsAFailureAndTheOldFileStays) {
    Fertiliser();
    EconomyLibrary();
    // Stands for the file of an earlier fetch, which a failed write must not harm.
    ReplaceFileContents(tmp / "M_kontrol.bin", "old");
    // 100 bytes is above the 32 of the header and below the 208 of the whole file, so the write
    // breaks off partway.
    environment.Set("KV_ECONOMY_FILE_LIMIT", "100");
    MarkSo mark;
    // Declared outside the block so that the checks come after the limit's guard has ended.
    MarkSo::TAnswer answer;
    {
        const kvtest::FileSizeLimit restored(RLIM_INFINITY);
        answer = mark.Control(2003, false, true); // one record: 32 + 176 bytes
    }
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.FileName, "");
    EXPECT_EQ(answer.Count, 0);
    // The system's own text for the error closes the message; it is fetched the same way here, as
    // its wording is the platform's.
    EXPECT_EQ(mark.LastError(), (std::pair<int32_t, std::string>{
                                    0, "Kan ikke skrive filen " + (tmp / "M_kontrol.bin").string() + ": " +
                                           std::system_category().message(EFBIG)}));
    EXPECT_EQ(Bytes(tmp / "M_kontrol.bin"), "old");
    // The whole folder is listed, so a leftover under whatever name would be found.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"M_kontrol.bin"}) << "no half file beside it";
}

TEST_F(MarkLibraryTest, KvhostPrintsTheAnswersOfTheIntegerForm) {
    // The integer form passes 1234 as a number, which the export turns into the text "1234"; the
    // rest is the same path as the short-text form. The year has no crops, hence a count of 0 and
    // a file of 32 bytes.
    const auto child = kvtest::RunChild(
        KVHOST_PROGRAM, {"mark", KV_MARK_LIBRARY, "control", "1234", "2010", "--int", "--sums"});
    EXPECT_EQ(child.ExitCode, 0) << child.Err;
    EXPECT_EQ(child.Out, "MX_DLL_Version: 5\nResultat: -1\nFilnavn: " + (tmp / "M_kontrol.bin").string() +
                             "\nAntal: 0\nMX_GetLastError: 0\nFejltekst: \n");
    EXPECT_EQ(Bytes(tmp / "M_kontrol.bin").size(), 32u);
}

// The short-text form with each of the other options: the branch filter, the economy look-up
// without an economy library, the caller's room for the file name.
TEST_F(MarkLibraryTest, KvhostPassesTheBranchTheLookUpAndTheCapacity) {
    ChristmasTrees();
    Fertiliser();
    const std::string budget = (tmp / "M_Budget.bin").string();
    // The options of one run and the output after the version line. Branch 160 has the year's crop
    // and gives its area sum; branch 150 has none and still gives a good answer with an empty
    // file. A missing economy library and too little room give result 0 and a text.
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{"--sums", "--prodgren", "160"},
         "Resultat: -1\nFilnavn: " + budget + "\nAntal: 1\nMX_GetLastError: 0\nFejltekst: \n"},
        {{"--sums", "--prodgren", "150"},
         "Resultat: -1\nFilnavn: " + budget + "\nAntal: 0\nMX_GetLastError: 0\nFejltekst: \n"},
        {{"--economy"}, "Resultat: 0\nFilnavn: \nAntal: 0\nMX_GetLastError: 0\nFejltekst: Kan ikke kalde "
                        "funktion OX_FindVareKontoMS i link-library ZUVUROZA.DLL\n"},
        {{"--capacity", "10"}, "Resultat: 0\nFilnavn: \nAntal: 0\nMX_GetLastError: 0\nFejltekst: Filnavnet " +
                                   budget + " kan ikke rummes i 10 tegn\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> args{"mark", KV_MARK_LIBRARY, "budget", "1234", "2003"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto child = kvtest::RunChild(KVHOST_PROGRAM, args);
        // The program ends with 0 for refused calls too: the refusal is in what it prints, not in
        // its exit code.
        EXPECT_EQ(child.ExitCode, 0) << child.Err;
        EXPECT_EQ(child.Out, "MX_DLL_Version: 5\n" + c.out);
    }
}

TEST_F(MarkLibraryTest, AReloadedLibraryWritesTheSameBytes) {
    Fertiliser();
    std::string first;
    // MarkSo goes at the end of each round, so the second round opens the library anew. The bytes
    // must then hold nothing that differs from load to load, such as unset filler in a record.
    for (int load = 0; load < 2; ++load) {
        MarkSo mark;
        ASSERT_EQ(mark.Budget(2003, false, true).Result, -1);
        const std::string bytes = Bytes(tmp / "M_Budget.bin");
        if (load == 0)
            first = bytes;
        else
            EXPECT_EQ(bytes, first);
    }
}

// Both libraries in one host keep their own state: a mark call between two runs of Xferev
// changes none of Xferev's bytes.
TEST_F(MarkLibraryTest, AMarkCallBetweenTwoXferevRunsChangesNoByte) {
    std::string error;
    const auto xferev = TDynamicLibrary::Open(KV_XFEREV_LIBRARY, error);
    ASSERT_TRUE(xferev) << error;
    const auto saveToBin = xferev->Bind<TSaveToBin>("saveToBin");
    ASSERT_NE(saveToBin, nullptr);
    // Runs Xferev for 2003 and returns its three files joined, so that one comparison covers them
    // all. It uses EXPECT because a lambda with a return value cannot hold an ASSERT.
    const auto run = [&] {
        const uint8_t member[] = {4, '1', '2', '3', '4'};
        const uint8_t source[] = {0};
        uint8_t msg[256] = {};
        EXPECT_EQ(saveToBin(2003, source, member, msg, 255), -1);
        std::string all;
        for (const char* name : {"EjdToEv.bin", "MarkToEv.bin", "HusdrGdn.bin"})
            all += Bytes(folder.EvledgerFolder() / name);
        return all;
    };
    const std::string first = run();
    // Stays loaded during the second run, so both libraries are in the process at once. The mark
    // call takes another year, 2004, which would show if the two shared their state.
    MarkSo mark;
    ASSERT_EQ(mark.Budget(2004, false, true).Result, -1);
    EXPECT_EQ(run(), first);
}

TEST(MarkExports, OnlyItsSixFunctionsAndTheFrameworksThreeAreExported) {
    // The whole list in sorted order, so both a lost export and a symbol that slips out by mistake
    // fail the test. A new export must be added here in its place.
    EXPECT_EQ(kvtest::DefinedExports(KV_MARK_LIBRARY),
              (std::vector<std::string>{"DLLIsIdentifier", "DLLSetMLR", "DLLUpdateCommandPool",
                                        "MX_DLL_Version", "MX_GetLastError", "MX_HentBPoster",
                                        "MX_HentBPosterMS", "MX_HentKPoster", "MX_HentKPosterMS"}));
}

TEST(MarkExports, TheFrameworkExportsAnswerFromTheLibrarysOwnClasses) {
    kvtest::ExpectFrameworkExportsAnswer(KV_MARK_LIBRARY);
}

} // namespace
} // namespace kv
