// The three flags that the host's main form keeps for every form and control of the process, and
// the part of the main form that answers the framework's requests about focus and flags.
#pragma once

#include "framework/controls/framework_messages.h"

namespace kv {

// Reached through KV_SETFLAG and KV_GETFLAG sent to HostMainForm: without a main form every
// reader answers false and every writer does nothing.
// FocusDone: an explicit SetFocus of a suite control happened since the current tab move or click
// began. MenuActive: a menu is open. FocusIntoPage: a page book that gets the focus passes it on to
// the form of its page.
void SetFocusDone(bool value);
bool FocusDone();
void SetMenuActive(bool value);
bool MenuActive();
void SetFocusIntoPage(bool value);
bool FocusIntoPage();

// Held by the main form (TKvBasisMainForm), whose Perform hands these numbers to Answer first:
// KV_SETFLAG, KV_GETFLAG, KV_SETFOCUSWINDOW (WParam -1: the recorded focus window; else the focus
// change, answer 1) and KV_FINDWINCONTROL (the control of a window).
class TKvHostServices {
public:
    // True when msg is one of the four; result then holds the answer.
    bool Answer(int msg, KvParam wParam, KvParam lParam, KvParam& result);

private:
    bool flags_[3] = {};
};

} // namespace kv
