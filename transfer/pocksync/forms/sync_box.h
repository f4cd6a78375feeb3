// The one box every Pocksync message goes through. With KORVANE_TEST_ANSWERS=<file> each box
// takes the next line of the file as its answer ("Ja", "Nej", "OK", "Annuller"; else its default)
// and is appended with that answer to <file>.log, without a window.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kv::pocksync {

enum class TSyncButtons { Ok, OkCancel, YesNo };

// 1 for OK or Yes, 2 for Cancel or No.
int SyncBox(QWidget* parent, const QString& title, const QString& text, TSyncButtons buttons);

// An OK box that does not wait: it stays up, beside any other, until the user closes it. Under
// KORVANE_TEST_ANSWERS it is answered OK at once, as SyncBox answers.
void ShowSyncNotice(const QString& title, const QString& text);
// How many of those are up.
int OpenSyncNotices();
// Called once the last of them has been closed.
void WhenSyncNoticesClosed(std::function<void()> closed);

} // namespace kv::pocksync
