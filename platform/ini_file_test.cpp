// Tests of the ini reader/writer: the profile look-up rules and byte-exact rewrites.
#include "platform/ini_file.h"

#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs TIniFile against real files in a temporary folder and compares the resulting bytes. Put and
// Get go round the class under test, so a fault in its reading cannot hide one in its writing. The
// tests go from look-up rules through exact rewrites to failing writes, where the old file must
// survive and no temporary file may be left. The fields are initialised in the order they stand,
// each from the one before.
class IniFileTest : public ::testing::Test {
protected:
    void Put(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Get() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    kvtest::TempFolder temp_{"kv_ini_"};
    const fs::path folder_ = temp_.Path();
    const fs::path path_ = folder_ / "test.ini";
};

// A file with the awkward corners of the profile format.
const std::string kAwkward = "; comment=not a key\r\n"
                             "orphan=before any section\r\n"
                             "[ Main ]\r\n"
                             "  Name  =  Jens Hansen  \r\n"
                             "NAME=second\r\n"
                             "Quoted=\"  padded  \"\r\n"
                             "Single='it'\r\n"
                             "Mixed=\"abc'\r\n"
                             "OnlyQuote=\"\r\n"
                             "NoEquals\r\n"
                             ";Hidden=1\r\n"
                             "Empty=\r\n"
                             "[main]\r\n"
                             "Later=second section of the name\r\n"
                             "[Other]\n"
                             "Name=other\n";

TEST_F(IniFileTest, ReadsByTheProfileRules) {
    Put(kAwkward);
    const TIniFile ini(path_);
    // The default is a text that occurs nowhere in the file, which keeps a missing key apart from
    // an empty value.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"main", "name", "Jens Hansen"}, // case-insensitive, blanks trimmed, first match
        {"MAIN", " Name ", "Jens Hansen"},
        {"Main", "Quoted", "  padded  "}, // quotes go, blanks inside them stay
        {"Main", "Single", "it"},
        {"Main", "Mixed", "\"abc'"}, // quotes that do not match stay
        {"Main", "OnlyQuote", "\""},
        {"Main", "Empty", ""},
        {"Main", "NoEquals", "<def>"}, // a line without "=" is no key
        {"Main", "Hidden", "<def>"},
        {"Main", ";Hidden", "<def>"},
        {"Main", "Later", "<def>"}, // only the first section of a name is read
        {"Main", "orphan", "<def>"},
        {"", "orphan", "<def>"},
        {"other", "NAME", "other"}, // LF-only lines
        {"Missing", "Name", "<def>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected) << c.section << "/" << c.key;
    }
    // The second NAME is dropped as a repeat, NoEquals and ;Hidden are no keys, and Later belongs
    // to the second header of the name.
    EXPECT_EQ(ini.ReadSection("MAIN"),
              (std::vector<std::string>{"Name", "Quoted", "Single", "Mixed", "OnlyQuote", "Empty"}));
    EXPECT_EQ(ini.ReadSectionValues("other"), (std::vector<std::string>{"Name=other"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "Other"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("Nope"));
    // Present though its value is empty; NoEquals below is the opposite case, a line but no key.
    EXPECT_TRUE(ini.ValueExists("main", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("main", "NoEquals"));
    EXPECT_TRUE(ini.Exists());
}

TEST_F(IniFileTest, Cp1252LettersMatchWithoutRegardToCase) {
    // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    Put("[\xC6"
        "BLE]\r\n\xD8ST=\xE5\r\n");
    const TIniFile ini(path_);
    // The names are asked for in the other case than the file has, so the match must fold Æ and Ø
    // as well as the ASCII letters.
    EXPECT_EQ(ini.ReadString("æble", "øst", ""), "å");
    EXPECT_EQ(ini.ReadRaw("Æble", "ØST", ""), "\xE5");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"ÆBLE"}));
}

TEST_F(IniFileTest, SectionAndKeyListsKeepTheFirstOfEachNameInFileOrder) {
    // B repeats b, and the byte E6 repeats C6 in lower case. The commented b and the d under the
    // second header must not show up either.
    Put("[Liste]\r\nb=1\r\n\xC6G=2\r\nB=3\r\na=4\r\n\xE6g=5\r\n;b=6\r\nc=7\r\n"
        "[liste]\r\nd=8\r\n[\xD8st]\r\n[\xF8ST]\r\n[Anden]\r\n");
    const TIniFile ini(path_);
    EXPECT_EQ(ini.ReadSection("LISTE"), (std::vector<std::string>{"b", "ÆG", "a", "c"}));
    EXPECT_EQ(ini.ReadSectionValues("liste"), (std::vector<std::string>{"b=1", "ÆG=2", "a=4", "c=7"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Liste", "Øst", "Anden"}));
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    // The entry big is one above the largest int and min is the smallest, so the limits are tried
    // from both sides.
    Put("[N]\r\ndec=42\r\nneg=-7\r\nhex1=$1F\r\nhex2=0x10\r\nall=$FFFFFFFF\r\nmin=-2147483648\r\n"
        "big=2147483648\r\njunk=12abc\r\nword=abc\r\nnone=\r\nsign=-\r\ntwo=2\r\nzero=0\r\n");
    const TIniFile ini(path_);
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"dec", 42}, {"neg", -7},  {"hex1", 31}, {"hex2", 16}, {"all", -1},  {"min", INT_MIN},
        {"big", 99}, {"junk", 99}, {"word", 99}, {"none", 99}, {"sign", 99}, {"missing", 99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadInteger("n", c.key, 99), c.expected) << c.key;
    }
    // Any integer but 0 is true. The word abc is no integer, so the default decides below.
    EXPECT_TRUE(ini.ReadBool("N", "two", false));
    EXPECT_FALSE(ini.ReadBool("N", "zero", true));
    EXPECT_TRUE(ini.ReadBool("N", "word", true));
    EXPECT_FALSE(ini.ReadBool("N", "missing", false));
}

TEST_F(IniFileTest, RewriteKeepsEveryOtherByte) {
    // Mixes what a rewrite might level out: blanks round the "=", a line with LF alone, quotes, an
    // indented comment, a repeated section and a last line without a line break.
    const std::string before = "; seal-covered file\r\n"
                               "\r\n"
                               "[Bruger]\r\n"
                               "Navn = Jens \r\n"
                               "Lf=only\n"
                               "Initialer=\"JH\"\r\n"
                               "  ; note\r\n"
                               "[bruger]\r\n"
                               "Navn=second\r\n"
                               "[Medlem]\r\n"
                               "nr=1";
    Put(before);
    TIniFile ini(path_);

    ini.WriteString("BRUGER", "navn", "Jens"); // the value that is there
    ini.WriteString("bruger", "INITIALER", "JH");
    ini.WriteInteger("medlem", "NR", 1);
    // Equal values written under other spellings of section and key must change neither the values
    // nor the names.
    EXPECT_EQ(Get(), before);

    ini.WriteString("Bruger", "Navn", "Karl"); // same length: only those bytes change
    std::string expected = before;
    // The first "Jens" stands in the first [Bruger], the section that the write must choose; the
    // Navn under [bruger] stays as it is.
    expected.replace(expected.find("Jens"), 4, "Karl");
    EXPECT_EQ(Get(), expected);

    ini.WriteString("Bruger", "Initialer", "KBL");
    ini.WriteString("Bruger", "lf", "x");
    // Grows the last value of a file without a final line break; no break may be added.
    ini.WriteInteger("Medlem", "nr", 12345);
    EXPECT_EQ(Get(), "; seal-covered file\r\n"
                     "\r\n"
                     "[Bruger]\r\n"
                     "Navn = Karl \r\n"
                     "Lf=x\n"
                     "Initialer=\"KBL\"\r\n"
                     "  ; note\r\n"
                     "[bruger]\r\n"
                     "Navn=second\r\n"
                     "[Medlem]\r\n"
                     "nr=12345");
    EXPECT_EQ(ini.ReadString("Bruger", "Initialer", ""), "KBL");
}

TEST_F(IniFileTest, NewKeyGoesAfterTheLastKeyOfItsSection) {
    // Three places for a new key: before a trailing comment and blank line, right under a header
    // without keys, and after a last line that has no line break.
    Put("[A]\r\nx=1\r\n; about B\r\n\r\n[B]\r\n[C]\nc=3");
    TIniFile ini(path_);
    ini.WriteString("a", "y", "2");
    ini.WriteString("b", "b", "1");
    ini.WriteBool("c", "flag", true);
    // The c=3 line first gets its missing CR LF, then flag=1 follows with its own, while the [C]
    // header keeps its LF alone.
    EXPECT_EQ(Get(), "[A]\r\nx=1\r\ny=2\r\n; about B\r\n\r\n[B]\r\nb=1\r\n[C]\nc=3\r\nflag=1\r\n");
}

TEST_F(IniFileTest, NewSectionIsAppendedAtTheEnd) {
    TIniFile ini(path_);
    ini.WriteString("Start", "Modul", "1");
    // The file did not exist before; the write made it without a blank line at the top.
    EXPECT_EQ(Get(), "[Start]\r\nModul=1\r\n");

    Put("[A]\nx=1");
    ini.WriteString("B", "y", "2");
    // The old last line is ended with CR LF before the new header, though the file itself used LF.
    EXPECT_EQ(Get(), "[A]\nx=1\r\n[B]\r\ny=2\r\n");

    ini.WriteString(" B ", " z ", " 3"); // names are trimmed; the value is written as given
    EXPECT_EQ(Get(), "[A]\nx=1\r\n[B]\r\ny=2\r\nz= 3\r\n");
    // The blank is on disk but is trimmed on reading, so the value does not come back exactly as
    // written.
    EXPECT_EQ(ini.ReadString("b", "z", ""), "3");
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection) {
    Put("[A]\r\nk=1\r\nK = 2\r\nm=3\r\n[B]\r\nk=4\r\n[a]\r\nk=5\r\n; tail\r\n[C]\r\nc=1");
    TIniFile ini(path_);
    // Both k=1 and K = 2 go, since removing only the first would let the second show through. The
    // k=5 under the later [a] stays, because reads do not see it.
    ini.DeleteKey("a", "K");
    EXPECT_EQ(Get(), "[A]\r\nm=3\r\n[B]\r\nk=4\r\n[a]\r\nk=5\r\n; tail\r\n[C]\r\nc=1");
    EXPECT_FALSE(ini.ValueExists("A", "k"));

    // Here both headers of the name go, along with the "; tail" comment under the second, while
    // [B] between them is kept.
    ini.EraseSection("A");
    EXPECT_EQ(Get(), "[B]\r\nk=4\r\n[C]\r\nc=1");
    EXPECT_FALSE(ini.SectionExists("a"));

    // The key is the last line and has no line break; the header above it must remain.
    ini.DeleteKey("C", "c");
    ini.DeleteKey("C", "missing");
    ini.EraseSection("missing");
    EXPECT_EQ(Get(), "[B]\r\nk=4\r\n[C]\r\n");

    TIniFile absent(folder_ / "absent.ini");
    absent.DeleteKey("A", "k");
    absent.EraseSection("A");
    // Neither call changed any bytes, so no file may have been written.
    EXPECT_FALSE(fs::exists(folder_ / "absent.ini"));
}

TEST_F(IniFileTest, StringCallsConvertRawCallsDoNot) {
    TIniFile ini(path_);
    ini.WriteString("Bruger", "Navn", "Søren Ærø på Å");
    ini.WriteRaw("Bruger", "Oem", "S\x9Bren"); // code page 850 bytes, as ToOem writes them
    ini.WriteString("Bruger", "Græsk", "Ω");
    // Ω has no place in Windows-1252 and is stored as a question mark, whereas the raw byte 9B
    // goes to disk untouched.
    EXPECT_EQ(Get(), "[Bruger]\r\nNavn=S\xF8ren \xC6r\xF8 p\xE5 \xC5\r\nOem=S\x9Bren\r\nGr\xE6sk=?\r\n");
    EXPECT_EQ(ini.ReadString("bruger", "navn", ""), "Søren Ærø på Å");
    EXPECT_EQ(ini.ReadRaw("bruger", "navn", ""), "S\xF8ren \xC6r\xF8 p\xE5 \xC5");
    EXPECT_EQ(ini.ReadRaw("bruger", "oem", ""), "S\x9Bren");
    // Read as Windows-1252 the byte 9B is ›, which is why bytes of another code page need ReadRaw.
    EXPECT_EQ(ini.ReadString("bruger", "oem", ""), "S›ren");
    EXPECT_EQ(ini.ReadSection("BRUGER"), (std::vector<std::string>{"Navn", "Oem", "Græsk"}));
}

TEST_F(IniFileTest, UnreadableFileReadsAsEmptyAndIsNeverReplaced) {
    // A directory under the file's name fails to read even for root, which a file without read
    // permission would not.
    fs::create_directory(path_); // exists, but cannot be read as a file
    TIniFile ini(path_);
    EXPECT_FALSE(ini.Exists());
    EXPECT_EQ(ini.ReadString("A", "k", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("A", "k", 7), 7);
    EXPECT_TRUE(ini.ReadSections().empty());
    try {
        ini.WriteString("A", "k", "v");
        // Reached only when the write did not raise; otherwise the test would pass without
        // checking the code.
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Code(), EISDIR);
    }
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_FALSE(TIniFile(folder_ / "missing.ini").Exists());

    // A link to itself exists and cannot be read; a write must not put a file made from nothing there.
    const fs::path loop = folder_ / "loop.ini";
    // The target is a bare name, resolved beside the link, so the link leads back to itself.
    fs::create_symlink(loop.filename(), loop);
    TIniFile looped(loop);
    EXPECT_EQ(looped.ReadString("A", "k", "def"), "def");
    try {
        looped.WriteString("A", "k", "v");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        // The path cannot be resolved, so the error must come from reading the link and must not
        // be taken for a missing file.
        EXPECT_EQ(e.Code(), ELOOP);
    }
    EXPECT_TRUE(fs::is_symlink(loop));
}

TEST_F(IniFileTest, FailedWriteKeepsTheOldFileWhole) {
    const std::string before = "[A]\r\nk=1\r\n";
    Put(before);
    // A file size limit makes the write of the temporary file fail half way.
    struct sigaction ignore {};
    struct sigaction old {};
    // Going past the limit sends SIGXFSZ, which ends the process by default; when it is ignored
    // the write fails with EFBIG instead.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the test may raise it again without special rights. The
    // new content is 209 bytes (5 for the header line, 2 for k=, 200 and 2), well beyond 64.
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    int code = 0;
    try {
        TIniFile(path_).WriteString("A", "k", std::string(200, 'x'));
    } catch (const EInOutError& e) {
        // Only noted here; the checks wait until the limit and the signal handling are restored,
        // so they do not run under them.
        code = e.Code();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(Get(), before);
    // One entry means that only test.ini is left and the unfinished temporary file was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// A rename replaces a read-only file as readily as any other: every replace checks the mode bits
// itself (root, as in CI, would pass an access check).
TEST_F(IniFileTest, EveryWriteRefusesAReadOnlyFile) {
    const std::string before = "[A]\r\nk=1\r\n[B]\r\nj=2\r\n";
    // The cases cover changing, adding and removing, and call ReplaceFileContents directly as
    // well, to show that the refusal does not depend on TIniFile.
    const struct {
        const char* what;
        std::function<void(TIniFile&)> write;
    } cases[] = {
        {"WriteString", [](TIniFile& ini) { ini.WriteString("A", "k", "2"); }},
        {"WriteRaw", [](TIniFile& ini) { ini.WriteRaw("A", "new", "x"); }},
        {"WriteInteger", [](TIniFile& ini) { ini.WriteInteger("C", "n", 5); }},
        {"WriteBool", [](TIniFile& ini) { ini.WriteBool("A", "k", false); }},
        {"DeleteKey", [](TIniFile& ini) { ini.DeleteKey("A", "k"); }},
        {"EraseSection", [](TIniFile& ini) { ini.EraseSection("B"); }},
        {"ReplaceFileContents", [](TIniFile& ini) { ReplaceFileContents(ini.FileName(), "x"); }},
    };
    for (const auto& c : cases) {
        // The case before left a read-only file, which Put could not open for writing as an
        // ordinary user; removing it needs only rights on the folder.
        fs::remove(path_);
        Put(before);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        TIniFile ini(path_);
        // Stays 0 when nothing is raised, so a write that got through fails the comparison with
        // EACCES.
        int code = 0;
        try {
            c.write(ini);
        } catch (const EInOutError& e) {
            code = e.Code();
        }
        EXPECT_EQ(code, EACCES) << c.what;
        EXPECT_EQ(Get(), before) << c.what;
        EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read)
            << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << c.what;
    }
    // The same kind of write succeeds once the owner's write bit is set, so it was the mode that
    // stopped the others.
    fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
    TIniFile(path_).WriteString("A", "k", "2");
    EXPECT_EQ(TIniFile(path_).ReadString("A", "k", ""), "2");
}

TEST_F(IniFileTest, WriteIntoMissingFolderRaisesAndLeavesNothing) {
    TIniFile ini(folder_ / "nowhere" / "x.ini");
    try {
        ini.WriteString("A", "k", "v");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        // A missing file alone is no error for a write, so this ENOENT comes from putting the new
        // file in place, as its folder is not there.
        EXPECT_EQ(e.Code(), ENOENT);
    }
    // The folder nowhere must not have been made on the way.
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(IniFileTest, TextThatWouldBreakTheFileIsRefused) {
    Put("[A]\r\nk=1\r\n");
    TIniFile ini(path_);
    // The first value would add a section of its own to the file; the others cover a bare LF, each
    // forbidden form of key, and a section name with "]" or a line break.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "k", "x\r\n[Evil]\r\nk=2"},
        {"A", "k", "x\ny"},
        {"A", "a=b", "1"},
        {"A", "", "1"},
        {"A", " ", "1"},
        {"A", ";k", "1"},
        {"A", "[k", "1"},
        {"A]", "k", "1"},
        {"A\n", "k", "1"},
    };
    for (const auto& c : cases) {
        try {
            ini.WriteString(c.section, c.key, c.value);
            ADD_FAILURE() << "accepted " << c.section << "/" << c.key << "=" << c.value;
        } catch (const EInOutError& e) {
            // The code sets a refused text apart from a failure of the file system.
            EXPECT_EQ(e.Code(), EINVAL);
        }
    }
    // The length is given because a string made from the literal alone would stop at the NUL. It
    // also shows that the raw call makes the same check.
    EXPECT_THROW(ini.WriteRaw("A", "k", std::string("a\0b", 3)), EInOutError);
    EXPECT_EQ(Get(), "[A]\r\nk=1\r\n");
}

TEST_F(IniFileTest, RewriteKeepsModeAndSymbolicLinkAndLeavesNoTemporaryFile) {
    Put("[A]\r\nk=1\r\n");
    ::chmod(path_.c_str(), 0640);
    const fs::path link = folder_ / "link.ini";
    // The link holds only the file name, so it is resolved in its own folder.
    fs::create_symlink(path_.filename(), link);

    // Written through the link: a rename onto the link itself would put a plain file in its place
    // and leave test.ini with the old value.
    TIniFile(link).WriteString("A", "k", "2");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(), "[A]\r\nk=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits. The rename brings in a new file,
    // so the mode has to be carried over to it.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The two entries are test.ini and link.ini.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

} // namespace
} // namespace kv
