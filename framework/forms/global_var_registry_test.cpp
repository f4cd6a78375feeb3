// Global variables between forms: one id per name, delivery order, retired names, re-delivery,
// the value field's limit, the change question, and the connection by InitForm and ExitForm.
#include "framework/forms/global_var_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_global_var.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/test_application.h"
#include "framework/forms/forms_test_doubles.h"
#include "platform/platform_errors.h"

namespace kvtest {
namespace {

using namespace kv;

// Checks the registry through variables placed on forms, with the main form's registry behind
// them. AddVar puts a variable named Year on a form and logs its OnNewValue calls in events, so a
// test reads both which form heard a value and in what order. A test typically clears events after
// its set-up, then connects, publishes or sets, and compares the log. PublishValue sends without
// asking, while SetValue first needs the consent of the subscribers.
class GlobalVarTest : public ::testing::Test {
protected:
    void TearDown() override { ResetFrameworkHooks(); }

    // A form with one variable that logs its new values as "<form>:<value>".
    template <class Var> Var* AddVar(TKvBasisForm& form, const char* name) {
        // The form is the parent and so the owner; the handler's reference to it lasts as long as
        // the variable does.
        auto* var = new Var(&form);
        var->setObjectName(QString::fromLatin1(name));
        var->SetKvVarName("Year");
        var->OnNewValue = [this, var, &form](QObject*) {
            std::string text = form.objectName().toStdString() + ":";
            // Four bytes are read as an integer, so 2024 logs as "First:2024"; three bytes log as
            // "First:3 bytes".
            if (var->Received().size() == 4) {
                std::int32_t value = 0;
                std::memcpy(&value, var->Received().data(), 4);
                text += std::to_string(value);
            } else {
                text += std::to_string(var->Received().size()) + " bytes";
            }
            events.push_back(text);
        };
        return var;
    }

    TestMainForm mainForm;
    std::vector<std::string> events;
};

TEST_F(GlobalVarTest, OneNameOnTwoFormsIsOneVariableAndTheFirstSubscriberHearsFirst) {
    TKvBasisForm first;
    first.setObjectName("First");
    TKvBasisForm second;
    second.setObjectName("Second");
    auto* a = AddVar<TKvGlobalVar>(first, "A");
    auto* b = AddVar<TKvGlobalVar>(second, "B");
    a->SetWantInitEvent(true);
    // Needed for b to log the value that its own Connect brings; the next test leaves it out and
    // the log stays empty.
    b->SetWantInitEvent(true);
    a->Connect(true);
    const std::int32_t year = 2024;
    a->PublishValue(&year, 4, false);
    events.clear();

    b->Connect(true);
    EXPECT_EQ(a->VarId(), b->VarId());
    // The second registration delivers the value to the first subscriber again, then to itself.
    EXPECT_EQ(events, (std::vector<std::string>{"First:2024", "Second:2024"}));

    events.clear();
    const std::int32_t next = 2025;
    b->PublishValue(&next, 4, false);
    // Delivery follows the order of registration, not the publisher: First comes first although b
    // published.
    EXPECT_EQ(events, (std::vector<std::string>{"First:2025", "Second:2025"}));
}

TEST_F(GlobalVarTest, WithoutInitEventTheOwnRegistrationUpdatesTheCaptionSilently) {
    TKvBasisForm first;
    first.setObjectName("First");
    TKvBasisForm second;
    second.setObjectName("Second");
    auto* a = AddVar<TKvGlobalInteger>(first, "A");
    auto* b = AddVar<TKvGlobalInteger>(second, "B");
    a->Connect(true);
    a->SetValue(7);
    // Drops First:7, so that an entry below would come from b's Connect.
    events.clear();
    b->Connect(true);
    EXPECT_EQ(b->Caption(), "7");
    EXPECT_EQ(b->GetValue(), 7);
    // The caption and value show that 7 arrived; the empty log shows that no handler ran for it,
    // on either form.
    EXPECT_TRUE(events.empty());
}

TEST_F(GlobalVarTest, SettingTheSameValueAgainPublishesWithoutANewValueEvent) {
    TKvBasisForm first;
    first.setObjectName("First");
    auto* a = AddVar<TKvGlobalInteger>(first, "A");
    a->Connect(true);
    ASSERT_TRUE(a->SetValue(5));
    EXPECT_EQ(events, std::vector<std::string>{"First:5"});
    int delivered = 0;
    a->OnNewValue = [&delivered](QObject*) { ++delivered; };
    ASSERT_TRUE(a->SetValue(5));
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(mainForm.GlobalVars().Value(a->VarId()).size(), 4U) << "published again";
}

TEST_F(GlobalVarTest, AfterTheLastSubscriberLeftTheNameGetsANewIdWithoutValue) {
    TKvBasisForm first;
    first.setObjectName("First");
    auto* a = AddVar<TKvGlobalInteger>(first, "A");
    a->Connect(true);
    a->SetValue(9);
    // Kept now, as the registry is asked about this id after a has left.
    const int oldId = a->VarId();
    a->Connect(false);
    EXPECT_FALSE(mainForm.GlobalVars().InUse(oldId));

    TKvBasisForm second;
    second.setObjectName("Second");
    auto* b = AddVar<TKvGlobalInteger>(second, "B");
    // With this a delivered value would be logged, so the empty log means that none came.
    b->SetWantInitEvent(true);
    events.clear();
    b->Connect(true);
    // If Year had id 1, its block is still there but retired, and the new one becomes id 2.
    EXPECT_NE(b->VarId(), oldId);
    EXPECT_TRUE(mainForm.GlobalVars().Value(b->VarId()).empty());
    EXPECT_TRUE(events.empty()) << "no value to deliver";
}

TEST_F(GlobalVarTest, SizeZeroDeliversTheStoredValueAndAnOversizedValueDeliversNothing) {
    TKvBasisForm first;
    first.setObjectName("First");
    auto* a = AddVar<TKvGlobalVar>(first, "A");
    a->Connect(true);
    const char text[] = "abc";
    a->PublishValue(text, 3, false);
    events.clear();
    // With size 0 the null pointer is not read: the block still holds abc, and those 3 bytes go
    // out again.
    a->PublishValue(nullptr, 0, false);
    EXPECT_EQ(events, std::vector<std::string>{"First:3 bytes"});

    events.clear();
    std::vector<std::uint8_t> big(252, 'x');
    EXPECT_THROW(a->PublishValue(big.data(), 252, false), ERangeError);
    EXPECT_THROW(mainForm.GlobalVars().Set({a->VarId(), big.data(), 252, false}), ERangeError);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(mainForm.GlobalVars().Value(a->VarId()), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    std::vector<std::uint8_t> full(251, 'y');
    // Exactly at the limit: Set refuses sizes greater than 251, not 251 itself.
    a->PublishValue(full.data(), 251, false);
    EXPECT_EQ(a->Received(), full) << "the value field holds 251 bytes";
}

TEST_F(GlobalVarTest, EverySubscriberIsAskedAndAPlainVariableRefuses) {
    TKvBasisForm first;
    first.setObjectName("First");
    TKvBasisForm second;
    second.setObjectName("Second");
    auto* a = AddVar<TKvGlobalInteger>(first, "A");
    auto* b = AddVar<TKvGlobalInteger>(second, "B");
    a->Connect(true);
    b->Connect(true);
    bool allow = false;
    // The handler reads allow by reference, so the test can change b's answer without connecting
    // again.
    b->OnAllowChange = [&allow](QObject*, bool& answer) { answer = allow; };
    EXPECT_FALSE(a->SetValue(3));
    EXPECT_EQ(a->GetValue(), 0) << "a refused change changes nothing";
    allow = true;
    // a has no handler of its own and agrees, so b's answer decided the outcome both times.
    EXPECT_TRUE(a->SetValue(3));
    EXPECT_EQ(b->GetValue(), 3);

    TKvBasisForm third;
    third.setObjectName("Third");
    auto* plain = AddVar<TKvGlobalVar>(third, "Plain");
    plain->Connect(true);
    // The question reaches Plain last; its failed cast to TKvGlobalInteger counts as no.
    EXPECT_FALSE(a->SetValue(4));
}

TEST_F(GlobalVarTest, InitFormConnectsAPendingValueAndExitFormDisconnects) {
    TKvBasisForm first;
    first.setObjectName("First");
    auto* a = AddVar<TKvGlobalInteger>(first, "A");
    TKvBasisForm second;
    second.setObjectName("Second");
    auto* b = AddVar<TKvGlobalVar>(second, "B");
    b->Connect(true);
    const std::int32_t value = 11;
    // a is not connected yet, so 11 waits in the variable and b hears nothing.
    a->PublishValue(&value, 4, false);
    EXPECT_TRUE(events.empty()) << "kept until the connection";

    ShowActive(&first);
    ASSERT_TRUE(first.Initialised());
    EXPECT_TRUE(a->Connected());
    // b registered first and hears first, although the value came from a.
    EXPECT_EQ(events, (std::vector<std::string>{"Second:11", "First:11"}));
    EXPECT_TRUE(a->isHidden()) << "a variable is never shown";

    first.BeforeDestruction();
    EXPECT_FALSE(a->Connected());
    events.clear();
    b->PublishValue(&value, 4, false);
    EXPECT_EQ(events, std::vector<std::string>{"Second:11"});
}

TEST_F(GlobalVarTest, OnlyAVariablePlacedDirectlyOnAFormReceivesValues) {
    TKvBasisForm first;
    first.setObjectName("First");
    auto* a = AddVar<TKvGlobalInteger>(first, "A");
    // The panel makes inner a grandchild of the form, and its subscription names the panel as
    // parent.
    auto* panel = new QWidget(&first);
    auto* inner = new TKvGlobalInteger(panel);
    inner->SetKvVarName("Year");
    a->Connect(true);
    inner->Connect(true);
    EXPECT_FALSE(a->SetValue(12)) << "a subscriber whose parent is no form cannot allow a change";
    const std::int32_t value = 12;
    // Publishing does not ask for consent, so 12 goes out in spite of the refusal above.
    a->PublishValue(&value, 4, false);
    EXPECT_EQ(a->GetValue(), 12);
    EXPECT_EQ(inner->GetValue(), 0) << "the delivery goes to the parent, and only forms answer it";
}

// A sibling deleted or raised after the variables connected moves their places among the form's
// children: each value still reaches the variable that subscribed to it, and every later change
// is asked of that variable.
TEST_F(GlobalVarTest, AValueReachesItsOwnVariableAfterTheFormsChildrenMoved) {
    for (const bool raise : {false, true}) {
        SCOPED_TRACE(raise ? "a sibling raised" : "a sibling deleted");
        TKvBasisForm form;
        form.setObjectName("Form");
        // Made first, so it stands ahead of both variables among the form's children.
        auto* sibling = new QWidget(&form);
        auto* year = AddVar<TKvGlobalInteger>(form, "Aar");
        auto* property = new TKvGlobalInteger(&form);
        property->SetKvVarName("Ejendom");
        bool propertyAllows = true;
        property->OnAllowChange = [&propertyAllows](QObject*, bool& allow) { allow = propertyAllows; };
        year->Connect(true);
        property->Connect(true);
        ASSERT_TRUE(property->SetValue(7));
        // Raising year moves it behind property in the list of children; deleting the sibling
        // moves both variables up one place. A position noted at Connect would now point
        // elsewhere, while the registry's QPointer still finds its component.
        if (raise)
            year->raise();
        else
            delete sibling;

        EXPECT_TRUE(year->SetValue(2024));
        EXPECT_EQ(year->GetValue(), 2024);
        EXPECT_EQ(property->GetValue(), 7) << "a new year went into Ejendom";
        EXPECT_TRUE(property->SetValue(8));
        EXPECT_EQ(property->GetValue(), 8);
        propertyAllows = false;
        EXPECT_FALSE(property->SetValue(9)) << "the change is asked of Ejendom itself";
        EXPECT_TRUE(year->SetValue(2025)) << "Ejendom's refusal does not answer for the year";
        EXPECT_EQ(property->GetValue(), 8);
        // Both leave at the end of a pass, so the next one starts with fresh blocks and no stored
        // 8 or 2025.
        year->Connect(false);
        property->Connect(false);
    }
}

// Two variables of one name on one form: the one that leaves is the one unregistered.
TEST_F(GlobalVarTest, TheVariableThatLeavesIsTheOneUnregistered) {
    TKvBasisForm form;
    form.setObjectName("Form");
    auto* a = AddVar<TKvGlobalInteger>(form, "A");
    auto* b = AddVar<TKvGlobalInteger>(form, "B");
    a->Connect(true);
    b->Connect(true);
    // Name and parent match for both; the component picks b, the second in the list.
    b->Connect(false);
    const std::int32_t value = 5;
    a->PublishValue(&value, 4, false);
    EXPECT_EQ(a->GetValue(), 5);
    // Had a been removed instead, b would hold 5 and a would hold 0.
    EXPECT_EQ(b->GetValue(), 0);
    a->Connect(false);
}

} // namespace
} // namespace kvtest
