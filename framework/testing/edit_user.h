// An edit beside a grid typed into as the user does.
#pragma once

#include <QString>
#include <QWidget>

namespace kvtest {

// Clicks the edit, types text over what it holds and leaves it with Tab.
void TypeIntoEdit(QWidget* edit, const QString& text);

} // namespace kvtest
