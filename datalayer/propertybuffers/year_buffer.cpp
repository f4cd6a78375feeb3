// Year buffers: per-year reading, writing, scanning and the links' upkeep on delete.
#include "datalayer/propertybuffers/year_buffer.h"

#include <algorithm>
#include <cstring>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/db_buffer.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Holds a table's rows as one sub-buffer per year in years_, sorted by year, and fills a year the
// first time it is asked for. YearBuffer is the gate to a year: it makes the entry, hands the year
// to Load through loadYear_, and Load files the rows read into the entry. Writes go through the
// sub-buffer's SQL methods; after a success the cached first and last year are dropped, links are
// kept in step and subscribers are told unless an update is in progress. Links between buffers are
// 1-based positions, so a removal has to renumber the links that other buffers hold.
TConnVar ConnectionFor(ODBCTableNo table) {
    return NormEnv().Connections ? NormEnv().Connections->TableToODBCNiv(table, GetNiveau()) : nullptr;
}

} // namespace

// Answers nullptr both for a negative slot, such as the -1 the base hooks give for "none", and for
// a slot whose buffer is not a year buffer, so callers test the result before use.
TDBBYear* YearBufferOf(int32_t slot) {
    return slot < 0 ? nullptr : dynamic_cast<TDBBYear*>(BufferVar(slot));
}

TDBBYear::TDBBYear(ODBCTableNo table, std::string yearColumn)
    : TDBOptBuf(ConnectionFor(table), table, ODBCTablePrefixes[table]), yearColumn_(std::move(yearColumn)),
      loadYear_(MissingInt), cachedFirstYear_(MissingInt), cachedLastYear_(MissingInt), scanYear_(MissingInt) {
    // Looked up through the member, since the parameter was moved from in the initialiser list.
    yearOffset_ = static_cast<int32_t>(ColumnOf(Layout(), yearColumn_.c_str()).Offset);
    // The year buffer's own table stays empty: its rows live in the sub-buffers.
    ReleaseStatement();
}

TDBBYear::~TDBBYear() {
    while (!years_.empty())
        years_.pop_back();
}

void TDBBYear::SetFindKey(std::initializer_list<const char*> columns) {
    findKey_ = std::make_unique<TColumnKey>(Layout(), columns);
}

// Two things can be absent: the connection variable itself and the connection it points to. Both
// are tested before a read or a write needs them.
void TDBBYear::CheckConnection() {
    TConnVar c = GetConnVar();
    if (c == nullptr || *c == nullptr)
        KvSysError(Format(NormEnv().Tr("¤0 Der er ikke givet en ODBC-forbindelse til årsbuffer for tabel %0:s"),
                          {GetTableName()}));
}

// Searches the ascending list and stops at the first later year, which is also the place to
// insert. With 2019 and 2021 held and 2020 asked for, the loop stops at 2021 with at = 1, and the
// new year goes between them.
TDBFSBuf& TDBBYear::YearBuffer(int32_t year) {
    size_t at = 0;
    for (; at < years_.size(); ++at) {
        if (years_[at].first == year)
            return *years_[at].second;
        if (years_[at].first > year)
            break;
    }
    auto sub = std::make_unique<TDBFSBuf>(GetConnVar(), GetTableNo(), GetName() + IntToStr(year));
    sub->ReleaseStatement();
    // Refers to the heap object, not the list entry, so it stays valid when nested calls insert
    // other years. The handler below finds the entry by this address for the same reason: its
    // place in the list may have moved.
    TDBFSBuf& result = *sub;
    // The entry must be in the list before Load runs, because Distribute calls YearBuffer again
    // for the same year; without it that call would start another load, and so on without end.
    years_.insert(years_.begin() + static_cast<std::ptrdiff_t>(at), {year, std::move(sub)});
    loadYear_ = year;
    try {
        Load();
        // Sons come after this year's own rows, since a link names a record by its position and
        // needs both sides in memory.
        if (Optimised()) {
            LoadSons(year);
            LinkSons(year);
        }
    } catch (...) {
        // A year that could not be read is not kept as an empty one: the next use tries again.
        std::erase_if(years_, [&](const auto& entry) { return entry.second.get() == &result; });
        throw;
    }
    return result;
}

// Takes its year from loadYear_, which YearBuffer sets just before the call. Rows are added to
// what the sub-buffer already holds, so it counts on a newly made, empty year.
void TDBBYear::Load() {
    if (IsMissingInt(loadYear_)) {
        if (NormEnv().Warning)
            NormEnv().Warning(Format(
                NormEnv().Tr("¤0 Ved indlæsning af poster til årsbufferen for %0:s er det aktuelle år ikke defineret."),
                {GetTableName()}));
        return;
    }
    // At other user levels nothing is read, and the year stays in the list as an empty one.
    if (NormEnv().UserLevel != 'E')
        return;
    CheckConnection();
    LoadYearRows("WHERE " + YearWhere(loadYear_) + " AND " + EjdWhere(), 1000);
    ResetYearCaches();
}

// The rows are read into a temporary buffer first and then spread over the years; the temporary
// buffer goes when the method ends.
void TDBBYear::LoadYearRows(const std::string& where, int32_t delta) {
    TDBBuffer rows(GetConnVar(), GetTableNo(), where.substr(0, 10), static_cast<uint16_t>(delta), Layer());
    rows.ReadODBC(where, delta);
    Distribute(rows);
    for (auto& [y, sub] : years_)
        sub->TrimCapacity();
}

void TDBBYear::Distribute(TDBBuffer& src) {
    const int32_t n = src.RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const void* row = src.GetRecPtr(i);
        // The year is taken from the row itself, not from loadYear_.
        TDBFSBuf& sub = YearBuffer(RecYear(row));
        // The first row must go through InitWithRec, which also starts the sub-buffer's link lists
        // with one entry; AddRec then extends them by one for each further row.
        if (sub.RecCount() == 0)
            sub.InitWithRec(row, 10);
        else
            sub.AddRec(row);
    }
}

// Answers a pointer to the stored record itself, where Get makes a copy. Positions run from 1 to
// the year's record count, and the year is read first if it is not held yet.
void* TDBBYear::RecForYear(int32_t index, int32_t year) {
    TDBFSBuf& sub = YearBuffer(year);
    if (index < 1 || index > sub.RecCount())
        throw EKvMissingData("Tabellen " + GetTableName() + " har ingen post " + IntToStr(index) + " for året " +
                             IntToStr(year));
    return sub.GetRecPtr(index);
}

void TDBBYear::Get(int32_t index, int32_t year, void* rec) {
    std::memcpy(rec, RecForYear(index, year), static_cast<size_t>(GetRecSize()));
}

int32_t TDBBYear::RecCountForYear(int32_t year) {
    // A missing year is answered here, because YearBuffer would otherwise add an entry for it and
    // Load would give its warning.
    return IsMissingInt(year) ? 0 : YearBuffer(year).RecCount();
}

std::span<const int32_t> TDBBYear::RecordsWithIntForYear(int32_t offset, int32_t value, int32_t year) {
    if (IsMissingInt(year))
        return {};
    return YearBuffer(year).RecordsWithInt(offset, value);
}

// Answers true when nothing was found, with index 0 and rec left as it was. On a match it answers
// false, and rec, which came in with only the year and key columns needed, is overwritten with the
// whole stored record.
bool TDBBYear::Find(void* rec, int32_t& index) {
    index = 0;
    const int32_t year = RecYear(rec);
    if (IsMissingInt(year))
        return true;
    TDBFSBuf& sub = YearBuffer(year);
    index = findKey_ ? FirstMatching(sub, *findKey_, rec) : 0;
    if (index == 0)
        return true;
    std::memcpy(rec, sub.GetRecPtr(index), static_cast<size_t>(GetRecSize()));
    return false;
}

// Forgets all years and cached limits, so the next use of a year reads it from the database again.
void TDBBYear::Clear() {
    while (!years_.empty())
        years_.pop_back();
    cachedFirstYear_ = cachedLastYear_ = loadYear_ = MissingInt;
    TDBOptBuf::Clear();
    ReleaseStatement();
}

bool TDBBYear::AutoNotify() {
    return std::any_of(years_.begin(), years_.end(), [](auto& y) { return y.second->AutoNotify(); });
}

void TDBBYear::ClearModified() {
    for (auto& [y, sub] : years_)
        sub->ClearModified();
}

std::string TDBBYear::YearWhere(int32_t year) {
    return yearColumn_ + " = " + IntToStr(year);
}

// A harvest year runs from 1 August of the year before to 31 July, both days included: 2020 gives
// 2019-08-01 to 2020-07-31. This is for a year column that holds dates, where YearWhere compares a
// plain number.
std::string TDBBYear::HarvestYearWhere(int32_t year) {
    std::string d1, d2;
    ODBCdbCl* db = GetConnVar() != nullptr ? GetConnVar()->get() : nullptr;
    const TDateRec from{static_cast<int16_t>(year - 1), 8, 1}, to{static_cast<int16_t>(year), 7, 31};
    if (db != nullptr) {
        db->SQLDate(from, d1);
        db->SQLDate(to, d2);
    } else {
        // Without a connection to write the dates, the ODBC date escape is used, for example {d
        // '2019-08-01'} for 2020.
        d1 = Format("{d '%.4d-08-01'}", {year - 1});
        d2 = Format("{d '%.4d-07-31'}", {year});
    }
    return yearColumn_ + " >= " + d1 + " AND " + yearColumn_ + " <= " + d2;
}

// Limits a statement to the current property; the column name is built from the table's own
// prefix.
std::string TDBBYear::EjdWhere() {
    return std::string(Layout().Prefix) + "_EJENDOM_ID = " + SQLQuote(GetKilde('E'));
}

void TDBBYear::ResetYearCaches() {
    cachedFirstYear_ = cachedLastYear_ = MissingInt;
}

// Asks the database for the lowest or highest year of the property and keeps the answer until
// ResetYearCaches. MissingInt also stands for "not asked yet", so a property without rows is asked
// about again at each call.
int32_t TDBBYear::CachedYear(bool first) {
    TConnVar c = GetConnVar();
    if (c == nullptr || *c == nullptr)
        return MissingInt;
    // A reference to the member, so the row handler below fills the cache directly.
    int32_t& cached = first ? cachedFirstYear_ : cachedLastYear_;
    if (IsMissingInt(cached)) {
        ODBCSTMT stmt(**c);
        if (!stmt.Succeeded())
            throw EKvFatalErr(first ? Format(NormEnv().Tr("¤0 Kunne ikke åbne ODBC-markør til årsbuffer for tabel %0:s"),
                                             {GetTableName()})
                                    : "Kunne ikke åbne ODBC-markør til årsbuffer for tabel " + GetTableName());
        std::vector<uint8_t> rec(static_cast<size_t>(GetRecSize()));
        // The first row alone: the file is read no further.
        stmt.SQLSelectEach(GetTableNo(), rec.data(),
                           "WHERE " + EjdWhere() + " ORDER BY " + yearColumn_ + (first ? " ASC" : " DESC"),
                           [&] {
                               cached = RecYear(rec.data());
                               return false;
                           });
    }
    return cached;
}

int32_t TDBBYear::FirstYear() {
    return CachedYear(true);
}

int32_t TDBBYear::LastYear() {
    return CachedYear(false);
}

// Starts a scan over the modified records of all years. Its place is kept in scanYear_ and
// scanIndex_, so a buffer can run one such scan at a time, and this call must come before
// NextModifiedAll.
void TDBBYear::FirstModifiedAll(void* rec, int32_t& index, int32_t& year) {
    scanYear_ = FirstYear();
    scanIndex_ = 1;
    NextModifiedAll(rec, index, year);
}

// Continues from the stored place and leaves index and year as MissingInt when no more is found.
// If 2018 has 3 records and number 3 was just given, scanIndex_ is 4; the count 3 is below that,
// so the scan goes on with 2019 from record 1.
void TDBBYear::NextModifiedAll(void* rec, int32_t& index, int32_t& year) {
    index = year = MissingInt;
    if (IsMissingInt(FirstYear()))
        return;
    const int32_t last = LastYear();
    // Years between the first and last are visited even if not held yet, which makes YearBuffer
    // read them.
    for (int32_t y = scanYear_; !IsMissingInt(y) && y <= last; ++y) {
        TDBFSBuf& sub = YearBuffer(y);
        if (sub.RecCount() >= scanIndex_) {
            int32_t i = MissingInt;
            if (scanIndex_ == 1)
                sub.FirstModified(rec, i);
            else
                sub.NextModified(rec, i);
            if (!IsMissingInt(i)) {
                index = i;
                year = y;
                scanYear_ = y;
                scanIndex_ = i + 1;
                return;
            }
        }
        scanIndex_ = 1;
    }
}

void TDBBYear::YearChanged() {
    ContentChanged();
    ResetYearCaches();
    if (!IsUpdating())
        Notify();
}

// The caller's year picks the sub-buffer; it is not compared with the year inside rec.
bool TDBBYear::InsertForYear(const void* rec, int32_t year) {
    CheckConnection();
    TDBFSBuf& sub = YearBuffer(year);
    const bool done = sub.SQLInsert(rec);
    if (done) {
        // Sub-buffers only append, so the new record's position is the count after the insert.
        const int32_t position = sub.RecCount();
        ContentChanged();
        ResetYearCaches();
        if (Optimised()) {
            FatherAdded(position, year);
            if (sub.Linked)
                LinkNewSon(position, year);
        }
        // Told only now, after the links are in place, so that subscribers can already follow
        // them. This is why the steps of YearChanged are written out here.
        if (!IsUpdating())
            Notify();
    }
    Notifier().Changed();
    return done;
}

// Brings another buffer's links in line after record index of this buffer was removed. With index
// 3, a link to 3 is erased, 5 becomes 4, and 2 stays. sonLists is true when the other buffer is
// the father, whose son lists point here, and false for a son.
void TDBBYear::RemoveLinksTo(TDBBYear& other, int32_t year, int32_t index, bool sonLists) {
    TDBFSBuf& sub = other.YearBuffer(year);
    for (int32_t i = 1; i <= sub.RecCount(); ++i) {
        auto& links = sonLists ? sub.SonLinks(i) : sub.FatherLinks(i);
        // Runs backwards so that erasing an entry does not make the loop skip the next one.
        for (size_t k = links.size(); k-- > 0;) {
            if (links[k].Buffer != SelfRef())
                continue;
            if (links[k].Position == index)
                links.erase(links.begin() + static_cast<std::ptrdiff_t>(k));
            else if (!IsMissingInt(links[k].Position) && links[k].Position > index)
                --links[k].Position;
        }
    }
}

bool TDBBYear::DeleteForYear(int32_t index, int32_t year) {
    CheckConnection();
    TDBFSBuf& sub = YearBuffer(year);
    bool done = false;
    if (index >= 1 && index <= sub.RecCount()) {
        // Links first: the database delete below removes the record and its own lists.
        std::vector<uint8_t> stored(static_cast<uint8_t*>(sub.GetRecPtr(index)),
                                    static_cast<uint8_t*>(sub.GetRecPtr(index)) + GetRecSize());
        // Links in other buffers are changed only after this succeeds; a refused delete leaves the
        // positions, and so the links, as they were.
        done = sub.SQLDelete(index);
        if (done) {
            if (Optimised()) {
                for (int32_t s = 1; s <= SonCount(); ++s)
                    if (TDBBYear* son = YearBufferOf(SonRef(s)))
                        RemoveLinksTo(*son, year, index, false);
                if (sub.Linked)
                    if (TDBBYear* father = YearBufferOf(FatherRef()))
                        RemoveLinksTo(*father, year, index, true);
            }
            YearChanged();
        }
    }
    Notifier().Changed();
    return done;
}

bool TDBBYear::UpdateForYear(const void* rec, int32_t index, int32_t year) {
    CheckConnection();
    TDBFSBuf& sub = YearBuffer(year);
    bool done = false;
    if (index >= 1 && index <= sub.RecCount()) {
        // Must be decided before the update, while the sub-buffer still holds the old record to
        // compare the father key with.
        const bool relink = Optimised() && sub.Linked && FatherKeyChanged(rec, sub.GetRecPtr(index));
        done = sub.SQLUpdate(rec, index);
        if (done) {
            if (relink) {
                // Only this record's links to its old father go; the father's other sons keep theirs.
                for (const TYearLink& f : sub.FatherLinks(index))
                    if (TDBBYear* father = YearBufferOf(f.Buffer); father != nullptr && !IsMissingInt(f.Position)) {
                        auto& sons = father->YearBuffer(year).SonLinks(f.Position);
                        // A father's list can hold sons from several buffers, so position alone
                        // would not identify this record.
                        std::erase_if(sons, [&](const TYearLink& l) { return l.Buffer == SelfRef() && l.Position == index; });
                    }
                // GetFather answers the first link that fits, so an old entry left here would hide
                // the new father.
                sub.FatherLinks(index).clear();
                LinkNewSon(index, year);
            }
            YearChanged();
        }
    }
    Notifier().Changed();
    return done;
}

bool TDBBYear::MoveForYear(const void* rec, int32_t index, int32_t year, int32_t newYear) {
    CheckConnection();
    TDBFSBuf& from = YearBuffer(year);
    // Both years are fetched before the database is changed. If the new year were first read after
    // the update, it would already contain the moved row, and the append below would add it twice.
    TDBFSBuf& to = YearBuffer(newYear);
    bool done = false;
    // Optimised tables are refused with false, as nothing here moves or renumbers links.
    if (!Optimised() && index >= 1 && index <= from.RecCount()) {
        done = from.SQLUpdateUnik(rec, index);
        if (done) {
            // Copied out first, because TakeOutRec removes the record this data lies in.
            std::vector<uint8_t> moved(static_cast<uint8_t*>(from.GetRecPtr(index)),
                                       static_cast<uint8_t*>(from.GetRecPtr(index)) + GetRecSize());
            from.TakeOutRec(index);
            to.AppendModifiedRec(moved.data());
            YearChanged();
        }
    }
    Notifier().Changed();
    return done;
}

// Answers the position of the record's father in buffer fatherRef for the same year, or MissingInt
// when it has none. Wrong use, such as a table without links or an index outside the year, is an
// error and not a missing answer.
int32_t TDBBYear::GetFather(int32_t fatherRef, int32_t index, int32_t year) {
    TDBFSBuf& sub = YearBuffer(year);
    TDBBYear* father = YearBufferOf(fatherRef);
    if (!Optimised())
        KvSysError(Format(NormEnv().Tr("¤0 Denne tabel er endnu ikke optimeret: %0:s"), {GetName()}));
    if (father == nullptr || !father->Optimised())
        KvSysError(Format(NormEnv().Tr("¤0 Faderen er endnu ikke optimeret: %0:s"),
                          {father ? father->GetName() : std::string()}));
    if (index < 1 || index > sub.RecCount())
        KvSysError(Format(NormEnv().Tr("¤0 Indeksering af eget index i GetFather-funktion er ulovligt: %0:s Index: %1:d"),
                          {GetName(), index}));
    // Reading the father's year runs its LoadSons and LinkSons hooks, which is how the links of
    // this year get made when they are not there yet.
    if (!sub.Linked)
        father->YearBuffer(year);
    for (const TYearLink& l : sub.FatherLinks(index))
        if (l.Buffer == fatherRef)
            return l.Position;
    return MissingInt;
}

// Counts only the links to sonRef, from 1. With links to buffers 4, 5 and 4, asking for n = 2 in
// buffer 4 gives the third link. Unlike GetFather, a table without links gives only an information
// message and MissingInt.
int32_t TDBBYear::GetSon(int32_t sonRef, int32_t index, int32_t n, int32_t year) {
    TDBFSBuf& sub = YearBuffer(year);
    if (index < 1 || index > sub.RecCount())
        KvSysError(Format(NormEnv().Tr("¤0 Indeksering af eget index i GetSon-funktion er ulovligt: %0:s Index: %1:d"),
                          {GetName(), index}));
    if (!Optimised()) {
        if (NormEnv().Information)
            NormEnv().Information(Format(NormEnv().Tr("¤0 Denne tabel er endnu ikke optimeret: %0:s"), {GetName()}));
        return MissingInt;
    }
    TDBBYear* son = YearBufferOf(sonRef);
    if (son == nullptr || !son->Optimised())
        KvSysError(Format(NormEnv().Tr("¤0 Sønnen er endnu ikke optimeret: %0:s"), {son ? son->GetName() : std::string()}));
    int32_t seen = 0;
    for (const TYearLink& l : sub.SonLinks(index))
        if (l.Buffer == sonRef && ++seen == n)
            return l.Position;
    return MissingInt;
}

// Lets a caller use the link hooks on whichever year buffer it has; a table that is not optimised
// ignores the call.
void TDBBYear::TryLinkToFathers(int32_t year) {
    if (Optimised())
        LinkToFathers(year);
}

void TDBBYear::TryLinkNewFather(int32_t fatherIndex, int32_t year) {
    if (Optimised())
        LinkNewFather(fatherIndex, year);
}

} // namespace kv
