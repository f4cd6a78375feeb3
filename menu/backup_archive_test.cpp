// The backup's archives: what a folder archive and the outer archive hold, the extraction with
// its overwrite question, and the entries that must never be written.
#include "menu/backup_archive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <zip.h>

#include <cstring>
#include <map>

#include "menu/text_file_test_support.h"
#include "platform/platform_errors.h"
#include "platform/unpack_bound.h"
#include "testing/disk_space_override.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using kvtest::ReadTextFile;
using kvtest::WriteTextFile;

// Sets access and modification time alike, in whole seconds. A failed ASSERT in a void helper ends
// only the helper; the calling test runs on with the failure recorded.
void SetTime(const fs::path& file, std::time_t t) {
    const struct utimbuf times { t, t };
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
}

struct Listed {
    std::map<std::string, zip_uint16_t> methods; // entry name → compression method
    std::string comment;
};

// Reads the entry names, their methods and the comment back through libzip itself, independently
// of the code under test. EXPECT is used because ASSERT cannot stand in a function that returns a
// value; an archive that does not open therefore gives an empty Listed, and the callers' at()
// throws. Entries of the same name would fall together in the map.
Listed List(const fs::path& archive) {
    Listed listed;
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(za, nullptr) << archive;
    if (za == nullptr)
        return listed;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        listed.methods[st.name] = st.comp_method;
    }
    int length = 0;
    // libzip gives a pointer into its own data with a separate length, and null when there is no
    // comment. The text must be copied before the archive is closed below.
    const char* comment = zip_get_archive_comment(za, &length, 0);
    listed.comment = comment != nullptr ? std::string(comment, static_cast<std::size_t>(length)) : "";
    // Frees the handle without writing; the archive was opened read-only, so there is nothing to
    // save.
    zip_discard(za);
    return listed;
}

// An archive with one entry of the given name (a link when target is not empty).
void WriteOddArchive(const fs::path& archive, const std::string& name, const std::string& linkTarget = {}) {
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    // Static because zip_source_buffer takes the pointer, not a copy, and the bytes are read only
    // in zip_close. The size is given as sizeof - 1, 8 of 9 bytes, to leave out the terminating
    // NUL.
    static const char ok[] = "harmless";
    // The harmless entry goes in first: an extraction that checked and wrote entry by entry would
    // already have put first.txt on disk when it met the odd one.
    zip_file_add(za, "first.txt", zip_source_buffer(za, ok, sizeof ok - 1, 0), 0);
    // For a link entry the content is the path the link points to. The reference keeps the
    // temporary string alive to the end of the function.
    const std::string& data = linkTarget.empty() ? std::string("evil") : linkTarget;
    // Must come from malloc: the last argument 1 of zip_source_buffer hands the block to libzip,
    // which releases it with free.
    char* copy = static_cast<char*>(std::malloc(data.size()));
    std::memcpy(copy, data.data(), data.size());
    const zip_int64_t index = zip_file_add(za, name.c_str(), zip_source_buffer(za, copy, data.size(), 1), 0);
    ASSERT_GE(index, 0) << name;
    // A Unix mode sits in the upper 16 bits of the external attributes and counts only with the
    // Unix system code beside it. S_IFLNK | 0777 is 0xA1FF, so the attribute becomes 0xA1FF0000.
    if (!linkTarget.empty())
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    // The file is written only here, so this is where a failure of either entry's data shows up.
    ASSERT_EQ(zip_close(za), 0);
}

// Stands in for the dialog: it keeps what the callbacks were told and answers the overwrite
// question with the value of overwrite.
struct Recorder {
    std::vector<std::pair<int, std::string>> errors;
    std::vector<std::string> asked;
    std::vector<int> progress;
    bool overwrite = false;
    // The callbacks hold this, so the Recorder must outlive the events. They read overwrite when
    // called, so a test may change the answer between two extractions.
    TZipEvents Events() {
        TZipEvents events;
        events.progress = [this](int p) { progress.push_back(p); };
        // The side is dropped, so a test sees only the number. Some codes are the same number on
        // both sides, such as 4 for memory.
        events.error = [this](TZipSide, int code, const std::string& detail) {
            errors.emplace_back(code, detail);
        };
        events.overwriteNewer = [this](const std::string& file) {
            asked.push_back(file);
            return overwrite;
        };
        return events;
    }
};

TEST(BackupArchive, AFolderIsDeflatedWithRelativePathsAndTheOuterArchiveStoresTheArchives) {
    kvtest::TempFolder temp{"kv_backup_zip_"};
    WriteTextFile(temp / "ejendom" / "1001" / "markdb.mdb", std::string(5000, 'm'));
    WriteTextFile(temp / "ejendom" / "top.txt", "Æbletræ");
    fs::create_directories(temp / "ejendom" / "tom");
    Recorder r;
    const TZipEvents events = r.Events();
    ASSERT_TRUE(ZipFolder(temp / "ejendom", temp / "ejendom.zip", "Sikkerhedskopi - Korvane 3.0", events));
    const Listed inner = List(temp / "ejendom.zip");
    EXPECT_EQ(inner.comment, "Sikkerhedskopi - Korvane 3.0");
    EXPECT_EQ(inner.methods.at("1001/markdb.mdb"), ZIP_CM_DEFLATE);
    EXPECT_EQ(inner.methods.at("top.txt"), ZIP_CM_DEFLATE);
    // A folder entry is recognised by its trailing slash. Without an entry of its own an empty
    // folder would be lost, as no file path would mention it.
    EXPECT_EQ(inner.methods.count("tom/"), 1u) << "an empty folder is kept";
    // A leading slash would make the name absolute, and ExtractArchive refuses a whole archive for
    // one such name.
    for (const auto& [name, method] : inner.methods)
        EXPECT_NE(name[0], '/') << name;
    // The 5000 equal bytes of markdb.mdb alone would pass this limit if they were stored as they
    // are.
    EXPECT_LT(fs::file_size(temp / "ejendom.zip"), 1000u) << "compressed";
    // Every deflated entry's local header says "maximum compression" (level 9).
    const std::string bytes = ReadTextFile(temp / "ejendom.zip");
    int deflated = 0;
    // Walks the raw bytes from one local file header signature to the next, stepping over the four
    // signature bytes just found.
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos;
         at = bytes.find("PK\x03\x04", at + 4)) {
        // Counted from the signature, offset 6 holds the low byte of the general flags and offset
        // 8 the low byte of the method.
        const auto flags = static_cast<unsigned char>(bytes[at + 6]);
        if (static_cast<unsigned char>(bytes[at + 8]) == ZIP_CM_DEFLATE) {
            ++deflated;
            // Mask 6 picks flag bits 1 and 2, which tell the deflate effort: 0 is normal, 2
            // maximum, 4 fast and 6 super fast. The other flag bits may be set or not.
            EXPECT_EQ(flags & 6, 2) << "at " << at;
        }
    }
    // The two files; the empty folder has nothing to deflate. The count also guards the loop
    // above, which would pass without checking anything if it found no header.
    EXPECT_EQ(deflated, 2);
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.back(), 100);

    // ZipFiles does not look into what it stores, so a file that is no archive serves as well as a
    // real one.
    WriteTextFile(temp / "admin.zip", "not really a zip, stored as it is");
    fs::create_directories(temp / "out");
    ASSERT_TRUE(
        ZipFiles({temp / "admin.zip", temp / "ejendom.zip"}, temp / "out" / "korvanew.zip", "K", events));
    const Listed outer = List(temp / "out" / "korvanew.zip");
    EXPECT_EQ(outer.comment, "K");
    // The names are the bare file names, without the folders the files came from.
    ASSERT_EQ(outer.methods.size(), 2u);
    EXPECT_EQ(outer.methods.at("admin.zip"), ZIP_CM_STORE);
    EXPECT_EQ(outer.methods.at("ejendom.zip"), ZIP_CM_STORE);
    EXPECT_TRUE(r.errors.empty());
}

TEST(BackupArchive, ExtractionRestoresFilesAndAsksOnlyForTheFilesThatAreNewerOnDisk) {
    kvtest::TempFolder temp{"kv_backup_unzip_"};
    WriteTextFile(temp / "src" / "a.txt", "a fra kopien");
    WriteTextFile(temp / "src" / "sub" / "b.txt", "b fra kopien");
    // An even second survives the two-second steps of a ZIP's DOS time, so the comparison of the
    // restored time below can ask for equality.
    SetTime(temp / "src" / "a.txt", 1700000000);
    SetTime(temp / "src" / "sub" / "b.txt", 1700000000);
    Recorder r;
    ASSERT_TRUE(ZipFolder(temp / "src", temp / "src.zip", "", r.Events()));

    WriteTextFile(temp / "dst" / "a.txt", "a ændret siden");
    SetTime(temp / "dst" / "a.txt", 1800000000); // newer than the copy
    WriteTextFile(temp / "dst" / "sub" / "b.txt", "b ældre");
    SetTime(temp / "dst" / "sub" / "b.txt", 1600000000);
    // Keeping a newer file is no failure: the extraction still returns true and goes on with the
    // other entries.
    ASSERT_TRUE(ExtractArchive(temp / "src.zip", temp / "dst", std::nullopt, r.Events()));
    // The question names the file's full path on disk, not the entry's name. b.txt on disk is
    // older than the copy and is replaced without one.
    EXPECT_EQ(r.asked, (std::vector<std::string>{(temp / "dst" / "a.txt").string()}));
    EXPECT_EQ(ReadTextFile(temp / "dst" / "a.txt"), "a ændret siden") << "No keeps the newer file";
    EXPECT_EQ(ReadTextFile(temp / "dst" / "sub" / "b.txt"), "b fra kopien");
    EXPECT_EQ(fs::last_write_time(temp / "dst" / "sub" / "b.txt"),
              fs::last_write_time(temp / "src" / "sub" / "b.txt"))
        << "the archive's time";

    // Three runs in a row matter here. The first kept a.txt at 1800000000, so the second asks
    // again and now overwrites it, which sets it to 1700000000. The third finds equal times and
    // asks nothing.
    r.overwrite = true;
    r.asked.clear();
    ASSERT_TRUE(ExtractArchive(temp / "src.zip", temp / "dst", std::nullopt, r.Events()));
    EXPECT_EQ(r.asked.size(), 1u);
    EXPECT_EQ(ReadTextFile(temp / "dst" / "a.txt"), "a fra kopien");
    r.asked.clear();
    ASSERT_TRUE(ExtractArchive(temp / "src.zip", temp / "dst", std::nullopt, r.Events()));
    EXPECT_TRUE(r.asked.empty()) << "the same time is not newer";
    // Looks for the mark of the temporary names anywhere in a file name, in subfolders too.
    for (const auto& entry : fs::recursive_directory_iterator(temp / "dst"))
        EXPECT_EQ(entry.path().filename().string().find(".kvny"), std::string::npos)
            << "no temporary file left";
    EXPECT_TRUE(r.errors.empty());
}

TEST(BackupArchive, OnlyTheNamedEntriesAreTaken) {
    kvtest::TempFolder temp{"kv_backup_only_"};
    WriteTextFile(temp / "src" / "admin.zip", "1");
    WriteTextFile(temp / "src" / "autorun.sh", "2");
    Recorder r;
    ASSERT_TRUE(ZipFolder(temp / "src", temp / "k.zip", "", r.Events()));
    // An entry outside the list is skipped without an error and does not make the extraction fail.
    ASSERT_TRUE(
        ExtractArchive(temp / "k.zip", temp / "dst", std::vector<std::string>{"admin.zip"}, r.Events()));
    EXPECT_TRUE(fs::exists(temp / "dst" / "admin.zip"));
    EXPECT_FALSE(fs::exists(temp / "dst" / "autorun.sh"));
}

TEST(BackupArchive, AnEntryThatCouldLeaveItsFolderRefusesTheWholeArchive) {
    const struct {
        std::string name;
        std::string link;
    } cases[] = {
        {"../outside.txt", ""},
        {"sub/../../outside.txt", ""},
        {"sub\\..\\..\\outside.txt", ""},
        {"/tmp/absolute.txt", ""},
        {"C:outside.txt", ""},
        {"c:\\outside.txt", ""},
        {"link", "/etc/passwd"},
        {"ok/..", ""},
    };
    // Each case gets a folder of its own, so a file written by one cannot hide or cause the
    // failure of another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempFolder temp{"kv_backup_slip_"};
        WriteOddArchive(temp / "bad.zip", c.name, c.link);
        // sub exists on disk, so a path such as sub/../../outside.txt could really be followed:
        // out of sub, out of dst and into the test's folder, which is where outside.txt is looked
        // for below.
        fs::create_directories(temp / "dst" / "sub");
        Recorder r;
        EXPECT_FALSE(ExtractArchive(temp / "bad.zip", temp / "dst", std::nullopt, r.Events()));
        // One refusal for the archive, not one error for each entry.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].first, UnzipErrorCannotExtract);
        EXPECT_FALSE(fs::exists(temp / "dst" / "first.txt"))
            << "nothing written, not even the harmless entry";
        EXPECT_FALSE(fs::exists(temp / "outside.txt"));
        EXPECT_FALSE(fs::exists(temp / "dst" / "link"));
    }
}

TEST(BackupArchive, AFolderLinkOnDiskDoesNotCarryAnEntryOutside) {
    kvtest::TempFolder temp{"kv_backup_link_"};
    // The entry's name, data/x.txt, is harmless by itself. Only the state of the disk, where
    // dst/data is a link, makes it lead outside, so checking names is not enough.
    WriteTextFile(temp / "src" / "data" / "x.txt", "x");
    Recorder r;
    ASSERT_TRUE(ZipFolder(temp / "src", temp / "k.zip", "", r.Events()));
    fs::create_directories(temp / "dst");
    fs::create_directories(temp / "elsewhere");
    fs::create_directory_symlink(temp / "elsewhere", temp / "dst" / "data");
    EXPECT_FALSE(ExtractArchive(temp / "k.zip", temp / "dst", std::nullopt, r.Events()));
    EXPECT_FALSE(fs::exists(temp / "elsewhere" / "x.txt"));
    ASSERT_EQ(r.errors.size(), 1u);
    // A different code from that of a bad name: here the archive is in order, but the target
    // cannot be made.
    EXPECT_EQ(r.errors[0].first, UnzipErrorFileNotCreated);
}

TEST(BackupArchive, AnEntryTooLargeForTheDiskOrLargerThanItDeclaresIsRefused) {
    const fs::path testdata = KV_MENU_TESTDATA;
    const struct {
        const char* archive;
        const char* entry;
    } cases[] = {
        {"declares_huge_size.zip", "stor.txt"},       // 2^50 bytes declared: more than any disk holds
        {"holds_more_than_declared.zip", "bomb.txt"}, // declares 10 bytes, inflates to 100 000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        kvtest::TempFolder temp{"kv_backup_bomb_"};
        Recorder r;
        EXPECT_FALSE(ExtractArchive(testdata / c.archive, temp / "dst", std::nullopt, r.Events()));
        ASSERT_EQ(r.errors.size(), 1u);
        // ZipErrorOther is in neither table, so it serves the unzip side too, and the explanation
        // comes in the detail text.
        EXPECT_EQ(r.errors[0].first, ZipErrorOther) << r.errors[0].second;
        EXPECT_FALSE(fs::exists(temp / "dst" / c.entry));
        // dst is not made by the test. It may be missing when the refusal comes before any
        // writing, or empty when the extraction had begun and cleaned up.
        EXPECT_TRUE(!fs::exists(temp / "dst") || fs::is_empty(temp / "dst")) << "no temporary file left";
    }
}

// A small archive that would unpack into far more than real data packs into (a 20 MB file of
// zeros deflated into some KB) is refused before anything is written; the same data within the
// allowance is taken.
TEST(BackupArchive, AnArchiveThatUnpacksFarBeyondItsSizeIsRefusedAndWritesNothing) {
    kvtest::TempFolder temp{"kv_backup_ratio_"};
    // 20 << 20 is 20971520 bytes and must be refused; 1 << 20 is 1048576 bytes and must be taken.
    for (const auto& [bytes, allowed] : {std::pair{std::size_t(20) << 20, false}, {std::size_t(1) << 20, true}}) {
        SCOPED_TRACE(bytes);
        // Both rounds share one temporary folder, so what the first left must go, or the checks on
        // dst would see it.
        fs::remove_all(temp / "src");
        fs::remove_all(temp / "dst");
        fs::create_directories(temp / "src");
        std::ofstream(temp / "src" / "menudb.mdb", std::ios::binary) << std::string(bytes, '\0');
        Recorder r;
        ASSERT_TRUE(ZipFolder(temp / "src", temp / "kopi.zip", "", r.Events()));
        // Holds in both rounds: each archive is smaller than its data divided by MaxUnpackRatio.
        // The 1 MB file is accepted all the same, which shows that the ratio alone does not
        // decide.
        ASSERT_LT(fs::file_size(temp / "kopi.zip"), bytes / MaxUnpackRatio);
        EXPECT_EQ(ExtractArchive(temp / "kopi.zip", temp / "dst", std::nullopt, r.Events()), allowed);
        if (allowed) {
            EXPECT_EQ(fs::file_size(temp / "dst" / "menudb.mdb"), bytes);
            continue;
        }
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].first, ZipErrorOther);
        // The detail must name the archive.
        EXPECT_NE(r.errors[0].second.find("kopi.zip"), std::string::npos) << r.errors[0].second;
        EXPECT_TRUE(!fs::exists(temp / "dst") || fs::is_empty(temp / "dst")) << "nothing written";
    }
}

TEST(BackupArchive, AnEntryUnderAFolderLinkMakesNoFolderOutside) {
    kvtest::TempFolder temp{"kv_backup_linkdir_"};
    // The entry lies two levels below the link: making its parent folders before checking where
    // they lead would leave an empty sub in elsewhere.
    WriteOddArchive(temp / "k.zip", "data/sub/x.txt");
    fs::create_directories(temp / "dst");
    fs::create_directories(temp / "elsewhere");
    fs::create_directory_symlink(temp / "elsewhere", temp / "dst" / "data");
    Recorder r;
    EXPECT_FALSE(ExtractArchive(temp / "k.zip", temp / "dst", std::nullopt, r.Events()));
    EXPECT_TRUE(fs::is_empty(temp / "elsewhere")) << "not even an empty folder";
}

TEST(BackupArchive, AnArchiveReadsBackOnlyWhenWholeAndHoldingTheNamedFiles) {
    kvtest::TempFolder temp{"kv_backup_readback_"};
    WriteTextFile(temp / "src" / "a.zip", std::string(100, 'a'));
    WriteTextFile(temp / "src" / "b.zip", std::string(100, 'b'));
    Recorder r;
    ASSERT_TRUE(ZipFiles({temp / "src" / "a.zip", temp / "src" / "b.zip"}, temp / "k.zip", "", r.Events()));
    EXPECT_TRUE(ReadBackArchive(temp / "k.zip", {"a.zip", "b.zip"}, r.Events()));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_FALSE(ReadBackArchive(temp / "k.zip", {"a.zip"}, r.Events())) << "one more than asked";
    // The list of names is empty, so it is the failed opening and not a missing name that gives
    // false.
    EXPECT_FALSE(ReadBackArchive(temp / "missing.zip", {}, r.Events()));
    std::string bytes = ReadTextFile(temp / "k.zip");
    // ZipFiles stores without compressing, so the content stands readable in the archive. Changing
    // one byte of it leaves names, sizes and headers intact, and only the CRC can tell.
    bytes[bytes.find(std::string(100, 'b')) + 10] = 'c';
    WriteTextFile(temp / "k.zip", bytes);
    EXPECT_FALSE(ReadBackArchive(temp / "k.zip", {"a.zip", "b.zip"}, r.Events())) << "a damaged entry";
    // One error for each of the three failed calls, in their order; the last is the damaged
    // entry's.
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[2].first, UnzipErrorCrc);
}

TEST(BackupArchive, StagedFoldersArePlacedWholeOrNotAtAll) {
    kvtest::TempFolder temp{"kv_backup_place_"};
    WriteTextFile(temp / "stage1" / "a.txt", "ny a");
    WriteTextFile(temp / "stage1" / "ny" / "dyb" / "b.txt", "ny b");
    WriteTextFile(temp / "stage2" / "sub" / "c.txt", "ny c");
    WriteTextFile(temp / "one" / "a.txt", "gammel a");
    WriteTextFile(temp / "one" / "bliver.txt", "bliver");
    // The second folder's file cannot be placed: a file stands where its folder must be.
    WriteTextFile(temp / "two" / "sub", "en fil");
    // Makes the target older than the staged file, so no question is asked. A question would be
    // answered No by the Recorder, and the old text would stay.
    SetTime(temp / "one" / "a.txt", 1000000000);
    // The folder that can be placed comes first and the one that cannot comes last; the other way
    // round, a failure would show nothing about what happens to the first.
    const std::vector<TStagedFolder> folders = {{temp / "stage1", temp / "one"},
                                                {temp / "stage2", temp / "two"}};
    // Files kept aside or copied beside their target are expected to have names starting with a
    // dot, which none of the test's own files has.
    const auto nothingLeft = [&] {
        for (const fs::path& folder : {temp / "one", temp / "two"})
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path() << " left behind";
    };
    Recorder r;
    EXPECT_FALSE(PlaceStagedFolders(folders, r.Events()));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].first, UnzipErrorFileNotCreated);
    EXPECT_EQ(ReadTextFile(temp / "one" / "a.txt"), "gammel a") << "the first folder as it was";
    EXPECT_FALSE(fs::exists(temp / "one" / "ny")) << "no folder made";
    EXPECT_EQ(ReadTextFile(temp / "two" / "sub"), "en fil");
    nothingLeft();

    // With the obstacle gone the same staging is placed again, so the failed attempt must also
    // have left the staged files where they were.
    fs::remove(temp / "two" / "sub");
    ASSERT_TRUE(PlaceStagedFolders(folders, r.Events()));
    EXPECT_EQ(ReadTextFile(temp / "one" / "a.txt"), "ny a");
    EXPECT_EQ(ReadTextFile(temp / "one" / "ny" / "dyb" / "b.txt"), "ny b");
    EXPECT_EQ(ReadTextFile(temp / "one" / "bliver.txt"), "bliver") << "a file the backup lacks stays";
    EXPECT_EQ(ReadTextFile(temp / "two" / "sub" / "c.txt"), "ny c");
    nothingLeft();
}

// Two folders of the base on one disk: each alone would fit, together they do not. Refused with
// nothing written; the same folders on two disks of their own are placed.
TEST(BackupArchive, StagedFoldersOnOneDiskMustFitItTogether) {
    kvtest::TempFolder temp{"kv_backup_room_"};
    WriteTextFile(temp / "stage1" / "a.txt", std::string(600, 'a'));
    WriteTextFile(temp / "stage2" / "b.txt", std::string(600, 'b'));
    for (const char* folder : {"base/one", "base/two", "other/two"})
        fs::create_directories(temp / folder);
    {
        // Gives the disk of base 1000 free bytes. The block ends this override before the next one
        // is set up.
        const kvtest::DiskSpaceOverride disks({{temp / "base", 1000}});
        Recorder r;
        EXPECT_FALSE(PlaceStagedFolders({{temp / "stage1", temp / "base" / "one"}, {temp / "stage2", temp / "base" / "two"}},
                                        r.Events()));
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].first, ZipErrorOther);
        // 600 + 600 bytes are asked of 1000: the message gives the sum for the disk, not the size
        // of one folder.
        EXPECT_NE(r.errors[0].second.find("1200 bytes"), std::string::npos) << r.errors[0].second;
        EXPECT_TRUE(fs::is_empty(temp / "base" / "one") && fs::is_empty(temp / "base" / "two")) << "nothing written";
    }
    // Now each disk has 1000 bytes for its own 600.
    const kvtest::DiskSpaceOverride disks({{temp / "base", 1000}, {temp / "other", 1000}});
    Recorder r;
    EXPECT_TRUE(PlaceStagedFolders({{temp / "stage1", temp / "base" / "one"}, {temp / "stage2", temp / "other" / "two"}},
                                   r.Events()));
    EXPECT_EQ(ReadTextFile(temp / "other" / "two" / "b.txt"), std::string(600, 'b'));
}

TEST(BackupArchive, LibraryErrorsBecomeTheTablesCodes) {
    kvtest::TempFolder temp{"kv_backup_err_"};
    Recorder r;
    EXPECT_FALSE(ExtractArchive(temp / "missing.zip", temp / "dst", std::nullopt, r.Events()));
    WriteTextFile(temp / "junk.zip", std::string(200, 'j'));
    EXPECT_FALSE(ExtractArchive(temp / "junk.zip", temp / "dst", std::nullopt, r.Events()));
    WriteTextFile(temp / "src" / "f.txt", "f");
    // The parent folders of the target do not exist, which gives an error of the zip side, where
    // the two before came from the unzip side.
    EXPECT_FALSE(ZipFolder(temp / "src", temp / "no" / "such" / "folder.zip", "", r.Events()));
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[0].first, UnzipErrorNotOpened);
    EXPECT_EQ(r.errors[1].first, UnzipErrorNotZip);
    EXPECT_EQ(r.errors[2].first, ZipErrorNotCreated);

    // A stored entry whose bytes were changed after the archive was written.
    WriteTextFile(temp / "src" / "f.txt", std::string(100, 'f'));
    // Stored, not deflated, so the run of 100 letters can be found in the archive's bytes and
    // damaged directly.
    ASSERT_TRUE(ZipFiles({temp / "src" / "f.txt"}, temp / "crc.zip", "", r.Events()));
    std::string bytes = ReadTextFile(temp / "crc.zip");
    const std::size_t at = bytes.find(std::string(100, 'f'));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 50] = 'g';
    WriteTextFile(temp / "crc.zip", bytes);
    r.errors.clear();
    EXPECT_FALSE(ExtractArchive(temp / "crc.zip", temp / "dst", std::nullopt, r.Events()));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].first, UnzipErrorCrc);
    // A wrong CRC shows only after the whole entry has been read, so the data must not stand under
    // its final name before that.
    EXPECT_FALSE(fs::exists(temp / "dst" / "f.txt")) << "a damaged file is not left behind";
}

TEST(BackupArchive, FolderSizeCountsEveryFileBelowAndRefusesAFile) {
    kvtest::TempFolder temp{"kv_backup_size_"};
    WriteTextFile(temp / "d" / "a", std::string(10, 'a'));
    WriteTextFile(temp / "d" / "s" / "b", std::string(5, 'b'));
    // A file that may only be read counts like the others: 10 + 5 gives 15.
    fs::permissions(temp / "d" / "s" / "b", fs::perms::owner_read);
    EXPECT_EQ(FolderSize(temp / "d"), 15u);
    // A missing folder counts as empty, while a path that is a file is an error. The backup relies
    // on this: it skips folders of size 0 and stops on the exception.
    EXPECT_EQ(FolderSize(temp / "missing"), 0u);
    EXPECT_THROW(FolderSize(temp / "d" / "a"), EInOutError);
}

} // namespace
} // namespace kv
