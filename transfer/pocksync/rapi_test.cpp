// TRapi on a test's docked handheld, through the project's RAPI.so and adofiltr.so.
#include "transfer/pocksync/rapi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/file_bytes.h"
#include "testing/file_size_limit.h"
#include "tools/handheld_device/testing/handheld_fixture.h"

namespace kv {
namespace {

using namespace kv::device;
namespace fs = std::filesystem;

// The bytes a small file should hold, low byte before high byte: 'S' (0x0053) gives 53 00. Nothing
// is put before or after them, so a byte-order mark or terminator in the file shows up as a
// mismatch.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Test bytes that repeat every 251 bytes, a length that does not divide the copy's 1024-byte
// block. The second block starts 20 places further into the sequence (1024 % 251), so a block that
// is repeated, skipped or swapped changes the content.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

// A docked handheld and a TRapi bound to the project's libraries. Each test gets its own pair and
// reads the callbacks' output from the two vectors, which keep growing until a test clears them.
class DeviceLink : public ::testing::Test {
protected:
    void SetUp() override {
        rapi.OnProgress = [this](TRapi&, int percent) { progress.push_back(percent); };
        rapi.OnStatus = [this](TRapi&, const std::string& text) { status.push_back(text); };
    }

    // Declared before rapi, so it is constructed first and destroyed last: the handheld outlasts
    // the TRapi that talks to it.
    kvtest::HandheldDevice device;
    TRapi rapi{kvtest::HandheldDevice::LibraryFolder()};
    std::vector<int> progress;
    std::vector<std::string> status;
};

TEST_F(DeviceLink, ASmallFileHoldsItsTextAsUtf16WithoutMarkOrTerminator) {
    ASSERT_EQ(rapi.CeCreateSmallFileWithContent("\\My Documents\\mvStart.txt", "Start overf\xF8rsel"), 0);
    const std::string bytes = device.Get("My Documents/mvStart.txt");
    // 16 characters of two bytes each; the \xF8 is the single Windows-1252 byte for ø and becomes
    // one UTF-16 unit.
    EXPECT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes, Utf16Le(u"Start overførsel"));
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"create \\My Documents\\mvStart.txt"}));
    EXPECT_EQ(progress, (std::vector<int>{0, 100}));

    // Writing over the existing file with an empty text succeeds and leaves 0 bytes, none of the
    // 32 from before.
    ASSERT_EQ(rapi.CeCreateSmallFileWithContent("\\My Documents\\mvStart.txt", ""), 0);
    EXPECT_EQ(device.Get("My Documents/mvStart.txt"), "");

    // Starts out non-empty, so that the empty result below proves the call cleared it.
    std::string text = "old";
    EXPECT_EQ(rapi.CeGetSmallFileContent("\\My Documents\\mvStart.txt", text), 0);
    EXPECT_EQ(text, "") << "a file of 0 bytes";

    // 550 characters are 1100 bytes, 76 above what a read takes. Writing through rapi stops at 509
    // characters, so a file this long has to be put on the handheld directly.
    std::u16string long_(550, u'x');
    for (std::size_t i = 0; i < long_.size(); i += 3)
        long_[i] = u'ø';
    device.Put("My Documents/mvKlar.txt", Utf16Le(long_));
    ASSERT_EQ(device.Get("My Documents/mvKlar.txt").size(), 1100u);
    EXPECT_EQ(rapi.CeGetSmallFileContent("\\My Documents\\mvKlar.txt", text), 0);
    // 1024 bytes are 512 UTF-16 units. With ø at every third place the comparison also covers the
    // conversion back to Windows-1252.
    EXPECT_EQ(text, Utf16ToCp1252(long_.substr(0, 512))) << "the first 1024 bytes";

    // The length 6 keeps the two zero bytes, which a plain C string would end at. Together they
    // form one zero character after "Klar"; the trailing "x" makes the total 15 bytes, so the read
    // also meets an odd size.
    device.Put("My Documents/mvKlar.txt", Utf16Le(u"Klar") + std::string("\0\0Rest", 6) + "x");
    EXPECT_EQ(rapi.CeGetSmallFileContent("\\My Documents\\mvKlar.txt", text), 0);
    EXPECT_EQ(text, "Klar") << "up to the first zero character";
    EXPECT_EQ(rapi.CeGetSmallFileContent("\\My Documents\\missing.txt", text), -2);
    EXPECT_EQ(text, "");

    // One character above the limit of 509. The refusal comes before the create, so the empty file
    // written earlier is still there.
    EXPECT_EQ(rapi.CeCreateSmallFileWithContent("\\My Documents\\mvStart.txt", std::string(510, 'a')), -1);
    EXPECT_EQ(device.Get("My Documents/mvStart.txt"), "") << "a text too long is refused, not cut";
}

TEST_F(DeviceLink, CopiesMoveTheBytesInBlocksWithProgress) {
    const std::string bytes = Pattern(2500);
    device.Put("My Documents/Pocksync.cdb", bytes);
    const fs::path local = device.Desktop() / "Pocksync.mdb";
    ReplaceFileContents(local, "older content");
    // The bound equals the file's size, which is still allowed. The older local content is
    // replaced whole.
    ASSERT_EQ(rapi.CeCopyFileFromCe("\\My Documents\\Pocksync.cdb", local, 2500), 0);
    std::string copied;
    ASSERT_EQ(ReadWholeFile(local, copied), 0);
    EXPECT_EQ(copied, bytes);
    // One value at the start and one per block, rounded down: 1024 of 2500 bytes is 40.96 and
    // gives 40, 2048 gives 81, and the last 452 bytes bring 100.
    EXPECT_EQ(progress, (std::vector<int>{0, 40, 81, 100}));

    progress.clear();
    ASSERT_EQ(rapi.CeCopyFileToCe(local, "\\My Documents\\kvMarkPDA.cdb"), 0);
    EXPECT_EQ(device.Get("My Documents/kvMarkPDA.cdb"), bytes);
    EXPECT_EQ(progress, (std::vector<int>{0, 40, 81, 100}));

    device.Put("My Documents/empty.txt", "");
    // A file of 0 bytes passes a bound of 0 and still produces a local file.
    EXPECT_EQ(rapi.CeCopyFileFromCe("\\My Documents\\empty.txt", device.Desktop() / "empty.txt", 0), 0);
    ASSERT_TRUE(fs::exists(device.Desktop() / "empty.txt"));
    EXPECT_EQ(fs::file_size(device.Desktop() / "empty.txt"), 0u);
}

TEST_F(DeviceLink, AFailedCopyLeavesNoPartOfAFileAndTheHandheldFileClosed) {
    const fs::path local = device.Desktop() / "local.mdb";
    ReplaceFileContents(local, "keep me");
    EXPECT_EQ(rapi.CeCopyFileFromCe("\\My Documents\\missing.cdb", local, 4096), -2);
    // The missing local file is reported before anything is created on the handheld; the journal
    // at the end of the test has no entry for x.cdb either.
    EXPECT_EQ(rapi.CeCopyFileToCe(device.Desktop() / "missing.mdb", "\\My Documents\\x.cdb"), -3);
    EXPECT_FALSE(device.Has("My Documents/x.cdb"));

    device.Put("My Documents/Pocksync.cdb", Pattern(2500));
    // One byte above the bound: nothing is read. At the bound the copy is made (above).
    EXPECT_EQ(rapi.CeCopyFileFromCe("\\My Documents\\Pocksync.cdb", local, 2499), -4);
    std::string untouched;
    ASSERT_EQ(ReadWholeFile(local, untouched), 0);
    EXPECT_EQ(untouched, "keep me");
    // Makes the local side fail while the handheld file can still be opened and read, so the test
    // can check that the older content survives and the handle is given back.
    fs::permissions(local, fs::perms::owner_read);
    EXPECT_LT(rapi.CeCopyFileFromCe("\\My Documents\\Pocksync.cdb", local, 4096), 0)
        << "local target read-only";
    std::string kept;
    ASSERT_EQ(ReadWholeFile(local, kept), 0);
    EXPECT_EQ(kept, "keep me");
    EXPECT_TRUE(rapi.CeFileDelete("\\My Documents\\Pocksync.cdb")) << "the handheld file was closed";

    // Write permission must return before the file can be refilled for the copy in the other
    // direction.
    fs::permissions(local, fs::perms::owner_read | fs::perms::owner_write);
    ReplaceFileContents(local, Pattern(2500));
    {
        // 1500 lies between the first block's end (1024) and the second's (2048), so the copy
        // fails after part of the file is on the handheld. The braces end the limit's lifetime
        // before the checks that follow.
        kvtest::FileSizeLimit fullDevice(1500);
        EXPECT_EQ(rapi.CeCopyFileToCe(local, "\\My Documents\\kvMarkPDA.cdb"), -1);
    }
    EXPECT_FALSE(device.Has("My Documents/kvMarkPDA.cdb")) << "the part written is deleted";
    // The journal lists what came through the remote API: files laid out with Put do not appear,
    // nor do the copies refused above. The delete after the create is the clean-up of the partial
    // file.
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"delete \\My Documents\\Pocksync.cdb",
                                                          "create \\My Documents\\kvMarkPDA.cdb",
                                                          "delete \\My Documents\\kvMarkPDA.cdb"}));
}

// Compares CeFileExists with a raw open of the same file. The test binds the entries itself
// because TRapi offers no way to hold a handle open or choose its sharing.
TEST_F(DeviceLink, AFileHeldOpenForWritingExistsAsTheOpenForReadingSays) {
    std::string error;
    auto library = TDynamicLibrary::Open("RAPI.DLL", error, kvtest::HandheldDevice::LibraryFolder());
    ASSERT_TRUE(library) << error;
    const auto create = library->Bind<CeCreateFileFn>("CeCreateFile");
    const auto close = library->Bind<CeCloseHandleFn>("CeCloseHandle");
    // -1 is the answer for loaded, not an error.
    ASSERT_EQ(rapi.LoadRapi(), -1);
    // Both writers hold write access; they differ in whether they would let others write as well.
    for (DWORD share : {FileShareRead, FileShareRead | FileShareWrite}) {
        HANDLE writer = create(u"\\My Documents\\busy.txt", GenericWrite, share, nullptr, CreateAlways,
                               FileAttributeNormal, nullptr);
        ASSERT_NE(writer, InvalidHandle());
        // Sharing is checked both ways: this open must also tolerate the access already held. It
        // shares reading only, so the writer's access rules it out under either share value.
        HANDLE reader = create(u"\\My Documents\\busy.txt", GenericRead, FileShareRead, nullptr, OpenExisting,
                               FileAttributeNormal, nullptr);
        const bool opens = reader != InvalidHandle();
        // A reader left open would change the state that CeFileExists is about to be asked about.
        if (opens) {
            close(reader);
        }
        EXPECT_EQ(rapi.CeFileExists("\\My Documents\\busy.txt"), opens) << "writer's share " << share;
        EXPECT_FALSE(opens) << "an open that shares reading only cannot join a writer";
        EXPECT_TRUE(close(writer));
    }
    // With the writer closed the same file opens, so the earlier refusals came from sharing and
    // not from the name.
    EXPECT_TRUE(rapi.CeFileExists("\\My Documents\\busy.txt"));
    EXPECT_FALSE(rapi.CeFileExists("\\My Documents\\none.txt"));
}

TEST_F(DeviceLink, NamesOutsideTheRootOrTooLongOpenNothing) {
    // A real file just outside the handheld's root. Without it the refusals below could merely
    // mean that nothing was there.
    ReplaceFileContents(device.Root().parent_path() / "secret.txt", "x");
    status.clear();
    EXPECT_FALSE(rapi.CeFileExists("\\..\\..\\etc\\passwd"));
    // The failed open is reported twice, as 32-bit hexadecimal FFFFFFFF and as signed -1. The
    // texts are compared literally and in order, so rewording a status message breaks this test.
    EXPECT_EQ(status,
              (std::vector<std::string>{"CeFileExists \\..\\..\\etc\\passwd", "CeCreateFile siger FFFFFFFF",
                                        "ceCreateFile result: -1", "File doesn't exist.FFFFFFFF"}));
    EXPECT_FALSE(rapi.CeFileExists("\\..\\secret.txt"));
    EXPECT_EQ(rapi.CeCopyFileFromCe("\\..\\secret.txt", device.Desktop() / "s.txt", 4096), -2);
    EXPECT_EQ(rapi.CeCreateSmallFileWithContent("\\..\\new.txt", "x"), -2);
    EXPECT_FALSE(fs::exists(device.Root().parent_path() / "new.txt"));
    EXPECT_FALSE(rapi.CeFileDelete("\\..\\secret.txt"));
    EXPECT_TRUE(fs::exists(device.Root().parent_path() / "secret.txt"));

    // The length is spread over two folders because common file systems limit a single name to 255
    // bytes.
    const std::string folders =
        "\\My Documents\\" + std::string(200, 'a') + "\\" + std::string(200, 'b') + "\\";
    fs::create_directories(device.Root() / "My Documents" / std::string(200, 'a') / std::string(200, 'b'));
    // The folder part is 14 + 201 + 201 = 416 characters, which leaves 93 for the file name to
    // reach exactly 509.
    const std::string longest = folders + std::string(509 - folders.size(), 'c');
    EXPECT_EQ(rapi.CeCreateSmallFileWithContent(longest, "x"), 0) << "509 characters";
    EXPECT_TRUE(rapi.CeFileExists(longest));
    // One character more: the name cut to 509 would be the file above.
    EXPECT_EQ(rapi.CeCreateSmallFileWithContent(longest + "c", "y"), -2);
    EXPECT_FALSE(rapi.CeFileExists(longest + "c"));
    EXPECT_FALSE(rapi.CeFileDelete(longest + "c"));
    // A zero would end the name early: "keep.txt" is not the file named.
    device.Put("My Documents/keep.txt", "k");
    // The count 23 is 22 visible characters plus the zero; without it the string would end at
    // "keep.txt" and the test would name the real file.
    const std::string zeroed = std::string("\\My Documents\\keep.txt\0", 23) + ".bak";
    EXPECT_FALSE(rapi.CeFileDelete(zeroed));
    EXPECT_EQ(rapi.CeCreateSmallFileWithContent(zeroed, "z"), -2);
    EXPECT_EQ(device.Get("My Documents/keep.txt"), "k");
    // The conversion checks the handheld name as well and answers with its own error code instead
    // of -2.
    EXPECT_EQ(rapi.DesktopToDevice(device.Desktop() / "x.mdb", "M_SYNC..", false, -1, zeroed), E_InvalidArg);
    std::string text;
    // Still "x": the refused create with "y" did not reach this file through a shortened name.
    EXPECT_EQ(rapi.CeGetSmallFileContent(longest, text), 0);
    EXPECT_EQ(text, "x");
}

// An empty library folder stands for a machine without RAPI. Each operation must answer with its
// own code for not opened, and none may crash on an unbound entry.
TEST_F(DeviceLink, WithoutRapiEveryFileOperationReportsTheFileNotOpened) {
    kvtest::TempFolder empty;
    TRapi absent(empty.Path());
    EXPECT_EQ(absent.LoadRapi(), 0);
    EXPECT_EQ(absent.RapiInit(), 65535);
    EXPECT_FALSE(absent.Connected());
    std::string text;
    EXPECT_EQ(absent.CeCreateSmallFileWithContent("\\My Documents\\mvStart.txt", "x"), -2);
    EXPECT_EQ(absent.CeGetSmallFileContent("\\My Documents\\mvStart.txt", text), -2);
    EXPECT_EQ(absent.CeCopyFileFromCe("\\My Documents\\a", empty / "a", 4096), -2);
    // The local file has to exist, otherwise the copy would stop at -3 before it tried the
    // handheld.
    ReplaceFileContents(empty / "b", "b");
    EXPECT_EQ(absent.CeCopyFileToCe(empty / "b", "\\My Documents\\b"), -2);
    EXPECT_FALSE(absent.CeFileExists("\\My Documents\\a"));
    EXPECT_FALSE(absent.CeFileDelete("\\My Documents\\a"));
    // The connection is checked before the library, hence 0 here and not the 65535 that RapiInit
    // gave.
    EXPECT_EQ(absent.RapiUninit(), 0) << "never connected";
}

TEST_F(DeviceLink, AnUndockedStartConnectsOnceTheHandheldIsDocked) {
    device.Undock();
    // The library loads but the connection fails, so the state stays unconnected and a later
    // RapiInit tries again on the same object.
    EXPECT_EQ(rapi.RapiInit(), E_Fail);
    EXPECT_FALSE(rapi.Connected());
    EXPECT_EQ(rapi.CeCreateSmallFileWithContent("\\My Documents\\mvStart.txt", "x"), -2);
    device.Dock();
    EXPECT_EQ(rapi.RapiInit(), 0);
    EXPECT_TRUE(rapi.Connected());
    EXPECT_EQ(rapi.RapiInit(), 0) << "already connected";
    EXPECT_EQ(rapi.CeCreateSmallFileWithContent("\\My Documents\\mvStart.txt", "x"), 0);
}

// Adds a desktop database with three tables. M_MARK is in no table list, so its absence on the
// handheld shows that the list is obeyed.
class TableConversion : public DeviceLink {
protected:
    void SetUp() override {
        DeviceLink::SetUp();
        desktopFile = device.Desktop() / "kvMarkPDA.mdb";
        kvtest::MakeDatabase(desktopFile,
                             "CREATE TABLE M_SYNC (SYN_ART varchar(3), SYN_ID integer, SYN_STATUS integer);"
                             "INSERT INTO M_SYNC VALUES ('BHD', 1, 0), ('MFP', 2, 2);"
                             "CREATE TABLE M_BEHANDLING (BEH_ID integer, BEH_NAVN varchar(20));"
                             "INSERT INTO M_BEHANDLING VALUES (7, 'Gødning');"
                             "CREATE TABLE M_MARK (MAR_ID integer);"
                             "INSERT INTO M_MARK VALUES (1);");
    }
    // In a table list each name is followed by two dots, the last one included.
    std::int32_t ToDevice(const std::string& tables) {
        return rapi.DesktopToDevice(desktopFile, tables, false, -1, "\\My Documents\\kvMarkPDA.cdb");
    }

    fs::path desktopFile;
};

TEST_F(TableConversion, TheHandheldDatabaseHoldsExactlyTheListedTables) {
    ASSERT_EQ(ToDevice("M_SYNC..M_BEHANDLING.."), 0);
    // Each entry is a table name, then its rows separated by "|" and fields by ",". M_BEHANDLING
    // is expected first although the list names M_SYNC first.
    EXPECT_EQ(kvtest::DatabaseContent(device.Root() / "My Documents" / "kvMarkPDA.cdb"),
              (std::vector<std::string>{"M_BEHANDLING: 7,Gødning", "M_SYNC: BHD,1,0|MFP,2,2"}));
    const fs::path back = device.Desktop() / "Pocksync.mdb";
    // The way back filters too: the handheld file holds two tables and one arrives.
    ASSERT_EQ(rapi.DeviceToDesktop(back, "M_SYNC..", false, -1, "\\My Documents\\kvMarkPDA.cdb"), 0);
    EXPECT_EQ(kvtest::DatabaseContent(back), (std::vector<std::string>{"M_SYNC: BHD,1,0|MFP,2,2"}));
    // One unknown name fails the conversion even though M_SYNC exists.
    EXPECT_EQ(ToDevice("M_SYNC..M_MANGLER.."), DB_E_NoTable);
    // Windows-1252 has no "Ω": the filter would be handed "?" in its place, another file's name.
    EXPECT_EQ(rapi.DeviceToDesktop(device.Desktop() / "Ω.mdb", "M_SYNC..", false, -1,
                                   "\\My Documents\\kvMarkPDA.cdb"),
              E_InvalidArg);
    // The path was refused before the filter ran, so no file with the substituted name was made.
    EXPECT_FALSE(fs::exists(device.Desktop() / "?.mdb"));
}

TEST_F(TableConversion, TheFilterIsFoundByTheRegistryOrBesideTheProgram) {
    const fs::path beside = kvtest::HandheldDevice::LibraryFolder() / "adofiltr.so";
    EXPECT_EQ(rapi.GetTableFilterPath(), "adofiltr.so") << "no registry value";
    device.SetTableFilterValue("C:\\Programmer\\ActiveSync\\adofiltr.dll");
    EXPECT_EQ(rapi.GetTableFilterPath(), "adofiltr.so") << "a value without a comma";
    EXPECT_EQ(rapi.LoadTableFilter(), -1);
    // The name without a folder was looked up in the library folder handed to the constructor.
    EXPECT_EQ(rapi.TableFilterFile(), beside);

    // A second object is needed because rapi has its filter loaded by now and would not look at
    // the registry again.
    TRapi other(kvtest::HandheldDevice::LibraryFolder());
    // The part before the comma is a full path to a file that does not exist. Loading must fail
    // and not fall back to the working adofiltr.so in the library folder.
    device.SetTableFilterValue((device.Desktop() / "nowhere" / "adofiltr.so").string() + ",0");
    EXPECT_EQ(other.GetTableFilterPath(), (device.Desktop() / "nowhere" / "adofiltr.so").string());
    EXPECT_EQ(other.LoadTableFilter(), 0);
    EXPECT_EQ(other.DesktopToDevice(desktopFile, "M_SYNC..", false, -1, "\\My Documents\\x.cdb"), 65535)
        << "no table filter";
    EXPECT_FALSE(device.Has("My Documents/x.cdb"));
}

TEST_F(TableConversion, AResetLoadsTheFilterAgain) {
    // Without a connection RapiUninit would answer 0 at once, and the 0 expected further down
    // would not show that CeRapiUninit had succeeded.
    ASSERT_EQ(rapi.RapiInit(), 0);
    ASSERT_EQ(ToDevice("M_SYNC.."), 0);
    // The same filter under a second path, so TableFilterFile can tell which of the two was
    // loaded.
    const fs::path copy = device.Desktop() / "filter" / "adofiltr.so";
    fs::create_directories(copy.parent_path());
    fs::copy_file(kvtest::HandheldDevice::LibraryFolder() / "adofiltr.so", copy);
    device.SetTableFilterValue(copy.string() + ",0");
    // The registry already names the copy, but a loaded filter is reused; a changed value takes
    // effect after a reset.
    ASSERT_EQ(ToDevice("M_SYNC.."), 0);
    EXPECT_EQ(rapi.TableFilterFile(), kvtest::HandheldDevice::LibraryFolder() / "adofiltr.so")
        << "kept loaded";

    EXPECT_EQ(rapi.RapiUninit(), 0);
    EXPECT_EQ(rapi.TableFilterFile(), fs::path()) << "released";
    // The conversion loads the filter by itself when none is loaded, this time from the path now
    // in the registry.
    ASSERT_EQ(ToDevice("M_SYNC.."), 0);
    EXPECT_EQ(rapi.TableFilterFile(), copy) << "bound afresh";
}

TEST_F(TableConversion, AFailureTheHandheldLeftAnswersOnce) {
    // The planted failure is used up by the first conversion, which passes the filter's code
    // through to the caller. The second succeeds with no reset in between.
    device.FailNext(0x80040E19);
    EXPECT_EQ(ToDevice("M_SYNC.."), DB_E_Retry);
    EXPECT_EQ(ToDevice("M_SYNC.."), 0);
}

} // namespace
} // namespace kv
