// The record stamp of the rows the import writes.
#include "transfer/pdabridge/record_stamp.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/date_time.h"
#include "transfer/pdabridge/pdabridge_fixture.h"

namespace kv {
namespace {

// Checks that StampRecord fills a block that can be copied in one piece over the three stamp
// columns of a table record. The static asserts compare the distances between those columns with
// the offsets in TRecordStamp, which the memcpy relies on.
class RecordStampTest : public test::PdaBridgeTest {};

TEST_F(RecordStampTest, TimeUserAndMemberInTheColumnsOfARecord) {
    auto r = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
    static_assert(offsetof(fr::TRec_M_BEHANDLING, BHD_REDIGERETAF) -
                      offsetof(fr::TRec_M_BEHANDLING, BHD_OPTID) ==
                  offsetof(TRecordStamp, REDIGERETAF));
    static_assert(offsetof(fr::TRec_M_BEHANDLING, BHD_EJENDOM_ID) -
                      offsetof(fr::TRec_M_BEHANDLING, BHD_OPTID) ==
                  offsetof(TRecordStamp, EJENDOM_ID));
    const int32_t idBefore = r.BHD_ID = 17;
    const TDateTime before = Now();
    TRecordStamp stamp;
    // Filled with x so that a text left without its closing zero, or a fraction left unset, shows
    // up in the comparisons.
    std::memset(&stamp, 'x', sizeof stamp);
    StampRecord(stamp);
    std::memcpy(&r.BHD_OPTID, &stamp, offsetof(TRecordStamp, EJENDOM_ID) + sizeof stamp.EJENDOM_ID);
    EXPECT_STREQ(r.BHD_REDIGERETAF, "PD1");
    EXPECT_STREQ(r.BHD_EJENDOM_ID, "1234");
    EXPECT_EQ(r.BHD_OPTID.fraction, 0u);
    const TDateTime stamped = EncodeDate(r.BHD_OPTID.year, r.BHD_OPTID.month, r.BHD_OPTID.day) +
                              EncodeTime(r.BHD_OPTID.hour, r.BHD_OPTID.minute, r.BHD_OPTID.second, 0);
    // The stamp drops its fraction, so it may lie up to one second (1/86400 of a day) before the
    // time read first.
    EXPECT_GE(stamped, before - 1.0 / 86400);
    EXPECT_LE(stamped, Now());
    EXPECT_EQ(r.BHD_ID, idBefore);
}

} // namespace
} // namespace kv
