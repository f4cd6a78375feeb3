// Tests of the platform's string list.
#include "platform/string_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_errors.h"

namespace kv {
namespace {

std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Strings(i));
    return out;
}

// Sorted and the duplicate rule are set first, so that each item meets the rule and goes to its
// sorted place in Add.
TStringList SortedList(TDuplicates duplicates, std::initializer_list<const char*> items) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(duplicates);
    for (const char* s : items)
        list.Add(s);
    return list;
}

// Gives a text even when nothing is thrown, so a missing error fails the comparison; an exception
// of another type passes through and fails the test.
template <class F> std::string ListErrorText(F&& f) {
    try {
        f();
    } catch (const EListError& e) {
        return e.what();
    }
    return "no EListError";
}

TEST(StringList, UnsortedAddAppendsAndReturnsTheIndex) {
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 1);
    // The second "b" is taken although dupIgnore is the default: the duplicate rule works on a
    // sorted list only.
    EXPECT_EQ(list.Add("b"), 2);
    list.Insert(1, "c");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"b", "c", "a", "b"}));
    list.Delete(0);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "a", "b"}));
    list.Put(2, "x");
    EXPECT_EQ(list.Strings(2), "x");
}

TEST(StringList, BadIndexRaisesListIndexOutOfBounds) {
    TStringList list;
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(ListErrorText([&] { list.Strings(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ListErrorText([&] { list.Strings(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(ListErrorText([&] { list.Put(2, "x"); }), "List index out of bounds (2)");
    EXPECT_EQ(ListErrorText([&] { list.Objects(5); }), "List index out of bounds (5)");
    EXPECT_EQ(ListErrorText([&] { list.Delete(2); }), "List index out of bounds (2)");
    // Insert allows one index more than the others, Count itself, so with two entries 3 is the
    // first that fails.
    EXPECT_EQ(ListErrorText([&] { list.Insert(3, "x"); }), "List index out of bounds (3)");
    list.Insert(2, "c"); // at the end is allowed
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(StringList, SortedAddFollowsTheDuplicateRule) {
    TStringList ignore = SortedList(TDuplicates::dupIgnore, {"d", "b", "c"});
    EXPECT_EQ(ignore.Add("B"), 0); // equal without regard to case: the index of the one present
    EXPECT_EQ(Lines(ignore), (std::vector<std::string>{"b", "c", "d"}));

    TStringList accept = SortedList(TDuplicates::dupAccept, {"d", "b", "c"});
    // The new "c" goes before the one already there, so the index is 1 and not 2.
    EXPECT_EQ(accept.Add("c"), 1);
    EXPECT_EQ(Lines(accept), (std::vector<std::string>{"b", "c", "c", "d"}));

    TStringList error = SortedList(TDuplicates::dupError, {"d", "b", "c"});
    EXPECT_EQ(ListErrorText([&] { error.Add("C"); }), "String list does not allow duplicates");
    EXPECT_EQ(Lines(error), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(error.Add("a"), 0);
    // With "a" now in front the list has four entries, so "e" lands at 4.
    EXPECT_EQ(error.Add("e"), 4);
}

TEST(StringList, SortedListRefusesInsertAndPut) {
    TStringList list = SortedList(TDuplicates::dupIgnore, {"a", "b"});
    EXPECT_EQ(ListErrorText([&] { list.Insert(0, "c"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(ListErrorText([&] { list.Put(0, "c"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, IndexOfIgnoresCaseOfDanishLettersUnlessCaseSensitive) {
    // Both ways of searching must agree: entry by entry when unsorted, by halving when sorted.
    for (bool sorted : {false, true}) {
        TStringList list;
        list.Add("Øster");
        list.Add("æble");
        list.Add("Åby");
        list.SetSorted(sorted);
        EXPECT_GE(list.IndexOf("ÆBLE"), 0) << sorted;
        EXPECT_EQ(list.Strings(list.IndexOf("øSTER")), "Øster") << sorted;
        EXPECT_EQ(list.IndexOf("aby"), -1) << sorted;
        // On the sorted round this also sorts the list again, without which the halving could miss
        // an entry under the new rule.
        list.SetCaseSensitive(true);
        EXPECT_EQ(list.IndexOf("ÆBLE"), -1) << sorted;
        EXPECT_EQ(list.Strings(list.IndexOf("Åby")), "Åby") << sorted;
    }
}

TEST(StringList, FindGivesTheFirstEqualEntryOrTheInsertionPlace) {
    TStringList list = SortedList(TDuplicates::dupAccept, {"b", "d", "d", "d", "f"});
    int index = -1;
    EXPECT_TRUE(list.Find("D", index));
    // Halving hits the middle "d" at 2 first and goes on to the left until the first at 1.
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("e", index));
    // When nothing is found, index is where the text would go: before "f" for "e", 0 for "a" and
    // Count, 5, for "g".
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(list.Find("a", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.Find("g", index));
    EXPECT_EQ(index, 5);
}

TEST(StringList, SortingKeepsObjectsWithTheirStrings) {
    TStringList list;
    list.AddObject("c", 3);
    list.AddObject("a", 1);
    list.AddObject("b", 2);
    // Sorts once and leaves Sorted false, which the later Insert relies on: a sorted list would
    // refuse it.
    list.Sort();
    EXPECT_FALSE(list.Sorted());
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.Objects(0), 1);
    EXPECT_EQ(list.Objects(2), 3);
    list.Insert(0, "z"); // still unsorted
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c", "z"}));
    // Put is refused on a sorted list but PutObject is not, as the object plays no part in the
    // order.
    list.PutObject(3, -7);
    EXPECT_EQ(list.Objects(3), -7);
}

TEST(StringList, SwitchingCaseSensitivityResortsASortedList) {
    TStringList list = SortedList(TDuplicates::dupAccept, {"b", "a", "B"});
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "B", "b"})); // before the equal "b"
    list.SetCaseSensitive(true);
    // Byte for byte, capital letters come before small ones: "B" is 0x42, "a" 0x61 and "b" 0x62.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"B", "a", "b"}));
    int index = -1;
    EXPECT_TRUE(list.Find("b", index));
    EXPECT_EQ(index, 2);
}

TEST(StringList, NamesAndValuesOfKeyValueLines) {
    TStringList list;
    list.Add("Navn=Hans");
    list.Add("Formel=a=b");
    list.Add("uden lighedstegn");
    EXPECT_EQ(list.Names(0), "Navn");
    EXPECT_EQ(list.Names(1), "Formel");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Values("NAVN"), "Hans");
    EXPECT_EQ(list.Values("Formel"), "a=b");
    // A line without "=" has no name, so even its whole text finds nothing and the answer is
    // empty.
    EXPECT_EQ(list.Values("uden lighedstegn"), "");
    EXPECT_EQ(list.IndexOfName("formel"), 1);
    EXPECT_EQ(list.IndexOfName("Alder"), -1);

    list.SetValue("navn", "Grete");
    // Found without regard to case, but the whole line is replaced, so the name takes the new
    // spelling.
    EXPECT_EQ(list.Strings(0), "navn=Grete");
    list.SetValue("Alder", "42");
    EXPECT_EQ(list.Strings(3), "Alder=42");
    list.SetValue("Formel", "");
    EXPECT_EQ(list.IndexOfName("Formel"), -1);
    EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, SetValueOnASortedListKeepsTheOrder) {
    TStringList list = SortedList(TDuplicates::dupIgnore, {"b=2", "d=4"});
    // A sorted list refuses Put, so the line is deleted and added again; "c=3" then lands between
    // the two.
    list.SetValue("b", "9");
    list.SetValue("c", "3");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"b=9", "c=3", "d=4"}));
}

TEST(StringList, TextEndsEveryLineWithCrLf) {
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("b");
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(StringList, SetTextSplitsAtEveryKindOfLineBreak) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A CR LF pair is one break, yet LF CR are two with an empty line between. An empty text gives
    // no lines, while a lone break gives one empty line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
    };
    for (const Case& c : cases) {
        TStringList list;
        // Must be gone afterwards: SetText replaces the lines.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
}

TEST(StringList, SetTextOnASortedListSortsAndAppliesTheDuplicateRule) {
    TStringList list = SortedList(TDuplicates::dupIgnore, {});
    list.SetText("c\r\na\r\nC\r\nb");
    // The "C" is equal to the "c" already in the list and is dropped, so the first spelling stays.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
} // namespace kv
