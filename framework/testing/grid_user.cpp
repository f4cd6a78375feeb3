// A table grid driven through its cells and editors.
#include "framework/testing/grid_user.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "framework/grids/kv_custom_table_grid.h"

namespace kvtest {

// Turns user actions into mouse and key events for a table grid and its open editor. Click picks a
// cell by record and column number; typing, key presses and drop-down choices then go to the
// editor open at that moment. Pending events are run after the input, so the next call meets the
// editor the grid has opened or closed by then.
bool GridUser::Click(int dataNo, int idxNo) {
    Settle();
    // Record and column numbers count from 1 and the grid's from 0: record 3 asks for
    // DataToRow(2).
    const int row = dataNo == 0 ? grid_.DataRows() - 1 : grid_.DataToRow(dataNo - 1);
    const int col = grid_.ColOfIdx(idxNo - 1);
    if (row < 0 || col < 0) {
        return false;
    }
    // The row into view as the scroll bar would put it: the first shown data row.
    if (grid_.CellRect(col, grid_.TitleRows() + row).isEmpty()) {
        grid_.SetTopRow(grid_.TitleRows() + row);
    }
    // Fixed columns do not scroll, so the left edge is moved for the others alone.
    if (col >= grid_.FixedCols() && grid_.CellRect(col, grid_.TitleRows() + row).isEmpty()) {
        grid_.SetLeftCol(col);
    }
    const QRect cell = grid_.CellRect(col, grid_.TitleRows() + row);
    if (cell.isEmpty()) {
        return false;
    }
    QTest::mouseClick(&grid_, Qt::LeftButton, Qt::NoModifier, cell.center());
    Settle();
    return grid_.CurrentRow() == row && grid_.CurrentCol() == col;
}

QWidget* GridUser::Editor() const {
    return grid_.CurrentEditor();
}

QString GridUser::EditorText() const {
    QWidget* editor = Editor();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        return box->currentText();
    }
    // An editor may pass its focus on to an inner line edit, so the chain of focus proxies is
    // searched.
    for (QWidget* w = editor; w; w = w->focusProxy()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            return line->text();
        }
    }
    return {};
}

QWidget* GridUser::KeyTarget() const {
    QWidget* target = Editor();
    if (!target) {
        return &grid_;
    }
    while (target->focusProxy()) {
        target = target->focusProxy();
    }
    return target;
}

void GridUser::Type(const QString& text) {
    QTest::keyClicks(KeyTarget(), text);
    Settle();
}

void GridUser::TypeOver(const QString& text) {
    for (QWidget* w = Editor(); w; w = w->focusProxy()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->selectAll();
        }
    }
    Type(text);
}

void GridUser::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(KeyTarget(), key, modifiers);
    Settle();
}

bool GridUser::Choose(const QString& item) {
    auto* box = qobject_cast<QComboBox*>(Editor());
    if (!box) {
        return false;
    }
    const int target = box->findText(item);
    if (target < 0) {
        return false;
    }
    QAbstractItemView* view = box->view();
    if (!view->isVisible()) {
        box->showPopup();
        Settle();
    }
    // Without a current item the count starts at -1: item 2 then takes three Down keys.
    int at = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    for (; at < target; ++at) {
        QTest::keyClick(view, Qt::Key_Down);
    }
    for (; at > target; --at) {
        QTest::keyClick(view, Qt::Key_Up);
    }
    QTest::keyClick(view, Qt::Key_Return);
    Settle();
    return true;
}

void GridUser::Settle() {
    // Handling an event can post further ones, so three rounds are run.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace kvtest
