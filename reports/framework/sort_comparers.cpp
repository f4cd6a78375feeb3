/*
 * Orders the records behind a list's untyped item pointers. The record comparers copy both records
 * out, then go key by key and return at the first key that differs, so a later key counts only on
 * a tie. SortList turns such a three-way result into the less-than that std::sort needs, and moves
 * the pointers, not the records.
 */
#include "reports/framework/sort_comparers.h"

#include "reports/framework/data_sets.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstring>

namespace kv::reports {

namespace {

// Copying the bytes makes the read independent of the pointer's alignment; Record must be
// trivially copyable.
template <class Record> Record Read(const void* p) {
    Record record;
    std::memcpy(&record, p, sizeof record);
    return record;
}

// Subtracts in 64 bits, because -2147483648 minus 1 would overflow int32_t.
int Difference(int32_t a, int32_t b) {
    const int64_t d = static_cast<int64_t>(a) - b;
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

const QCollator& DanishCollator() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Danish, QLocale::Denmark)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

} // namespace

int CompareDelmark(const void* a, const void* b) {
    const auto x = Read<DelMarkListeRec>(a), y = Read<DelMarkListeRec>(b);
    if (int d = Difference(x.Aar, y.Aar))
        return d;
    if (int d = Difference(x.MarkNr, y.MarkNr))
        return d;
    return Difference(x.DelmarkNr, y.DelmarkNr);
}

int CompareMarkAfgr(const void* a, const void* b) {
    const auto x = Read<MarkAfgrListeRec>(a), y = Read<MarkAfgrListeRec>(b);
    if (int d = Difference(x.Aar, y.Aar))
        return d;
    if (int d = Difference(x.Sortering1, y.Sortering1))
        return d;
    if (int d = Difference(x.Sortering2, y.Sortering2))
        return d;
    return Difference(x.Nr, y.Nr);
}

int CompareTextDanish(const std::string& a, const std::string& b) {
    return DanishCollator().compare(QString::fromStdString(a), QString::fromStdString(b));
}

// The looked-up text decides, not the Afgroede value, so two values with equal texts are ordered
// by Aar.
int CompareUdbytte(const void* a, const void* b, const DataSetList& texts) {
    const auto x = Read<PldAfgrOpgorelseRec>(a), y = Read<PldAfgrOpgorelseRec>(b);
    const QString crop1 = QString::fromStdString(texts.Text(x.Afgroede));
    const QString crop2 = QString::fromStdString(texts.Text(y.Afgroede));
    if (int d = DanishCollator().compare(crop1, crop2))
        return d;
    return Difference(x.Aar, y.Aar);
}

void SortList(kv_list& list, const std::function<int(const void*, const void*)>& compare) {
    if (list.items == nullptr || list.count <= 1)
        return;
    // Runs before the sort starts, since the comparers copy from each pointer without testing it.
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] == nullptr)
            EmptyItemError(i);
    // std::sort is not stable: items that compare as 0 may end up in either order.
    std::sort(list.items, list.items + list.count,
              [&](const void* a, const void* b) { return compare(a, b) < 0; });
}

} // namespace kv::reports
