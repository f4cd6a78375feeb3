/*
 * Checks that a stamp writes the time, initials and member number into a record and leaves other
 * data alone. The first stamp goes through the hook in the norm environment, the later ones call
 * the function directly. The initials and member number are read when a record is stamped, so the
 * test sets them first, and it resets the environment at both ends.
 */
#include "datalayer/normbuffers/opt_id_stamp.h"

#include <gtest/gtest.h>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "platform/date_time.h"

namespace kv {
namespace {

TEST(OptIdStamp, StampsTimeInitialsAndMemberIntoTheLeadingColumns) {
    ResetNormEnv();
    NormEnv().UserInitials = "ÆØÅ";
    NormEnv().MemberNo = "12345678";
    fr::TRec_M_DIVERSEPARAMETRE rec;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_DIVERSEPARAMETRE, &rec);
    // A value outside the stamp's columns, to show that it survives.
    rec.DVP_VAERDI = 42;
    const TDateTime before = Now();
    InstallOptIdStamp();
    NormEnv().SetOptIdStamp(M_DIVERSEPARAMETRE, &rec);
    EXPECT_EQ(FieldText(rec.DVP_REDIGERETAF), "ÆØÅ");
    EXPECT_EQ(FieldText(rec.DVP_EJENDOM_ID), "12345678");
    EXPECT_EQ(rec.DVP_OPTID.fraction, 0u);
    const TDateTime stamped = EncodeDate(rec.DVP_OPTID.year, rec.DVP_OPTID.month, rec.DVP_OPTID.day) +
                              EncodeTime(rec.DVP_OPTID.hour, rec.DVP_OPTID.minute, rec.DVP_OPTID.second, 0);
    // Allows one second, 1/86400 of a day: the stamp drops its fraction, so it can lie just before
    // the time taken above.
    EXPECT_GE(stamped, before - 1.0 / 86400);
    EXPECT_LE(stamped, Now() + 1.0 / 86400);
    EXPECT_EQ(rec.DVP_VAERDI, 42);

    // Initials longer than their field are cut; a table without the columns is left alone.
    NormEnv().UserInitials = "ABCDE";
    SetOptIdStamp(M_DIVERSEPARAMETRE, &rec);
    // The field holds three characters and the closing zero.
    EXPECT_EQ(FieldText(rec.DVP_REDIGERETAF), "ABC");
    fr::TRec_M_STRUKVERS vers{};
    vers.STV_STRUKVERS = 9;
    SetOptIdStamp(M_STRUKVERS, &vers);
    EXPECT_EQ(vers.STV_STRUKVERS, 9);
    ResetNormEnv();
}

} // namespace
} // namespace kv
