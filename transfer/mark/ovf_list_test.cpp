// A posting list: its records, its sums and its file.
#include "transfer/mark/ovf_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "platform/file_bytes.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(OvfList, SumsOfZeroOrMissingAreNotPosted) {
    TOvfList list(TOvfKind::Budget);
    // 0.0 and MissingFloat return early, 12.5 becomes record 1 and -3.0 record 2: a negative sum
    // is posted like a positive one.
    for (const double value : {0.0, MissingFloat, 12.5, -3.0})
        list.AddSum(2003, 7, SumUdbytte, value);
    ASSERT_EQ(list.Count(), 2);
    const auto& rec = *static_cast<const TBudgetPostRec*>(list.Rec(1));
    EXPECT_EQ(rec.Head.Beloeb, 12.5);
    EXPECT_EQ(rec.Head.KontoNr, 0);
    EXPECT_EQ(rec.Head.Prodgren, 7);
    EXPECT_EQ(rec.Head.Maengde1, 0.0);
    EXPECT_EQ(rec.Head.DatoFra.year, 2003);
    EXPECT_EQ(rec.Head.DatoFra.month, 1);
    EXPECT_EQ(rec.Head.DatoFra.day, 1);
    EXPECT_EQ(rec.Head.DatoTil.month, 12);
    EXPECT_EQ(rec.Head.DatoTil.day, 31);
}

TEST(OvfList, ASumThatIsNoFiniteNumberIsRefusedNamingItsBranch) {
    TOvfList list(TOvfKind::Budget);
    for (const double value :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
        try {
            list.AddSum(2003, 7, SumUdbyttePrHa, value);
            // Reached only when AddSum returns without throwing, which would otherwise let the
            // case pass unnoticed.
            ADD_FAILURE() << value << " is posted";
        } catch (const EKvFatalErr& e) {
            // The 2 is SumUdbyttePrHa and the 7 the branch, so the text also pins the order of the
            // Format arguments.
            EXPECT_STREQ(e.what(), "Sum 2 for produktionsgren 7 i høståret 2003 er ikke et endeligt tal. Der "
                                   "skrives ingen fil");
        }
    }
    // The largest finite double is still accepted, and a count of 1 shows that the three refused
    // values left no record behind.
    list.AddSum(2003, 7, SumUdbyttePrHa, std::numeric_limits<double>::max());
    EXPECT_EQ(list.Count(), 1);
}

TEST(OvfList, OnlyAControlListKeepsTheTextCutTo31Characters) {
    const TDateRec d{2003, 4, 20};
    const std::string text = "4Kalkammonsalpeter med bor og æøå, ekstra lang";
    TOvfList control(TOvfKind::Kontrol);
    control.AddPost(4711, 2003, 7, PostForbrug, d, d, text, -600, -600, -900);
    const auto& k = *static_cast<const TKontrolPostRec*>(control.Rec(1));
    // The first 30 characters are plain ASCII and the 31st is æ, two bytes in UTF-8 but the single
    // byte E6 in the record. The cut therefore counts characters after conversion; one made on the
    // UTF-8 bytes would split the letter.
    EXPECT_EQ(std::string(k.Tekst), "4Kalkammonsalpeter med bor og \xe6");
    EXPECT_EQ(k.Head.KontoNr, 4711);
    TOvfList budget(TOvfKind::Budget);
    budget.AddPost(4711, 2003, 7, PostForbrug, d, d, text, -600, -600, -900);
    const auto& b = *static_cast<const TBudgetPostRec*>(budget.Rec(1));
    // Reserve3 starts at offset 60, 8 bytes after the head. Text written straight after the head,
    // as in a control record, would put its ninth character here.
    EXPECT_EQ(b.Reserve3[0], 0);
    EXPECT_EQ(b.Head.Beloeb, -900.0);
}

TEST(OvfList, TheFileHoldsExactlyTheRecordsAndAFailedSaveKeepsTheOldOne) {
    kvtest::TempFolder folder{"kv_ovf_"};
    const std::string file = (folder.Path() / "M_kontrol.bin").string();
    TOvfList list(TOvfKind::Kontrol);
    const TDateRec d{2003, 4, 20};
    list.AddPost(1, 2003, 7, PostForbrug, d, d, "x", 1, 2, 3);
    list.SaveToFile(file);
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(file, bytes), 0);
    EXPECT_EQ(bytes.size(), 32u + 176u);
    // Little-endian integers followed by the control list's tag; b0 is 176, the size of a control
    // record. The explicit length 24 is needed because a string built from the literal alone would
    // end at the first zero byte.
    EXPECT_EQ(bytes.substr(0, 24),
              std::string("\x01\x00\x00\x00\xb0\x00\x00\x00\x01\x00\x00\x00\xb0\x00\x00\x00"
                          "\x03\x00\x00\x00KPL\x00",
                          24));
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // The second record makes the list differ from the file, so a save that went through, even in
    // part, would show in the comparison below.
    list.AddPost(2, 2003, 7, PostForbrug, d, d, "y", 1, 2, 3);
    EXPECT_ANY_THROW(list.SaveToFile(file));
    std::string after;
    ASSERT_EQ(ReadWholeFile(file, after), 0);
    EXPECT_EQ(after, bytes);
}

} // namespace
} // namespace kv
