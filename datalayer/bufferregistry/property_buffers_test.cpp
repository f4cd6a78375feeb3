// Year buffers, the sub-field chain, the manure events and the property look-ups on a field database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "datalayer/bufferregistry/generation_expectations.h"
#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/column_key.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/sub_field_chain.h"

namespace kv::test {
namespace {

// The slot lookup keeps the tests in terms of table numbers. The caller must name the buffer class
// that belongs to the table, because nothing here ties T to it.
template <class T> T* Buf(ODBCTableNo table) {
    return BufferOf<T>(SlotOfTable(table));
}

// The helpers start from NullRec, so a column that is not set stays null. Each test puts its rows
// with PutMark before it calls Create, and the buffers then find them in the database. Positions
// in a buffer count from 1.
class PropertyBufferTest : public NormBufferTest {
protected:
    // The base set-up comes first because NormEnv and SetKilde work on what it prepares. The
    // property number 1234 must agree with the one Own writes, or the current property would not
    // be that of the rows.
    void SetUp() override {
        NormBufferTest::SetUp();
        NormEnv().UserLevel = 'E';
        SetKilde("QV", "ABC03", "1234");
    }

    // The overload of EjendomField picks the property column by record type, so a new table needs
    // its own overload before Own compiles for it. The cast gives PutFieldText back the array size
    // that the char pointer lost; it requires a column of at least nine chars, which the compiler
    // does not check. The record is taken by value, so the caller's stays as it was.
    template <class T> T Own(T r) {
        PutFieldText(reinterpret_cast<char(&)[9]>(*EjendomField(r)), "1234");
        return r;
    }
    static char* EjendomField(fr::TRec_M_DELMARKAAR& r) { return r.DMA_EJENDOM_ID; }
    static char* EjendomField(fr::TRec_M_MARKAFGR& r) { return r.MAF_EJENDOM_ID; }
    static char* EjendomField(fr::TRec_M_BEHANDLING& r) { return r.BHD_EJENDOM_ID; }
    static char* EjendomField(fr::TRec_M_MARKFORBRUGSPAKKE& r) { return r.MFP_EJENDOM_ID; }
    static char* EjendomField(fr::TRec_M_MARKFORBRUG& r) { return r.MFB_EJENDOM_ID; }
    static char* EjendomField(fr::TRec_M_PROBLEM& r) { return r.PRB_EJENDOM_ID; }
    static char* EjendomField(fr::TRec_M_HUSDYRGDNHAEND& r) { return r.GHN_EJENDOM_ID; }
    static char* EjendomField(fr::TRec_M_EJENDOMINFO& r) { return r.EIF_EJENDOM_ID; }

    void PutSubField(int32_t id, int32_t year) {
        auto r = NullRec<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR);
        r.DMA_DELMARK_ID = id;
        r.DMA_HOSTAAR = year;
        PutMark(M_DELMARKAAR, Own(r));
    }
    // The father is given by its id, not its position. The chain turns ids into positions when the
    // year is loaded. The term orders the crops of a sub-field, which FindLast and FindPrev rely
    // on.
    void PutCrop(int32_t id, int32_t subField, int32_t term, int32_t year) {
        auto r = NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
        r.MAF_ID = id;
        r.MAF_DELMARK_ID = subField;
        r.MAF_TERMIN = term;
        r.MAF_HOSTAAR = year;
        PutMark(M_MARKAFGR, Own(r));
    }
    // Crops 10 to 14 of one sub-field in 2004, treatments on crops 11, 12 and 14; the buffers made.
    void CreateFiveCropsWithThreeTreatments() {
        // The id doubles as term, so crop 10 gets position 1 and crop 14 position 5. Treatments
        // 110, 120 and 140 get positions 1, 2 and 3, with their fathers at positions 2, 3 and 5.
        PutSubField(1, 2004);
        for (int32_t id = 10; id <= 14; ++id)
            PutCrop(id, 1, id, 2004);
        for (int32_t crop : {11, 12, 14})
            PutTreatment(crop * 10, crop, 2004);
        Create('E');
    }
    // A crop of 0 makes a treatment without a crop, which the chain accepts without a warning.
    void PutTreatment(int32_t id, int32_t crop, int32_t year) {
        auto r = NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        r.BHD_ID = id;
        r.BHD_MARKAFGR_ID = crop;
        r.BHD_HOSTAAR = year;
        PutMark(M_BEHANDLING, Own(r));
    }
    // Unlike a treatment, a package must have its father: a treatment id that is not found gives
    // one warning when the year is loaded.
    void PutPackage(int32_t id, int32_t treatment, int32_t year) {
        auto r = NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
        r.MFP_ID = id;
        r.MFP_BEHANDLING_ID = treatment;
        r.MFP_HOSTAAR = year;
        PutMark(M_MARKFORBRUGSPAKKE, Own(r));
    }
    // Returned and not written, since some tests put the record in the database directly and
    // others insert it through the buffer. MFB_LOBENR follows the id, so a test can overwrite it
    // to tell two rows with the same id apart.
    fr::TRec_M_MARKFORBRUG Consumption(int32_t id, int32_t package, int32_t year) {
        auto r = NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
        r.MFB_ID = id;
        r.MFB_FORBRUGSPAKKE_ID = package;
        r.MFB_HOSTAAR = year;
        r.MFB_LOBENR = id;
        return Own(r);
    }
    void PutProblem(int32_t package, int32_t year) {
        auto r = NullRec<fr::TRec_M_PROBLEM>(M_PROBLEM);
        r.PRB_FORBRUGSPAKKE_ID = package;
        r.PRB_HOSTAAR = year;
        PutFieldText(r.PRB_PROBLEMTYPEREF, std::to_string(package));
        PutMark(M_PROBLEM, Own(r));
    }
};

TEST_F(PropertyBufferTest, YearsEnterTheIndexInOrderAndAreReadOnce) {
    PutSubField(1, 2003);
    Create('E');
    auto* years = Buf<TDBBDelmarkAar>(M_DELMARKAAR);
    // Asked for out of order on purpose: the index must come out as 2002, 2003, 2004 whatever the
    // order of the requests.
    for (int32_t y : {2004, 2002, 2003})
        years->YearBuffer(y);
    ASSERT_EQ(years->YearCount(), 3);
    EXPECT_EQ(years->YearAt(1), 2002);
    EXPECT_EQ(years->YearAt(2), 2003);
    EXPECT_EQ(years->YearAt(3), 2004);
    // The same address twice shows that the second request returns the buffer already held. Year
    // 2002 has no rows and counts 0, yet asking for its record 1 is an error and not an empty
    // record.
    TDBFSBuf* y2003 = &years->YearBuffer(2003);
    EXPECT_EQ(&years->YearBuffer(2003), y2003);
    EXPECT_EQ(y2003->RecCount(), 1);
    EXPECT_EQ(years->RecCountForYear(2002), 0);
    try {
        years->RecForYear(1, 2002);
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        EXPECT_STREQ(e.what(), "Tabellen M_DELMARKAAR har ingen post 1 for året 2002");
    }
    // Harvest year 2004 runs from 1 August 2003 to 31 July 2004, with both end dates included, so
    // the condition begins in the calendar year before.
    EXPECT_EQ(Buf<TDBBGraesningsPeriode>(M_GRAESNINGSPERIODE)->HarvestYearWhere(2004),
              "GPO_STARTDATO >= {d '2003-08-01'} AND GPO_STARTDATO <= {d '2004-07-31'}");
    // 2002 is in the index by now but has no record, so the first year is still 2003.
    EXPECT_EQ(years->FirstYear(), 2003);
}

// A column value a row sets; Only names the one generation that has the column.
using TColumnValue = std::variant<int32_t, double, TDateRec, std::string>;
struct TSetColumn {
    const char* Column;
    TColumnValue Value;
    // Left empty, the column is expected in whichever generation the test runs on.
    std::optional<TSchemaGeneration> Only = std::nullopt;
};

// A table whose row is written through its buffer and copied: the copy takes a new id and the
// next year where the table has such columns (nil when it has not).
struct TCopiedTable {
    ODBCTableNo Table;
    const char* IdColumn;
    const char* YearColumn;
    // Columns are named by text and not by struct member, because a generation without the column
    // has to be able to skip it.
    std::vector<TSetColumn> Values;
};

// Returns null for a column the layout lacks, which is how the test finds out what the running
// generation has. The pointer points into the layout and lives as long as it does.
const TColumnDesc* ColumnNamed(const TTableLayout& layout, std::string_view name) {
    for (const TColumnDesc& c : layout.Columns)
        if (name == c.Name)
            return &c;
    return nullptr;
}

// Writes as many bytes as T has, without looking at c.Size. The value must therefore have the
// column's own type: an int32_t given for a double column would fill only four of its eight bytes.
// Copying bytes also avoids any demand on the alignment of the offset.
template <class T> void PutAt(uint8_t* rec, const TColumnDesc& c, const T& v) {
    std::memcpy(rec + c.Offset, &v, sizeof v);
}

// Text is cut at Width, while the whole Size is zeroed first. The bytes behind a short text are
// then known, which matters because the test later compares columns over their full Size.
void PutValue(uint8_t* rec, const TColumnDesc& c, const TColumnValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        std::memset(rec + c.Offset, 0, c.Size);
        std::memcpy(rec + c.Offset, text->data(), std::min<size_t>(text->size(), c.Width));
    } else {
        std::visit([&](const auto& v) { PutAt(rec, c, v); }, value);
    }
}

// Each table's row goes through its buffer to the database, is read back, changed into a copy and
// inserted again; then memory is cleared and both rows are compared with what was written. The
// records are raw bytes described by the layout, so one loop serves tables with different record
// types.
TEST_F(PropertyBufferTest, ARowWithItsGenerationsColumnsIsWrittenAndCopiedToTheNextYearWhole) {
    // The crops' sub-field in both years.
    PutSubField(1, 2004);
    PutSubField(1, 2005);
    Create('E');
    constexpr auto gen4 = TSchemaGeneration::Gen4;
    constexpr auto gen6 = TSchemaGeneration::Gen6;
    // Whole numbers are written as int32_t and those with a decimal point as double, so the form
    // of each literal has to match its column. An entry that names a generation is also a claim
    // that the other generations lack the column.
    const std::vector<TCopiedTable> tables{
        {M_MARKAFGR,
         "MAF_ID",
         "MAF_HOSTAAR",
         {{"MAF_DELMARK_ID", 1},
          {"MAF_TERMIN", 1},
          // Generation 6's application mark and nitrogen deduction.
          {"MAF_ANSOEGAFGR", std::string("J"), gen6},
          {"MAF_MAXN_FRADRAGFORFR", 25, gen6}}},
        {M_AFSATGDN,
         "AGD_GHN_ID",
         nullptr,
         {{"AGD_NKORR", 1.5}, {"AGD_DEKORR", -3.25}, {"AGD_NPRDEKORR", 12.5, gen6}}},
        {M_EJENDOMAAR,
         nullptr,
         "EAA_AAR",
         {{"EAA_EFTERAFGRAREAL", 14.5},
          {"EAA_NKVOTEOPRETDATO", D(2004, 3, 1)},
          {"EAA_FORHOJEDEUDBYTTE", std::string("J")},
          {"EAA_EFTERAFGRAREAL_KORR", 2.5, gen6},
          {"EAA_EFTERAFGRGRUNDLAG_KORR", 40.75, gen6},
          {"EAA_EFTERAFGRPCT_KORR", 6.125, gen6}}},
        {M_HUSDYRHOLD,
         "HDH_ID",
         "HDH_AAR",
         {{"HDH_HUSDYRTYPE_ID", 3},
          {"HDH_ANTAL", 120},
          {"HDH_PRODPARAM11", 0.5},
          {"HDH_BESKRIVELSE", std::string("Malkekøer i \"Æblehøj\"")},
          {"HDH_PRODPARAM12", 7.5, gen6},
          {"HDH_PRODPARAM13_P", 8.25, gen6},
          {"HDH_E_KONTROL_P", std::string("J"), gen6},
          {"HDH_PRODPARAM9_P_EXTRA", 9.75, gen6},
          {"HDH_BESAETNINGSNR", 654321, gen6},
          {"HDH_E_KONTROL_STARTDATO", D(2004, 8, 1), gen6},
          {"HDH_E_KONTROL_SLUTDATO", D(2005, 7, 31), gen6}}},
        {M_MARK,
         "MAR_ID",
         nullptr,
         {{"MAR_MARKNR", 12}, {"MAR_OPRETTET", 1998}, {"MAR_OMLAEGDATO", D(2003, 9, 15), gen4}}},
    };
    for (const TCopiedTable& t : tables) {
        SCOPED_TRACE(ODBCTableNames[t.Table]);
        const TTableLayout& layout = *layer.Catalogue.Layout(t.Table);
        const std::string prefix = layout.Prefix;
        // For columns that must exist; the ones that depend on the generation go through
        // ColumnNamed, which can answer null.
        const auto column = [&](const char* name) -> const TColumnDesc& { return ColumnOf(layout, name); };
        const auto intAt = [&](const std::vector<uint8_t>& rec, const char* name) {
            int32_t v;
            std::memcpy(&v, rec.data() + column(name).Offset, sizeof v);
            return v;
        };
        // InitRecord has to run before any value is set, since it prepares the whole record.
        // Columns not listed for the table keep what it gave them and are compared too.
        std::vector<uint8_t> row(static_cast<size_t>(layout.RecordSize));
        InitRecord(layer.Catalogue, t.Table, row.data());
        // The column name is built from the table's prefix, so MAF gives MAF_EJENDOM_ID.
        PutValue(row.data(), column((prefix + "_EJENDOM_ID").c_str()), std::string("1234"));
        if (t.IdColumn)
            PutValue(row.data(), column(t.IdColumn), 7);
        if (t.YearColumn)
            PutValue(row.data(), column(t.YearColumn), 2004);
        for (const TSetColumn& v : t.Values) {
            const TColumnDesc* c = ColumnNamed(layout, v.Column);
            // Checks both ways: a column missing from its own generation fails, and so does a
            // generation 6 column that turns up in the layout of generation 4.
            EXPECT_EQ(c != nullptr, !v.Only || *v.Only == ThisGeneration().Generation) << v.Column;
            if (c != nullptr)
                PutValue(row.data(), *c, v.Value);
        }

        // A table held by year also has a plain buffer in its slot, but its rows must go through
        // the year buffer. A null from YearBufferOf marks a table without years, and insert and
        // get choose their path by it.
        TExDbBuffer& plain = *BufferVar(SlotOfTable(t.Table));
        TDBBYear* years = YearBufferOf(SlotOfTable(t.Table));
        const auto insert = [&](const std::vector<uint8_t>& rec, int32_t year) {
            return years ? years->InsertForYear(rec.data(), year) : plain.Insert(rec.data());
        };
        // A year buffer holds one row in each of the two years, so the row is at position 1 and n
        // is ignored; a plain buffer holds both rows, and n picks one while the year is ignored.
        // The fill of 0xEE makes a column that the read leaves untouched show up as a difference.
        const auto get = [&](int32_t n, int32_t year) {
            std::vector<uint8_t> rec(row.size(), 0xEE);
            if (years)
                years->Get(1, year, rec.data());
            else
                plain.Get(n, rec.data());
            return rec;
        };
        ASSERT_TRUE(insert(row, 2004));
        // The copy starts from the record the buffer gives back, not from the local row, so it
        // also carries whatever the insert itself wrote.
        std::vector<uint8_t> next = get(1, 2004);
        if (t.IdColumn)
            PutValue(next.data(), column(t.IdColumn), 8);
        if (t.YearColumn)
            PutValue(next.data(), column(t.YearColumn), 2005);
        ASSERT_TRUE(insert(next, 2005));

        // Emptying memory forces the next reads to go to the database. Without it the comparison
        // would only show that the buffers remember what they were given.
        plain.Clear();
        if (years)
            years->Clear();
        else
            ASSERT_EQ(plain.RecCount(), 2);
        const std::vector<uint8_t> back = get(1, 2004), backNext = get(2, 2005);
        // From the field database as written, but the write's stamp; the copy as its original but
        // its id and year.
        const std::string stamp = prefix + "_OPTID", editor = prefix + "_REDIGERETAF";
        // Either entry of except can be null, for a table without an id or year column, so the
        // null test must come before the name is compared. Columns are compared byte by byte over
        // their full Size, including what lies behind a text's end.
        const auto same = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                              std::initializer_list<const char*> except) {
            for (const TColumnDesc& c : layout.Columns)
                if (c.Name != stamp && c.Name != editor &&
                    std::none_of(except.begin(), except.end(),
                                 [&](const char* e) { return e != nullptr && c.Name == std::string_view(e); })) {
                    EXPECT_EQ(std::memcmp(a.data() + c.Offset, b.data() + c.Offset, c.Size), 0) << c.Name;
                }
        };
        // PostgreSQL's char(1) pads an empty single character to a blank, and a blank is kept.
        std::vector<uint8_t> stored = row;
        if (Postgres())
            for (const TColumnDesc& c : layout.Columns)
                if (c.Trim == TTrimKind::Kept && stored[c.Offset] == 0)
                    stored[c.Offset] = ' ';
        same(back, stored, {});
        same(backNext, back, {t.IdColumn, t.YearColumn});
        // The comparison above left out the id and the year, so they are checked here by value: 8
        // for the id and 2005 for the year.
        if (t.IdColumn) {
            EXPECT_EQ(intAt(backNext, t.IdColumn), 8);
        }
        if (t.YearColumn) {
            EXPECT_EQ(intAt(backNext, t.YearColumn), 2005);
        }
    }
}

TEST_F(PropertyBufferTest, AYearBufferWithoutConnectionRefusesReadsAndWrites) {
    // Created at this level, the year buffers get no ODBC connection, which is the state the test
    // needs.
    Create('L');
    auto* crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    try {
        crops->YearBuffer(2004);
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Der er ikke givet en ODBC-forbindelse til årsbuffer for tabel M_MARKAFGR");
    }
    // Asked a second time because a year entered in the index before its read failed would now be
    // returned as an empty buffer. The count of 0 below confirms that no such entry was left.
    EXPECT_THROW(crops->YearBuffer(2004), EKvFatalErr) << "the failed year is not kept as an empty one";
    EXPECT_EQ(crops->YearCount(), 0);
    auto crop = NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
    NormEnv().UserLevel = 'L';
    EXPECT_THROW(crops->InsertForYear(&crop, 2004), EKvFatalErr) << "a write needs the connection at every user level";
}

TEST_F(PropertyBufferTest, TheChainLinksEveryLevelOfAYear) {
    PutSubField(1, 2004);
    PutCrop(10, 1, 1, 2004);
    PutCrop(11, 1, 2, 2004);
    PutTreatment(100, 0, 2004);
    PutTreatment(101, 10, 2004);
    PutPackage(1000, 101, 2004);
    PutMark(M_MARKFORBRUG, Consumption(1, 1000, 2004));
    PutProblem(1000, 2004);
    Create('E');
    int boxesShown = 0;
    // Replaces the dialog with a counter. It must be in place before the first YearBuffer call,
    // because that call links the chain and reports what does not fit.
    NormEnv().InconsistencyBox = [&](const std::string&, const std::string&, const std::string&, bool&) { ++boxesShown; };
    auto* subFields = Buf<TDBBDelmarkAar>(M_DELMARKAAR);
    auto* crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    auto* treatments = Buf<TDBBBehandling>(M_BEHANDLING);
    auto* packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    // Links name the other buffer by its slot and not by its table number, so the slots are looked
    // up once here.
    const int32_t cropRef = SlotOfTable(M_MARKAFGR), consRef = SlotOfTable(M_MARKFORBRUG),
                  probRef = SlotOfTable(M_PROBLEM);
    // The first request for the year loads and links all levels. SonLinks lists the sons of one
    // father record, from every son buffer together.
    EXPECT_EQ(subFields->YearBuffer(2004).SonLinks(1).size(), 2u) << "two crops of one sub-field";
    // GetFather takes the position of the son and returns the position of the father: the crop at
    // 2 belongs to the sub-field at 1. GetSon goes the other way and takes the father's position
    // and the number of the son among those of the given buffer.
    EXPECT_EQ(crops->GetFather(SlotOfTable(M_DELMARKAAR), 2, 2004), 1);
    EXPECT_EQ(subFields->GetSon(cropRef, 1, 2, 2004), 2);
    // Treatment 100 was put with crop 0 and is at position 1. Having no father is allowed here, so
    // the answer is MissingInt and the box counter stays at 0.
    EXPECT_EQ(treatments->GetFather(cropRef, 1, 2004), MissingInt) << "a treatment without crop";
    EXPECT_EQ(boxesShown, 0);
    // An insert links to its father: the package's sons are now consumption, problem, consumption.
    auto* consumptions = Buf<TDBBMarkForbrug>(M_MARKFORBRUG);
    auto second = Consumption(2, 1000, 2004);
    ASSERT_TRUE(consumptions->InsertForYear(&second, 2004));
    ASSERT_EQ(packages->YearBuffer(2004).SonLinks(1).size(), 3u);
    EXPECT_EQ(packages->YearBuffer(2004).SonLinks(1)[1].Buffer, probRef);
    // The second consumption is the third entry, behind the problem. GetSon therefore counts only
    // entries of the buffer asked for, and a third consumption does not exist yet.
    EXPECT_EQ(packages->GetSon(consRef, 1, 2, 2004), 2) << "the position stored in the third entry";
    EXPECT_EQ(packages->GetSon(probRef, 1, 1, 2004), 1);
    EXPECT_EQ(packages->GetSon(consRef, 1, 3, 2004), MissingInt);
    EXPECT_EQ(consumptions->GetFather(SlotOfTable(M_MARKFORBRUGSPAKKE), 2, 2004), 1);

    // A delete shifts the positions that follow.
    for (int32_t id : {3, 4}) {
        auto c = Consumption(id, 1000, 2004);
        ASSERT_TRUE(consumptions->InsertForYear(&c, 2004));
    }
    EXPECT_EQ(packages->GetSon(consRef, 1, 4, 2004), 4);
    ASSERT_TRUE(consumptions->DeleteForYear(3, 2004));
    std::vector<int32_t> positions;
    for (const TYearLink& l : packages->YearBuffer(2004).SonLinks(1))
        if (l.Buffer == consRef)
            positions.push_back(l.Position);
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(PropertyBufferTest, AMissingFatherIsReportedAndLoadingGoesOn) {
    PutSubField(1, 2004);
    // The treatment table is empty, so neither package can find a father. Both must still be
    // loaded, each with an empty list of father links.
    PutPackage(1000, 0, 2004);
    PutPackage(1001, 0, 2004);
    Create('E');
    int boxesShown = 0;
    NormEnv().InconsistencyBox = [&](const std::string&, const std::string&, const std::string&, bool&) { ++boxesShown; };
    auto* packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    Buf<TDBBDelmarkAar>(M_DELMARKAAR)->YearBuffer(2004); // loads and links the whole chain
    EXPECT_EQ(packages->YearBuffer(2004).RecCount(), 2);
    EXPECT_EQ(boxesShown, 2) << "one warning for each package without its treatment";
    EXPECT_TRUE(packages->YearBuffer(2004).FatherLinks(1).empty());
    try {
        // Linking directly with MissingInt as the father's position is an error, not a warning.
        // The message names the son by its id, 77, and its year.
        Buf<TDBBBehandling>(M_BEHANDLING)->LinkSon(SlotOfTable(M_MARKFORBRUGSPAKKE), 1, MissingInt, 77, 2004);
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Manglende faderbinding i tabellen: MFP med ID: 77 med år: 2004");
    }
    // A missing year gives a warning in the fixture's list and no exception.
    Buf<TDBBBonitet>(M_BONITET)->YearBuffer(MissingInt);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Ved indlæsning af poster til årsbufferen for M_BONITET er det aktuelle år ikke defineret.");
}

TEST_F(PropertyBufferTest, DeletingAFatherShiftsItsSonsFatherEntries) {
    CreateFiveCropsWithThreeTreatments();
    auto* crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    auto* treatments = Buf<TDBBBehandling>(M_BEHANDLING);
    // The year has to be loaded before the delete, so that there are links to shift.
    crops->YearBuffer(2004);
    // Position 3 is crop 12. Treatment 110 keeps its father at 2, treatment 120 loses its father
    // and has no link left, and the father of treatment 140 moves from 5 to 4. The treatments
    // themselves stay.
    ASSERT_TRUE(crops->DeleteForYear(3, 2004));
    TDBFSBuf& sub = treatments->YearBuffer(2004);
    EXPECT_EQ(sub.FatherLinks(1).at(0).Position, 2);
    EXPECT_TRUE(sub.FatherLinks(2).empty());
    EXPECT_EQ(sub.FatherLinks(3).at(0).Position, 4);
}

TEST_F(PropertyBufferTest, RecordsDeletedTogetherFromAYearTakeTheirLinksWithThem) {
    CreateFiveCropsWithThreeTreatments();
    auto* treatments = Buf<TDBBBehandling>(M_BEHANDLING);
    // This look-up also loads the chain, so the links exist before the records are deleted.
    ASSERT_EQ(treatments->GetFather(SlotOfTable(M_MARKAFGR), 3, 2004), 5);
    TDBFSBuf& sub = treatments->YearBuffer(2004);
    // One flag for each record from position 1; a record beyond the end of the list is kept. Here
    // treatment 120 goes and 110 and 140 stay. The links must move up with the records: the new
    // second record still has its father at 5, and there is no third entry any more.
    EXPECT_EQ(sub.DeleteRecs({false, true}), 1);
    ASSERT_EQ(sub.RecCount(), 2);
    EXPECT_EQ(sub.FatherLinks(1).at(0).Position, 2);
    EXPECT_EQ(sub.FatherLinks(2).at(0).Position, 5);
    EXPECT_THROW(sub.FatherLinks(3), std::out_of_range);
}

TEST_F(PropertyBufferTest, AChangedFatherKeyMovesOnlyThatRecordsLinks) {
    PutSubField(1, 2004);
    PutSubField(2, 2004);
    PutCrop(10, 1, 1, 2004);
    PutCrop(11, 1, 2, 2004);
    Create('E');
    auto* subFields = Buf<TDBBDelmarkAar>(M_DELMARKAAR);
    auto* crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    const int32_t subRef = SlotOfTable(M_DELMARKAAR), cropRef = SlotOfTable(M_MARKAFGR);
    fr::TRec_M_MARKAFGR crop;
    // Position 1 is crop 10. Only its father key is changed, so the update has to take it out of
    // the sons of sub-field 1 and enter it under sub-field 2, while it keeps its own position.
    crops->Get(1, 2004, &crop);
    crop.MAF_DELMARK_ID = 2;
    ASSERT_TRUE(crops->UpdateForYear(&crop, 1, 2004));
    EXPECT_EQ(crops->GetFather(subRef, 1, 2004), 2);
    EXPECT_EQ(subFields->GetSon(cropRef, 2, 1, 2004), 1);
    // Crop 11, at position 2, is now the first and only son of sub-field 1.
    EXPECT_EQ(subFields->GetSon(cropRef, 1, 1, 2004), 2) << "the old father keeps its other son";
    EXPECT_EQ(subFields->GetSon(cropRef, 1, 2, 2004), MissingInt);
}

TEST_F(PropertyBufferTest, LayerSearchesGoBackwardsThroughLayersAndYears) {
    for (auto [year, soilLayer] : {std::pair{2002, 1}, {2003, 1}, {2003, 2}}) {
        auto b = NullRec<fr::TRec_M_BONITET>(M_BONITET);
        b.BON_MARK_ID = 1;
        b.BON_JORDLAG = soilLayer;
        b.BON_HOSTAAR = year;
        // Makes each row recognisable by one number: layer 2 of 2003 gives 20032, layer 1 of 2002
        // gives 20021.
        b.BON_JB_NUMMER = year * 10 + soilLayer;
        PutFieldText(b.BON_EJENDOM_ID, "1234");
        PutMark(M_BONITET, b);
    }
    Create('E');
    auto* soil = Buf<TDBBBonitet>(M_BONITET);
    auto key = NullRec<fr::TRec_M_BONITET>(M_BONITET);
    key.BON_MARK_ID = 1;
    key.BON_HOSTAAR = 2003;
    // One bit for each layer still wanted, the lowest for layer 1. A hit on layer 2 clears its bit
    // and those above, leaving 0b01 for the next step down.
    uint32_t layers = 0b11;
    int32_t index;
    // The searches return true when nothing is found, so ASSERT_FALSE marks a hit. A hit fills the
    // key record with the row found, and the next call goes on from there.
    ASSERT_FALSE(soil->FindLastLayer(&key, index, layers));
    EXPECT_EQ(key.BON_JORDLAG, 2);
    EXPECT_EQ(layers, 0b01u);
    ASSERT_FALSE(soil->FindPrevLayer(&key, index, layers));
    EXPECT_EQ(key.BON_JORDLAG, 1);
    EXPECT_TRUE(soil->FindPrevLayer(&key, index, layers));
    // With MissingInt as the upper year, this search begins at the last year. The mask admits only
    // layer 1, so the hit is 20031 although 2003 also has a layer 2.
    ASSERT_FALSE(soil->FindBackward(&key, index, MissingInt, 2000, 0b01));
    EXPECT_EQ(key.BON_JB_NUMMER, 20031) << "the last year first";
    EXPECT_TRUE(soil->FindBackward(&key, index, 2003, MissingInt, 0b01)) << "no lower year: nothing";
    ASSERT_FALSE(soil->FindBackward(&key, index, 2002, 2000, 0b01));
    EXPECT_EQ(key.BON_JB_NUMMER, 20021);
}

TEST_F(PropertyBufferTest, ARefusedInsertKeepsMemoryMarksAndStamp) {
    PutSubField(1, 2004);
    Create('E');
    auto* consumptions = Buf<TDBBMarkForbrug>(M_MARKFORBRUG);
    // Loaded while the table still exists, so that the insert is the only step that can fail
    // later. The reference is used afterwards to see that the year stayed empty.
    TDBFSBuf& sub = consumptions->YearBuffer(2004);
    {
        ODBCSTMT drop(*connections->MarkdbConn);
        drop.SQLExecDirect("DROP TABLE M_MARKFORBRUG");
    }
    // With raising turned off, the refusal comes back as the result of InsertForYear instead of an
    // exception.
    layer.RaiseODBCErrors = false;
    layer.ShowODBCErrors = false;
    const int32_t stamp = consumptions->GetChangeStamp();
    auto c = Consumption(1, 1, 2004);
    // The row must reach memory only after the database has taken it. A refused insert therefore
    // leaves the record count, the change stamp and AutoNotify as they were.
    EXPECT_FALSE(consumptions->InsertForYear(&c, 2004));
    EXPECT_EQ(sub.RecCount(), 0);
    EXPECT_EQ(consumptions->GetChangeStamp(), stamp);
    EXPECT_FALSE(consumptions->AutoNotify());
}

TEST_F(PropertyBufferTest, FindAnyYearSearchesUpFromTheMiddleThenDown) {
    // Gives the database the years 2000 to 2004, with 2002 in the middle. Id 7 exists on both
    // sides of it, in 2001 and 2003, so the hit shows which way the search went first.
    for (int32_t y = 2000; y <= 2004; ++y)
        PutSubField(1, y);
    PutMark(M_MARKFORBRUG, Consumption(7, 1, 2001));
    auto later = Consumption(7, 1, 2003);
    later.MFB_LOBENR = 99;
    PutMark(M_MARKFORBRUG, later);
    Create('E');
    auto* consumptions = Buf<TDBBMarkForbrug>(M_MARKFORBRUG);
    auto key = NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
    key.MFB_ID = 7;
    // The year is unknown to the caller; the search fills it in together with the rest of the
    // record.
    key.MFB_HOSTAAR = MissingInt;
    int32_t index;
    ASSERT_FALSE(consumptions->FindAnyYear(&key, index));
    EXPECT_EQ(key.MFB_HOSTAAR, 2003) << "2002, then 2003 before 2001";
    EXPECT_EQ(key.MFB_LOBENR, 99);
}

TEST_F(PropertyBufferTest, FindBackwardSearchesDownToTheLowerYear) {
    // Sub-field 2 is there in every year, so the search from 2004 has to pass years that have
    // records but not the wanted one before it reaches 2001.
    for (int32_t y = 2000; y <= 2004; ++y)
        PutSubField(2, y);
    PutSubField(1, 2001);
    Create('E');
    auto* subFields = Buf<TDBBDelmarkAar>(M_DELMARKAAR);
    auto key = NullRec<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR);
    key.DMA_DELMARK_ID = 1;
    int32_t index;
    ASSERT_FALSE(subFields->FindBackward(&key, index, 2004, 2000));
    EXPECT_EQ(key.DMA_HOSTAAR, 2001);
    EXPECT_GE(index, 1);
    EXPECT_TRUE(subFields->FindBackward(&key, index, 2004, 2002)) << "not below the lower year";
    EXPECT_TRUE(subFields->FindBackward(&key, index, 2004, MissingInt)) << "no lower year: nothing";
    // A missing upper year finds nothing here, unlike the layer search of the soil buffer, which
    // then begins at the last year.
    EXPECT_TRUE(subFields->FindBackward(&key, index, MissingInt, 2000));
}

TEST_F(PropertyBufferTest, AnEventMovedToAnotherYearKeepsItsIdAndLosesItsAmounts) {
    auto e = NullRec<fr::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND);
    e.GHN_ID = 5;
    e.GHN_AAR = 2003;
    e.GHN_HAENDTYPE = 6;
    e.GHN_STARTDATO = MissingDate;
    e.GHN_GDNLAGER_ID = 2;
    e.GHN_WMT_GDNTYPER_01 = 4.5;
    PutMark(M_HUSDYRGDNHAEND, Own(e));
    Create('E');
    auto* events = Buf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND);
    TKvStringList dates;
    // The third argument has one bit for each event type, here bit 6 for GHN_HAENDTYPE 6.
    // MissingInt as the first argument does not shut out the event, whose GHN_GDNLAGER_ID is 2. An
    // event without a start date is still listed, under 19010101.
    events->ListStoreDates(MissingInt, 2003, 1u << 6, dates);
    ASSERT_EQ(dates.Count(), 1);
    EXPECT_EQ(dates.Strings(0), "19010101");
    fr::TRec_M_HUSDYRGDNHAEND moved;
    events->Get(1, 2003, &moved);
    // The record holds the year the event moves to, while the arguments of UpdateEvent say where
    // it is now. The id is cleared to show that the buffer restores 5 by itself.
    moved.GHN_AAR = 2004;
    moved.GHN_ID = 0;
    // A subscriber reads what changed while it is told: the moved event, in its new year.
    struct Reader {
        TDBBHusdyrGdnHaend* events;
        std::vector<std::pair<int32_t, int32_t>> seen; // year, id
        // The changed records can be read only while the notification runs, so they are copied
        // into the list here. A missing index ends the walk.
        void Changed(TKvBuffer&) {
            int32_t index, inYear;
            fr::TRec_M_HUSDYRGDNHAEND r;
            for (events->FirstModifiedAll(&r, index, inYear); !IsMissingInt(index);
                 events->NextModifiedAll(&r, index, inYear))
                seen.emplace_back(inYear, r.GHN_ID);
        }
    } reader{events, {}};
    events->Subscribe(MethodCallback<&Reader::Changed>(reader));
    ASSERT_TRUE(events->UpdateEvent(&moved, 1, 2003));
    // The reader is local to the test, so its subscription has to end before it goes out of scope.
    events->Unsubscribe(MethodCallback<&Reader::Changed>(reader));
    // Exactly one entry: the move is told as a change in 2004, and 2003, which the event left,
    // adds nothing.
    EXPECT_EQ(reader.seen, (std::vector<std::pair<int32_t, int32_t>>{{2004, 5}}));
    EXPECT_EQ(events->RecCountForYear(2003), 0);
    fr::TRec_M_HUSDYRGDNHAEND now;
    events->Get(1, 2004, &now);
    EXPECT_EQ(now.GHN_ID, 5);
    // The amount of 4.5 does not follow the event to the new year.
    EXPECT_EQ(now.GHN_WMT_GDNTYPER_01, MissingFloat);

    events->Clear();
    EXPECT_EQ(events->RecCountForYear(2004), 1) << "the database row moved too";
    EXPECT_EQ(events->RecCountForYear(2003), 0);
}

// What each notification of the events lets its subscriber read as changed: the records written
// since the one before, in year order, also when a bracket holds several writes back.
TEST_F(PropertyBufferTest, ASubscriberReadsTheEventsWrittenSinceTheLastNotification) {
    auto e = NullRec<fr::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND);
    e.GHN_ID = 5;
    e.GHN_AAR = 2003;
    e.GHN_HAENDTYPE = 1;
    PutMark(M_HUSDYRGDNHAEND, Own(e));
    Create('E');
    auto* events = Buf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND);
    using TSeen = std::vector<std::pair<int32_t, int32_t>>; // year, id
    struct Reader {
        TDBBHusdyrGdnHaend* events;
        std::vector<TSeen> told;
        void Changed(TKvBuffer&) {
            int32_t index, inYear;
            fr::TRec_M_HUSDYRGDNHAEND r;
            told.emplace_back();
            for (events->FirstModifiedAll(&r, index, inYear); !IsMissingInt(index);
                 events->NextModifiedAll(&r, index, inYear))
                told.back().emplace_back(inYear, r.GHN_ID);
        }
    } reader{events, {}};
    // Loads 2003 before anyone listens, so the first notification is that of the insert.
    ASSERT_EQ(events->RecCountForYear(2003), 1);
    events->Subscribe(MethodCallback<&Reader::Changed>(reader));
    auto added = Own(e);
    added.GHN_ID = 7;
    added.GHN_AAR = 2004;
    ASSERT_TRUE(events->InsertEvent(&added, 2004));
    auto changed = Own(e);
    changed.GHN_MAENGDE = 12;
    ASSERT_TRUE(events->UpdateEvent(&changed, 1, 2003));
    // Inside the bracket 2004 is written before 2003, and neither write is told on its own.
    // EndUpdate sends one notification, which lists both in year order, 2003 first.
    events->BeginUpdate();
    ASSERT_TRUE(events->UpdateEvent(&added, 1, 2004));
    ASSERT_TRUE(events->UpdateEvent(&changed, 1, 2003));
    events->EndUpdate();
    ASSERT_TRUE(events->DeleteEvent(1, 2004));
    events->Unsubscribe(MethodCallback<&Reader::Changed>(reader));
    // Five writes give four notifications: the insert, the first update, the bracket and the
    // delete. The delete is told as well, but leaves no record to read, hence the empty last list.
    EXPECT_EQ(reader.told, (std::vector<TSeen>{{{2004, 7}}, {{2003, 5}}, {{2003, 5}, {2004, 7}}, {}}));
}

TEST_F(PropertyBufferTest, PropertyLookUps) {
    for (int32_t from : {2001, 2003}) {
        auto r = NullRec<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO);
        r.EIF_GYLDIGFRA = from;
        PutMark(M_EJENDOMINFO, Own(r));
    }
    Create('E');
    auto* info = Buf<TDBBEjendomInfo>(M_EJENDOMINFO);
    auto key = NullRec<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO);
    int32_t index;
    // The latest row that is not after the wanted year counts: 2002 finds 2001, and 2003 finds its
    // own row. The year found is written back into the key. Year 2000 lies before the first row
    // and finds nothing.
    for (auto [wanted, found] : {std::pair{2002, 2001}, {2003, 2003}}) {
        key.EIF_GYLDIGFRA = wanted;
        ASSERT_FALSE(info->FindValidFrom(&key, index));
        EXPECT_EQ(key.EIF_GYLDIGFRA, found);
    }
    key.EIF_GYLDIGFRA = 2000;
    EXPECT_TRUE(info->FindValidFrom(&key, index));

    auto ordning = NullRec<fr::TRec_M_ORDNING>(M_ORDNING);
    ordning.ORD_HOSTAAR = 2004;
    // Nothing is found, but the record still comes back with default values, so a caller can use
    // it without a row in the table.
    EXPECT_TRUE(Buf<TDBBOrdning>(M_ORDNING)->Find(&ordning, index));
    EXPECT_STREQ(ordning.ORD_UDTAGORDNING, "A");
    EXPECT_EQ(ordning.ORD_AREAL, MissingFloat);
    EXPECT_STREQ(ordning.ORD_BRAKTYPE, "E");
    EXPECT_STREQ(ordning.ORD_OVERFORT, "N");

    auto* params = Buf<TDBBDiverseParametre>(M_DIVERSEPARAMETRE);
    int32_t value;
    EXPECT_TRUE(params->FindDiverseParameter(value, index));
    ASSERT_TRUE(params->WriteDiverseParameter(3));
    // The second write replaces the first: after the reload there is one row, and its value is 4.
    ASSERT_TRUE(params->WriteDiverseParameter(4));
    params->Clear();
    EXPECT_EQ(params->RecCount(), 1);
    EXPECT_FALSE(params->FindDiverseParameter(value, index));
    EXPECT_EQ(value, 4);
}

TEST_F(PropertyBufferTest, SubFieldAndCropSearches) {
    PutSubField(1, 2004);
    PutCrop(10, 1, 1, 2004);
    PutCrop(11, 1, 2, 2004);
    Create('E');
    auto* crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    fr::TRec_M_MARKAFGR crop;
    // The arguments are the sub-field's id, the term and the year, so term 2 is crop 11.
    // GetByDelmark throws when there is no such crop, where the Find methods only return true.
    crops->GetByDelmark(1, 2, 2004, &crop);
    EXPECT_EQ(crop.MAF_ID, 11);
    try {
        crops->GetByDelmark(1, 3, 2004, &crop);
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        EXPECT_STREQ(e.what(), "TDBBMarkAfgr 1 ikke fundet i høstår 2004");
    }
    int32_t index;
    crop.MAF_DELMARK_ID = 1;
    // Goes down by term: crop 11 with term 2, then crop 10 with term 1, then nothing. Each
    // FindPrev goes on from the record the last hit left in crop.
    ASSERT_FALSE(crops->FindLast(&crop, index));
    EXPECT_EQ(crop.MAF_ID, 11);
    ASSERT_FALSE(crops->FindPrev(&crop, index));
    EXPECT_EQ(crop.MAF_ID, 10);
    EXPECT_TRUE(crops->FindPrev(&crop, index));
    crop.MAF_DELMARK_ID = 7;
    EXPECT_TRUE(crops->FindLast(&crop, index)) << "a sub-field without crops";

    auto* fields = Buf<TDBBDelmark>(M_DELMARK);
    fields->ReleaseStatement();
    // All three share mark 5, but the middle one has number 2. The search for number 1 must go
    // from id 3 straight to id 1.
    for (auto [id, no] : {std::pair{1, 1}, {2, 2}, {3, 1}}) {
        auto d = NullRec<fr::TRec_M_DELMARK>(M_DELMARK);
        d.DMK_ID = id;
        d.DMK_MARK_ID = 5;
        d.DMK_DELMARKNR = no;
        fields->AddRec(&d);
    }
    auto key = NullRec<fr::TRec_M_DELMARK>(M_DELMARK);
    key.DMK_MARK_ID = 5;
    key.DMK_DELMARKNR = 1;
    ASSERT_FALSE(fields->FindLast(&key, index, false));
    EXPECT_EQ(key.DMK_ID, 3);
    ASSERT_FALSE(fields->FindPrev(&key, index, false));
    EXPECT_EQ(key.DMK_ID, 1);
    index = 1;
    // With nothing before position 1 the search fails and leaves the index at 0.
    EXPECT_TRUE(fields->FindPrev(&key, index, true));
    EXPECT_EQ(index, 0);
    fields->GetById(2, &key);
    EXPECT_EQ(key.DMK_DELMARKNR, 2);
    EXPECT_THROW(fields->GetById(9, &key), EKvMissingData);

    auto* accounts = Buf<TDBBHandGdn_Regnskab>(M_HANDGDN_REGNSKAB);
    auto a = NullRec<fr::TRec_M_HANDGDN_REGNSKAB>(M_HANDGDN_REGNSKAB), b = a;
    PutFieldText(a.HGR_HANDGDNREF, "A");
    a.HGR_AAR = 2005;
    PutFieldText(b.HGR_HANDGDNREF, "B");
    b.HGR_AAR = 2001;
    // The reference decides before the year: A with 2005 comes before B with 2001. Only when the
    // references are equal does the year count, and then the lower one comes first.
    EXPECT_EQ(accounts->CompareRecs(&a, &b), -1);
    b = a;
    b.HGR_AAR = 2004;
    EXPECT_EQ(accounts->CompareRecs(&a, &b), 1);

    int32_t first, last;
    // The table is empty, so the first year comes out above the last, and a loop from first to
    // last runs no times.
    Buf<TDBBWMT_EjendomInfo>(M_WMT_EJENDOMINFO)->YearRange(first, last);
    EXPECT_EQ(first, 9999);
    EXPECT_EQ(last, -1);
    fr::TRec_M_EJENDOMINFO info;
    // InitRec gives some columns a default of their own, such as -1 for EIF_KOMMUNENR and N for
    // EIF_KVAEGBRUG2.
    Buf<TDBBEjendomInfo>(M_EJENDOMINFO)->InitRec(&info);
    EXPECT_EQ(info.EIF_KOMMUNENR, -1);
    EXPECT_STREQ(info.EIF_KVAEGBRUG2, "N");
}

TEST_F(PropertyBufferTest, PropertyDataHoldsOnlyTheCurrentPropertysRows) {
    for (const char* property : {"1234", "9999"}) {
        auto c = NullRec<fr::TRec_M_BMKUNDER>(M_BMKUNDER);
        PutFieldText(c.BMK_EJENDOM_ID, property);
        PutMark(M_BMKUNDER, c);
    }
    Create('E');
    EXPECT_EQ(Buf<TDBBBMKunde>(M_BMKUNDER)->RecCount(), 1);
    // The first set of buffers has to go before Create can make another. At level L the count is 0
    // although the database still holds both rows.
    FreeDBBuffers();
    Create('L');
    EXPECT_EQ(Buf<TDBBBMKunde>(M_BMKUNDER)->RecCount(), 0);
}

TEST_F(PropertyBufferTest, ValuesFromAYearOnGoInOneAnnouncement) {
    int32_t id = 1;
    for (int32_t year : {2003, 2004, 2005}) {
        auto v = NullRec<fr::TRec_M_BMVAERDI>(M_BMVAERDI);
        PutFieldText(v.VAE_EJENDOM_ID, "1234");
        v.VAE_OPTID = {2004, 1, 1, 0, 0, 0, 0};
        v.VAE_ID = id++;
        v.VAE_AKTIV_ID = 7;
        v.VAE_TYPEENHED = 1;
        v.VAE_DATO = D(year, 3, 1);
        PutMark(M_BMVAERDI, v);
    }
    Create('E');
    auto* values = Buf<TDBBBMVaerdi>(M_BMVAERDI);
    TNotifier listener(&notifications);
    int heard = 0;
    listener.OnDeliver = [&](TNotifier&) {
        ++heard;
        return false;
    };
    values->Notifier().AddListener(&listener);
    // Removes the values of VAE_AKTIV_ID 7 and VAE_TYPEENHED 1 dated 2004 or later. Two rows go,
    // those of 2004 and 2005, but the listener must hear of them once and not once a row.
    values->DeleteValuesFrom(7, 1, 2004);
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(values->RecCount(), 1);
    EXPECT_EQ(static_cast<const fr::TRec_M_BMVAERDI*>(values->GetRecPtr(1))->VAE_DATO.year, 2003);
    // Empties memory, so that the count after it comes from the database.
    values->Clear();
    EXPECT_EQ(values->RecCount(), 1) << "deleted in the database too";
}

} // namespace
} // namespace kv::test
