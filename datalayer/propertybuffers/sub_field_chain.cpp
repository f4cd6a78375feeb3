// Making and keeping the links of the sub-field chain.
#include "datalayer/propertybuffers/sub_field_chain.h"

#include <cstring>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_messages.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Links the rows of one year to their father rows, down the chain M_DELMARKAAR, M_MARKAFGR,
// M_BEHANDLING, M_MARKFORBRUGSPAKKE and, below that, both M_MARKFORBRUG and M_PROBLEM. A link is
// kept on both sides as 1-based positions: AddSonLink in the father's sub-buffer, AddFatherLink in
// the son's. LinkToFathers links a whole year, LinkNewFather and LinkNewSon a single added row.
// Tables know each other by slot number and are looked up at each use; a negative slot, or a
// buffer of another class, counts as no relative.
TDBBChainYear* ChainOf(int32_t slot) {
    return slot < 0 ? nullptr : dynamic_cast<TDBBChainYear*>(BufferVar(slot));
}

} // namespace

TDBBChainYear::TDBBChainYear(ODBCTableNo table, const char* yearColumn, const char* idColumn,
                             const char* fatherKeyColumn, ODBCTableNo fatherTable, std::vector<ODBCTableNo> sonTables)
    : TDBBYearTable(table, yearColumn, {idColumn, yearColumn}), self_(SlotOfTable(table)),
      idOffset_(static_cast<int32_t>(ColumnOf(Layout(), idColumn).Offset)) {
    // TDBBDelmarkAar, the top of the chain, passes nullptr here; its fatherTable argument is then
    // not used.
    if (fatherKeyColumn != nullptr) {
        fatherKeyOffset_ = static_cast<int32_t>(ColumnOf(Layout(), fatherKeyColumn).Offset);
        father_ = SlotOfTable(fatherTable);
    }
    for (ODBCTableNo t : sonTables)
        sons_.push_back(SlotOfTable(t));
}

int32_t TDBBChainYear::IdOf(const void* rec) const {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(rec) + idOffset_, 4);
    return v;
}

// Meaningful only for a table with a father key column; callers make sure of that through the
// father buffer or the offset test in FatherKeyChanged.
int32_t TDBBChainYear::FatherIdOf(const void* rec) const {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(rec) + fatherKeyOffset_, 4);
    return v;
}

int32_t TDBBChainYear::SonRef(int32_t n) {
    // A table with one son ignores n. Otherwise n counts from 1, and anything out of range gives
    // -1, which is no slot.
    if (sons_.size() == 1)
        return sons_[0];
    return n >= 1 && n <= SonCount() ? sons_[static_cast<size_t>(n - 1)] : -1;
}

void TDBBChainYear::LoadSons(int32_t year) {
    for (int32_t s : sons_)
        if (TDBBYear* son = YearBufferOf(s))
            son->YearBuffer(year);
}

void TDBBChainYear::LinkSons(int32_t year) {
    for (int32_t s : sons_)
        if (TDBBYear* son = YearBufferOf(s))
            son->TryLinkToFathers(year);
}

void TDBBChainYear::LinkToFathers(int32_t year) {
    TDBFSBuf& sub = YearBuffer(year);
    TDBBChainYear* father = ChainOf(father_);
    if (father != nullptr)
        for (int32_t i = 1; i <= sub.RecCount(); ++i) {
            const void* rec = sub.GetRecPtr(i);
            // Tested on the row's own id, not its father's; such a row gets no link on either
            // side.
            if (skipZeroId_ && IdOf(rec) == 0)
                continue;
            try {
                // MissingInt as the father's position asks LinkSon to search by id. It stores the
                // father's side and returns the position needed for this side, so the call must
                // come before AddFatherLink. For a row that has no father, p is MissingInt.
                const int32_t p = father->LinkSon(self_, i, MissingInt, FatherIdOf(rec), year);
                sub.AddFatherLink(father_, p, i);
            } catch (const EKvFatalErr&) {
                // The error is reported for this row alone and the loop goes on, so one orphan
                // does not keep the remaining rows from being linked.
                ShowInkonsistens(DataModuleNumber());
            }
        }
    // Set even when there is no father table or some rows failed, so the mark means the pass was
    // made, not that each row has a father.
    sub.SetLinked();
}

int32_t TDBBChainYear::LinkSon(int32_t sonRef, int32_t sonIndex, int32_t fatherIndex, int32_t fatherId, int32_t year) {
    TDBFSBuf& sub = YearBuffer(year);
    // A caller that already knows the father's position skips the search, and fatherId is then not
    // looked at.
    if (!IsMissingInt(fatherIndex)) {
        sub.AddSonLink(sonRef, sonIndex, fatherIndex);
        return fatherIndex;
    }
    if (zeroIsNoFather_ && fatherId == 0)
        return MissingInt;
    // If several rows share the id, the first one becomes the father.
    if (const auto fathers = sub.RecordsWithInt(idOffset_, fatherId); !fathers.empty()) {
        sub.AddSonLink(sonRef, sonIndex, fathers.front());
        return fathers.front();
    }
    TDBBYear* son = YearBufferOf(sonRef);
    // Nothing is returned after this call, so KvSysError must not come back.
    KvSysError(Format(NormEnv().Tr("¤0 Manglende faderbinding i tabellen: %0:s med ID: %1:d med år: %2:d"),
                      {son ? son->GetName() : std::string(), fatherId, year}));
}

void TDBBChainYear::FatherAdded(int32_t index, int32_t year) {
    for (int32_t s : sons_)
        if (TDBBYear* son = YearBufferOf(s))
            son->TryLinkNewFather(index, year);
}

void TDBBChainYear::LinkNewFather(int32_t fatherIndex, int32_t year) {
    TDBBChainYear* father = ChainOf(father_);
    if (father == nullptr)
        return;
    TDBFSBuf& fatherSub = father->YearBuffer(year);
    const int32_t id = father->IdOf(fatherSub.GetRecPtr(fatherIndex));
    TDBFSBuf& sub = YearBuffer(year);
    // A father may have many sons, so the scan goes to the end. If the new father has id 12 at
    // position 4 and rows 2 and 7 refer to 12, both get a link to 4.
    for (int32_t i = 1; i <= sub.RecCount(); ++i)
        if (FatherIdOf(sub.GetRecPtr(i)) == id) {
            fatherSub.AddSonLink(self_, i, fatherIndex);
            sub.AddFatherLink(father_, fatherIndex, i);
        }
}

void TDBBChainYear::LinkNewSon(int32_t index, int32_t year) {
    TDBBChainYear* father = ChainOf(father_);
    if (father == nullptr)
        return;
    TDBFSBuf& sub = YearBuffer(year);
    const int32_t id = FatherIdOf(sub.GetRecPtr(index));
    TDBFSBuf& fatherSub = father->YearBuffer(year);
    // A son has one father, so the scan stops at the first match. Without a match the row just
    // stays unlinked, where LinkSon would raise an error.
    for (int32_t p = 1; p <= fatherSub.RecCount(); ++p)
        if (father->IdOf(fatherSub.GetRecPtr(p)) == id) {
            sub.AddFatherLink(father_, p, index);
            fatherSub.AddSonLink(self_, index, p);
            return;
        }
}

bool TDBBChainYear::FatherKeyChanged(const void* newRec, const void* oldRec) {
    // The offset test must come first: without a father key column there is nothing to read, and
    // the answer is false.
    return fatherKeyOffset_ >= 0 && FatherIdOf(newRec) != FatherIdOf(oldRec);
}

TDBBDelmarkAar::TDBBDelmarkAar()
    : TDBBChainYear(M_DELMARKAAR, "DMA_HOSTAAR", "DMA_DELMARK_ID", nullptr, M_DELMARKAAR, {M_MARKAFGR}) {}

bool TDBBDelmarkAar::FindBackward(void* rec, int32_t& index, int32_t startYear, int32_t minYear) {
    return FindYearBackward(static_cast<fr::TRec_M_DELMARKAAR*>(rec), &fr::TRec_M_DELMARKAAR::DMA_HOSTAAR,
                            index, startYear, minYear);
}

TDBBMarkAfgr::TDBBMarkAfgr()
    : TDBBChainYear(M_MARKAFGR, "MAF_HOSTAAR", "MAF_ID", "MAF_DELMARK_ID", M_DELMARKAAR, {M_BEHANDLING}) {
    // The two flags act on different links. skipZeroId_ is read while this table's own rows are
    // linked upwards. zeroIsNoFather_ is read in LinkSon, where this table is the father, so it
    // concerns M_BEHANDLING rows whose BHD_MARKAFGR_ID is 0.
    skipZeroId_ = true;
    zeroIsNoFather_ = true;
}

bool TDBBMarkAfgr::FindByDelmark(void* rec, int32_t& index) {
    auto* r = static_cast<fr::TRec_M_MARKAFGR*>(rec);
    index = 0;
    TDBFSBuf& sub = YearBuffer(r->MAF_HOSTAAR);
    for (int32_t i = 1; i <= sub.RecCount(); ++i) {
        const auto* p = static_cast<const fr::TRec_M_MARKAFGR*>(sub.GetRecPtr(i));
        // The year is settled by the choice of sub-buffer, so only sub-field and term are
        // compared.
        if (p->MAF_DELMARK_ID == r->MAF_DELMARK_ID && p->MAF_TERMIN == r->MAF_TERMIN) {
            std::memcpy(rec, p, sizeof *p);
            index = i;
            return false;
        }
    }
    return true;
}

bool TDBBMarkAfgr::FindPrev(void* rec, int32_t& index) {
    auto* r = static_cast<fr::TRec_M_MARKAFGR*>(rec);
    TDBFSBuf& sub = YearBuffer(r->MAF_HOSTAAR);
    // Unlike FindByDelmark this ignores the term, so repeated calls walk through all terms of the
    // sub-field backwards. On a miss both rec and index are left as they were.
    for (int32_t i = std::min(index, sub.RecCount() + 1) - 1; i >= 1; --i) {
        const auto* p = static_cast<const fr::TRec_M_MARKAFGR*>(sub.GetRecPtr(i));
        if (p->MAF_DELMARK_ID == r->MAF_DELMARK_ID) {
            std::memcpy(rec, p, sizeof *p);
            index = i;
            return false;
        }
    }
    return true;
}

bool TDBBMarkAfgr::FindLast(void* rec, int32_t& index) {
    index = YearBuffer(static_cast<fr::TRec_M_MARKAFGR*>(rec)->MAF_HOSTAAR).RecCount() + 1;
    return FindPrev(rec, index);
}

void TDBBMarkAfgr::GetByDelmark(int32_t delmarkId, int32_t term, int32_t year, void* rec) {
    auto* r = static_cast<fr::TRec_M_MARKAFGR*>(rec);
    // The key goes into the caller's record, which therefore stays changed when the exception is
    // thrown.
    r->MAF_DELMARK_ID = delmarkId;
    r->MAF_TERMIN = term;
    r->MAF_HOSTAAR = year;
    int32_t index;
    if (FindByDelmark(rec, index))
        throw EKvMissingData(
            Format(NormEnv().Tr("¤0 TDBBMarkAfgr %0:d ikke fundet i høstår %1:d"), {delmarkId, year}));
}

TDBBBehandling::TDBBBehandling()
    : TDBBChainYear(M_BEHANDLING, "BHD_HOSTAAR", "BHD_ID", "BHD_MARKAFGR_ID", M_MARKAFGR, {M_MARKFORBRUGSPAKKE}) {}

// The order of the sons is what SonRef counts by: 1 is M_MARKFORBRUG, 2 is M_PROBLEM.
TDBBMarkForbrugsPakke::TDBBMarkForbrugsPakke()
    : TDBBChainYear(M_MARKFORBRUGSPAKKE, "MFP_HOSTAAR", "MFP_ID", "MFP_BEHANDLING_ID", M_BEHANDLING,
                    {M_MARKFORBRUG, M_PROBLEM}) {}

TDBBMarkForbrug::TDBBMarkForbrug()
    : TDBBChainYear(M_MARKFORBRUG, "MFB_HOSTAAR", "MFB_ID", "MFB_FORBRUGSPAKKE_ID", M_MARKFORBRUGSPAKKE, {}) {}

bool TDBBMarkForbrug::FindAnyYear(void* rec, int32_t& index) {
    auto* r = static_cast<fr::TRec_M_MARKFORBRUG*>(rec);
    // The record's own year is the likeliest place, so the search starts there; a record without
    // one starts in the middle year.
    const auto startFrom = [r](int32_t middle) {
        return IsMissingInt(r->MFB_HOSTAAR) ? middle : r->MFB_HOSTAAR;
    };
    return FindNearestYear(r, &fr::TRec_M_MARKFORBRUG::MFB_HOSTAAR, startFrom, index);
}

// The same column serves as id and as father key, so problems of one package in one year share
// their find key. With no sons below, the id is not needed to tell fathers apart.
TDBBProblem::TDBBProblem()
    : TDBBChainYear(M_PROBLEM, "PRB_HOSTAAR", "PRB_FORBRUGSPAKKE_ID", "PRB_FORBRUGSPAKKE_ID", M_MARKFORBRUGSPAKKE, {}) {}

} // namespace kv
