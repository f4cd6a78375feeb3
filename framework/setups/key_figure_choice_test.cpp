// The key-figure page's choice: the trees made from the definitions, moves between them and
// within "Valgte", and the definitions written back.
#include "framework/setups/key_figure_choice.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Two groups of two figures; the second figure of "Kvælstof" is hidden.
class KeyFigureChoiceTest : public ::testing::Test {
protected:
    // Tests the choice on a small table that is filled anew for each test, comparing the trees as
    // flat lists of titles. The moves are made on the choice, and the table is read again only
    // after WriteBack, so both the trees and the written definitions are covered. Items count from
    // 1 with the group titles included: 1 is "Kvælstof", 4 is "Fosfor", and their figures are 2
    // and 3, and 5 and 6.
    void SetUp() override {
        numbers.DefineGroup(1, "Kvælstof");
        numbers.DefineKeyNumber(11, "N i alt");
        numbers.DefineKeyNumber(12, "N udnyttet");
        numbers.DefineGroup(2, "Fosfor");
        numbers.DefineKeyNumber(21, "P i alt");
        numbers.DefineKeyNumber(22, "P overskud");
        CheckKeyNumberTypeDef(numbers, "Cons1");
        numbers.GetItem(3).Visible = false;
    }

    // Figures are indented by two spaces, so one list shows both the order and which level a title
    // belongs to.
    static std::vector<std::string> Titles(const TKeyTree& tree) {
        std::vector<std::string> titles;
        for (const TKeyGroupNode& group : tree) {
            titles.push_back(group.Title);
            for (const TKeyFigureNode& figure : group.Figures)
                titles.push_back("  " + figure.Title);
        }
        return titles;
    }

    // The choice keeps a reference to this table, so what WriteBack does is seen here directly.
    TKvKeyNumberArray numbers;
};

TEST_F(KeyFigureChoiceTest, AGroupWithAFigureHiddenStandsInBothTrees) {
    TKeyFigureChoice choice(numbers);
    EXPECT_EQ(Titles(choice.Valgte()),
              (std::vector<std::string>{"Kvælstof", "  N i alt", "Fosfor", "  P i alt", "  P overskud"}));
    EXPECT_EQ(Titles(choice.Mulige()), (std::vector<std::string>{"Kvælstof", "  N udnyttet"}));
    // Its last shown figure taken out: the group leaves "Valgte".
    choice.Unchoose({0, 0});
    EXPECT_EQ(Titles(choice.Valgte()), (std::vector<std::string>{"Fosfor", "  P i alt", "  P overskud"}));
    EXPECT_EQ(Titles(choice.Mulige()), (std::vector<std::string>{"Kvælstof", "  N udnyttet", "  N i alt"}));
    // "Kvælstof" has left "Valgte" by now, so the group is added as a new last one, with its
    // figures in the order they had in "Mulige": "N udnyttet" ahead of "N i alt".
    choice.Choose({0, -1});
    EXPECT_EQ(Titles(choice.Valgte()), (std::vector<std::string>{"Fosfor", "  P i alt", "  P overskud",
                                                                 "Kvælstof", "  N udnyttet", "  N i alt"}));
    EXPECT_TRUE(choice.Mulige().empty());
    choice.WriteBack();
    // Item 4 is the title "Fosfor", now the first group and so position 1, while "Kvælstof", item
    // 1, gets 2.
    EXPECT_EQ(numbers.GetItem(4).Position, 1); // Fosfor first
    EXPECT_EQ(numbers.GetItem(1).Position, 2);
    EXPECT_EQ(numbers.GetItem(3).Position, 1); // N udnyttet first in its group
    EXPECT_TRUE(numbers.GetItem(3).Visible);
}

TEST_F(KeyFigureChoiceTest, AllChosenThenAllTakenOutHidesEveryKeyFigure) {
    TKeyFigureChoice choice(numbers);
    EXPECT_FALSE(choice.Changed());
    choice.ChooseAll();
    EXPECT_TRUE(choice.Mulige().empty());
    choice.UnchooseAll();
    EXPECT_TRUE(choice.Valgte().empty());
    EXPECT_TRUE(choice.Changed());
    choice.WriteBack();
    for (int i = 1; i <= numbers.Count(); ++i) {
        EXPECT_FALSE(numbers.GetItem(i).Visible) << i;
        // Titles are checked along with the figures: a definition that is not shown has position
        // 0.
        EXPECT_EQ(numbers.GetItem(i).Position, 0) << i;
    }
}

TEST_F(KeyFigureChoiceTest, TheFirstGroupCannotMoveUpNorTheLastDown) {
    TKeyFigureChoice choice(numbers);
    EXPECT_FALSE(choice.CanMoveUp({0, -1}));
    EXPECT_FALSE(choice.CanMoveDown({1, -1}));
    // Group 1 could move up, but its figure 0 is already first: a figure is held within its own
    // group.
    EXPECT_FALSE(choice.CanMoveUp({1, 0}));
    EXPECT_FALSE(choice.CanMoveDown({1, 1}));
    const TKeyNodeRef moved = choice.MoveDown({1, 0});
    EXPECT_EQ(moved.figure, 1);
    // The group moves after its figures were swapped, and the list below shows that it kept their
    // new order.
    const TKeyNodeRef group = choice.MoveUp({1, -1});
    EXPECT_EQ(group.group, 0);
    EXPECT_EQ(Titles(choice.Valgte()),
              (std::vector<std::string>{"Fosfor", "  P overskud", "  P i alt", "Kvælstof", "  N i alt"}));
    EXPECT_EQ(choice.MoveUp({0, -1}).group, 0); // stays
}

} // namespace
} // namespace kv
