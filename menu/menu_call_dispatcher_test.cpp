// The menu's call dispatcher: sizes and function numbers, one call at a time, and the answer
// file that only a module's own name may be.
#include "menu/menu_call_dispatcher.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/mainform/menu_protocol.h"
#include "platform/ini_file.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Gives the first size bytes of a call block, the raw form in which a module's call arrives. size
// may not exceed the block's 156 bytes, as they are read straight from it. Text longer than its
// field is cut, so a very long temp path would no longer name the intended file.
std::string Block(int32_t function, int32_t value, const std::string& text, std::size_t size) {
    BasisCallBlock block;
    block.FunctionNo = function;
    block.Value = value;
    std::memcpy(block.Text, text.data(), std::min(text.size(), sizeof block.Text));
    return std::string(reinterpret_cast<const char*>(&block), size);
}

class CallDispatcher : public ::testing::Test {
protected:
    // The order of these members matters: configDir_ is built from temp_, and dispatcher_ keeps a
    // reference to popup_ and a callback that uses values_ and modalResult_, so it comes last.
    kvtest::TempFolder temp_{"kv_calls_"};
    const std::string configDir_ = temp_.Path().string() + "/";
    TPopupData popup_;
    std::vector<int> values_;
    int modalResult_ = 1;
    TMenuCallDispatcher dispatcher_{popup_,
                                    [this](int value) {
                                        // Noting the value shows which calls reached the dialog,
                                        // not only what they answered.
                                        values_.push_back(value);
                                        return modalResult_;
                                    },
                                    configDir_};
};

TEST_F(CallDispatcher, SizesAndFunctionNumbersDecideTheAnswer) {
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(1, 10, "", 8)), 1);
    // Function 1 takes exactly 8 bytes and function 2 exactly the whole block, so each is refused
    // at the other's size.
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(1, 10, "", 156)), -1);
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(2, 1, "", 8)), -1);
    // An unknown number gives -2 at either size, since the size is checked inside the case of a
    // known function.
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(0, 1, "", 8)), -2);
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(4, 1, "", 156)), -2);
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(2, 3, "", 156)), 1) << "an empty text opens the dialog, writes nothing";
    // Only a modal result of 1 counts as confirmed, so 5 makes the call answer 0.
    modalResult_ = 5;
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(2, 2, "", 156)), 0);
    // The value 1 is missing because its 8-byte call was refused before the dialog.
    EXPECT_EQ(values_, (std::vector<int>{3, 2}));
}

TEST_F(CallDispatcher, OneCallAtATimeAndTheAsynchronousResultGoesToTheCaller) {
    ipc::Message call;
    call.msg = WM_COPYDATA_MSG;
    call.wParam = 77;
    call.dwData = 77;
    call.data = Block(2, 1, "", 156);
    int posted = 0;
    EXPECT_EQ(dispatcher_.Receive(call, [&] { ++posted; }), 1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(dispatcher_.Receive(call, [&] { ++posted; }), 0) << "one is pending";
    ipc::Message sync = call;
    // The pending check comes before the look at wParam, so a synchronous call is turned away too.
    sync.wParam = BasisSynchronousCall;
    sync.data = Block(1, 10, "", 8);
    EXPECT_EQ(dispatcher_.Receive(sync, [] {}), 0);
    std::vector<std::pair<ipc::WindowId, int64_t>> results;
    dispatcher_.RunPending([&](ipc::WindowId target, int64_t result) { results.emplace_back(target, result); });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (std::pair<ipc::WindowId, int64_t>{77, 1}));
    EXPECT_EQ(dispatcher_.Receive(sync, [] {}), 1) << "a synchronous call runs at once";
}

TEST_F(CallDispatcher, TheChosenUserGoesOnlyIntoAModulesOwnAnswerFile) {
    std::strcpy(popup_.User.initialer, "ABC");
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(2, 1, configDir_ + "mark.RSP", 156)), 1);
    EXPECT_EQ(TIniFile(temp_.Path() / "mark.RSP").ReadString("BRUGER", "initialer", ""), "ABC");
    // These fail on the extension, on a key that is no module's, and on the folder: below, outside
    // and above the config folder.
    for (const std::string& name : {configDir_ + "CONFIG.INI", configDir_ + "menu.RSP", configDir_ + "x/mark.RSP",
                                    std::string("/tmp/mark.RSP"), configDir_ + "../mark.RSP"})
        EXPECT_EQ(dispatcher_.ExecuteCall(Block(2, 1, name, 156)), 0) << name;
    EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "CONFIG.INI"));
    EXPECT_EQ(values_.size(), 1u) << "a refused file opens no dialog";
    // The folder under another name, as a module that resolves "C:\\KorvaneW\\" gives it.
    const std::filesystem::path alias = temp_.Path().parent_path() / (temp_.Path().filename().string() + "_alias");
    std::filesystem::create_directory_symlink(temp_.Path(), alias);
    EXPECT_EQ(dispatcher_.ExecuteCall(Block(2, 3, (alias / "evledger.RSP").string(), 156)), 1);
    // This deletes the link only; the answer is then read through the real folder, where it must
    // have landed.
    std::filesystem::remove(alias);
    EXPECT_EQ(TIniFile(temp_.Path() / "evledger.RSP").ReadString("BRUGER", "initialer", ""), "ABC");
}

TEST(PopupData, CompleteAndCaptionFollowTheLevel) {
    TPopupData data;
    EXPECT_FALSE(data.IsComplete());
    std::strcpy(data.User.initialer, "ABC");
    std::strcpy(data.User.defaultniveau, "V");
    EXPECT_TRUE(data.IsComplete()) << "an adviser needs no member";
    EXPECT_EQ(data.MemberCaption(), "");
    std::strcpy(data.User.defaultniveau, "E");
    EXPECT_FALSE(data.IsComplete());
    std::strcpy(data.Member.medlemnummer, "1001");
    // 0xE5 is å in Windows-1252, while the caption below is expected in UTF-8.
    std::strcpy(data.Member.navn, "Demog\xE5rden");
    EXPECT_TRUE(data.IsComplete());
    EXPECT_EQ(data.MemberCaption(), "Demogården - 1001");
    std::strcpy(data.User.defaultniveau, "X");
    EXPECT_FALSE(data.IsComplete());
}

} // namespace
} // namespace kv
