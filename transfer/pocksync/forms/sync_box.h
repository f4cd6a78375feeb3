// The one box every Pocksync message goes through. With KORVANE_TEST_ANSWERS=<file> each box
// takes the next line of the file as its answer ("Ja", "Nej", "OK", "Annuller"; else its default)
// and is appended with that answer to <file>.log, without a window.
#pragma once

#include <QString>

class QWidget;

namespace kv::pocksync {

enum class TSyncButtons { Ok, OkCancel, YesNo };

// 1 for OK or Yes, 2 for Cancel or No.
int SyncBox(QWidget* parent, const QString& title, const QString& text, TSyncButtons buttons);

} // namespace kv::pocksync
