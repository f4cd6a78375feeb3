// Reading the transfer files and the queries the raw tables are filled from.
#include "evledger/import/xferev_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/buffers/table_block_header.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "evledger/import/xferev_library.h"
#include "platform/code_page.h"
#include "platform/date_time.h"

namespace kv {

namespace {

// Loads the six transfer files of a harvest year into in-memory tables and computes crop, seed,
// livestock, pesticide, area and manure figures from them. The constructor creates the tables, has
// the library write its files and, on success, reads them; the file length is checked before
// loading and the records after it. The constants are positions both in XferevFiles and in the
// table list, so their order must follow XferevFiles. Queries copy the rows they need on each
// call. Grouped queries remember between calls what they have given, so a First call must come
// before its Next calls. Manure totals collect day-weighted sums through Window and turn them into
// totals in Finish.
constexpr int kEjendom = 0, kMark = 1, kBesaetning = 2, kHusdyr = 3, kHandel = 4, kAktiv = 5;

bool Missing(double x) {
    return IsMissingFloat(x);
}
// A missing operand counts as 0 in a sum.
double Value(double x) {
    return Missing(x) ? 0 : x;
}

// Builds a length-prefixed string: one count byte, then at most 255 bytes of text. Longer text is
// cut so that the count still fits its byte. The callers convert to code page 1252 first, where a
// character is one byte, so the cut cannot split one.
std::string ShortString(const std::string& bytes) {
    std::string s(1, static_cast<char>(std::min<std::size_t>(bytes.size(), 255)));
    return s + bytes.substr(0, 255);
}

// A fixed-size field may be filled to its last byte with no terminator, so the scan stops at the
// first zero byte or at the field size, whichever comes first.
std::string Text(const char* field, std::size_t size) {
    return Cp1252ToUtf8(std::string(field, strnlen(field, size)));
}

// The date as days, or nothing for a missing or impossible one.
bool Days(const TDateRec& d, double& days) {
    return !IsMissingDate(d) && TryEncodeDate(d.year, d.month, d.day, days);
}

// The rows of the next group: the first row not yet visited and every later unvisited row with
// its key.
template <class Rec, class Key>
std::vector<std::size_t> NextGroup(const std::vector<Rec>& rows, std::vector<bool>& visited, Key key) {
    // With the keys 5, 7, 5 the first call gives rows 0 and 2, the second gives row 1 and the
    // third gives an empty group, which callers take as the end. Flags belong to row positions, so
    // the table must keep its rows from a First call to the last Next call.
    std::vector<std::size_t> group;
    visited.resize(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (visited[i]) {
            continue;
        }
        // The first unvisited row opens the group and sets its key. Groups therefore come in order
        // of first appearance, and front() is the earliest row of each.
        if (group.empty() || key(rows[i]) == key(rows[group.front()])) {
            group.push_back(i);
            visited[i] = true;
        }
    }
    return group;
}

// A transfer file holds its header and the record bytes the header gives, nothing more: a file
// cut short or with bytes after its last record is refused with both lengths.
void CheckTransferFileLength(const std::filesystem::path& file) {
    const auto found = static_cast<int64_t>(std::filesystem::file_size(file));
    // Without a readable, consistent header the expected length stays at the header size alone, so
    // such a file with anything after its header is refused too.
    int64_t expected = TableBlockHeader::Size;
    if (found >= TableBlockHeader::Size) {
        TableBlockHeader::TBytes bytes{};
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), TableBlockHeader::Size);
        const TableBlockHeader h = TableBlockHeader::Decode(bytes);
        if (in && h.IsConsistent()) {
            expected += h.AllocBytes;
        }
    }
    if (found != expected) {
        throw EKvIOErr("Overførselsfilen " + file.string() + " fra markprogrammet har en forkert længde: " +
                       std::to_string(expected) + " byte ventet, " + std::to_string(found) + " byte fundet");
    }
}

// Not finite (Inf, -Inf, NaN): no figure of the field program is that.
bool NotFinite(double x) {
    return !std::isfinite(x);
}

// Runs a check over each loaded record and stops at the first fault, naming the file and the
// record number, counted from 1. The check returns an empty text for a good record. Rec must be
// the layout the table was created for, as its full size is copied from each record.
template <class Rec> void RefuseBadRecords(TRAMTable& t, const std::filesystem::path& file,
                                           const std::function<std::string(const Rec&)>& fault) {
    for (int32_t i = 1; i <= t.RecCount(); ++i) {
        Rec r;
        std::memcpy(&r, t.GetRecPtr(i), sizeof(Rec));
        const std::string what = fault(r);
        if (!what.empty()) {
            throw EKvIOErr("Overførselsfilen " + file.string() + " fra markprogrammet: post " + std::to_string(i) +
                           " " + what + ". Intet er overført");
        }
    }
}

std::string NonFinite(std::initializer_list<double> values) {
    return std::any_of(values.begin(), values.end(), NotFinite) ? "har en værdi, der ikke er et tal" : "";
}

std::string ManureFault(const THusDGoednRec& r) {
    const std::string values = NonFinite({r.NKg, r.PKg, r.KKg, r.MgKg, r.SKg, r.CuKg, r.AntalDE, r.ZnKg,
                                          r.UdnyttelsesKrav, r.EftervirkningsKrav});
    if (!values.empty()) {
        return values;
    }
    // The order of the dates is judged only when both can be encoded; a missing or impossible date
    // is no fault here. Equal dates pass as a one-day period.
    double start = 0, end = 0;
    if (Days(r.StartDato, start) && Days(r.SlutDato, end) && end < start) {
        return "slutter " + DateToStr(end) + ", før den begynder " + DateToStr(start);
    }
    return {};
}

} // namespace

TManureTotals::TManureTotals() : UdnKrav(MissingFloat), EftVirkKrav(MissingFloat) {}

// Running sums for one manure query, in which each amount is multiplied by the days it counts for.
// One query may add several windows to the same object. The flag any tells a record that
// contributed zeros from no record at all.
struct TXferevImport::Sums {
    bool any = false;
    double n = 0, p = 0, k = 0, mg = 0, s = 0, cu = 0, zn = 0, de = 0, udn = 0, eft = 0;
};

TXferevImport::TXferevImport(int harvestYear, std::string memberNo, std::string source,
                             const TXferevLibrary* library, std::filesystem::path dataDir)
    : year_(harvestYear), member_(std::move(memberNo)), source_(std::move(source)),
      dataDir_(std::move(dataDir)) {
    // The tables are made before the library is asked, so the queries and Table work on empty
    // tables even when there is no library or it reports an error.
    for (const TXferevFile& f : XferevFiles) {
        tables_.push_back(std::make_unique<TRAMTable>(f.RecSize, RAMTableModePlain, f.TableName, 1));
    }
    result_ = 0;
    if (library && library->saveToBin) {
        // Last run's files go first: a library that answers success having written only some of
        // them must not leave two years mixed.
        for (const TXferevFile& f : XferevFiles) {
            std::error_code ec;
            std::filesystem::remove(dataDir_ / f.FileName, ec);
            // Removing a file that does not exist sets no error, so a first run passes; only a
            // file that is there and cannot be removed stops the import.
            if (ec) {
                throw EKvIOErr("Overførselsfilen " + (dataDir_ / f.FileName).string() +
                               " fra sidste overførsel kan ikke slettes: " + ec.message());
            }
        }
        // The converted strings are kept in named variables because the library gets pointers into
        // them, which must stay valid through the call.
        const std::string source1252 = ShortString(Utf8ToCp1252(source_));
        const std::string member1252 = ShortString(Utf8ToCp1252(member_));
        // The buffer has room for a length byte and 255 characters, and it is zeroed so that a
        // library that writes no message gives an empty one. Even the largest length byte keeps
        // the read inside the buffer.
        uint8_t message[256] = {};
        result_ = library->saveToBin(year_, reinterpret_cast<const uint8_t*>(source1252.data()),
                                     reinterpret_cast<const uint8_t*>(member1252.data()), message, 255);
        message_ = Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(message + 1), message[0]));
    }
    // A negative result means success. With 0 or a positive code nothing is read and the tables
    // stay empty.
    if (result_ < 0) {
        LoadFiles();
    }
    BuildGroupLists();
}

// Defined here and not in the header because the header only forward-declares TRAMTable, and
// unique_ptr needs the complete type to delete it.
TXferevImport::~TXferevImport() = default;

void TXferevImport::LoadFiles() {
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        // Clearing comes before the file is looked for, so a file that is absent leaves no rows
        // from an earlier load.
        tables_[i]->Clear();
        const std::filesystem::path file = dataDir_ / XferevFiles[i].FileName;
        std::error_code ec;
        // This form of the call does not throw; a path that cannot be examined is treated like a
        // missing file.
        if (!std::filesystem::is_regular_file(file, ec)) {
            continue;
        }
        CheckTransferFileLength(file);
        TBinFile bin(file.string());
        bin.OpenRead();
        tables_[i]->LoadFromBinFile(bin);
        bin.Close();
        TRAMTable& t = *tables_[i];
        // The table position decides which record layout the bytes are read as. Tables kHusdyr and
        // kHandel share one layout and one check.
        switch (i) {
        case kEjendom:
            RefuseBadRecords<TEjendomInfoRec>(t, file, [](const TEjendomInfoRec& r) {
                return NonFinite({r.JordEjet, r.JordForpagtet, r.JordBortforpagtet, r.BIFlyvehavre, r.BIKvik});
            });
            break;
        case kMark:
            RefuseBadRecords<TMarklisteRec>(t, file, [](const TMarklisteRec& r) {
                return NonFinite({r.DelmarkAreal, r.HovedafgrAreal, r.UdbPrHa, r.UdsaedMaengde, r.BIUkrudt,
                                  r.BIVaekstreg, r.BISygdomme, r.BISkadedyr});
            });
            break;
        case kBesaetning:
            RefuseBadRecords<TBesaetningRec>(t, file, [](const TBesaetningRec& r) {
                return NonFinite({r.AntalAarsdyr, r.Indgangsvaegt, r.Afgangsvaegt, r.AntalDE});
            });
            break;
        case kHusdyr:
        case kHandel:
            RefuseBadRecords<THusDGoednRec>(t, file, ManureFault);
            break;
        case kAktiv:
            RefuseBadRecords<TAktivstofRec>(t, file,
                                            [](const TAktivstofRec& r) { return NonFinite({r.BehAreal, r.Maengde}); });
            break;
        }
    }
    // The group lists are derived from the field rows, so they must be rebuilt after each load.
    // Group numbers obtained before a reload may then stand for other groups.
    BuildGroupLists();
}

// Copies a whole table into a vector. Rec must match the layout of the table at that index,
// because the copy takes sizeof(Rec) bytes per record. Table records count from 1 and vector
// elements from 0.
template <class Rec> std::vector<Rec> TXferevImport::Records(int index) {
    TRAMTable& t = *tables_[index];
    std::vector<Rec> rows(static_cast<std::size_t>(t.RecCount()));
    for (int32_t i = 1; i <= t.RecCount(); ++i) {
        std::memcpy(&rows[i - 1], t.GetRecPtr(i), sizeof(Rec));
    }
    return rows;
}

void TXferevImport::BuildGroupLists() {
    normGroups_.clear();
    pldGroups_.clear();
    for (const TMarklisteRec& r : Records<TMarklisteRec>(kMark)) {
        // Keeps one entry per code, in order of first appearance: the codes 4, 9, 4 give the list
        // 4, 9, so group number 2 means code 9.
        if (std::find(normGroups_.begin(), normGroups_.end(), r.GdnNormGrp) == normGroups_.end()) {
            normGroups_.push_back(r.GdnNormGrp);
        }
        if (std::find(pldGroups_.begin(), pldGroups_.end(), r.PLDAfgrKode) == pldGroups_.end()) {
            pldGroups_.push_back(r.PLDAfgrKode);
        }
    }
}

bool TXferevImport::FirstAfgroede(TAfgroede& out) {
    visitedCrops_.clear();
    return NextAfgroede(out);
}

bool TXferevImport::NextAfgroede(TAfgroede& out) {
    const auto rows = Records<TMarklisteRec>(kMark);
    const auto group = NextGroup(rows, visitedCrops_, [](const TMarklisteRec& r) { return r.ProdgrenNr; });
    if (group.empty()) {
        return false;
    }
    // The yield is an average weighted by area: 10 ha at 60 and 5 ha at 90 give (600 + 450) / 15 =
    // 70. Only rows with Termin 1 count, but the other rows of the crop are marked as visited too,
    // so a crop without such a row is still returned, with area 0 and a missing yield.
    double area = 0, weighted = 0;
    bool yieldMissing = false;
    for (std::size_t i : group) {
        if (rows[i].Termin != 1) {
            continue;
        }
        area += Value(rows[i].DelmarkAreal);
        if (Missing(rows[i].UdbPrHa)) {
            // One missing yield makes the whole crop's yield missing, since an average over the
            // remaining rows would pass for the full area.
            yieldMissing = true;
        } else {
            weighted += Value(rows[i].DelmarkAreal) * rows[i].UdbPrHa;
        }
    }
    out.Code = rows[group.front()].ProdgrenNr;
    out.Area = area;
    out.YieldPrHa = yieldMissing || area == 0 ? MissingFloat : weighted / area;
    out.Unit = rows[group.front()].UdbEnhed;
    return true;
}

bool TXferevImport::FirstUdsaed(TUdsaed& out) {
    visitedSeed_.clear();
    return NextUdsaed(out);
}

bool TXferevImport::NextUdsaed(TUdsaed& out) {
    const auto rows = Records<TMarklisteRec>(kMark);
    const auto group =
        NextGroup(rows, visitedSeed_, [](const TMarklisteRec& r) { return r.ProdgrenNr / 100; });
    if (group.empty()) {
        return false;
    }
    out.Kind = rows[group.front()].ProdgrenNr / 100;
    // The quantity starts as missing and becomes a number at the first row with unit 1 or 2; Value
    // turns the marker into 0 for that first addition. Rows in other units are left out, and a
    // kind with only such rows keeps a missing quantity.
    out.Quantity = MissingFloat;
    for (std::size_t i : group) {
        if (rows[i].UdsaedEnhed == 1 || rows[i].UdsaedEnhed == 2) {
            out.Quantity = Value(out.Quantity) + Value(rows[i].UdsaedMaengde);
        }
    }
    return true;
}

bool TXferevImport::FirstBesaetning(TBesaetning& out) {
    livestockCursor_ = 0;
    return NextBesaetning(out);
}

bool TXferevImport::NextBesaetning(TBesaetning& out) {
    const auto rows = Records<TBesaetningRec>(kBesaetning);
    if (livestockCursor_ >= rows.size()) {
        return false;
    }
    // The cursor moves on as the row is taken, so each row is given once, ungrouped, in table
    // order.
    const TBesaetningRec& r = rows[livestockCursor_++];
    // Only these production kinds are weighed in and out.
    const bool weighed = r.ProdKategori == 9 || r.ProdKategori == 12 || r.ProdKategori == 13 ||
                         r.ProdKategori == 16 || r.ProdKategori == 17;
    out = {r.HusdyrType,
           r.Staldsystem,
           r.AntalAarsdyr,
           weighed ? r.Indgangsvaegt : MissingFloat,
           weighed ? r.Afgangsvaegt : MissingFloat,
           r.GraesPct,
           r.ProdKategori,
           r.AntalDE};
    return true;
}

bool TXferevImport::FirstKvaelstoffiksering(TKvaelstoffiksering& out) {
    fixationCursor_ = 0;
    return NextKvaelstoffiksering(out);
}

bool TXferevImport::NextKvaelstoffiksering(TKvaelstoffiksering& out) {
    const auto rows = Records<TMarklisteRec>(kMark);
    // Skips rows without the fixation mark. The cursor is a member, so the next call continues
    // after the last row given.
    while (fixationCursor_ < rows.size() && rows[fixationCursor_].NFiksering == 0) {
        ++fixationCursor_;
    }
    if (fixationCursor_ >= rows.size()) {
        return false;
    }
    const TMarklisteRec& r = rows[fixationCursor_++];
    // A manure or trade record belongs to the field row when field, subfield and Termin all agree.
    const auto same = [&r](const THusDGoednRec& e) {
        return e.MarkNr == r.MarkNr && e.DelmarkNr == r.DelmarkNr && e.Termin == r.Termin;
    };
    double mineral = 0, manure = 0;
    for (const THusDGoednRec& e : Records<THusDGoednRec>(kHandel)) {
        if (same(e)) {
            mineral += Value(e.NKg);
        }
    }
    for (const THusDGoednRec& e : Records<THusDGoednRec>(kHusdyr)) {
        if (same(e) && e.Aar == year_ && e.HaendType == 3) {
            // The nitrogen is reduced to its required utilisation per cent and its sign is turned,
            // so a negative amount in the table comes out positive: -200 kg at 70 per cent gives
            // 140 kg, which over 4 ha is 35 kg per ha.
            manure += Value(e.NKg) * Value(e.UdnyttelsesKrav) / 100 * -1;
        }
    }
    // A missing area counts as 0 here and makes both per-hectare figures missing, which avoids a
    // division by zero. The area given to the caller keeps its marker.
    const double area = Value(r.DelmarkAreal);
    out = {r.ProdgrenNr,
           r.DelmarkAreal,
           r.JBNr,
           r.UdbPrHa,
           r.UdbEnhed,
           area != 0 ? mineral / area : MissingFloat,
           area != 0 ? manure / area : MissingFloat};
    return true;
}

bool TXferevImport::FirstBehandlingsIndex(TBehandlingsIndex& out) {
    visitedIndex_.clear();
    return NextBehandlingsIndex(out);
}

bool TXferevImport::NextBehandlingsIndex(TBehandlingsIndex& out) {
    const auto rows = Records<TMarklisteRec>(kMark);
    const auto group = NextGroup(rows, visitedIndex_, [](const TMarklisteRec& r) { return r.ProdgrenNr; });
    if (group.empty()) {
        return false;
    }
    double area = 0, weeds = 0, growth = 0, diseases = 0, pests = 0;
    std::set<std::string> varieties;
    for (std::size_t i : group) {
        const TMarklisteRec& r = rows[i];
        // Each index is weighted by the row's area and divided by the total area below. A missing
        // index counts as 0 while its area still counts, so it pulls the average down.
        const double a = Value(r.DelmarkAreal);
        area += a;
        weeds += a * Value(r.BIUkrudt);
        growth += a * Value(r.BIVaekstreg);
        diseases += a * Value(r.BISygdomme);
        pests += a * Value(r.BISkadedyr);
        const std::string text = Text(r.Sorter, sizeof r.Sorter);
        std::size_t start = 0;
        // Splits the variety list at commas and skips empty pieces; the set sorts and removes
        // duplicates across all rows of the crop. "B,A,,B" becomes "A,B". Blanks are not trimmed,
        // so "A" and " A" stay two varieties. The loop ends because start passes the text size
        // after the last piece.
        while (start <= text.size()) {
            std::size_t end = text.find(',', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            if (end > start) {
                varieties.insert(text.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    out.Crop = rows[group.front()].ProdgrenNr;
    out.Area = area;
    // A crop whose total area is 0 gets missing indices.
    const auto per = [area](double sum) { return area != 0 ? sum / area : MissingFloat; };
    out.Weeds = per(weeds);
    out.GrowthRegulation = per(growth);
    out.Diseases = per(diseases);
    out.Pests = per(pests);
    out.Varieties.clear();
    for (const std::string& v : varieties) {
        out.Varieties += (out.Varieties.empty() ? "" : ",") + v;
    }
    return true;
}

bool TXferevImport::FirstAktivStof(TAktivStof& out) {
    visitedPesticides_.clear();
    return NextAktivStof(out);
}

bool TXferevImport::NextAktivStof(TAktivStof& out) {
    const auto rows = Records<TAktivstofRec>(kAktiv);
    // Rows are grouped by product name alone; the norm number is taken from the first row with
    // that name.
    const auto group = NextGroup(rows, visitedPesticides_, [](const TAktivstofRec& r) {
        return Text(r.MiddelNavn, sizeof r.MiddelNavn);
    });
    if (group.empty()) {
        return false;
    }
    out.Name = Text(rows[group.front()].MiddelNavn, sizeof rows[group.front()].MiddelNavn);
    out.NormNo = rows[group.front()].MiddelNormNr;
    out.Quantity = 0;
    for (std::size_t i : group) {
        out.Quantity += Value(rows[i].Maengde);
    }
    return true;
}

// Looks at rows of any Termin, while JordtypeAreal adds only those with Termin 1. A soil type can
// therefore be present with an area of 0.
bool TXferevImport::HasJordtype(int jb) {
    for (const TMarklisteRec& r : Records<TMarklisteRec>(kMark)) {
        if (r.JBNr == jb) {
            return true;
        }
    }
    return false;
}

double TXferevImport::JordtypeAreal(int jb) {
    double area = 0;
    for (const TMarklisteRec& r : Records<TMarklisteRec>(kMark)) {
        if (r.JBNr == jb && r.Termin == 1) {
            area += Value(r.DelmarkAreal);
        }
    }
    return area;
}

double TXferevImport::DyrketAreal() {
    const auto rows = Records<TMarklisteRec>(kMark);
    // An empty field list gives a missing area, which keeps it apart from a list whose areas add
    // up to 0.
    if (rows.empty()) {
        return MissingFloat;
    }
    double area = 0;
    for (const TMarklisteRec& r : rows) {
        area += Value(r.HovedafgrAreal);
    }
    return area;
}

double TXferevImport::EjDyrketAreal() {
    const auto info = Records<TEjendomInfoRec>(kEjendom);
    if (info.empty()) {
        return MissingFloat;
    }
    const TEjendomInfoRec& e = info.front();
    // The result is missing only when all three land figures are; otherwise a missing one counts
    // as 0.
    if (Missing(e.JordEjet) && Missing(e.JordForpagtet) && Missing(e.JordBortforpagtet)) {
        return MissingFloat;
    }
    // Owned plus leased land, less land leased out and cultivated land: 100 + 20 - 5 - 90 = 25.
    // With no field rows the cultivated area is missing and counts as 0. Nothing holds the result
    // at or above 0.
    return Value(e.JordEjet) + Value(e.JordForpagtet) - Value(e.JordBortforpagtet) - Value(DyrketAreal());
}

double TXferevImport::ForpagtetAreal() {
    const auto info = Records<TEjendomInfoRec>(kEjendom);
    return info.empty() ? MissingFloat : info.front().JordForpagtet;
}

double TXferevImport::FlyvehavreValue() {
    const auto info = Records<TEjendomInfoRec>(kEjendom);
    return info.empty() ? MissingFloat : info.front().BIFlyvehavre;
}

double TXferevImport::GlyphosatValue() {
    const auto info = Records<TEjendomInfoRec>(kEjendom);
    return info.empty() ? MissingFloat : info.front().BIKvik;
}

double TXferevImport::HarmoniAreal() {
    // Stays missing until a marked row is found. A marked row whose own area is missing turns the
    // result into 0.
    double area = MissingFloat;
    for (const TMarklisteRec& r : Records<TMarklisteRec>(kMark)) {
        if (r.Harmoniareal != 0) {
            area = Value(area) + Value(r.DelmarkAreal);
        }
    }
    return area;
}

double TXferevImport::MarkvandingAreal() {
    double area = 0;
    for (const TMarklisteRec& r : Records<TMarklisteRec>(kMark)) {
        if (r.Vanding == 1 && r.Termin == 1) {
            area += Value(r.DelmarkAreal);
        }
    }
    return area;
}

double TXferevImport::ReferenceAreal(int normGroupNo, int pldGroupNo, int term, bool strawRemoved,
                                     int32_t& pldGroup, int32_t& normGroup) {
    // Group numbers run from 1. A number outside the list, 0 included, makes at() throw
    // std::out_of_range. The codes behind the numbers are handed back to the caller even when no
    // row matches and the area stays missing.
    pldGroup = pldGroups_.at(static_cast<std::size_t>(pldGroupNo - 1));
    normGroup = normGroups_.at(static_cast<std::size_t>(normGroupNo - 1));
    double area = MissingFloat;
    for (const TMarklisteRec& r : Records<TMarklisteRec>(kMark)) {
        if ((r.HalmFjernet != 0) == strawRemoved && r.Termin == term && r.GdnNormGrp == normGroup &&
            r.PLDAfgrKode == pldGroup) {
            area = Value(area) + Value(r.DelmarkAreal);
        }
    }
    return area;
}

// Adds to sums the records of one table that have the given event type and flag, a record year
// from yearFrom to yearTo, and a period that overlaps from..to. Both ranges include their ends.
// The record year is tested apart from the dates, and a record without two valid dates never
// counts. Sums is added to and not reset, so windows can be combined.
void TXferevImport::Window(int table, int eventType, int flag, int yearFrom, int yearTo, double from,
                           double to, Sums& sums) {
    for (const THusDGoednRec& r : Records<THusDGoednRec>(table)) {
        double start = 0, end = 0;
        if (r.HaendType != eventType || r.AndenOrgGdn != flag || r.Aar < yearFrom || r.Aar > yearTo ||
            !Days(r.StartDato, start) || !Days(r.SlutDato, end) || end < from || start > to) {
            continue;
        }
        // The days the record and the window share, both ends included. A record from 25 July to 5
        // August in a window starting 1 August counts 5 days. The amounts are thus used as figures
        // per day. The overlap test above ensures at least 1.
        const double days = std::min(to, end) - std::max(from, start) + 1;
        sums.any = true;
        sums.n += days * Value(r.NKg);
        sums.p += days * Value(r.PKg);
        sums.k += days * Value(r.KKg);
        sums.mg += days * Value(r.MgKg);
        sums.s += days * Value(r.SKg);
        sums.cu += days * Value(r.CuKg);
        sums.zn += days * Value(r.ZnKg);
        sums.de += days * Value(r.AntalDE);
        // Per cent turned into kilograms of nitrogen, so that Finish can divide by the nitrogen
        // sum and get a weighted average.
        sums.udn += days * Value(r.NKg) * Value(r.UdnyttelsesKrav) / 100;
        sums.eft += days * Value(r.NKg) * Value(r.EftervirkningsKrav) / 100;
    }
}

bool TXferevImport::Finish(const Sums& s, bool absolute, TManureTotals& t) const {
    // Resetting first means a caller that gets false sees zero amounts and missing requirements,
    // with nothing left from an earlier query.
    t = TManureTotals();
    if (!s.any) {
        return false;
    }
    // The missing marker must come through unchanged, so it is tested before the sign is removed.
    const auto a = [absolute](double x) { return absolute && !IsMissingFloat(x) ? std::fabs(x) : x; };
    t.N = a(s.n);
    t.P = a(s.p);
    t.K = a(s.k);
    t.Mg = a(s.mg);
    t.S = a(s.s);
    t.Cu = a(s.cu);
    t.Zn = a(s.zn);
    t.NPrDE = a(s.de != 0 ? s.n / s.de : MissingFloat);
    // An average weighted by nitrogen: for equal periods, 100 kg at 70 per cent and 300 kg at 50
    // per cent give 220 / 400 * 100 = 55. Without nitrogen there is nothing to divide by and the
    // requirement stays missing.
    t.UdnKrav = a(s.n != 0 ? s.udn / s.n * 100 : MissingFloat);
    t.EftVirkKrav = a(s.n != 0 ? s.eft / s.n * 100 : MissingFloat);
    return true;
}

namespace {
double Day(int y, int m, int d) {
    return EncodeDate(y, m, d);
}
} // namespace

// Sums events of type 3 in the trade table from 1 August of the year before to 30 September of the
// harvest year. Kind and type make no difference; signs are kept.
bool TXferevImport::ManureHarvestYear(int /*kind*/, int /*type*/, TManureTotals& totals) {
    const int y = year_;
    Sums s;
    Window(kHandel, 3, 0, y - 1, y, Day(y - 1, 8, 1), Day(y, 9, 30), s);
    return Finish(s, false, totals);
}

bool TXferevImport::ManureCalendarYear(int kind, int type, TManureTotals& totals) {
    const int y = year_;
    // Kind 2 selects records with the flag set, any other kind those without it. Type 2 below
    // passes 0 whatever the kind.
    const int flag = kind == 2 ? 1 : 0;
    Sums s;
    switch (type) {
    case 1:
        Window(kHusdyr, 1, flag, y - 1, y, Day(y, 1, 1), Day(y, 12, 31), s);
        break;
    case 2:
        Window(kHusdyr, 4, 0, y - 1, y, Day(y, 1, 1), Day(y, 12, 31), s);
        break;
    case 3:
    case 5: {
        // The stock on 31 July, then everything that happened to it until the new year.
        const int from = type == 3 ? y - 1 : y;
        Window(kHusdyr, 5, flag, from, from, Day(from, 7, 31), Day(from, 7, 31), s);
        for (int event = 0; event <= 7; ++event) {
            if (event != 6) {
                Window(kHusdyr, event, flag, from, from + 1, Day(from, 8, 1), Day(from, 12, 31), s);
            }
        }
        break;
    }
    default:
        // Types without a case have no window, so the empty sums make Finish return false.
        return Finish(s, false, totals);
    }
    return Finish(s, false, totals);
}

bool TXferevImport::ManureAutumn(int kind, int type, TManureTotals& totals) {
    const int y = year_;
    const int flag = kind == 2 ? 1 : 0;
    // For harvest year 2020, type 4 covers August to December 2019 with record year 2020; other
    // types cover the same months of 2020 with record year 2021. The record year is thus the one
    // after the calendar year of the dates.
    const int from = type == 4 ? y - 1 : y;
    Sums s;
    Window(kHusdyr, 3, flag, from + 1, from + 1, Day(from, 8, 1), Day(from, 12, 31), s);
    return Finish(s, true, totals);
}

// Takes records whose own year is the harvest year, from 1 August of the year before to 31
// December, whatever kind and type are. As in ManureAutumn, totals are returned without sign, so
// amounts booked as negative come out positive.
bool TXferevImport::ManureApplied(int /*kind*/, int /*type*/, TManureTotals& totals) {
    const int y = year_;
    Sums s;
    Window(kHusdyr, 3, 0, y, y, Day(y - 1, 8, 1), Day(y, 12, 31), s);
    return Finish(s, true, totals);
}

} // namespace kv
