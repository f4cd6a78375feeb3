// The shared flags of the host's main form and its answers about focus and flags.
#include "framework/controls/host_services.h"

#include <QWidget>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_link.h"

namespace kv {

namespace {

// The flag travels as a message to the host's main form instead of living in a variable here, so a
// hosted module and its host work on the same three values.
void SetFlag(TKvSharedFlag flag, bool value) {
    PerformOnHostMainForm(KV_SETFLAG, flag, value ? 1 : 0);
}

bool Flag(TKvSharedFlag flag) {
    return PerformOnHostMainForm(KV_GETFLAG, flag) != 0;
}

} // namespace

void SetFocusDone(bool value) {
    SetFlag(FlagFocusDone, value);
}
bool FocusDone() {
    return Flag(FlagFocusDone);
}
void SetMenuActive(bool value) {
    SetFlag(FlagMenuActive, value);
}
bool MenuActive() {
    return Flag(FlagMenuActive);
}
void SetFocusIntoPage(bool value) {
    SetFlag(FlagFocusIntoPage, value);
}
bool FocusIntoPage() {
    return Flag(FlagFocusIntoPage);
}

// result is written only for the four messages handled here; after false the caller must go on
// with its own handling and not read it.
bool TKvHostServices::Answer(int msg, KvParam wParam, KvParam lParam, KvParam& result) {
    switch (msg) {
    case KV_SETFLAG:
        // wParam indexes the array directly, so the range check guards the memory: a number such
        // as 3 is ignored when set and reads as 0.
        if (wParam >= 0 && wParam < 3)
            flags_[wParam] = lParam != 0;
        result = 0;
        return true;
    case KV_GETFLAG:
        result = wParam >= 0 && wParam < 3 && flags_[wParam] ? 1 : 0;
        return true;
    case KV_SETFOCUSWINDOW:
        // -1 is kept for the query; every other value, 0 included, is taken as a change of the
        // focus window.
        if (wParam == -1) {
            result = ToParam(RecordedFocusWindow());
        } else {
            FocusWindowChanged(FromParam<QWidget>(wParam));
            result = 1;
        }
        return true;
    case KV_FINDWINCONTROL:
        result = ToParam(FindWinControl(FromParam<QWidget>(wParam)));
        return true;
    default:
        return false;
    }
}

} // namespace kv
