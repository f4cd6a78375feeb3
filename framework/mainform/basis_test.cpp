/*
 * Runs TBasisProxy against a test menu and checks the bytes sent, the answers and the errors
 * shown. ProxyFor starts a menu with chosen answers and gives the proxy that menu's window and
 * OwnWindow, the id link_ is opened with, so that a posted result finds its way back. The menu
 * records its calls, which the tests read afterwards.
 */
#include "framework/mainform/basis.h"

#include <QTimer>

#include <cstring>

#include "framework/mainform/mainform_test_support.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/message_link.h"
#include "framework/mainform/testmenu/test_menu.h"

using namespace kv;

namespace {

class BasisProxyTest : public kvtest::ModuleWorldTest {
protected:
    void SetUp() override {
        ModuleWorldTest::SetUp();
        link_ = std::make_unique<TKvMessageLink>("kvmodul", nullptr, std::set<int>{KV_MENUMSG, KV_BASISMSG},
                                                 OwnWindow);
    }
    void TearDown() override {
        // The reverse of the order they were made in: the menu goes before the link, and both
        // before the base class clears up.
        menu_.reset();
        link_.reset();
        ModuleWorldTest::TearDown();
    }
    // The proxy as the main form sets it up, for a menu with these answers.
    std::unique_ptr<TBasisProxy> ProxyFor(kvtest::TestMenu::Options options, int timeoutMs = 10000) {
        // Assigning the new menu directly would create it while the old one still existed.
        menu_.reset(); // one menu window at a time
        menu_ = std::make_unique<kvtest::TestMenu>(options);
        auto proxy = std::make_unique<TBasisProxy>(*link_, timeoutMs);
        proxy->SetWindows(menu_->Id(), OwnWindow);
        return proxy;
    }

    // Must be the same for link_ and the proxy: the menu posts its result to the proxy's own
    // window, and link_'s filter waits for it there.
    static constexpr ipc::WindowId OwnWindow = 5150;
    std::unique_ptr<TKvMessageLink> link_;
    std::unique_ptr<kvtest::TestMenu> menu_;
};

} // namespace

TEST_F(BasisProxyTest, OkTilStartSendsEightBytesSynchronously) {
    auto proxy = ProxyFor({});
    EXPECT_TRUE(proxy->OkTilStart(10));
    const auto calls = menu_->Calls();
    ASSERT_EQ(calls.size(), 1u);
    // Function 1 and value 10 as two little-endian 32-bit numbers. The length 8 is given because
    // the string would otherwise end at the first zero byte.
    EXPECT_EQ(calls[0].data, std::string("\x01\0\0\0\x0A\0\0\0", 8));
    EXPECT_EQ(calls[0].wParam, -1);
    EXPECT_EQ(calls[0].dwData, static_cast<uint64_t>(OwnWindow));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(BasisProxyTest, BasisPopUpSendsTheTextAtEightAndWaitsForTheResult) {
    const std::string file = "/home/bruger/KorvaneW/evledger.RSP";
    // A 0 is a proper answer, giving false but no error, so both results are run through the same
    // checks.
    for (const int64_t result : {1, 0}) {
        kvtest::TestMenu::Options options;
        options.popUpResult = result;
        auto proxy = ProxyFor(options);
        EXPECT_EQ(proxy->BasisPopUp(3, file), result == 1);
        const auto calls = menu_->Calls();
        ASSERT_EQ(calls.size(), 1u);
        // Two numbers of 4 bytes and 148 bytes for the text: the whole block is sent however short
        // the text is.
        ASSERT_EQ(calls[0].data.size(), 156u);
        EXPECT_EQ(calls[0].data.substr(0, 8), std::string("\x02\0\0\0\x03\0\0\0", 8));
        EXPECT_EQ(std::string(calls[0].data.c_str() + 8), file);
        // The path has 34 characters, so 114 zero bytes must follow it.
        EXPECT_EQ(calls[0].data.substr(8 + file.size()), std::string(148 - file.size(), '\0'));
        EXPECT_EQ(calls[0].wParam, OwnWindow);
        EXPECT_EQ(calls[0].dwData, static_cast<uint64_t>(OwnWindow));
    }
    EXPECT_TRUE(errors_.empty()) << "a result 0 shows no box";
}

TEST_F(BasisProxyTest, ARefusedOrFailedCallShowsItsErrorAndCountsAsFalse) {
    const std::string id = std::to_string(OwnWindow);
    struct Case {
        const char* what;
        kvtest::TestMenu::Options options;
        int timeoutMs;
        bool menuGone;
        std::string error;
    };
    kvtest::TestMenu::Options busy;
    // A reply of 0 is how the menu says that it is already executing a function.
    busy.okTilStartReply = 0;
    kvtest::TestMenu::Options silent;
    // The answer would come after 1500 ms, but this case's proxy gives up after 300.
    silent.answerDelayMs = 1500;
    kvtest::TestMenu::Options unknown;
    // Neither 1 nor the busy reply: the call simply counts as false, with no box.
    unknown.okTilStartReply = -2;
    const Case cases[] = {
        {"busy", busy, 10000, false, "CallFunction - function is already executing"},
        {"silent", silent, 300, false, "Menu is not responding in function: " + id},
        {"gone", {}, 10000, true, "Error calling the function: " + id + " - window does not exist"},
        {"unknown function", unknown, 10000, false, ""},
    };
    for (const Case& c : cases) {
        errors_.clear();
        auto proxy = ProxyFor(c.options, c.timeoutMs);
        // Closed only after the proxy has been given the window, so that it calls one that no
        // longer exists.
        if (c.menuGone)
            menu_->Close();
        EXPECT_FALSE(proxy->OkTilStart(10)) << c.what;
        if (c.error.empty()) {
            EXPECT_TRUE(errors_.empty()) << c.what;
        } else {
            ASSERT_EQ(errors_.size(), 1u) << c.what;
            EXPECT_EQ(errors_[0], c.error);
        }
    }
}

TEST_F(BasisProxyTest, TheAsynchronousWaitEndsWhenTheMenuGoes) {
    kvtest::TestMenu::Options options;
    // The menu accepts the call but posts no result, so only the proxy's regular look for the
    // menu's window can end the wait.
    options.postPopUpResult = false;
    auto proxy = ProxyFor(options);
    bool ranMeanwhile = false;
    QTimer::singleShot(200, [&] {
        ranMeanwhile = true; // the program's events go on during the wait
        menu_->Close();
    });
    EXPECT_FALSE(proxy->BasisPopUp(1, "x.RSP"));
    EXPECT_TRUE(ranMeanwhile);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Menu is not responding in function: " + std::to_string(OwnWindow));
}

TEST_F(BasisProxyTest, ATextLongerThanTheMenuTakesIsRefused) {
    auto proxy = ProxyFor({});
    EXPECT_TRUE(proxy->BasisPopUp(1, std::string(145, 'a')));
    EXPECT_FALSE(proxy->BasisPopUp(1, std::string(144, 'a') + "æ" + "b")); // 146 bytes in Windows-1252
    // The refused text was never sent: the one call is the 145-byte text, which is just within the
    // limit.
    EXPECT_EQ(menu_->Calls().size(), 1u);
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(BasisProxyTest, SetWindowsKeepsAStoredWindowForZero) {
    TBasisProxy proxy(*link_);
    proxy.SetWindows(77, 88);
    // The 0 leaves 77 in place while 99 replaces 88, so each window is judged by itself.
    proxy.SetWindows(0, 99);
    EXPECT_EQ(proxy.MenuWindow(), 77);
    EXPECT_EQ(proxy.OwnWindow(), 99);
    TBasisImp local;
    EXPECT_TRUE(local.OkTilStart(10));
    EXPECT_TRUE(local.BasisPopUp(1, "x"));
}
