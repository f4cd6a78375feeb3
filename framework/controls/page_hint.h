// The record of KV_PAGEHINT: the main form's hint handler asks a page book for the hint of the tab
// under the mouse.
#pragma once

#include <QPoint>
#include <QString>

namespace kv {

struct TKvPageHintRecord {
    QPoint cursorPos;    // the mouse, in the book's coordinates
    QString hintText;    // the book writes the tab's hint
    bool canShow = true; // cleared when no tab lies under the mouse
    int tabExtent = 0;   // the tab's length along the band
    QPoint hintPos;      // where the hint shows, in screen coordinates
};

} // namespace kv
