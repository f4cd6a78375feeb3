/*
 * Checks the path of posted messages from one endpoint through a link to a form. A second endpoint
 * in the same process posts numbered messages, the event loop delivers them, and the form's record
 * is compared with the order of posting. A filter takes the last message, which also marks the end
 * of the run.
 */
#include "framework/mainform/message_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "framework/forms/kv_basis_form.h"
#include "framework/mainform/mainform_test_support.h"
#include "framework/mainform/menu_protocol.h"

using namespace kv;

namespace {

class RecordingForm : public TKvBasisForm {
public:
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override {
        // Recorded messages stop here and do not reach the base form, so its own handling cannot
        // disturb the test.
        if (msg >= 3000 || msg == KV_MENUACTIVATE) {
            received.emplace_back(msg, wParam);
            return 0;
        }
        return TKvBasisForm::Perform(msg, wParam, lParam);
    }
    std::vector<std::pair<int, KvParam>> received;
};

} // namespace

using MessageLinkTest = kvtest::ModuleWorldTest;

TEST_F(MessageLinkTest, PostedMessagesReachTheTargetInOrderThroughTheEventLoop) {
    RecordingForm form;
    TKvMessageLink link("modul", &form, {KV_MENUMSG, KV_MENUACTIVATE}, 6001);
    ipc::Endpoint other("andet", 6002);
    // Two alternating numbers show that order is kept across message kinds; wParam carries the
    // position, 1 to 20.
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(other.Post(6001, i % 2 == 0 ? KV_MENUMSG : KV_MENUACTIVATE, i, 0));
    ASSERT_TRUE(other.Post(6001, KV_MERGEMENU, 0, 12345)); // not taken from another program
    ASSERT_TRUE(other.Post(6001, KV_MENUMSG, 99, 0));

    bool filtered = false;
    const int filter = link.AddPostedFilter([&](const ipc::Message& m) {
        if (m.wParam != 99)
            return false;
        filtered = true;
        return true;
    });
    QElapsedTimer timer;
    timer.start();
    // Both conditions are needed because the form and the filter receive different messages; the
    // 10 seconds keep a lost message from hanging the test.
    while ((form.received.size() < 20 || !filtered) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    link.RemovePostedFilter(filter);
    ASSERT_EQ(form.received.size(), 20u);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(form.received[i - 1].first, i % 2 == 0 ? int{KV_MENUMSG} : int{KV_MENUACTIVATE});
        EXPECT_EQ(form.received[i - 1].second, i);
    }
    EXPECT_TRUE(filtered);
}
