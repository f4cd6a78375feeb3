/*
 * Checks who owns the key figures and how long they live, first for the registry behind the buffer
 * set's hooks, then for the engine's accessors. The first test ties an engine to the buffers, lets
 * one figure subscribe to two buffers, and counts subscribers before and after the buffer set is
 * freed. The second takes accessors one at a time through a reset and a new registry. Both depend
 * on the same order: a registry must exist before a figure is asked for, and a reference to a
 * figure is dead once the registry has been freed.
 */
#include "fieldplan/keyfigures/key_figure_engine.h"

#include <gtest/gtest.h>

#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/disp_areal.h"
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "fieldplan/keyfigures/mark_eff.h"
#include "fieldplan/keyfigures/noegle_tal.h"
#include "fieldplan/keyfigures/udb_norm.h"

namespace kv {
namespace {

// Adds nothing to the base but its constructors, which is all a cell needs to make a figure from
// an engine and a name.
class TPlainFigure : public TNoegleTal {
public:
    using TNoegleTal::TNoegleTal;
};

class KeyFigureRegistryTest : public test::NormBufferTest {};

TEST_F(KeyFigureRegistryTest, TheBufferSetKeepsAnExistingRegistryAndFreesItWithEverySubscription) {
    if (IsSkipped())
        return;
    {
        // The engine lives in an inner block so that its destructor has run before the last checks
        // of the test.
        TKeyFigureEngine engine;
        engine.ConnectToBuffers();
        TFigureCell<TPlainFigure> cell(engine);
        // The engine's constructor has already made this registry, so the creation below must find
        // it and leave it alone, with the early figure still in it.
        TntList* registry = &engine.Registry();
        TPlainFigure& early = cell.Get("ntDelmarkAntal");
        Create('E');
        EXPECT_EQ(&engine.Registry(), registry);
        EXPECT_EQ(&cell.Get("ntDelmarkAntal"), &early);

        TDBBMarkAfgr* markAfgr = BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR));
        ASSERT_NE(markAfgr, nullptr);
        // Counted relative to the present number, since other listeners may already be on this
        // buffer.
        const int before = markAfgr->SubscriberCount();
        early.Subscribe(*markAfgr);
        EXPECT_EQ(markAfgr->SubscriberCount(), before + 1);
        // Freed first, before the buffers go: nothing of the figure is left behind.
        TKvBuffer outside(4, "UDE", 1);
        // This buffer is not part of the buffer set, so it outlives the freeing and its subscriber
        // count can still be read afterwards.
        early.Subscribe(outside);
        FreeDBBuffers();
        EXPECT_FALSE(engine.HasRegistry());
        EXPECT_TRUE(cell.Empty());
        EXPECT_EQ(outside.SubscriberCount(), 0);

        // The next creation makes the next registry, and figures come anew.
        Create('E');
        ASSERT_TRUE(engine.HasRegistry());
        EXPECT_EQ(engine.Registry().Count(), 0);
        // The cell was emptied by the reset, so this makes a second figure; the reference held in
        // early is dangling by now and must not be used.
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

namespace kv {
namespace {

class KeyFigureAccessorTest : public test::KeyFigureDataTest {};

// Each accessor answers one figure under its registered name until the reset, then a new one.
template <class TFigure>
void CheckAccessor(TKeyFigureEngine& engine, TFigure& (TKeyFigureEngine::*accessor)(),
                   const std::string& name) {
    TFigure& first = (engine.*accessor)();
    EXPECT_EQ(&(engine.*accessor)(), &first) << name;
    EXPECT_EQ(first.Name(), name);
    // The reset leaves the engine without a registry, and an accessor would then throw
    // EKvFatalErr, so a new one is made before the next call. The reference first is dead from
    // here on.
    engine.ResetNoegleTal();
    engine.CreateRegistry();
    // Only the name is compared, not the address, because the allocator may place the new figure
    // where the old one was.
    TFigure& again = (engine.*accessor)();
    EXPECT_EQ(again.Name(), name);
    // At least one rather than exactly one, because making a figure can register others that its
    // constructor asks for.
    EXPECT_GE(engine.Registry().Count(), 1) << name;
}

TEST_F(KeyFigureAccessorTest, EveryFigureOfTheConversionHasItsAccessor) {
    if (IsSkipped())
        return;
    CreateAtE();
    TKeyFigureEngine& e = *engine;
    CheckAccessor(e, &TKeyFigureEngine::ntMarkEff, "ntMarkEff");
    CheckAccessor(e, &TKeyFigureEngine::nxMarkforbrugInfo, "nxMarkforbrugInfo");
    CheckAccessor(e, &TKeyFigureEngine::ntPlanlagtUdnytPct, "ntPlanlagtUdnytPct");
    CheckAccessor(e, &TKeyFigureEngine::ntUdbNorm, "ntUdbNorm");
    CheckAccessor(e, &TKeyFigureEngine::ntUdbPLDAfgr, "ntUdbPLDAfgr");
    CheckAccessor(e, &TKeyFigureEngine::ntUdbGnsPLD, "ntUdbGnsPLD");
    CheckAccessor(e, &TKeyFigureEngine::nxDelmarkInfo, "nxDelmarkInfo");
    CheckAccessor(e, &TKeyFigureEngine::nxDispAreal, "nxDispAreal");
    CheckAccessor(e, &TKeyFigureEngine::ntArealHarmoni, "ntArealHarmoni");
    CheckAccessor(e, &TKeyFigureEngine::ntHarmoniGraesRoer, "ntHarmoniGraesRoer");
    CheckAccessor(e, &TKeyFigureEngine::nxGdnHusdyrHold, "nxGdnHusdyrHold");
    CheckAccessor(e, &TKeyFigureEngine::nxGdnAar, "nxGdnAar");
    CheckAccessor(e, &TKeyFigureEngine::ntDEKvaeg, "ntDEKvaeg");
    CheckAccessor(e, &TKeyFigureEngine::ntDESvin, "ntDESvin");
    CheckAccessor(e, &TKeyFigureEngine::ntDEAndet, "ntDEAndet");
    CheckAccessor(e, &TKeyFigureEngine::ntDEFjerPels, "ntDEFjerPels");
    CheckAccessor(e, &TKeyFigureEngine::ntDEFaarGeder, "ntDEFaarGeder");
    CheckAccessor(e, &TKeyFigureEngine::ntDEModtag, "ntDEModtag");
    CheckAccessor(e, &TKeyFigureEngine::ntDEPrHusdyrholdFradrag, "ntDEPrHusdyrholdFradrag");
    CheckAccessor(e, &TKeyFigureEngine::ntOrgGdnPrHusdyrHold, "ntOrgGdnPrHusdyrHold");
    CheckAccessor(e, &TKeyFigureEngine::ntBrugsType, "ntBrugsType");
    CheckAccessor(e, &TKeyFigureEngine::nxDyrkMarkAfgr, "nxDyrkMarkAfgr");
    CheckAccessor(e, &TKeyFigureEngine::ntPrognosePrMarkAfgr, "ntPrognosePrMarkAfgr");
    CheckAccessor(e, &TKeyFigureEngine::ntGridNr, "ntGridNr");
    // A figure made through another's constructor is the accessor's own.
    e.ResetNoegleTal();
    e.CreateRegistry();
    TntMarkEff& eff = e.ntMarkEff();
    EXPECT_EQ(eff.SubscriptionCount(), 1);
    EXPECT_EQ(e.Registry().Count(), 2) << "ntMarkEff and the nxMarkforbrugInfo it listens to";
    // The listened-to figure comes first: the cell runs the constructor of ntMarkEff before adding
    // it, and that constructor has by then registered nxMarkforbrugInfo through its own accessor.
    EXPECT_EQ(&e.nxMarkforbrugInfo(), e.Registry().Items(0));
}

} // namespace
} // namespace kv
