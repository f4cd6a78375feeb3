// Withdrawals of manure from a store for field use (event type 3): their nutrients are the
// store's content on the day, in the share the withdrawal takes of it.
#pragma once

#include <cstdint>

#include "datalayer/general/date_records.h"
#include "datalayer/normbuffers/field_records.h"

namespace kv {

class TTransferKeyFigures;

// Fills the event from its store's content at the start of its start date: a missing amount takes
// the whole content out; stamped, one day long, in the start date's harvest year, with the
// nutrients in the amount's share of the content (0 from an empty store) and the content's
// requirements (legal requirement "none", -2).
void UdfyldLagerUdtag(TTransferKeyFigures& figures, fr::TRec_M_HUSDYRGDNHAEND& event);

class TUniqueIds;

// Refills and updates every withdrawal (types 3 and 4) of the store in the harvest year of from
// that starts on or after from, in date order, so that each sees the ones before it. With ids,
// the next year's opening stock (type 5, dated 31 July that ends the year) is computed anew, made
// with a fresh id when the store has none, unless the store was closed before the year.
void JusterLagerUdtag(TTransferKeyFigures& figures, int32_t storeId, const TDateRec& from,
                      TUniqueIds* ids = nullptr);

// The opening stock of its store for its harvest year GHN_AAR from every event of the year
// before: the withdrawals of that year taken in date order, the year's analyses applied, a
// missing amount taking the whole remainder; the utilisation requirements are the N-weighted
// means of the year's supplies (types 0, 1, 2 and 7) under the law in force, GHN_EXTRADATA the
// means of the year before's as 10000 × utilisation + after-effect.
void BeregnPrimoLager(fr::TRec_M_HUSDYRGDNHAEND& opening);

bool StoreExists(int32_t storeId);

// Whether the store exists and is in use in the harvest year: created in it or before, not closed
// before it.
bool StoreActiveInYear(int32_t storeId, int32_t year);

// Whether the store exists and date lies in its life: from 1 August before its first harvest
// year to 31 July of its last (a missing year leaves that side open).
bool StoreExistsOn(int32_t storeId, const TDateRec& date);

// The withdrawal event of a consumption from a store on the treatment's date: the store, type 3,
// the treatment's area times the consumption's amount taken out, filled with UdfyldLagerUdtag.
// The id and GHN_EXTRADATA are the caller's.
void FillStoreConsumptionEvent(TTransferKeyFigures& figures, const fr::TRec_M_BEHANDLING& treatment,
                               const fr::TRec_M_MARKFORBRUG& consumption, fr::TRec_M_HUSDYRGDNHAEND& event);

} // namespace kv
