// RAPI.so on a test's device root: names, the link, sharing and the journal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/handheld_abi.h"
#include "tools/handheld_device/testing/handheld_fixture.h"

namespace kv {
namespace {

using namespace kv::device;
namespace fs = std::filesystem;

// Loads the library against a fresh device root and binds its eight entries, so the tests go
// through the same C interface as a real caller. Each test starts with one successful init and
// must end with the link initialised and no more than that, because TearDown expects its single
// uninit to succeed. Results are checked both through the entries and through the device, which
// shows the files, the journal and the link events.
class RapiDevice : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        library = TDynamicLibrary::Open("RAPI.DLL", error, kvtest::HandheldDevice::LibraryFolder());
        ASSERT_TRUE(library) << error;
        init = library->Bind<CeRapiInitFn>("CeRapiInit");
        uninit = library->Bind<CeRapiUninitFn>("CeRapiUninit");
        create = library->Bind<CeCreateFileFn>("CeCreateFile");
        read = library->Bind<CeReadFileFn>("CeReadFile");
        write = library->Bind<CeWriteFileFn>("CeWriteFile");
        close = library->Bind<CeCloseHandleFn>("CeCloseHandle");
        remove = library->Bind<CeDeleteFileFn>("CeDeleteFile");
        size = library->Bind<CeGetFileSizeFn>("CeGetFileSize");
        // Checked before the first call, because a missing entry would otherwise be called through
        // a null pointer.
        ASSERT_TRUE(init && uninit && create && read && write && close && remove && size);
        ASSERT_EQ(init(), S_Ok);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when uninit may not have been bound.
        if (uninit) {
            EXPECT_EQ(uninit(), S_Ok);
        }
    }

    // The access picks the disposition: writing creates the file or empties an existing one,
    // reading needs a file that is there. The default share mode allows other readers but no
    // writer.
    HANDLE Open(const std::u16string& name, DWORD access, DWORD share = FileShareRead) {
        return create(name.c_str(), access, share, nullptr,
                      access & GenericWrite ? CreateAlways : OpenExisting, FileAttributeNormal, nullptr);
    }
    std::string ReadAll(HANDLE h) {
        // A single read, so at most 4096 bytes come back; the files in these tests are far
        // shorter.
        std::string bytes(4096, '\0');
        DWORD n = 0;
        EXPECT_TRUE(read(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
        bytes.resize(n);
        return bytes;
    }

    // Declared before the library and so destroyed after it, since members go in reverse order.
    kvtest::HandheldDevice device;
    std::unique_ptr<TDynamicLibrary> library;
    CeRapiInitFn init = nullptr;
    CeRapiUninitFn uninit = nullptr;
    CeCreateFileFn create = nullptr;
    CeReadFileFn read = nullptr;
    CeWriteFileFn write = nullptr;
    CeCloseHandleFn close = nullptr;
    CeDeleteFileFn remove = nullptr;
    CeGetFileSizeFn size = nullptr;
};

TEST_F(RapiDevice, ANameIsAFileBelowTheRootFoundWithoutRegardToCase) {
    device.Put("My Documents/Mark/Status.TXT", "hello");
    // The exact name, the same in another case, and the same with forward slashes must all reach
    // one file.
    for (const char16_t* name : {u"\\My Documents\\Mark\\Status.TXT", u"\\my documents\\MARK\\status.txt",
                                 u"/My Documents/Mark/Status.TXT"}) {
        HANDLE h = Open(name, GenericRead);
        ASSERT_NE(h, InvalidHandle()) << std::string(name, name + 10);
        // Set to something other than 0, to show that the call really writes the high half.
        DWORD high = 7;
        EXPECT_EQ(size(h, &high), 5u);
        EXPECT_EQ(high, 0u);
        EXPECT_EQ(ReadAll(h), "hello");
        EXPECT_TRUE(close(h));
    }

    // Letters outside ASCII go through the UTF-16 to UTF-8 conversion, and the file must turn up
    // under the same name.
    HANDLE h = Open(u"\\My Documents\\Ny fil æøå.txt", GenericWrite);
    ASSERT_NE(h, InvalidHandle());
    DWORD written = 0;
    EXPECT_TRUE(write(h, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(close(h));
    EXPECT_EQ(device.Get("My Documents/Ny fil æøå.txt"), "abc") << "a new file keeps the name as written";
}

TEST_F(RapiDevice, NoNameLeavesTheRoot) {
    const fs::path outside = device.Root().parent_path();
    // The link sits inside the root but points to the folder that holds it, so only following the
    // link reveals that the name leads out.
    fs::create_symlink(outside, device.Root() / "My Documents" / "link");
    // The journal must exist, or opening it for reading would fail for being missing and prove
    // nothing about its name.
    device.Put(".journal", "");
    // The prefix is 14 + 200 + 1 + 200 + 1 = 416 characters, which leaves 93 for the file name.
    // The length is spread over folders because Linux allows no component above 255 bytes.
    const std::u16string prefix =
        u"\\My Documents\\" + std::u16string(200, u'a') + u"\\" + std::u16string(200, u'b') + u"\\";
    fs::create_directories(device.Root() / "My Documents" / std::string(200, 'a') / std::string(200, 'b'));
    const std::u16string longest = prefix + std::u16string(MaxDeviceNameLength - prefix.size(), u'c');
    ASSERT_EQ(longest.size(), 509u);

    HANDLE h = Open(longest, GenericWrite);
    EXPECT_NE(h, InvalidHandle()) << "509 characters name a file";
    EXPECT_TRUE(close(h));

    const struct {
        std::u16string name;
        const char* why;
    } refused[] = {
        {u"\\..\\..\\etc\\passwd", "climbs out"},
        {u"\\My Documents\\..\\..\\escaped", "climbs out from below"},
        {u"\\My Documents\\.\\x", "a dot component"},
        {u"\\My Documents\\link\\escaped", "a link that leads out"},
        {u"\\.journal", "the journal"},
        {u"\\.UNDOCKED", "a control file in another case"},
        {u"\\.links", "the link events"},
        {u"\\My Documents\\a:b", "a character Windows refuses"},
        {u"\\My Documents\\a?b", "a character Windows refuses"},
        {u"", "empty"},
        {u"\\", "the root itself"},
        {longest + u"c", "510 characters"},
    };
    // Each name is tried for writing, reading and deletion, as a refusal in one of them would not
    // show the others refuse it.
    for (const auto& c : refused) {
        EXPECT_EQ(Open(c.name, GenericWrite), InvalidHandle()) << c.why;
        EXPECT_EQ(Open(c.name, GenericRead), InvalidHandle()) << c.why;
        EXPECT_FALSE(remove(c.name.c_str())) << c.why;
    }
    // Both the climbing name and the one through the link would have created this same file.
    EXPECT_FALSE(fs::exists(outside / "escaped"));
    const std::string longestText = Utf16ToUtf8(longest);
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"create " + longestText}))
        << "nothing refused reached the journal";
}

TEST_F(RapiDevice, NothingOpensWhileTheLinkIsDown) {
    device.Put("My Documents/a.txt", "x");
    // Takes back the init of SetUp, so the count is 0 and the next uninit has nothing to undo.
    EXPECT_EQ(uninit(), S_Ok);
    EXPECT_EQ(uninit(), E_Fail) << "not initialised";
    EXPECT_EQ(Open(u"\\My Documents\\a.txt", GenericRead), InvalidHandle()) << "before CeRapiInit";

    device.Undock();
    // A refused init must not count: the open that follows has to fail as well.
    EXPECT_EQ(init(), E_Fail);
    EXPECT_EQ(Open(u"\\My Documents\\a.txt", GenericRead), InvalidHandle());
    device.Dock();
    ASSERT_EQ(init(), S_Ok);
    HANDLE h = Open(u"\\My Documents\\a.txt", GenericRead);
    ASSERT_NE(h, InvalidHandle());

    device.Undock();
    char byte = 0;
    // Set to 9 so that the 0 expected below shows the refused read cleared it.
    DWORD n = 9;
    EXPECT_FALSE(read(h, &byte, 1, &n, nullptr)) << "undocked with a file open";
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(size(h, nullptr), InvalidFileSize);
    EXPECT_TRUE(close(h)) << "a handle is given back also when the link is gone";
    device.Dock();
    // The second uninit and the init while undocked failed and left no line. The uninit of
    // TearDown comes only after this check.
    EXPECT_EQ(device.LinkEvents(), (std::vector<std::string>{"init", "uninit", "init"}))
        << "only the calls that reached the handheld";
}

TEST_F(RapiDevice, HandlesFollowTheSharingRulesOfCreateFile) {
    const struct {
        DWORD writerShare;
        DWORD readerShare;
        bool readerOpens;
    } cases[] = {
        {FileShareRead, FileShareRead, false}, // the reader's share must allow the writer's writing
        {FileShareRead, FileShareRead | FileShareWrite, true},
        {FileShareRead | FileShareWrite, FileShareRead, false},
        {0, FileShareRead | FileShareWrite, false}, // the writer shares nothing
    };
    // Both handles are closed at the end of a round, so each case starts with the file free. The
    // writer comes first and creates the file, which the reader needs.
    for (const auto& c : cases) {
        HANDLE writer = Open(u"\\My Documents\\busy.txt", GenericWrite, c.writerShare);
        ASSERT_NE(writer, InvalidHandle());
        HANDLE reader = Open(u"\\My Documents\\busy.txt", GenericRead, c.readerShare);
        EXPECT_EQ(reader != InvalidHandle(), c.readerOpens) << c.writerShare << " " << c.readerShare;
        if (reader != InvalidHandle()) {
            EXPECT_TRUE(close(reader));
        }
        EXPECT_FALSE(remove(u"\\My Documents\\busy.txt")) << "an open file is not deleted";
        EXPECT_TRUE(close(writer));
    }
    // Now the reader comes first, so it is the earlier handle's share mode that refuses the
    // writer.
    HANDLE reader = Open(u"\\My Documents\\busy.txt", GenericRead, FileShareRead);
    ASSERT_NE(reader, InvalidHandle());
    EXPECT_EQ(Open(u"\\My Documents\\busy.txt", GenericWrite), InvalidHandle())
        << "the reader shares no writing";
    EXPECT_NE(Open(u"\\My Documents\\other.txt", GenericWrite), InvalidHandle()) << "another file is free";
    EXPECT_TRUE(close(reader));
    EXPECT_TRUE(remove(u"\\My Documents\\busy.txt"));
}

TEST_F(RapiDevice, CallsOnABadHandleOrTheWrongAccessFail) {
    // Handles are counted up from 0x100, so this value is far beyond those given out here.
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x7777));
    char buffer[4] = {};
    DWORD n = 5;
    EXPECT_FALSE(read(bogus, buffer, 4, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(write(InvalidHandle(), buffer, 4, &n, nullptr));
    EXPECT_FALSE(close(bogus));
    EXPECT_EQ(size(InvalidHandle(), nullptr), InvalidFileSize);

    // This open also creates the file that the reader below needs.
    HANDLE writer = Open(u"\\My Documents\\w.txt", GenericWrite);
    EXPECT_FALSE(read(writer, buffer, 4, &n, nullptr)) << "opened for writing only";
    EXPECT_TRUE(close(writer));
    HANDLE reader = Open(u"\\My Documents\\w.txt", GenericRead);
    EXPECT_FALSE(write(reader, "x", 1, &n, nullptr)) << "opened for reading only";
    EXPECT_TRUE(close(reader));
    EXPECT_FALSE(close(reader)) << "closed twice";
    EXPECT_EQ(Open(u"\\My Documents\\missing.txt", GenericRead), InvalidHandle());
    EXPECT_EQ(Open(u"\\My Documents", GenericRead), InvalidHandle()) << "a folder";
    // Creating a file does not create the folder above it.
    EXPECT_EQ(Open(u"\\No such folder\\x.txt", GenericWrite), InvalidHandle());

    device.Put("My Documents/locked.txt", "keep");
    // The library looks at the mode bits itself, so these refusals also hold when the tests run as
    // root.
    fs::permissions(device.Root() / "My Documents" / "locked.txt", fs::perms::owner_read);
    EXPECT_EQ(Open(u"\\My Documents\\locked.txt", GenericWrite), InvalidHandle()) << "read-only by its mode";
    EXPECT_FALSE(remove(u"\\My Documents\\locked.txt"));
    EXPECT_EQ(device.Get("My Documents/locked.txt"), "keep");
}

TEST_F(RapiDevice, TheJournalHoldsEachFileWrittenAndEachDelete) {
    device.Put("My Documents/old.txt", "x");
    // A handle opened only for reading leaves no line when it is closed, which the empty journal
    // below confirms.
    HANDLE reader = Open(u"\\My Documents\\old.txt", GenericRead);
    EXPECT_TRUE(close(reader));
    HANDLE writer = Open(u"\\My Documents\\mvStart.txt", GenericWrite);
    EXPECT_TRUE(device.Journal().empty()) << "a file being written is not in the journal yet";
    EXPECT_TRUE(close(writer));
    EXPECT_TRUE(remove(u"\\My Documents\\old.txt"));
    EXPECT_FALSE(remove(u"\\My Documents\\old.txt")) << "gone already";
    // The names stand as the caller wrote them, backslashes included, in the order of the close
    // and the delete. The failed second delete adds nothing.
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"create \\My Documents\\mvStart.txt",
                                                          "delete \\My Documents\\old.txt"}));
}

} // namespace
} // namespace kv
