// An edit typed into.
#include "framework/testing/edit_user.h"

#include <QLineEdit>
#include <QTest>

#include "framework/testing/grid_user.h"

namespace kvtest {

// Replaces a line edit's text by selecting it all before the keys arrive, and runs pending events
// after the click and after Tab.
void TypeIntoEdit(QWidget* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    GridUser::Settle();
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->selectAll();
    }
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    GridUser::Settle();
}

} // namespace kvtest
