// What a module and the menu program say to each other over the message layer: the message
// numbers, the states a module reports, the menu's requests and the call block of the menu's
// services.
#pragma once

#include <cstdint>

namespace kv {

// Window messages between the programs, by their Win32 numbers.
inline constexpr int WM_CLOSE_MSG = 0x0010;
inline constexpr int WM_COPYDATA_MSG = 0x004A;

// End of an asynchronous call of the menu's services: lParam the result (menu to module, posted).
inline constexpr int KV_BASISMSG = 3022;
// State reports (module to menu, posted, lParam the module's window) and requests (menu to
// module, sent, wParam the request).
inline constexpr int KV_MENUMSG = 3023;

// States in KV_MENUMSG from a module.
inline constexpr int KVST_ISVISIBLE = 1;
inline constexpr int KVST_CHANGE = 2; // the stop file has been written
inline constexpr int KVST_HASCLOSED = 3;

// Requests in KV_MENUMSG from the menu.
inline constexpr int MenuRequestHide = 1;
inline constexpr int MenuRequestShow = 2;
inline constexpr int MenuRequestClose = 3;

// The menu window's caption, through Translate.
inline constexpr const char* MenuWindowCaption = "¤1 Korvane - MENU";

// How long a module waits for the menu to take a call or a state request.
inline constexpr int MenuCallTimeoutMs = 10000;

// The call block of WM_COPYDATA: little-endian, packed.
inline constexpr int32_t BasisFunctionOkTilStart = 1; // cbData 8, synchronous
inline constexpr int32_t BasisFunctionPopUp = 2;      // cbData 156, asynchronous
inline constexpr int64_t BasisSynchronousCall = -1;   // wParam of a synchronous call
inline constexpr std::size_t BasisTextSize = 148;
inline constexpr std::size_t BasisTextLimit = 145; // what the menu takes of the text

#pragma pack(push, 1)
struct BasisCallBlock {
    int32_t FunctionNo = 0;
    int32_t Value = 0;
    char Text[BasisTextSize]{};
};
#pragma pack(pop)
static_assert(sizeof(BasisCallBlock) == 156);
static_assert(offsetof(BasisCallBlock, Text) == 8);

// The menu's replies to a call: 0 busy, 1 taken (asynchronous) or true, -1 a block of the wrong
// size, -2 an unknown function; the module reads every reply but 1 as false.
inline constexpr int64_t BasisReplyBusy = 0;
inline constexpr int64_t BasisReplyWrongSize = -1;
inline constexpr int64_t BasisReplyUnknownFunction = -2;

} // namespace kv
