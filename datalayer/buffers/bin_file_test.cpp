// Tests of binary table files: the bytes on disk, round trips and defensive reading of bad files.
#include "datalayer/buffers/bin_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/kv_exceptions.h"
#include "platform/platform_errors.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Checks table files from both sides: tables are saved and the bytes on disk compared with
// hand-built headers, and hand-built or damaged files are loaded to see that they are refused and
// the table stays as it was. Most tests go through SaveToBinFile and LoadFromBinFile of a
// TRAMTable, with TBinFile supplying the open, close and error behaviour. The later tests cover
// failed saves, read-only files and pipes, where process limits on file size or memory are lowered
// for a while and must be restored before the test goes on.
struct Rec {
    int32_t Id;
    char Text[8];
};
constexpr int32_t RS = sizeof(Rec);
// Records go to disk as they lie in memory, so padding would change the expected bytes. 4 bytes of
// Id and 8 of Text give 12.
static_assert(RS == 12);

// Raised for a block that is sound in itself but has another record size than the table loading
// it. Unlike the text from TBinFile it does not name the file, so the tests can tell the two
// refusals apart.
const char* const WrongSize = "Error in the compress file. Compress the database again.";

std::vector<int32_t> Ids(TRAMTable& t) {
    std::vector<int32_t> ids;
    // Record numbers start at 1 and run up to and including RecCount.
    for (int32_t i = 1; i <= t.RecCount(); ++i)
        ids.push_back(static_cast<Rec*>(t.GetRecPtr(i))->Id);
    return ids;
}

// Appends one record for each id from the first to the last, both included. With to below from
// nothing is added, which the round-trip test uses for its empty layout.
void AddIds(TRAMTable& t, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) {
        Rec r{};
        r.Id = i;
        // The 8 bytes are the seven letters and the closing zero, so Text is filled exactly.
        std::memcpy(r.Text, "abcdefg", 8);
        t.AddRec(&r);
    }
}

// The process's virtual memory now, from /proc/self/statm (its first field, in pages).
rlim_t VirtualMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// Builds the 32 header bytes by hand instead of calling TableBlockHeader::Encode, so that an error
// in the encoder cannot hide in the expected value. Nothing is checked here, which lets the tests
// build impossible headers. The name has the 12 bytes from offset 20 and must not be longer.
std::vector<uint8_t> Header(uint16_t blockSize, int32_t recSize, int32_t count, int32_t allocBytes,
                            int32_t mode, const char* name) {
    std::vector<uint8_t> b(32, 0);
    b[0] = static_cast<uint8_t>(blockSize);
    b[1] = static_cast<uint8_t>(blockSize >> 8);
    int at = 4;
    // The four numbers land at offsets 4, 8, 12 and 16, lowest byte first: a record size of 12
    // becomes 0C 00 00 00. The cast to unsigned makes the shifts well defined for the negative
    // sizes some cases pass.
    for (int32_t v : {recSize, count, allocBytes, mode}) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        at += 4;
    }
    std::memcpy(b.data() + 20, name, std::strlen(name));
    return b;
}

class BinFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (dir / name).string(); }

    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::vector<uint8_t> Bytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Save(const std::string& path, std::initializer_list<TRAMTable*> tables) const {
        TBinFile f(path);
        f.OpenWrite();
        for (TRAMTable* t : tables)
            t->SaveToBinFile(f);
        // Closed explicitly, because CloseWrite reports a failed replacement as an exception while
        // the destructor would swallow it.
        f.CloseWrite();
    }

    kvtest::TempFolder temp{"kv_binfile_"};
    // Must stay declared after temp: members are initialised in the order of declaration, and this
    // one reads temp.
    const fs::path dir = temp.Path();
};

TEST_F(BinFileTest, ABlockIsTheLittleEndianHeaderAndTheRecordMemory) {
    TRAMTable t(RS, RAMTableModeDatabase, "M_MARK", 1);
    AddIds(t, 0x01020304, 0x01020305);
    // Without trimming, spare places would be saved too and the byte count in the header would
    // exceed 2 * 12 = 24.
    t.TrimCapacity();
    const std::string path = Path("a.bin");
    Save(path, {&t});

    std::vector<uint8_t> expected = Header(1, RS, 2, 2 * RS, 2, "M_MARK");
    EXPECT_EQ(expected[4], 12);
    EXPECT_EQ(expected[16], 2);
    for (int32_t id : {0x01020304, 0x01020305}) {
        uint8_t rec[RS] = {0, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0};
        // The id 0x01020304 is expected on disk as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            rec[i] = static_cast<uint8_t>(id >> (8 * i));
        expected.insert(expected.end(), rec, rec + RS);
    }
    EXPECT_EQ(Bytes(path), expected);
}

TEST_F(BinFileTest, AnEmptyTableIsTheHeaderAlone) {
    TRAMTable t(RS, RAMTableModePlain, "Tom", 1);
    const std::string path = Path("empty.bin");
    Save(path, {&t});
    EXPECT_EQ(Bytes(path), Header(1, RS, 0, 0, 1, "Tom"));

    // Starts under another name, so that finding "Tom" after the load shows the name was taken
    // from the header even though no records follow it.
    TRAMTable back(RS, RAMTableModePlain, "X", 1);
    TBinFile f(path);
    f.OpenRead();
    back.LoadFromBinFile(f);
    EXPECT_EQ(back.RecCount(), 0);
    EXPECT_EQ(back.GetAllocBytes(), 0);
    EXPECT_EQ(back.Data(), nullptr);
    EXPECT_EQ(back.GetName(), "Tom");
}

TEST_F(BinFileTest, EveryModeAndLayoutRoundTrips) {
    struct Layout {
        const char* what;
        int32_t records;
        bool trim;
    };
    const Layout layouts[] = {{"empty", 0, false}, {"exact fit", 5, true}, {"spare capacity", 5, false}};
    for (int32_t mode : {RAMTableModePlain, RAMTableModeDatabase, RAMTableModeNotifying}) {
        for (const Layout& l : layouts) {
            // The block size depends on the mode and differs from the 1 that the loading table
            // starts with, so a value that was not read back would show.
            TRAMTable t(RS, mode, "Kilde", static_cast<uint16_t>(mode + 4));
            AddIds(t, 1, l.records);
            if (l.trim)
                t.TrimCapacity();
            const std::string path = Path("rt.bin");
            Save(path, {&t});
            const std::vector<uint8_t> bytes = Bytes(path);
            ASSERT_EQ(bytes.size(), 32u + static_cast<size_t>(t.GetAllocBytes())) << l.what;
            // Whatever the table holds beyond its records is saved as well and must be zero, not
            // leftover memory. For five records the loop starts at byte 32 + 5 * 12 = 92.
            for (size_t b = 32 + static_cast<size_t>(l.records) * RS; b < bytes.size(); ++b)
                EXPECT_EQ(bytes[b], 0) << l.what << " byte " << b;

            // The loading table starts in a mode other than the saved one: 3 when the file has 1,
            // otherwise 1.
            TRAMTable back(RS, mode == 1 ? 3 : 1, "Andet", 1);
            TBinFile f(path);
            f.OpenRead();
            back.LoadFromBinFile(f);
            f.CloseRead();
            const std::string what = std::string(l.what) + " mode " + std::to_string(mode);
            EXPECT_EQ(Ids(back), Ids(t)) << what;
            EXPECT_EQ(back.GetMode(), mode) << what;
            EXPECT_EQ(back.GetBlockSize(), mode + 4) << what;
            EXPECT_EQ(back.GetName(), "Kilde") << what;
            EXPECT_EQ(back.GetAllocBytes(), t.GetAllocBytes()) << what;
            if (t.RecCount() > 0) {
                EXPECT_EQ(std::memcmp(back.Data(), t.Data(), static_cast<size_t>(t.RecCount()) * RS), 0)
                    << what;
            }

            // Saving the loaded table again must give the same file to the byte, including the
            // spare capacity.
            TBinFile again(Path("rt2.bin"));
            again.OpenWrite();
            back.SaveToBinFile(again);
            again.CloseWrite();
            EXPECT_EQ(Bytes(Path("rt2.bin")), bytes) << what;
        }
    }
}

TEST_F(BinFileTest, TablesComeBackInTheOrderWritten) {
    TRAMTable a(RS, RAMTableModePlain, "Alfa", 1);
    // Another record size than the first table, so the second load succeeds only if the first one
    // stopped exactly at the end of its own block.
    TRAMTable b(4, RAMTableModePlain, "Beta", 1);
    AddIds(a, 1, 3);
    for (int32_t v : {7, 8})
        b.AddRec(&v);
    const std::string path = Path("two.bin");
    Save(path, {&a, &b});

    TRAMTable a2(RS, RAMTableModePlain, "", 1);
    TRAMTable b2(4, RAMTableModePlain, "", 1);
    TBinFile f(path);
    f.OpenRead();
    a2.LoadFromBinFile(f);
    b2.LoadFromBinFile(f);
    EXPECT_EQ(Ids(a2), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(a2.GetName(), "Alfa");
    ASSERT_EQ(b2.RecCount(), 2);
    EXPECT_EQ(*static_cast<int32_t*>(b2.GetRecPtr(2)), 8);
    EXPECT_EQ(b2.GetName(), "Beta");
}

TEST_F(BinFileTest, LoadingAppendsRightAfterTheRecordsHeld) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 2);
    t.TrimCapacity();
    const std::string path = Path("twice.bin");
    Save(path, {&t, &t});

    TRAMTable back(RS, RAMTableModePlain, "", 1);
    AddIds(back, 10, 12); // capacity 4: one spare place
    TBinFile f(path);
    f.OpenRead();
    back.LoadFromBinFile(f);
    back.LoadFromBinFile(f);
    EXPECT_EQ(Ids(back), (std::vector<int32_t>{10, 11, 12, 1, 2, 1, 2}));
    // The spare place is used up as well: 3 records held and 2 + 2 loaded take 7 * 12 = 84 bytes,
    // with nothing left over.
    EXPECT_EQ(back.GetAllocBytes(), 7 * RS);
}

TEST_F(BinFileTest, ABlockOfAnotherRecordSizeIsRefusedAndTheTableKept) {
    TRAMTable other(8, RAMTableModePlain, "Gammel", 1);
    const int64_t v = 42;
    other.AddRec(&v);
    const std::string path = Path("old.bin");
    Save(path, {&other});

    TRAMTable t(RS, RAMTableModePlain, "Ny", 1);
    AddIds(t, 1, 2);
    const int32_t alloc = t.GetAllocBytes();
    TBinFile f(path);
    f.OpenRead();
    try {
        t.LoadFromBinFile(f);
        FAIL() << "no EKvIOErr";
    } catch (const EKvIOErr& e) {
        EXPECT_STREQ(e.what(), WrongSize);
    }
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(t.GetAllocBytes(), alloc);
    EXPECT_EQ(t.GetName(), "Ny");
    // The refusal comes from the table, not from the file object, which stays open for reading and
    // is closed by its destructor.
    EXPECT_EQ(f.State(), TBinFileState::Reading);
}

TEST_F(BinFileTest, ACorruptFileIsRefusedWithoutReadingPastIt) {
    // Puts payload bytes of 0x5A after the header, so that a case fails for its header or its
    // length and not for want of data.
    auto with = [](std::vector<uint8_t> header, size_t payload) {
        header.resize(header.size() + payload, 0x5A);
        return header;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool wrongSize;
    };
    // The sizes are chosen to catch arithmetic that wraps. 0x40000000 records of 12 bytes are 3 *
    // 2^32 bytes, which is 0 in 32 bits and would seem to fit into 24. In the last case 3 * 8 = 24
    // holds together, so the header passes and the table refuses the record size.
    const Case cases[] = {
        {"empty file", {}, false},
        {"short header", std::vector<uint8_t>(10, 1), false},
        {"record size 0", with(Header(1, 0, 2, 24, 1, "T"), 24), false},
        {"negative record size", with(Header(1, -12, 2, 24, 1, "T"), 24), false},
        {"negative count", with(Header(1, RS, -1, 24, 1, "T"), 24), false},
        {"negative bytes", with(Header(1, RS, 0, -24, 1, "T"), 0), false},
        {"records do not fit the bytes", with(Header(1, RS, 3, 24, 1, "T"), 24), false},
        {"huge count", with(Header(1, RS, INT32_MAX, 24, 1, "T"), 24), false},
        {"count times size beyond 32 bits", with(Header(1, RS, 0x40000000, 24, 1, "T"), 24), false},
        {"huge byte count", with(Header(1, RS, 2, INT32_MAX, 1, "T"), 24), false},
        {"truncated block", with(Header(1, RS, 2, 24, 1, "T"), 23), false},
        {"unknown mode", with(Header(1, RS, 2, 24, 7, "T"), 24), false},
        {"mode 0", with(Header(1, RS, 2, 24, 0, "T"), 24), false},
        {"another record size", with(Header(1, 8, 3, 24, 1, "T"), 24), true},
    };
    for (const Case& c : cases) {
        const std::string path = Path("bad.bin");
        WriteBytes(path, c.bytes);
        TRAMTable t(RS, RAMTableModePlain, "Keep", 1);
        AddIds(t, 1, 1);
        TBinFile f(path);
        f.OpenRead();
        try {
            t.LoadFromBinFile(f);
            ADD_FAILURE() << c.what << ": no EKvIOErr";
        } catch (const EKvIOErr& e) {
            const std::string expected =
                c.wrongSize ? WrongSize
                            : "Error in the compressed file \"" + path + "\". Compress the database again.";
            EXPECT_EQ(e.what(), expected) << c.what;
        }
        EXPECT_EQ(Ids(t), (std::vector<int32_t>{1})) << c.what;
        // One added record takes room for two, so 24 bytes is the size from before the load: the
        // refused block made the table neither grow nor shrink.
        EXPECT_EQ(t.GetAllocBytes(), 2 * RS) << c.what;
        EXPECT_EQ(t.GetName(), "Keep") << c.what;
        EXPECT_EQ(t.GetMode(), RAMTableModePlain) << c.what;
    }
}

TEST_F(BinFileTest, AFileCutOffInTheSecondBlockKeepsTheFirst) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 3);
    t.TrimCapacity();
    const std::string path = Path("cut.bin");
    Save(path, {&t, &t});
    // Each block is 32 + 36 = 68 bytes, so the file shrinks from 136 to 135. The second header is
    // still whole, but it claims 36 bytes where 35 are left, and it is refused before any record
    // is read.
    fs::resize_file(path, fs::file_size(path) - 1);

    TRAMTable back(RS, RAMTableModePlain, "", 1);
    TBinFile f(path);
    f.OpenRead();
    back.LoadFromBinFile(f);
    EXPECT_THROW(back.LoadFromBinFile(f), EKvIOErr);
    EXPECT_EQ(Ids(back), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(back.GetAllocBytes(), 3 * RS);
}

TEST_F(BinFileTest, OpenAndCloseActOnlyInTheirState) {
    const std::string path = Path("state.bin");
    TBinFile f(path);
    f.Close();
    f.CloseRead();
    f.CloseWrite();
    EXPECT_EQ(f.State(), TBinFileState::Closed);
    f.OpenWrite();
    EXPECT_EQ(f.State(), TBinFileState::Writing);
    // Both calls must do nothing while the file is being written. If OpenRead took effect,
    // CloseRead would then close the file and the state would no longer be Writing.
    f.OpenRead();
    f.CloseRead();
    EXPECT_EQ(f.State(), TBinFileState::Writing);
    f.CloseWrite();
    // Works only because CloseWrite has put the new file in place; nothing was written to it, so
    // it is empty.
    f.OpenRead();
    EXPECT_EQ(f.State(), TBinFileState::Reading);
    f.OpenWrite(); // must not truncate the file being read
    EXPECT_EQ(f.State(), TBinFileState::Reading);
    EXPECT_TRUE(fs::exists(path));
    f.Close();
    EXPECT_EQ(f.State(), TBinFileState::Closed);
}

TEST_F(BinFileTest, WritingToAFileOpenForReadingIsAnInOutError) {
    const std::string path = Path("r.bin");
    // An empty file is enough, since the save must fail on the state before it touches any
    // content.
    WriteBytes(path, {});
    TBinFile f(path);
    f.OpenRead();
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    try {
        t.SaveToBinFile(f);
        FAIL() << "no EInOutError";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Code(), 103);
    }
    TBinFile closed(path);
    uint8_t b[4];
    EXPECT_THROW(closed.BinReadBlock(b, 4), EInOutError);
    // The file is empty, so an attempt to read 4 bytes would raise the corrupt-file error. The
    // test for a null buffer comes before the read but after the state check, which is why f has
    // to be open.
    f.BinReadBlock(nullptr, 4); // a nil buffer reads nothing
}

TEST_F(BinFileTest, FilesThatCannotBeOpenedOrCreatedNameThemselves) {
    const std::string missing = Path("missing.bin");
    TBinFile r(missing);
    try {
        r.OpenRead();
        FAIL() << "no EKvIOErr";
    } catch (const EKvIOErr& e) {
        EXPECT_EQ(e.what(), "Unable to open the compressed file \"" + missing + "\".");
    }
    EXPECT_EQ(r.State(), TBinFileState::Closed);

    const std::string nowhere = (dir / "no-folder" / "x.bin").string();
    TBinFile w(nowhere);
    try {
        w.OpenWrite();
        FAIL() << "no EKvIOErr";
    } catch (const EKvIOErr& e) {
        EXPECT_EQ(e.what(), "Unable to create the compressed file \"" + nowhere + "\".");
    }
}

TEST_F(BinFileTest, DestructionClosesAnOpenFile) {
    const std::string path = Path("d.bin");
    {
        TBinFile f(path);
        f.OpenWrite();
        TRAMTable t(RS, RAMTableModePlain, "T", 1);
        AddIds(t, 1, 1);
        t.SaveToBinFile(f);
    }
    // The table was not trimmed, so its spare place is saved along with the one record: 32 + 24 =
    // 56 bytes.
    EXPECT_EQ(fs::file_size(path), 32u + 2 * RS);
}

using kvtest::FileSizeLimit;

TEST_F(BinFileTest, AFailedSaveKeepsTheOldFileWhole) {
    const std::string path = Path("norm.bin");
    TRAMTable old(RS, RAMTableModePlain, "OLD", 1);
    AddIds(old, 1, 3406);
    old.TrimCapacity();
    Save(path, {&old});
    const std::vector<uint8_t> before = Bytes(path);
    // 32 + 3406 * 12 = 40904. The file is larger than the limit set below, so an old file cut or
    // overwritten by the failed save would differ from this copy.
    ASSERT_EQ(before.size(), 40904u);

    TRAMTable bigger(RS, RAMTableModePlain, "NEW", 1);
    AddIds(bigger, 1, 5000);
    bigger.TrimCapacity();
    const struct {
        const char* what;
        bool closeAfterTheError; // else the file object is destroyed while the error unwinds
    } cases[] = {{"closed by the caller", true}, {"destroyed while unwinding", false}};
    for (const auto& c : cases) {
        int code = 0;
        {
            TBinFile f(path);
            try {
                // The new table needs 60032 bytes and cannot be written within 16384. The limit
                // lives inside the try block, so it is lifted again before the handler runs.
                FileSizeLimit limit(16384);
                f.OpenWrite();
                bigger.SaveToBinFile(f);
                if (!c.closeAfterTheError)
                    throw EInOutError("not reached", 0);
            } catch (const EInOutError& e) {
                code = e.Code();
                if (c.closeAfterTheError)
                    f.Close();
            }
            if (!c.closeAfterTheError) {
                // Here the writes themselves succeed. While the runtime_error unwinds, g's
                // destructor sees one more exception in flight than at OpenWrite and leaves the
                // file uncommitted.
                try {
                    TBinFile g(path);
                    g.OpenWrite();
                    old.SaveToBinFile(g);
                    throw std::runtime_error("a later step failed");
                } catch (const std::runtime_error&) {
                }
            }
        }
        EXPECT_EQ(code, EFBIG) << c.what;
        EXPECT_EQ(Bytes(path), before) << c.what;
        // One entry in the folder means that the abandoned new files were removed and just
        // norm.bin is left.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << c.what;
    }
    // The same save goes through without the limit, so the failures left nothing behind that
    // blocks a later one.
    Save(path, {&bigger});
    EXPECT_EQ(Bytes(path).size(), 32u + 5000u * RS);
}

TEST_F(BinFileTest, AReadOnlyFileIsNotReplaced) {
    const std::string path = Path("ro.bin");
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 2);
    t.TrimCapacity();
    Save(path, {&t});
    const std::vector<uint8_t> before = Bytes(path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    TBinFile f(path);
    try {
        f.OpenWrite();
        FAIL() << "no EKvIOErr";
    } catch (const EKvIOErr& e) {
        EXPECT_EQ(e.what(), "Unable to create the compressed file \"" + path + "\".");
    }
    // OpenWrite fails before the state changes, so the destructor has nothing to commit either.
    EXPECT_EQ(f.State(), TBinFileState::Closed);
    EXPECT_EQ(Bytes(path), before);
}

// A pipe has no size to check a header against: the reader must not take memory for what the
// header claims before the bytes arrive.
TEST_F(BinFileTest, AFileOfUnknownSizeIsReadInBoundedSteps) {
    struct {
        const char* what;
        int32_t count;
        bool whole;
    } cases[] = {{"a header claiming 1.5 GB", 125000000, false}, {"a whole block", 100000, true}};
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // 125000000 * 12 = 1500000000 still fits a signed 32-bit number, so the header holds
        // together and only the missing bytes can give it away.
        const int32_t alloc = c.count * RS;
        std::vector<uint8_t> bytes = Header(1, RS, c.count, alloc, 1, "PIPE");
        // The false claim is followed by 64 bytes, which is five whole records and four bytes of a
        // sixth.
        std::vector<uint8_t> records(c.whole ? static_cast<size_t>(alloc) : 64, 0);
        for (size_t i = 0; i + RS <= records.size(); i += RS)
            records[i] = static_cast<uint8_t>(i / RS + 1);
        // The writer needs its own thread: a pipe holds a limited amount, and the 1.2 MB of the
        // whole block would stall a write that nobody is reading yet. Closing its end afterwards
        // is what gives the reader an end of file.
        std::thread writer([&] {
            size_t at = 0;
            bytes.insert(bytes.end(), records.begin(), records.end());
            while (at < bytes.size()) {
                // A write to a pipe may take fewer bytes than offered, so the loop goes on from
                // where the last one stopped.
                const ssize_t n = ::write(fds[1], bytes.data() + at, bytes.size() - at);
                if (n <= 0)
                    break;
                at += static_cast<size_t>(n);
            }
            ::close(fds[1]);
        });
        TRAMTable t(RS, RAMTableModePlain, "", 1);
        {
            TBinFile f("/proc/self/fd/" + std::to_string(fds[0]));
            f.OpenRead();
            EXPECT_EQ(f.Remaining(), -1) << c.what;
            // Far below what the claimed block would take, far above what the steps need.
            rlimit saved{};
            ::getrlimit(RLIMIT_AS, &saved);
            // The limit is what the process uses now plus 512 MB, so taking the claimed 1.5 GB in
            // one go would fail.
            rlimit limited = saved;
            limited.rlim_cur = std::min<rlim_t>(saved.rlim_cur, VirtualMemoryBytes() + (512u << 20));
            ::setrlimit(RLIMIT_AS, &limited);
            // EXPECT and not ASSERT here: an ASSERT would leave the function with the memory limit
            // still lowered and the writer thread not joined.
            if (c.whole) {
                EXPECT_NO_THROW(t.LoadFromBinFile(f)) << c.what;
            } else {
                EXPECT_THROW(t.LoadFromBinFile(f), EKvIOErr) << c.what;
            }
            ::setrlimit(RLIMIT_AS, &saved);
        }
        // The read end in fds[0] stays open until the writer is done, so the pipe still has a
        // reader when f has been closed.
        writer.join();
        ::close(fds[0]);
        if (c.whole) {
            ASSERT_EQ(t.RecCount(), c.count);
            // Just the lowest byte of each Id was set, so the ids wrap at 256: record 100000
            // carries 100000 - 390 * 256 = 160.
            EXPECT_EQ(static_cast<Rec*>(t.GetRecPtr(c.count))->Id, c.count % 256);
        } else {
            EXPECT_EQ(t.RecCount(), 0) << c.what;
            EXPECT_EQ(t.GetAllocBytes(), 0) << c.what;
        }
    }
}

} // namespace
} // namespace kv
