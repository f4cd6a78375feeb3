// Tests of the owning object list.
#include "datalayer/general/obj_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// Writes its id into a log when freed.
class Counted : public TObject {
public:
    // The log is held by reference and must outlive the object, whose destructor still writes to
    // it.
    Counted(int id, std::vector<int>& log) : id_(id), log_(log) {}
    ~Counted() override { log_.push_back(id_); }
    int Id() const { return id_; }

private:
    int id_;
    std::vector<int>& log_;
};

// On an empty list each id equals its index, so the freed ids show the order of freeing.
void Fill(TObjList& list, std::vector<int>& log, int n) {
    for (int i = 0; i < n; ++i)
        list.Add(std::make_unique<Counted>(i, log));
}

TEST(ObjList, ClearFreesEveryObjectOnceInListOrder) {
    std::vector<int> freed;
    TObjList list;
    Fill(list, freed, 4);
    list.Clear();
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.Count(), 0);
    // A second Clear finds no objects, so the log must not grow.
    list.Clear();
    EXPECT_EQ(freed.size(), 4u);
}

TEST(ObjList, DestroyingTheListFreesEveryObjectOnce) {
    std::vector<int> freed;
    {
        // The inner block destroys the list while the log is still there to be read.
        TObjList list;
        Fill(list, freed, 3);
    }
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2}));
}

TEST(ObjList, DeleteFreesOneObjectAndExtractHandsItOver) {
    std::vector<int> freed;
    // Declared outside the block, so the extracted object can outlive the list.
    std::unique_ptr<TObject> taken;
    {
        TObjList list;
        Fill(list, freed, 4);
        list.Delete(1);
        EXPECT_EQ(freed, (std::vector<int>{1}));
        // After Delete(1) the list holds 0, 2, 3; taking out index 0 leaves 2, 3.
        taken = list.Extract(0);
        EXPECT_EQ(static_cast<Counted*>(taken.get())->Id(), 0);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(static_cast<Counted*>(list.Items(0))->Id(), 2);
        EXPECT_EQ(list.IndexOf(list.Items(1)), 1);
        EXPECT_EQ(list.IndexOf(taken.get()), -1);
    }
    // The list's end adds 2 and 3 but not 0, which now belongs to taken.
    EXPECT_EQ(freed, (std::vector<int>{1, 2, 3}));
    taken.reset();
    EXPECT_EQ(freed, (std::vector<int>{1, 2, 3, 0}));
}

TEST(ObjList, InsertPlacesTheObjectAndBadIndexesRaise) {
    // Declared before the list, so it is destroyed after it and can take the last entries.
    std::vector<int> freed;
    TObjList list;
    Fill(list, freed, 2);
    list.Insert(1, std::make_unique<Counted>(9, freed));
    EXPECT_EQ(static_cast<Counted*>(list.Items(1))->Id(), 9);
    EXPECT_THROW(list.Items(3), EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    EXPECT_THROW(list.Delete(3), EListError);
    // With three objects index 3 would still append, so 4 is the first position refused.
    EXPECT_THROW(list.Insert(4, std::make_unique<Counted>(8, freed)), EListError);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(freed, (std::vector<int>{8})); // the refused object is not kept alive
}

} // namespace
} // namespace kv
