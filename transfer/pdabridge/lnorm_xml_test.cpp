// Lnorm.xml from the demo norm set: its bytes, its golden file read back by an XML reader, and
// files that cannot be written.
#include "transfer/pdabridge/lnorm_xml.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "datalayer/general/missing_values.h"
#include "framework/core/suite_test_fixture.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "testing/file_size_limit.h"
#include "transfer/pdabridge/pdabridge_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::D;
using test::NullRec;

// Runs WriteLnormXml on the demo norm buffers and judges the result by its raw bytes and by what
// ReadBack gets from it. Tests put extra records in the buffers with NullRec and AddToBuffer
// first, as the text is made from the buffers at the time of the call. The failure tests store a
// known old file, make the write fail and let ExpectUnchanged compare. A second fixture at the end
// checks only where the file is placed.
const fs::path TestData = KV_PDABRIDGE_TESTDATA_DIR;

// Uses EXPECT, since ASSERT cannot stand in a function that returns a value. A failed read
// therefore marks the test as failed but still hands back whatever was read.
std::string Bytes(const fs::path& file) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(file, bytes), 0) << file;
    return bytes;
}

struct TYieldType {
    int32_t normNr;
    TDateRec from;
    TDateRec to;
    const char* name; // Windows-1252
    const char* reform;
    int32_t month;
    int32_t unit;
};

// WriteLnormXml makes no folder, so SetUp makes arbejd/mark itself. The base SetUp has to run
// first, because temp comes from the base class.
class LnormXmlTest : public test::PdaBridgeTest {
protected:
    void SetUp() override {
        PdaBridgeTest::SetUp();
        fs::create_directories(temp / "arbejd" / "mark");
    }

    // Appends one row with all values and one whose end date and month are missing, to show that a
    // missing value leaves its element out. Fields not named here keep what NullRec gave them. The
    // rows go after those already in the buffer, so tests find them at the end.
    void AddYieldTypes() {
        const TYieldType rows[] = {
            {20, D(2000, 1, 1), D(2099, 12, 31), "Kerne", "N", 8, 5},
            {29, D(2000, 1, 1), MissingDate, "Halm & str\xE5", "J", MissingInt, 2},
        };
        for (const TYieldType& y : rows) {
            auto r = NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
            r.UDB_NORMNR = y.normNr;
            r.UDB_OPTID = TTimeStampRec{2004, 1, 5, 8, 0, 0, 0};
            r.UDB_NORMTID = y.from;
            r.UDB_SLUTTID = y.to;
            std::strcpy(r.UDB_NAVN, y.name);
            std::strcpy(r.UDB_REFORM, y.reform);
            r.UDB_MAANED = y.month;
            r.UDB_ENHED_ID = y.unit;
            AddToBuffer(M_UDBTYPE, r);
        }
    }

    fs::path File() const { return temp / "arbejd" / "mark" / "Lnorm.xml"; }
};

TEST_F(LnormXmlTest, ThreeEmptyTablesGiveTheDocumentOnOneLine) {
    for (ODBCTableNo t : {M_ENHEDER, M_FASTETEKSTER, M_UDBTYPE})
        EmptyBuffer(t);
    WriteLnormXml(File());
    EXPECT_EQ(Bytes(File()), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MARKDB><M_ENHEDER></M_ENHEDER>"
                             "<M_FASTETEKSTER></M_FASTETEKSTER><M_UDBTYPE></M_UDBTYPE></MARKDB>");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair(std::string("Dump af lukkede normer til XMLfil"), 60));
}

// The records of each table as an XML reader finds them: per record its elements by name.
using TRecords = std::vector<std::map<std::string, std::string>>;
// Each loop level walks one depth: table, record, field. readNextStartElement gives false at the
// end tag of the current element, which returns control to the level above. A table without
// records still gets an entry, since tables[...] creates it.
std::map<std::string, TRecords> ReadBack(const std::string& bytes, std::string& error) {
    std::map<std::string, TRecords> tables;
    QXmlStreamReader reader(QByteArray::fromStdString(bytes));
    if (!reader.readNextStartElement() || reader.name() != QStringLiteral("MARKDB")) {
        error = "no MARKDB";
        return tables;
    }
    while (reader.readNextStartElement()) {
        TRecords& records = tables[reader.name().toString().toStdString()];
        while (reader.readNextStartElement()) {
            auto& record = records.emplace_back();
            record["(tag)"] = reader.name().toString().toStdString();
            // In C++17 the right side runs first. That does no harm: readElementText stops on the
            // end tag, which has the same name as the start tag.
            while (reader.readNextStartElement())
                record[reader.name().toString().toStdString()] = reader.readElementText().toStdString();
        }
    }
    // Malformed XML makes the loops end just as a normal end tag does, so only this check tells
    // the two apart.
    if (reader.hasError())
        error = reader.errorString().toStdString();
    return tables;
}

TEST_F(LnormXmlTest, TheDemoNormsGiveTheGoldenFileThatAnXmlReaderReads) {
    AddYieldTypes(); // after the demo's own

    WriteLnormXml(File());
    const std::string written = Bytes(File());
    // With the variable set, the golden file is rewritten first and the byte comparison then
    // passes by itself. The checks on the parsed tables still test the content.
    const fs::path stored = TestData / "Lnorm.xml";
    if (std::getenv("KORVANE_UPDATE_GOLDEN") != nullptr)
        ReplaceFileContents(stored, written);
    EXPECT_EQ(written, Bytes(stored));

    std::string error;
    const auto tables = ReadBack(written, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(tables.size(), 3u);
    const TRecords& units = tables.at("M_ENHEDER");
    ASSERT_EQ(static_cast<int32_t>(units.size()), Buffer(M_ENHEDER).RecCount());
    EXPECT_EQ(units.front().at("(tag)"), "ENH");
    const auto hkg = std::find_if(units.begin(), units.end(), [](const auto& u) { return u.at("ID") == "5"; });
    ASSERT_NE(hkg, units.end());
    EXPECT_EQ(hkg->at("BETEGNELSE"), "hkg");
    EXPECT_EQ(hkg->at("FAKTOR"), "100");
    const TRecords& texts = tables.at("M_FASTETEKSTER");
    ASSERT_EQ(static_cast<int32_t>(texts.size()), Buffer(M_FASTETEKSTER).RecCount());
    EXPECT_EQ(texts.front().at("TEKST"), " (egen)") << "the leading blank is kept";
    const TRecords& yields = tables.at("M_UDBTYPE");
    ASSERT_EQ(static_cast<int32_t>(yields.size()), Buffer(M_UDBTYPE).RecCount());
    ASSERT_GE(yields.size(), 2u);
    // AddYieldTypes appended Kerne and then the straw row, so they are the last two whatever
    // number the demo set has.
    const auto& kerne = yields[yields.size() - 2];
    const auto& straw = yields.back();
    EXPECT_EQ(kerne.at("(tag)"), "UDB");
    // Dates are written as days since 30 December 1899: 1 January 2100 is 73051, so 31 December
    // 2099 is 73050. In OPTID, 5 January 2004 is 37991 and 08:00 is a third of a day, with a
    // decimal comma.
    EXPECT_EQ(kerne.at("SLUTTID"), "73050");
    EXPECT_EQ(kerne.at("OPTID"), "37991,3333333333");
    EXPECT_EQ(straw.count("SLUTTID"), 0u) << "no end date, no element";
    EXPECT_EQ(straw.count("MAANED"), 0u);
    EXPECT_EQ(straw.at("NAVN"), "Halm & strå") << "one byte E5, read back as å";
    EXPECT_NE(written.find("Halm &amp; str\xE5"), std::string::npos);
}

TEST_F(LnormXmlTest, ASecondRunReplacesTheFile) {
    // The old file is made large so that a write over it without cutting it short would leave a
    // tail of x.
    ReplaceFileContents(File(), std::string(100000, 'x'));
    WriteLnormXml(File());
    const std::string first = Bytes(File());
    EXPECT_EQ(first, LnormXmlText());
    // Emptying the table first drops the demo's own yield types, so the second text must differ
    // from the first. The two log lines come from the two writes; LnormXmlText logs nothing.
    EmptyBuffer(M_UDBTYPE);
    AddYieldTypes();
    WriteLnormXml(File());
    EXPECT_EQ(Bytes(File()), LnormXmlText());
    EXPECT_NE(Bytes(File()), first);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(LnormXmlTest, AControlByteInATextIsWrittenAsABlankSoTheFileParses) {
    auto unit = NullRec<fr::TRec_M_ENHEDER>(M_ENHEDER);
    unit.ENH_ID = 9;
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be the single byte 1B.
    std::strcpy(unit.ENH_BETEGNELSE, "a\x01"
                                     "b\x1B"
                                     "c");
    AddToBuffer(M_ENHEDER, unit);
    WriteLnormXml(File());
    std::string error;
    const auto tables = ReadBack(Bytes(File()), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(tables.at("M_ENHEDER").back().at("BETEGNELSE"), "a b c");
}

TEST_F(LnormXmlTest, TextsAreWindows1252BytesThatTheReaderTakesWhole) {
    auto unit = NullRec<fr::TRec_M_ENHEDER>(M_ENHEDER);
    unit.ENH_ID = 9;
    std::strcpy(unit.ENH_BETEGNELSE, "\x80/kg \xC6\xD8\xC5");
    AddToBuffer(M_ENHEDER, unit);
    WriteLnormXml(File());
    const std::string bytes = Bytes(File());
    EXPECT_NE(bytes.find("<BETEGNELSE>\x80/kg \xC6\xD8\xC5</BETEGNELSE>"), std::string::npos);
    std::string error;
    const auto tables = ReadBack(bytes, error);
    ASSERT_EQ(error, "");
    // Declared ISO-8859-1, the reader keeps byte 0x80 as one character; the handheld side reads
    // the bytes as Windows-1252.
    EXPECT_EQ(tables.at("M_ENHEDER").back().at("BETEGNELSE"), "\u0080/kg ÆØÅ");
}

// The file as it was before a failed run: the old bytes, or no file.
void ExpectUnchanged(const fs::path& file, const std::string& before) {
    if (before.empty())
        EXPECT_FALSE(fs::exists(file));
    else
        EXPECT_EQ(Bytes(file), before);
    // Catches a temporary file that a failed replacement left beside the target.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), file.filename()) << "a left-over file";
}

TEST_F(LnormXmlTest, AFileThatCannotBeWrittenRaisesTheErrnoAndKeepsTheOldOne) {
    const std::string old = "<?xml version=\"1.0\"?><MARKDB>old</MARKDB>";
    {
        SCOPED_TRACE("folder mark/ missing");
        const fs::path file = temp / "none" / "mark" / "Lnorm.xml";
        try {
            WriteLnormXml(file);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Code(), ENOENT);
        }
        EXPECT_FALSE(fs::exists(file.parent_path()));
    }
    {
        SCOPED_TRACE("read-only file");
        ReplaceFileContents(File(), old);
        // Only the file is read-only, not its folder. A rename over it would be allowed by the
        // folder's rights, so EACCES shows that the file's own rights are respected.
        fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read);
        try {
            WriteLnormXml(File());
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Code(), EACCES);
        }
        ExpectUnchanged(File(), old);
        // Write access is given back because the next block replaces the same file.
        fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    }
    {
        SCOPED_TRACE("full disk");
        ReplaceFileContents(File(), old);
        // Made before the limit is set. The text must be well over 512 bytes, or the write would
        // fit and no error would come.
        const std::string text = LnormXmlText();
        ASSERT_GT(text.size(), 600u);
        try {
            kvtest::FileSizeLimit limit(512);
            WriteLnormXml(File());
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Code(), EFBIG);
        }
        ExpectUnchanged(File(), old);
    }
    {
        SCOPED_TRACE("taken by a folder of that name");
        fs::remove(File());
        // The folder is not empty, so it cannot be replaced by a file. Which errno results is left
        // open, hence the check for nonzero only. This block comes last because File() is no file
        // afterwards.
        fs::create_directories(File() / "inside");
        try {
            WriteLnormXml(File());
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_NE(e.Code(), 0);
        }
        EXPECT_TRUE(fs::is_directory(File() / "inside"));
    }
}

TEST_F(LnormXmlTest, AYieldTypeWithAnInvalidDateRaisesAndKeepsTheOldFile) {
    const std::string old = "<MARKDB>old</MARKDB>";
    ReplaceFileContents(File(), old);
    AddYieldTypes();
    auto bad = NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
    bad.UDB_NORMNR = 30;
    // Month 13 is the invalid part. The record is the last of the last table, so a writer that
    // sent finished parts straight to the file would already have destroyed the old one.
    bad.UDB_NORMTID = D(2004, 13, 1);
    AddToBuffer(M_UDBTYPE, bad);
    EXPECT_THROW(WriteLnormXml(File()), EConvertError);
    ExpectUnchanged(File(), old);
}

class LnormXmlPlaceTest : public test::SuiteFolderTest {};

TEST_F(LnormXmlPlaceTest, TheFileLiesInTheMarkFolderOfTheUsersWorkFolder) {
    PointRegistryAtBase();
    // The work folder is taken from arbejddir, so the file must end up in base/arbejd/mark.
    // CONFIG.INI has to be written before SetUpSuiteConfig.
    WriteFile("CONFIG.INI", "[ARBEJD]\narbejddir=" + BaseText() + "arbejd\n");
    SetUpSuiteConfig(Program("pdabridge", {}, std::nullopt, true));
    EXPECT_EQ(LnormXmlFileName(), root_ / "base" / "arbejd" / "mark" / "Lnorm.xml");
}

} // namespace
} // namespace kv
