/*
 * Exercises figures and the engine around them: when a figure counts as dirty, what it caches, how
 * changes reach its subscribers, and how the host, the registry and the log hooks behave. Small
 * figures and agents count their calculations, so a test can tell a cached answer from a new one.
 * A and B are fetched through cells at each use, which matters after a reset. A source buffer
 * local to a test must lose its subscribers before the test ends, because the fixture's figures
 * live longer.
 */
#include "fieldplan/keyfigures/noegle_tal.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/source_buffer_fixture.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

using test::TSourceBuffer;

// Counts its recalculations; its value is the key times ten, or what Next says.
class TCountingFigure : public TNoegleTalDouble {
public:
    TCountingFigure(TKeyFigureEngine& engine, std::string name) : TNoegleTalDouble(engine, std::move(name)) {}
    // Counted before the failure, so a calculation that raises shows in Recalcs too. The base call
    // comes last because it marks the figure clean.
    void Recalculate() override {
        ++Recalcs;
        if (Fail)
            throw std::runtime_error("kan ikke");
        FValue = Next ? *Next : FKey * 10.0;
        TNoegleTalDouble::Recalculate();
    }
    int Recalcs = 0;
    bool Fail = false;
    std::optional<double> Next;
};

class TCountingAgent : public TAgent {
public:
    using TAgent::TAgent;
    // The base call tells the agent's subscribers; the count goes up whether or not there are any.
    void Execute() override {
        ++Executions;
        TAgent::Execute();
    }
    int Executions = 0;
};

class TFixedClient : public TClientNoegleTalDouble {
public:
    TFixedClient(TKeyFigureEngine& engine, double value)
        : TClientNoegleTalDouble(engine, "cl"), value_(value) {}
    double Value(int32_t) override { return value_; }

private:
    double value_;
};

class KeyFigureEngineTest : public ::testing::Test {
protected:
    TKeyFigureEngine engine;
    // The cells are declared after the engine they refer to and so are destroyed before it.
    TFigureCell<TCountingFigure> cellA{engine};
    TFigureCell<TCountingFigure> cellB{engine};
    // Get makes the figure when the cell is empty and otherwise returns the one it holds.
    TCountingFigure& A() { return cellA.Get("ntFigurA"); }
    TCountingFigure& B() { return cellB.Get("ntFigurB"); }
};

TEST_F(KeyFigureEngineTest, ValueAsIntegerRoundsToEvenAndGivesMissingOutOfRange) {
    const std::pair<double, int32_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {3e9, MissingInt}, {MissingFloat, MissingInt}};
    for (auto [value, expected] : cases) {
        A().Next = value;
        // Setting Next alone would go unnoticed: key 1 is cached from the second round on, and
        // only a dirty figure computes it again.
        A().Invalidate(nullptr);
        EXPECT_EQ(A().ValueAsInteger(1), expected) << value;
    }
}

TEST_F(KeyFigureEngineTest, ClientValueAsIntegerTruncatesAndRaisesOutOfRange) {
    const std::pair<double, int32_t> cases[] = {{2.9, 2},
                                                {-2.9, -2},
                                                {MissingFloat, MissingInt},
                                                // Not exactly the marker, but missing all the same.
                                                {MissingFloat * 1.5, MissingInt}};
    for (auto [value, expected] : cases)
        EXPECT_EQ(TFixedClient(engine, value).ValueAsInteger(0), expected) << value;
    // The client raises where the cached figure above gives MissingInt for the same 3e9.
    EXPECT_THROW(TFixedClient(engine, 3e9).ValueAsInteger(0), ERangeError);
    EXPECT_THROW(TFixedClient(engine, -3e9).ValueAsInteger(0), ERangeError);
}

TEST_F(KeyFigureEngineTest, ANewFigureIsDirtyAndEachOtherKeyRecalculates) {
    EXPECT_TRUE(A().IsDirty());
    // The key equals the initial FKey, so it is the dirty flag that brings this calculation about.
    EXPECT_EQ(A().Value(MissingInt), MissingInt * 10.0);
    EXPECT_EQ(A().Recalcs, 1);
    EXPECT_FALSE(A().IsDirty());
    EXPECT_EQ(A().Value(1), 10.0);
    EXPECT_EQ(A().Value(2), 20.0);
    EXPECT_EQ(A().Value(1), 10.0);
    // Four calculations for the keys missing, 1, 2 and 1: only the latest key is kept, so going
    // back to 1 computes it again.
    EXPECT_EQ(A().Recalcs, 4);
    EXPECT_EQ(A().Value(1), 10.0);
    EXPECT_EQ(A().Recalcs, 4);
}

TEST_F(KeyFigureEngineTest, AWriteWithNotificationsLockedIsFoundByTheStamp) {
    TSourceBuffer source;
    A().Subscribe(source);
    A().Value(1);
    // With notifications locked no callback reaches A, which leaves the newer stamp as the only
    // sign of the write.
    source.LockNotifications();
    source.Write();
    EXPECT_TRUE(A().IsDirty());
    source.UnlockNotifications();
    A().Value(1);
    EXPECT_EQ(A().Recalcs, 2);
    // The source is destroyed at the end of this test and A later, so A must let go of it here.
    A().CancelSubscriptions();
}

TEST_F(KeyFigureEngineTest, AFigureOnAFigureIsDirtyBeforeAndAfterItsSourceRecalculates) {
    TSourceBuffer source;
    A().Subscribe(source);
    B().Subscribe(A());
    A().Value(1);
    B().Value(1);
    // A's callback is the only way B can hear of the write at once; suspend it to test the
    // recursive question.
    A().LockNotifications();
    source.Write();
    // A is dirty but has its old stamp, so B learns of the write only by asking A.
    EXPECT_TRUE(B().IsDirty());
    A().Value(1);
    // A is clean again by now, but its new stamp is later than B's.
    EXPECT_TRUE(B().IsDirty());
    B().Value(1);
    EXPECT_FALSE(B().IsDirty());
    A().UnlockNotifications();
    engine.ResetNoegleTal();
    EXPECT_EQ(source.SubscriberCount(), 0);
}

TEST_F(KeyFigureEngineTest, AnInvalidationReachesSubscribersAtOnce) {
    B().Subscribe(A());
    A().Value(1);
    B().Value(1);
    EXPECT_FALSE(B().IsDirty());
    // Notify on A runs B's SourceChanged, which invalidates B in turn.
    A().Invalidate(nullptr);
    EXPECT_TRUE(B().IsDirty());
}

TEST_F(KeyFigureEngineTest, ARecalculationThatRaisesReachesTheCallerAndCachesNothing) {
    EXPECT_EQ(A().Value(1), 10.0);
    A().Fail = true;
    EXPECT_THROW(A().Value(2), std::runtime_error);
    EXPECT_TRUE(A().IsDirty());
    A().Fail = false;
    A().Next = 7.0;
    // The failed request put FKey back to 1 but left the figure dirty, so 1 is computed anew and
    // gives 7, not the earlier 10.
    EXPECT_EQ(A().Value(1), 7.0) << "the failed key must not be cached";
    EXPECT_EQ(A().Recalcs, 3);
}

TEST_F(KeyFigureEngineTest, SetAarExecutesAgentsTwiceAndDirtiesEveryMember) {
    auto& agent = engine.Adopt(std::make_unique<TCountingAgent>(engine, "agent"));
    engine.Host().Add(agent);
    engine.Host().Add(A());
    A().Value(1);
    // Year 0 on a fresh host and the repeated 2004 further down are both expected to do nothing;
    // only a change of year reaches the members.
    engine.Host().SetAar(0);
    EXPECT_EQ(agent.Executions, 0);
    EXPECT_FALSE(A().IsDirty());
    engine.Host().SetAar(2004);
    EXPECT_EQ(engine.Host().Aar(), 2004);
    EXPECT_EQ(agent.Executions, 2);
    EXPECT_TRUE(A().IsDirty());
    // TAgent::Execute only notifies and does not recalculate, so the agent remains dirty.
    EXPECT_TRUE(agent.IsDirty());
    engine.Host().SetAar(2004);
    EXPECT_EQ(agent.Executions, 2);
}

TEST_F(KeyFigureEngineTest, ResetEmptiesHostKeepsYearAndTheNextRequestMakesAFreshFigure) {
    TSourceBuffer source;
    // Used only before the reset; afterwards the figure has to be fetched through the cell again.
    TCountingFigure* first = &A();
    first->Subscribe(source);
    engine.Host().Add(*first);
    engine.Host().SetAar(2005);
    EXPECT_EQ(&A(), first);
    engine.ResetNoegleTal();
    EXPECT_FALSE(engine.HasRegistry());
    EXPECT_EQ(engine.Host().Count(), 0);
    EXPECT_EQ(engine.Host().Aar(), 2005);
    EXPECT_EQ(source.SubscriberCount(), 0);
    EXPECT_TRUE(cellA.Empty());
    // The cell is empty after the reset, and making a figure needs a registry, which
    // CreateRegistry supplies below.
    EXPECT_THROW(A(), EKvFatalErr) << "no registry, no figure";
    engine.CreateRegistry();
    A().Subscribe(source);
    EXPECT_EQ(engine.Registry().Count(), 1);
    EXPECT_EQ(A().Recalcs, 0);
    EXPECT_EQ(source.SubscriberCount(), 1);
    engine.ResetNoegleTal();
}

TEST_F(KeyFigureEngineTest, InitializeFuncPointersEmptiesCellsMadeLater) {
    A();
    // Made after the engine was set up and already in use, to show that such cells are emptied
    // along with the fixture's.
    TFigureCell<TCountingFigure> later(engine);
    later.Get("ntSenere");
    engine.InitializeFuncPointers();
    EXPECT_TRUE(cellA.Empty());
    EXPECT_TRUE(later.Empty());
}

TEST_F(KeyFigureEngineTest, LogGoesToTheHookUnderTheKeyFiguresName) {
    std::vector<std::pair<std::string, std::string>> lines, starts;
    // Without a hook the line is dropped and no error is raised.
    A().Log("ingen krog, ingen linje");
    engine.LogMsg = [&](const std::string& name, const std::string& text) { lines.emplace_back(name, text); };
    engine.LogStart = [&](const std::string& name, const std::string& what) {
        starts.emplace_back(name, what);
    };
    TCountingFigure own(engine, "ntDelmarkAntal");
    own.Log("x");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::make_pair(std::string("Nøgletal "), std::string("ntDelmarkAntal: x")));
    own.CancelSubscriptions();
    // Only the last start is looked at, since other calls may have logged theirs before it.
    EXPECT_EQ(starts.back(),
              std::make_pair(std::string("ntDelmarkAntal"), std::string("CancelSubscriptions")));
    // The figures go after this test's lines do.
    engine.LogMsg = nullptr;
    engine.LogStart = nullptr;
}

TEST_F(KeyFigureEngineTest, ALogClientThatRaisesStillEndsTheSubscriptions) {
    TSourceBuffer source;
    A().Subscribe(source);
    engine.LogStart = [](const std::string&, const std::string&) { throw std::runtime_error("log nede"); };
    // The error comes out only after the subscriptions have ended, which the count on the next
    // line confirms.
    EXPECT_THROW(A().CancelSubscriptions(), std::runtime_error);
    EXPECT_EQ(source.SubscriberCount(), 0);
    A().Subscribe(source);
    // The hook still raises here; the figure's destructor swallows that, so the reset completes.
    engine.ResetNoegleTal();
    EXPECT_EQ(source.SubscriberCount(), 0);
}

} // namespace
} // namespace kv
