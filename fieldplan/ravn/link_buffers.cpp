// GetId of the link tables.
#include "fieldplan/ravn/link_buffers.h"

#include <algorithm>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/record_field.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

namespace {

// Hands out ids and sequence numbers by searching a link table linearly and adding a row when
// asked to. A table class supplies nothing but a shape, and the base constructor turns its column
// names into byte offsets, so GetId works on raw records without knowing the table. GetId matches
// first on the group columns, then on the item column, and forms a new id from the group's highest
// sequence number. That number is held in counter_ beside a copy of the last record asked for, and
// the two must change together. A run of calls for one group therefore counts its rows once.
uint32_t OffsetOf(const TTableLayout& layout, const char* column) {
    return ColumnOf(layout, column).Offset;
}

} // namespace

// Layout() comes from the base class, which is constructed before the members, so the initialisers
// may call it. Catchment and year are taken by position, as the first two columns of the layout,
// while the remaining offsets are found by name. A table whose layout starts with other columns
// would get wrong ids without any error here.
TDBBLinkTable::TDBBLinkTable(ODBCTableNo table, const TLinkShape& shape)
    : TDBBKONVTables(table), group_(Layout(), shape.Group), item_(Layout(), {shape.Item}),
      oplandNr_(Layout().Columns[0].Offset), hostAar_(Layout().Columns[1].Offset),
      running_(OffsetOf(Layout(), shape.Running)), result_(OffsetOf(Layout(), shape.Result)),
      id_(OffsetOf(Layout(), shape.IdColumn)),
      zero_(shape.ZeroColumn ? OffsetOf(Layout(), shape.ZeroColumn) : 0),
      hasZero_(shape.ZeroColumn != nullptr), kind_(shape.Kind), limit_(shape.Limit),
      cachedGroup_(static_cast<size_t>(Layout().RecordSize)) {
    // The buffer has the size of a whole record because Matches reads the group columns at their
    // record offsets.
    InitRecord(Catalogue(), table, cachedGroup_.data());
}

// Offsets are byte offsets from the start of the record, and the column there must be a 32-bit
// integer.
int32_t TDBBLinkTable::Int(const void* rec, uint32_t offset) const {
    return ReadRecordField<int32_t>(static_cast<const char*>(rec) + offset);
}

void TDBBLinkTable::SetInt(void* rec, uint32_t offset, int32_t value) const {
    WriteRecordField(static_cast<char*>(rec) + offset, value);
}

int32_t TDBBLinkTable::GetId(void* rec, int32_t propertyNo, bool create, int32_t fieldNo) {
    // A changed group means that counter_ belongs to other rows and has to be counted again. The
    // comparison covers the group columns alone, so a record with another item in the same group
    // keeps the counter.
    const bool counting = !group_.Matches(rec, cachedGroup_.data());
    if (counting) {
        // The copy is needed because rec belongs to the caller, who may reuse it for the next key.
        std::copy_n(static_cast<const uint8_t*>(rec), cachedGroup_.size(), cachedGroup_.begin());
        counter_ = 0;
    }
    int32_t result = 0;
    const int32_t n = RecCount();
    // Record numbers start at 1.
    for (int32_t i = 1; i <= n; ++i) {
        const void* row = GetRecPtr(i);
        if (!group_.Matches(row, rec))
            continue;
        // The first matching row with a positive result wins; a later match replaces a result of 0
        // or below, but not a positive one.
        if (result <= 0 && item_.Matches(row, rec))
            result = Int(row, result_);
        // While counting, the scan must run to the end even after a hit, since a later row may
        // hold the highest sequence number. With rows 1, 2 and 5 in the group counter_ becomes 5,
        // so the next row gets 6 and gaps are not filled. With a counter already known, the scan
        // can stop at the hit.
        if (counting)
            counter_ = std::max(counter_, Int(row, running_));
        else if (result > 0)
            break;
    }
    if (result != 0 || !create)
        return result;
    // The counter moves on without a new scan, so rows of the cached group must be added through
    // GetId for the next number to be right.
    ++counter_;
    // With a limit of 99 the 99th row is still created and the next request gives -2. A limit of 0
    // switches the check off.
    if (limit_ > 0 && counter_ > limit_)
        return -2;
    const int32_t opland = Int(rec, oplandNr_);
    const int32_t year = Int(rec, hostAar_);
    int64_t id = 0;
    // Property and Sub ids contain the new sequence number. A FieldBound id is made from the
    // property's and the field's numbers instead, so rows of the same field share it. A Sample id
    // uses both numbers and the sequence number. The sum is kept in 64 bits until it has been
    // checked against the 32-bit column.
    switch (kind_) {
    case TLinkIdKind::Property:
        id = RavnPropertyId(opland, year, counter_);
        break;
    case TLinkIdKind::Sub:
        id = RavnSubId(opland, year, propertyNo, counter_);
        break;
    case TLinkIdKind::FieldBound:
        id = RavnSubId(opland, year, propertyNo, fieldNo);
        break;
    case TLinkIdKind::Sample:
        id = RavnSampleId(opland, year, propertyNo, fieldNo, counter_);
        break;
    }
    // Mended: a product beyond 32 bits wrapped or ended the run; it is refused here instead.
    if (!RavnIdFits(id))
        return RavnIdOverflow;
    // The caller's record is completed in place and then inserted, so after a successful create
    // rec holds the new row, including its id.
    SetInt(rec, running_, counter_);
    SetInt(rec, id_, static_cast<int32_t>(id));
    if (hasZero_)
        SetInt(rec, zero_, 0);
    Insert(rec);
    // Read back from rec because the result column differs by table: it can be the id just written
    // or the sequence number.
    return Int(rec, result_);
}

// The group is catchment and year alone, so the 99 numbers are shared by the properties of one
// catchment in one year. The id column is also the result column, which makes GetId answer the
// full id.
TDBBKonvTabEjendom::TDBBKonvTabEjendom()
    : TDBBLinkTable(LK_EJENDOM, {{"L2EJD_OPLNR", "L2EJD_HOSTAAR"},
                                 "L2EJD_EJENDOM_ID",
                                 "L2EJD_EJD_LBNR",
                                 "L2EJD_EJDID",
                                 TLinkIdKind::Property,
                                 "L2EJD_EJDID",
                                 99,
                                 nullptr}) {}

// The property is part of the group here, so the numbering starts again at 1 for another property.
// The same pattern holds for the three tables that follow.
TDBBKonvTabMark::TDBBKonvTabMark()
    : TDBBLinkTable(LK_MARK, {{"L2MRK_OPLNR", "L2MRK_HOSTAAR", "L2MRK_EJENDOM_ID"},
                              "L2MRK_DELMARK_ID",
                              "L2MRK_MRK_LBNR",
                              "L2MRK_MRKID",
                              TLinkIdKind::Sub,
                              "L2MRK_MRKID",
                              99,
                              nullptr}) {}

TDBBKonvTabGdnLager::TDBBKonvTabGdnLager()
    : TDBBLinkTable(LK_GDNLAGER, {{"L2GDL_OPLNR", "L2GDL_HOSTAAR", "L2GDL_EJENDOM_ID"},
                                  "L2GDL_GDNLAGER_ID",
                                  "L2GDL_LAGER_LBNR",
                                  "L2GDL_LAGERID",
                                  TLinkIdKind::Sub,
                                  "L2GDL_LAGERID",
                                  99,
                                  nullptr}) {}

TDBBKonvTabHusDyrHold::TDBBKonvTabHusDyrHold()
    : TDBBLinkTable(LK_HUSDYRHOLD, {{"L2HDH_OPLNR", "L2HDH_HOSTAAR", "L2HDH_EJENDOM_ID"},
                                    "L2HDH_HUSDYRHOLD_ID",
                                    "L2HDH_HUSD_LBNR",
                                    "L2HDH_HUSDID",
                                    TLinkIdKind::Sub,
                                    "L2HDH_HUSDID",
                                    99,
                                    nullptr}) {}

TDBBKonvTabGdnAftale::TDBBKonvTabGdnAftale()
    : TDBBLinkTable(LK_GDNAFTALE, {{"L2GDA_OPLNR", "L2GDA_HOSTAAR", "L2GDA_EJENDOM_ID"},
                                   "L2GDA_HUSDGDNHAEND_ID",
                                   "L2GDA_AFTALE_LBNR",
                                   "L2GDA_AFTALID",
                                   TLinkIdKind::Sub,
                                   "L2GDA_AFTALID",
                                   99,
                                   nullptr}) {}

// The result column is the running number, not the id: GetId answers 1, 2, 3 within a field, while
// L2UDB_MRKID receives the id shared by that field's rows. No limit is needed because the running
// number is not packed into the id.
TDBBKonvTabUdbytte::TDBBKonvTabUdbytte()
    : TDBBLinkTable(LK_UDBYTTE, {{"L2UDB_OPLNR", "L2UDB_HOSTAAR", "L2UDB_EJENDOM_ID", "L2UDB_DELMARK_ID"},
                                 "L2UDB_UDBYTTE_TYPE",
                                 "L2UDB_UDB_LBNR",
                                 "L2UDB_UDB_LBNR",
                                 TLinkIdKind::FieldBound,
                                 "L2UDB_MRKID",
                                 0,
                                 "L2UDB_MARKAFGR_ID"}) {}

TDBBKonvTabBehandling::TDBBKonvTabBehandling()
    : TDBBLinkTable(LK_BEHANDLING, {{"L2BEH_OPLNR", "L2BEH_HOSTAAR", "L2BEH_EJENDOM_ID", "L2BEH_DELMARK_ID"},
                                    "L2BEH_BEHANDL_ID",
                                    "L2BEH_BEH_LBNR",
                                    "L2BEH_BEH_LBNR",
                                    TLinkIdKind::FieldBound,
                                    "L2BEH_MRKID",
                                    0,
                                    nullptr}) {}

TDBBKonvTabGdnUdbringning::TDBBKonvTabGdnUdbringning()
    : TDBBLinkTable(LK_GDNUDBRINGNING,
                    {{"L2GDU_OPLNR", "L2GDU_HOSTAAR", "L2GDU_EJENDOM_ID", "L2GDU_DELMARK_ID"},
                     "L2GDU_HUSDGDNHAEND_ID",
                     "L2GDU_UDBR_LBNR",
                     "L2GDU_UDBR_LBNR",
                     TLinkIdKind::FieldBound,
                     "L2GDU_MRKID",
                     0,
                     nullptr}) {}

// Samples of one sub-field and year are told apart by their date, so two requests with the same
// date get the same id. The limit is 9, against 99 in the other tables whose ids contain the
// running number.
TDBBKonvTabJBProeve::TDBBKonvTabJBProeve()
    : TDBBLinkTable(LK_JORDBUNDSPROEVE,
                    {{"L2JBP_OPLNR", "L2JBP_HOSTAAR", "L2JBP_EJENDOM_ID", "L2JBP_MARK_ID", "L2JBP_DELMARKNR"},
                     "L2JBP_DATO",
                     "L2JBP_PROEVE_LBNR",
                     "L2JBP_PRID",
                     TLinkIdKind::Sample,
                     "L2JBP_PRID",
                     9,
                     nullptr}) {}

} // namespace kv
