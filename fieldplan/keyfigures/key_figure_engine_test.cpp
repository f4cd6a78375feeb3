#include "fieldplan/keyfigures/key_figure_engine.h"

#include <gtest/gtest.h>

#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {
namespace {

class TPlainFigure : public TNoegleTal {
public:
    using TNoegleTal::TNoegleTal;
};

class KeyFigureRegistryTest : public test::NormBufferTest {};

TEST_F(KeyFigureRegistryTest, TheBufferSetKeepsAnExistingRegistryAndFreesItWithEverySubscription) {
    if (IsSkipped())
        return;
    {
        TKeyFigureEngine engine;
        engine.ConnectToBuffers();
        TFigureCell<TPlainFigure> cell(engine);
        TntList* registry = &engine.Registry();
        TPlainFigure& early = cell.Get("ntDelmarkAntal");
        Create('E');
        EXPECT_EQ(&engine.Registry(), registry);
        EXPECT_EQ(&cell.Get("ntDelmarkAntal"), &early);

        TDBBMarkAfgr* markAfgr = BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR));
        ASSERT_NE(markAfgr, nullptr);
        const int before = markAfgr->SubscriberCount();
        early.Subscribe(*markAfgr);
        EXPECT_EQ(markAfgr->SubscriberCount(), before + 1);
        // Freed first, before the buffers go: nothing of the figure is left behind.
        TKvBuffer outside(4, "UDE", 1);
        early.Subscribe(outside);
        FreeDBBuffers();
        EXPECT_FALSE(engine.HasRegistry());
        EXPECT_TRUE(cell.Empty());
        EXPECT_EQ(outside.SubscriberCount(), 0);

        // The next creation makes the next registry, and figures come anew.
        Create('E');
        ASSERT_TRUE(engine.HasRegistry());
        EXPECT_EQ(engine.Registry().Count(), 0);
        cell.Get("ntDelmarkAntal").Subscribe(outside);
        EXPECT_EQ(engine.Registry().Count(), 1);
        FreeDBBuffers();
        EXPECT_EQ(outside.SubscriberCount(), 0);
    }
    // The engine gave the hooks back: the buffer set works without it.
    EXPECT_FALSE(NormEnv().ResetKeyFigures);
    Create('E');
}

} // namespace
} // namespace kv
