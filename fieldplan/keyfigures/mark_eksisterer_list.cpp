// Rebuilding the existence lists of a harvest year.
#include "fieldplan/keyfigures/mark_eksisterer_list.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_messages.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

template <class T> T& Buf(ODBCTableNo table) {
    // A table that is not loaded gives a null buffer. Raising here lets the callers work with a
    // reference and no check of their own.
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("MarkX: tabellen ") + ODBCTableNames[table] + " er ikke indlæst");
    return *b;
}

std::string ReadErrorText() {
    // The texts are filled on first need, with an empty entry taken as the sign that this has not
    // happened yet.
    if (DbErrorTexts()[2].empty())
        FillDbErrorTexts();
    return DbErrorTexts()[2];
}

} // namespace

// recSize has to be the size of TMarkEksistererRow, as Get reads the stored bytes as that type.
TMarkEksistererList_KvBuffer::TMarkEksistererList_KvBuffer(int32_t recSize, bool notify, uint16_t block,
                                                           std::string_view name)
    : TKvBuffer(recSize, name, block), notify_(notify) {}

bool TMarkEksistererList_KvBuffer::Rebuild(int32_t year) {
    if (year == aar_)
        return false;
    Clear();
    // The numbers start over with each rebuild and are drawn only for rows that are kept, so row 1
    // has group 0, row 2 group 1 and so on.
    group_.Reset();
    aar_ = year;
    TDBBDelmark& subFields = Buf<TDBBDelmark>(M_DELMARK);
    TDBBMark& fields = Buf<TDBBMark>(M_MARK);
    TDBBDelmarkAar& subFieldYears = Buf<TDBBDelmarkAar>(M_DELMARKAAR);
    const int32_t n = subFields.RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        fr::TRec_M_DELMARK dmk;
        subFields.Get(i, &dmk);
        // This test comes before the field is looked up, so a sub-field outside the year is passed
        // over even when its field record is missing.
        if (!ExistsInYear(year, dmk.DMK_OPRETTET, dmk.DMK_NEDLAGT))
            continue;
        fr::TRec_M_MARK mar{};
        mar.MAR_ID = dmk.DMK_MARK_ID;
        int32_t index = 0;
        // Find answers true when there is no such record. On a hit it fills mar, whose number and
        // years are used below.
        if (fields.Find(&mar, index))
            throw EKvFatalErr(Format(
                Translate("¤0 %0:s%1:s%2:s. %3:s; Pos: %4:s"),
                {ReadErrorText(), "5", "a", RecordDump("MAR: ", M_MARK, &mar), std::to_string(index)}));
        // The field has a period of its own, so a sub-field that exists in the year still drops
        // out when its field does not.
        if (!ExistsInYear(year, mar.MAR_OPRETTET, mar.MAR_NEDLAGT))
            continue;
        fr::TRec_M_DELMARKAAR dma{};
        dma.DMA_DELMARK_ID = dmk.DMK_ID;
        // The search goes from year back to the year the sub-field was created, and the row keeps
        // the year it ended on. With year 2003 and the latest record from 2001, DelmarkAarAar is
        // 2001.
        if (subFieldYears.FindBackward(&dma, index, year, dmk.DMK_OPRETTET))
            throw EKvFatalErr(
                Format(Translate("¤0 %0:s%1:s%2:s. %3:s; Pos: %4:s; Fra: %5:s; Til: %6:s"),
                       {ReadErrorText(), "3", "a", RecordDump("DMK: ", M_DELMARK, &dmk),
                        std::to_string(index), std::to_string(year), std::to_string(dmk.DMK_OPRETTET)}));
        TMarkEksistererRow row{mar.MAR_ID, mar.MAR_MARKNR,  dmk.DMK_DELMARKNR,
                               dmk.DMK_ID, dma.DMA_HOSTAAR, group_.Next()};
        // The first row sets up the buffer. It passes n along, the upper bound of the row count,
        // since a sub-field gives at most one row.
        if (RecCount() == 0)
            InitWithRec(&row, n);
        else
            AddRec(&row);
    }
    // The count rises only when all rows are in place, and before the signal, so a listener that
    // compares counts sees the finished list as new.
    ++changeCount_;
    if (notify_)
        Notify();
    return true;
}

const TMarkEksistererRow& TMarkEksistererList_KvBuffer::Get(int32_t n) {
    // Positions count from 1. The reference returned points into the buffer and must not be kept
    // across a rebuild, which clears the rows.
    if (n < 1 || n > RecCount())
        throw ERangeError(Translate("¤0 TMarkEksisterer indekseret uden for lovligt område!"));
    return *static_cast<const TMarkEksistererRow*>(GetRecPtr(n));
}

TMarkAfgroedeEksistererList_KvBuffer::TMarkAfgroedeEksistererList_KvBuffer(int32_t recSize, bool notify,
                                                                           uint16_t block,
                                                                           std::string_view name)
    : TKvBuffer(recSize, name, block), notify_(notify) {}

bool TMarkAfgroedeEksistererList_KvBuffer::Rebuild(TMarkEksistererList_KvBuffer& fieldList) {
    // Both counts start at 0, so a field list that was never built gives nothing to do. Build the
    // field list first, then this one.
    if (sourceChangeCount_ == fieldList.ChangeCount())
        return false;
    Clear();
    group_.Reset();
    aar_ = fieldList.GetAar();
    TDBBMarkAfgr& crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    for (int32_t f = 1; f <= fieldList.RecCount(); ++f) {
        const TMarkEksistererRow& sub = fieldList.Get(f);
        // The crops are selected by the sub-field id they carry, found through its byte offset in
        // the record, and only within the list's year. A sub-field without crops adds no row.
        for (const int32_t i : crops.RecordsWithIntForYear(offsetof(fr::TRec_M_MARKAFGR, MAF_DELMARK_ID),
                                                           sub.DelmarkId, aar_)) {
            const auto* c = static_cast<const fr::TRec_M_MARKAFGR*>(crops.RecForYear(i, aar_));
            // The order of the values follows the struct, where DelmarkNr stands before MarkNr,
            // unlike in TMarkEksistererRow. All are int32_t, so the compiler would not notice a
            // swap. GroupNr is given in reading order, before the sort, and therefore need not
            // follow the final position.
            TMarkAfgroedeEksistererRow row{sub.MarkId,    sub.DelmarkNr,     sub.MarkNr,
                                           sub.DelmarkId, sub.DelmarkAarAar, c->MAF_ID,
                                           c->MAF_TERMIN, group_.Next(),     MissingInt};
            if (RecCount() == 0)
                InitWithRec(&row, 25);
            else
                AddRec(&row);
        }
    }
    Sort();
    // The count is taken over after the rows are built and sorted. An exception on the way leaves
    // the old count, and the next call builds again.
    sourceChangeCount_ = fieldList.ChangeCount();
    if (notify_)
        Notify();
    return true;
}

void TMarkAfgroedeEksistererList_KvBuffer::Sort() {
    const int32_t n = RecCount();
    auto at = [this](int32_t i) { return static_cast<TMarkAfgroedeEksistererRow*>(GetRecPtr(i)); };
    // Field number decides first, then sub-field number, then term: field 2, sub-field 1, term 2
    // comes before field 2, sub-field 2, term 1.
    auto less = [](const TMarkAfgroedeEksistererRow& a, const TMarkAfgroedeEksistererRow& b) {
        if (a.MarkNr != b.MarkNr)
            return a.MarkNr < b.MarkNr;
        if (a.DelmarkNr != b.DelmarkNr)
            return a.DelmarkNr < b.DelmarkNr;
        return a.Termin < b.Termin;
    };
    // Distinct keys have one sorted order, found in n log n; only equal keys need the exchange
    // sort itself, as it leaves them in an order of its own.
    std::vector<TMarkAfgroedeEksistererRow> sorted;
    sorted.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 1; i <= n; ++i)
        sorted.push_back(*at(i));
    std::sort(sorted.begin(), sorted.end(), less);
    // In sorted rows a neighbour is never smaller than the one before it, so "not less" can only
    // mean an equal key.
    const bool distinct = std::adjacent_find(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
                              return !less(a, b);
                          }) == sorted.end();
    if (distinct) {
        // Buffer positions count from 1 and the vector from 0.
        for (int32_t i = 1; i <= n; ++i)
            *at(i) = sorted[static_cast<size_t>(i - 1)];
        return;
    }
    // The buffer is still in its original order here, and the sorted copy is dropped. Equal keys
    // may trade places: from keys 2a, 2b, 1 the first pass swaps 2a with 1, giving 1, 2b, 2a,
    // where a stable sort would keep 2a ahead of 2b.
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i + 1; j <= n; ++j)
            if (less(*at(j), *at(i)))
                std::swap(*at(i), *at(j));
}

const TMarkAfgroedeEksistererRow& TMarkAfgroedeEksistererList_KvBuffer::Get(int32_t n) {
    if (n < 1 || n > RecCount())
        throw ERangeError(Translate("¤0 TMarkAfgroedeEksisterer indekseret uden for lovligt område!"));
    return *static_cast<const TMarkAfgroedeEksistererRow*>(GetRecPtr(n));
}

} // namespace kv
