/*
 * Tests the group expressions, the lookup of record lists and texts, the sort comparers and the
 * length-byte strings against a host kept in memory. HostStrings plays the host: a test registers
 * lists and texts in it, hands Strings() to a DataSetList, and the library code calls back through
 * the four functions in Ops. Everything stored in it is Windows-1252, while the tests write and
 * expect UTF-8, so a lookup passes through both conversions. The lists and records belong to the
 * test bodies, which must keep them alive while they are used.
 */
#include "reports/abi/short_string.h"
#include "reports/framework/data_set_list.h"
#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/sort_comparers.h"

#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kv::reports {
namespace {

// A host list in memory: request strings with their record lists, and texts by handle.
class HostStrings {
public:
    HostStrings() = default;
    kv_strings* Strings() { return &strings_; }
    void Add(const std::string& request, kv_list* list) { entries_.push_back({Utf8ToCp1252(request), list}); }
    // The handle is the count after the push, so the first text gets 1 and the second 2. That
    // leaves 0 free for the empty text, and TextOf subtracts the 1 again.
    kv_text_handle Text(const std::string& utf8) {
        texts_.push_back(Utf8ToCp1252(utf8));
        return static_cast<kv_text_handle>(texts_.size());
    }

private:
    struct Entry {
        std::string request;
        kv_list* list;
    };
    // The callbacks receive a bare kv_strings pointer. Deriving from it and adding the owner lets
    // Of cast back and reach the host's vectors, which is valid only for pointers that came from
    // Strings().
    struct Shared : kv_strings {
        HostStrings* owner;
    };
    static HostStrings& Of(kv_strings* s) { return *static_cast<Shared*>(s)->owner; }
    // Compares whole strings, and the first of two equal requests wins. The -1 for a missing one
    // is passed on to ObjectAt, which must therefore accept negative indexes.
    static int32_t IndexOf(kv_strings* s, const char* text) {
        auto& entries = Of(s).entries_;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].request == text)
                return static_cast<int32_t>(i);
        return -1;
    }
    static kv_list* ObjectAt(kv_strings* s, int32_t index) {
        auto& entries = Of(s).entries_;
        return index >= 0 && index < static_cast<int32_t>(entries.size())
                   ? entries[static_cast<size_t>(index)].list
                   : nullptr;
    }
    static int32_t AddText(kv_strings* s, const char* text) {
        Of(s).entries_.push_back({text, nullptr});
        return static_cast<int32_t>(Of(s).entries_.size() - 1);
    }
    // Handles 0 and those past the end give null. The pointer goes into texts_, so a later Text
    // call, which may move the strings, can invalidate it.
    static const char* TextOf(kv_strings* s, kv_text_handle handle) {
        auto& texts = Of(s).texts_;
        return handle >= 1 && handle <= texts.size() ? texts[handle - 1].c_str() : nullptr;
    }
    // The initialisers are positional and must follow the field order of kv_strings_ops: index_of,
    // object_at, add, text.
    static constexpr kv_strings_ops Ops{IndexOf, ObjectAt, AddText, TextOf};

    Shared strings_{{&Ops}, this};
    std::vector<Entry> entries_;
    std::vector<std::string> texts_;

public:
    // strings_ holds a pointer to its own HostStrings. A copy would carry the address of the
    // original and answer from the wrong vectors.
    HostStrings(const HostStrings&) = delete;
};

TEST(GroupTriggerTest, OneStringArgumentNamingAGroupBandTriggersOnce) {
    // Declared before the function table because RegisterGroupTrigger keeps a reference to it, so
    // it has to outlive the Evaluate calls.
    const TQREvMyFunc function({"grpMarkliste", "grpSkemaA1"});
    ExpressionFunctions functions;
    RegisterGroupTrigger(functions, function);
    struct Case {
        const char* expression;
        bool error;
        const char* text;
    } cases[] = {
        {"GROUPTRIGGER('GRPMARKLISTE')", false, "Only_Triggered_Once"},
        {"grouptrigger('grpSkemaA1')", false, "Only_Triggered_Once"},
        {"GROUPTRIGGER('x')", false, ""},
        {"GROUPTRIGGER(1)", true, "For mange argumenter til TQREvMyFunc.Calculate"},
        {"GROUPTRIGGER('a','b')", true, "For mange argumenter til TQREvMyFunc.Calculate"},
        {"GROUPTRIGGER()", true, "For mange argumenter til TQREvMyFunc.Calculate"},
    };
    // An unknown band name is an ordinary empty answer, not an error. A number, two arguments and
    // no argument share one error text, whatever its wording says.
    for (const Case& c : cases) {
        const ExpressionResult result = functions.Evaluate(c.expression);
        EXPECT_EQ(result.error, c.error) << c.expression;
        EXPECT_EQ(result.text, c.text) << c.expression;
    }
    // The two failures arise at different stages: the unclosed quote stops the parser, whereas
    // NOSUCH parses well and fails at the lookup by name.
    EXPECT_TRUE(functions.Evaluate("GROUPTRIGGER('open").error);
    EXPECT_TRUE(functions.Evaluate("NOSUCH('x')").error);
}

TEST(DataSetListTest, ListsAreFoundByTheExactRequestStringAndMissingOnesRaiseTheIndexError) {
    HostStrings host;
    kv_list empty{0, nullptr};
    host.Add("PldAfgrOpgorelse PERIODE(-4,0)", &empty);
    const DataSetList list(host.Strings());
    EXPECT_EQ(&list.List("PldAfgrOpgorelse PERIODE(-4,0)"), &empty);
    try {
        // The request without its PERIODE part is only a prefix of the registered one. No entry
        // equals it, so the lookup yields -1, and that index appears in the message.
        list.List("PldAfgrOpgorelse");
        FAIL() << "found a request string that differs";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
}

TEST(DataSetListTest, RecordForTheHarvestYearIsTheFirstOfThatYearElseTheIndexError) {
    ArealsumRec first{}, second{}, third{};
    first.Aar = 2003;
    second.Aar = 2004;
    second.SamletDyrket = 1;
    third.Aar = 2004;
    third.SamletDyrket = 2;
    void* items[] = {&first, &second, &third};
    const kv_list list{3, items};
    // Two records share 2004. SamletDyrket tells them apart, and the value 1 shows that the
    // earlier one is taken.
    EXPECT_EQ(RecordForYear<ArealsumRec>(list, 2004).SamletDyrket, 1);
    // A null item counts as a missing record. The search for 2004 passes the 2003 record and ends
    // in EListError, as does direct access to index 1, while index 0 can still be read.
    void* holes[] = {&first, nullptr};
    const kv_list holed{2, holes};
    EXPECT_THROW(RecordForYear<ArealsumRec>(holed, 2004), EListError);
    EXPECT_THROW(RecordAt<ArealsumRec>(holed, 1), EListError);
    EXPECT_EQ(RecordAt<ArealsumRec>(holed, 0).Aar, 2003);
    try {
        RecordForYear<ArealsumRec>(list, 2005);
        FAIL() << "no record for 2005";
    } catch (const EListError& e) {
        // A search that finds nothing reports the list's count as the index: three records, valid
        // indexes 0 to 2, hence 3.
        EXPECT_STREQ(e.what(), "List index out of bounds (3)");
    }
}

TEST(DataSetListTest, TextsResolveThroughTheHostAndConvertFrom1252) {
    HostStrings host;
    const kv_text_handle handle = host.Text("Ærø Ågård");
    const DataSetList list(host.Strings());
    // The host holds the text as single-byte 1252 characters, so equality here needs the
    // conversion back to UTF-8. Handle 0 makes the host answer null, which has to become an empty
    // string.
    EXPECT_EQ(list.Text(handle), "Ærø Ågård");
    EXPECT_EQ(list.Text(0), "");
}

TEST(SortComparersTest, SubFieldsAndCropsSortByTheirKeysInPlace) {
    DelMarkListeRec d[4]{};
    // Each row is year, MarkNr, DelmarkNr. Row 1 has the highest field numbers but the lowest year
    // and must come first. Rows 3 and 2 then differ only in DelmarkNr, and row 0 is last through
    // its MarkNr of 2.
    const int keys[4][3] = {{2004, 2, 1}, {2003, 9, 9}, {2004, 1, 2}, {2004, 1, 1}};
    void* items[4];
    for (int i = 0; i < 4; ++i) {
        d[i].Aar = keys[i][0];
        d[i].MarkNr = keys[i][1];
        d[i].DelmarkNr = keys[i][2];
        items[i] = &d[i];
    }
    kv_list list{4, items};
    SortList(list, CompareDelmark);
    // The sort rearranges the pointers in items and leaves the records where they are, so
    // addresses in d identify the results.
    EXPECT_EQ(list.items[0], &d[1]);
    EXPECT_EQ(list.items[1], &d[3]);
    EXPECT_EQ(list.items[2], &d[2]);
    EXPECT_EQ(list.items[3], &d[0]);

    // Sortering1 is the int32 at offset 20, Sortering2 the one at 16.
    unsigned char a[sizeof(MarkAfgrListeRec)]{}, b[sizeof(MarkAfgrListeRec)]{};
    // The two keys pull in opposite directions: a has 2 at offset 20 and 0 at offset 16, b has 1
    // and 9. Since a must sort after b, offset 20 has to decide first; starting with offset 16
    // would reverse the result.
    const int32_t year = 2004, lowFirst = 1, highFirst = 2, highSecond = 9, lowSecond = 0;
    std::memcpy(a, &year, 4);
    std::memcpy(b, &year, 4);
    std::memcpy(a + 20, &highFirst, 4);
    std::memcpy(a + 16, &lowSecond, 4);
    std::memcpy(b + 20, &lowFirst, 4);
    std::memcpy(b + 16, &highSecond, 4);
    EXPECT_GT(CompareMarkAfgr(a, b), 0);
    EXPECT_LT(CompareMarkAfgr(b, a), 0);
    EXPECT_EQ(CompareMarkAfgr(a, a), 0);
}

TEST(SortComparersTest, YieldsSortByTheDanishCollationNotByBytes) {
    HostStrings host;
    const DataSetList texts(host.Strings());
    const char* crops[] = {"byg", "Byg", "asp", "Æble", "Zebra", "Ås"};
    PldAfgrOpgorelseRec records[6]{};
    void* items[6];
    for (int i = 0; i < 6; ++i) {
        records[i].Afgroede = host.Text(crops[i]);
        // The same year everywhere leaves the crop text to decide the order.
        records[i].Aar = 2004;
        items[i] = &records[i];
    }
    kv_list list{6, items};
    // Afgroede is only a handle, so the comparer needs texts to resolve it. The lambda supplies
    // that third argument, and texts must live until the sort is done.
    SortList(list, [&](const void* a, const void* b) { return CompareUdbytte(a, b, texts); });
    std::vector<std::string> order;
    for (int i = 0; i < 6; ++i)
        order.push_back(texts.Text(static_cast<PldAfgrOpgorelseRec*>(list.items[i])->Afgroede));
    // Danish collation: upper case first, æ and å after z.
    EXPECT_EQ(order, (std::vector<std::string>{"asp", "Byg", "byg", "Zebra", "Æble", "Ås"}));
}

TEST(ShortStringTest, CopiesAtMostMaxLenCharactersIn1252) {
    kv_short_string buffer{};
    // The smaller of two limits applies: the caller's capacity cuts 40 characters to 10, and with
    // a capacity of 1000 the length byte still stops at 255.
    ToShortString(std::string(40, 'x'), &buffer, 10);
    EXPECT_EQ(buffer.length, 10);
    ToShortString(std::string(300, 'y'), &buffer, 1000);
    EXPECT_EQ(buffer.length, 255);
    ToShortString("Ærø", &buffer, 255);
    // Three characters, although the UTF-8 source takes five bytes: the length counts characters
    // after conversion.
    EXPECT_EQ(buffer.length, 3);
    // Where char is signed, the byte 0xC6 would read as a negative number and never equal the
    // constant without the cast.
    EXPECT_EQ(static_cast<unsigned char>(buffer.text[0]), 0xC6);
    EXPECT_EQ(FromShortString(&buffer), "Ærø");
    EXPECT_EQ(FromShortString(nullptr), "");
}

} // namespace
} // namespace kv::reports
