// Tests of the CRC-32 and the ini-file seal.
#include "datalayer/general/crc32_seal.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/platform_errors.h"
#include "testing/environment_overrides.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs the CRC functions on byte buffers and the seal functions on real files in a temporary
// folder. A seal test writes a file's bytes, calls the sealing or checking function, then reads
// the bytes back to see what changed. The expected seal is worked out in the fixture by a second
// route, which shares only the CRC and the mixing words with the sealing code. Those two are
// pinned to fixed numbers in tests of their own, so an error there cannot cancel itself out.
class SealTest : public ::testing::Test {
protected:
    // Binary mode keeps each \r\n as given, and an existing file of that name is overwritten. The
    // stream is a temporary, so it is flushed and closed before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The seal computed by hand: placeholder in the file, mixing word appended least significant first.
    static std::string ExpectedSeal(const std::string& withPlaceholder, char scheme) {
        const uint32_t word = SealMixingWord(static_cast<unsigned char>(scheme));
        // The braces make a string of exactly four characters, so a zero byte in the word still
        // counts.
        const std::string tail{static_cast<char>(word), static_cast<char>(word >> 8),
                               static_cast<char>(word >> 16), static_cast<char>(word >> 24)};
        // One CRC over the joined bytes, where the sealing code continues a finished CRC over the
        // word. The four extra bytes count towards the CRC length limit here, so this helper takes
        // at most 65532 bytes of content.
        const uint32_t crc = CRC32Buf((withPlaceholder + tail).data(), withPlaceholder.size() + 4);
        // Eight digits and the terminating zero; %08X keeps leading zeros.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", crc);
        return std::string(1, scheme) + hex;
    }

    // Must stay declared before folder_, which is initialised from it.
    kvtest::TempFolder temp_{"kv_seal_"};
    const fs::path folder_ = temp_.Path();
};

// The Value already holds the placeholder of scheme 1, so these are the very bytes the CRC is
// taken over and can be passed to ExpectedSeal unchanged.
const std::string SmallFile = "[START]\r\nModul=mark\r\n[Checksum]\r\nValue=100000000\r\n";

TEST(Crc32, StandardCheckValueAndContinuation) {
    const std::string text = "123456789";
    EXPECT_EQ(CRC32Buf(text.data(), text.size()), 0xCBF43926u);
    // Cuts 1 to 8 leave at least one byte on each side, as a length of 0 raises.
    for (size_t cut = 1; cut < text.size(); ++cut) {
        const uint32_t head = CRC32Buf(text.data(), cut);
        EXPECT_EQ(CRC32Continue(text.data() + cut, text.size() - cut, head), 0xCBF43926u) << cut;
    }
}

TEST(Crc32, LengthLimits) {
    // One byte over the limit, so the same buffer serves the longest accepted length and the first
    // refused one.
    const std::string big(65537, 'a');
    EXPECT_NO_THROW(CRC32Buf(big.data(), 65536));
    EXPECT_THROW(CRC32Buf(big.data(), 65537), ERangeError);
    EXPECT_THROW(CRC32Buf(big.data(), 0), ERangeError);
    EXPECT_THROW(CRC32Continue(big.data(), 0, 0), ERangeError);
    EXPECT_THROW(CRC32Continue(big.data(), 65537, 0), ERangeError);
}

TEST(Crc32, MixingWordsAreFixedAndDistinct) {
    // Files sealed by earlier builds must still pass: the words never change.
    EXPECT_EQ(SealMixingWord(0), 0x47D55F62u);
    // 0x31 is the character 1, the scheme that SealIniFile writes.
    EXPECT_EQ(SealMixingWord(0x31), 0xCB4A8593u);
    EXPECT_EQ(SealMixingWord(255), 0x15EEE07Cu);
    std::vector<uint32_t> words;
    // An int counter, because an unsigned char would wrap to 0 and never reach 256.
    for (int c = 0; c < 256; ++c)
        words.push_back(SealMixingWord(static_cast<unsigned char>(c)));
    // Sorting puts equal words side by side, where adjacent_find would meet them.
    std::sort(words.begin(), words.end());
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
}

TEST_F(SealTest, SealedFilePassesAndStaysByteIdentical) {
    const std::string path = Write("start.ini", SmallFile);
    // Starts at -1 so that a 0 afterwards proves the call set it.
    int ioError = -1;
    SealIniFile(path, ioError);
    EXPECT_EQ(ioError, 0);
    const std::string sealed = Read(path);
    EXPECT_EQ(sealed,
              "[START]\r\nModul=mark\r\n[Checksum]\r\nValue=" + ExpectedSeal(SmallFile, '1') + "\r\n");

    ioError = -1;
    EXPECT_TRUE(CheckIniSeal(path, ioError));
    EXPECT_EQ(ioError, 0);
    EXPECT_EQ(Read(path), sealed);
    EXPECT_TRUE(IniSealOk(path));
    // Sealing again gives the same bytes, because the placeholder replaces the old digits before
    // the CRC is taken.
    EXPECT_TRUE(WriteIniSeal(path));
    EXPECT_EQ(Read(path), sealed);
}

TEST_F(SealTest, TheCheckOnlyReadsTheFileSoAReadOnlyFilePassesUnchanged) {
    const std::string path = Write("start.ini", SmallFile);
    ASSERT_TRUE(WriteIniSeal(path));
    // An hour back, so that a write during the check would show as a clearly newer time.
    const fs::file_time_type stamp = fs::last_write_time(path) - std::chrono::hours(1);
    fs::last_write_time(path, stamp);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    EXPECT_TRUE(IniSealOk(path));
    EXPECT_EQ(fs::last_write_time(path), stamp);
    // Nothing of the check is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// The private copy's folder cannot be used: the check is refused in Danish, naming the checked file,
// the folder and why, and the file stays as it was (no wrong seal is reported).
TEST_F(SealTest, ATemporaryFolderThatCannotHoldTheCopyIsNamedWithItsReason) {
    const std::string path = Write("start.ini", SmallFile);
    ASSERT_TRUE(WriteIniSeal(path));
    const std::string sealed = Read(path);
    const fs::path file = Write("a file", "");
    const fs::path usable = folder_ / "tmp";
    fs::create_directory(usable);
    struct Case {
        std::string tmpdir;
        rlim_t sizeLimit;
        std::string reason;
    };
    // The first two folders are refused before a copy is made: one does not exist, the other is an
    // ordinary file. In the third the copy is created but cannot be filled, as the sealed file is
    // longer than 8 bytes.
    for (const Case& c :
         {Case{(folder_ / "nowhere").string(), RLIM_INFINITY, "filen eller mappen findes ikke"},
          Case{file.string(), RLIM_INFINITY, "filen eller mappen findes ikke"},
          Case{usable.string(), 8, "der er ikke plads på disken"}}) {
        kvtest::EnvironmentOverrides env;
        env.Set("TMPDIR", c.tmpdir);
        std::optional<kvtest::FileSizeLimit> full;
        if (c.sizeLimit != RLIM_INFINITY)
            full.emplace(c.sizeLimit);
        int ioError = 0;
        try {
            CheckIniSeal(path, ioError);
            ADD_FAILURE() << c.tmpdir << ": no refusal";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "Seglet på " + path +
                                                 " kan ikke kontrolleres, fordi den midlertidige mappe " +
                                                 c.tmpdir + " ikke kan bruges: " + c.reason);
        }
        full.reset();
        EXPECT_EQ(Read(path), sealed);
        // The third case is the telling one: the copy it began must be removed although the check
        // failed.
        EXPECT_TRUE(fs::is_empty(usable));
    }
    EXPECT_TRUE(IniSealOk(path));
}

TEST_F(SealTest, SealingAddsMissingSection) {
    const std::string path = Write("stop.ini", "[STOP]\r\nStatus=3\r\n");
    EXPECT_TRUE(WriteIniSeal(path));
    EXPECT_NE(Read(path).find("[Checksum]"), std::string::npos);
    // Passes because the CRC was taken after the section had been added, so it covers the new
    // lines too.
    EXPECT_TRUE(IniSealOk(path));
}

TEST_F(SealTest, AnyChangedByteOutsideTheDigitsFails) {
    const std::string path = Write("start.ini", SmallFile);
    ASSERT_TRUE(WriteIniSeal(path));
    const std::string sealed = Read(path);
    // Skips the six characters of "Value=" and the scheme character. In this file the digits are
    // bytes 40 to 47 of 50, and the scheme character at 39 is among the bytes changed.
    const size_t digits = sealed.find("Value=") + 7;
    for (size_t i = 0; i < sealed.size(); ++i) {
        if (i >= digits && i < digits + 8)
            continue;
        // Case flips matter most: section and key names match without regard to case.
        for (const char flip : {'\x20', '\x01'}) {
            // Starts from the sealed bytes each time, so exactly one byte differs.
            std::string changed = sealed;
            changed[i] = static_cast<char>(changed[i] ^ flip);
            Write("start.ini", changed);
            int ioError = 0;
            EXPECT_FALSE(CheckIniSeal(path, ioError)) << "byte " << i;
            EXPECT_EQ(Read(path), changed) << "byte " << i;
        }
    }
}

TEST_F(SealTest, LowerCaseDigitsFail) {
    const std::string path = Write("start.ini", SmallFile);
    const std::string seal = ExpectedSeal(SmallFile, '1');
    std::string lower = seal;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // With no letter among the digits both texts would be equal and the test would show nothing.
    ASSERT_NE(lower, seal) << "the seal has no letter digit; pick another file";
    Write("start.ini", "[START]\r\nModul=mark\r\n[Checksum]\r\nValue=" + lower + "\r\n");
    EXPECT_FALSE(IniSealOk(path));
    // The same file with upper-case digits passes, so the case alone made the difference.
    Write("start.ini", "[START]\r\nModul=mark\r\n[Checksum]\r\nValue=" + seal + "\r\n");
    EXPECT_TRUE(IniSealOk(path));
}

TEST_F(SealTest, MissingEmptyOrXValueFailsWithoutIoError) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"no section", "[START]\r\nModul=mark\r\n"},
        {"no key", "[START]\r\nModul=mark\r\n[Checksum]\r\nOther=1\r\n"},
        {"empty value", "[START]\r\nModul=mark\r\n[Checksum]\r\nValue=\r\n"},
        {"X", "[START]\r\nModul=mark\r\n[Checksum]\r\nValue=X\r\n"},
    };
    // A missing section or key is read as the default "X", so a stored X looks the same. An empty
    // value is turned away before its first character is taken as the scheme.
    for (const auto& c : cases) {
        const std::string path = Write("case.ini", c.content);
        int ioError = -1;
        EXPECT_FALSE(CheckIniSeal(path, ioError)) << c.name;
        EXPECT_EQ(ioError, 0) << c.name;
        EXPECT_EQ(Read(path), c.content) << c.name;
    }
}

TEST_F(SealTest, OtherSchemeCharacterUsesItsOwnWord) {
    const std::string withPlaceholder = "[STOP]\r\nStatus=3\r\n[Checksum]\r\nValue=200000000\r\n";
    const std::string seal2 = ExpectedSeal(withPlaceholder, '2');
    // The seal is put in by hand, since SealIniFile writes scheme 1 only; the check takes the
    // scheme from the stored value.
    const std::string path = Write("stop.ini", "[STOP]\r\nStatus=3\r\n[Checksum]\r\nValue=" + seal2 + "\r\n");
    EXPECT_TRUE(IniSealOk(path));

    // The same CRC finished with the word of "1" is no seal of scheme "2".
    const std::string withWordOf1 = "2" + ExpectedSeal(withPlaceholder, '1').substr(1);
    ASSERT_NE(withWordOf1, seal2);
    Write("stop.ini", "[STOP]\r\nStatus=3\r\n[Checksum]\r\nValue=" + withWordOf1 + "\r\n");
    EXPECT_FALSE(IniSealOk(path));
}

TEST_F(SealTest, SizeLimitIs65536Bytes) {
    // Pad lines bring the file, with its placeholder, to exactly 65536 bytes.
    const std::string tail = "[Checksum]\r\nValue=100000000\r\n";
    std::string content = "[Data]\r\n";
    // Each line is 5 + 93 + 2 = 100 bytes. From 8 bytes the loop adds 654 lines and stops at
    // 65408, where the 29 bytes of the tail and another line would make 65537.
    while (content.size() + tail.size() + 100 < 65536)
        content += "Line=" + std::string(93, 'x') + "\r\n";
    // The 6 is "Pad=" and the line end, which leaves 65536 - 65408 - 29 - 6 = 93 fill characters.
    // The subtraction is unsigned, so the lines above must leave a gap of at least 6 bytes.
    content += "Pad=" + std::string(65536 - content.size() - tail.size() - 6, 'y') + "\r\n";
    content += tail;
    ASSERT_EQ(content.size(), 65536u);

    const std::string path = Write("big.ini", content);
    ASSERT_TRUE(WriteIniSeal(path));
    // Placeholder and seal are both nine characters, so sealing keeps the size. The mixing word
    // goes through a CRC call of its own and does not count towards the file's limit.
    EXPECT_EQ(Read(path).size(), 65536u);
    EXPECT_TRUE(IniSealOk(path));

    const std::string sealed = Read(path);
    const std::string longer = "x" + sealed;
    Write("big.ini", longer);
    int ioError = 0;
    EXPECT_THROW(CheckIniSeal(path, ioError), ERangeError);
    EXPECT_EQ(Read(path), longer);
    EXPECT_THROW(SealIniFile(path, ioError), ERangeError);
}

TEST_F(SealTest, UnopenableFileReportsIoError) {
    const std::string missing = (folder_ / "missing.ini").string();
    const std::string inMissingFolder = (folder_ / "nofolder" / "start.ini").string();
    const std::string aFolder = folder_.string();
    // A folder can be opened for reading, so it is refused by the test for an ordinary file, not
    // by the open.
    for (const std::string& path : {missing, inMissingFolder, aFolder}) {
        int ioError = 0;
        SealIniFile(path, ioError);
        EXPECT_NE(ioError, 0) << path;
        ioError = 0;
        EXPECT_FALSE(CheckIniSeal(path, ioError)) << path;
        EXPECT_NE(ioError, 0) << path;
        EXPECT_FALSE(WriteIniSeal(path)) << path;
        EXPECT_FALSE(IniSealOk(path)) << path;
    }
    EXPECT_FALSE(fs::exists(missing)) << "sealing must not create the file";
}

TEST_F(SealTest, ReadOnlyFileIsNotResealed) {
    const std::string path = Write("config.ini", SmallFile);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    int ioError = 0;
    SealIniFile(path, ioError);
    // Reading is allowed here, so the error comes from writing the placeholder.
    EXPECT_EQ(ioError, EACCES);
    EXPECT_FALSE(WriteIniSeal(path));
    EXPECT_EQ(Read(path), SmallFile);
    // The permissions must survive too: a write that lifted them or put a new file in place would
    // show here.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
}

} // namespace
} // namespace kv
