// A registration page's grid typed into by field name.
#include "evledger/registration/pages/page_cells_test_support.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "evledger/registration/pages/subject_page.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/detail_columns.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/grids/kv_table_grid.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

// Lets tests work a page's grid by field name, with keys and clicks as a user would. A field is
// turned into its column, 0 meaning that there is no page, no client dataset or no such field;
// typing into a cell relies on that 0 to stop early. On a page with several lists the list is
// chosen first, as the columns are looked up in the dataset the page has at that moment.
int ShownColumn(const TKvChildDetailForm* page, const std::string& field) {
    TClientDataSet* cds = page ? dynamic_cast<TClientDataSet*>(page->DetailCDS()) : nullptr;
    if (!cds) {
        return 0;
    }
    const TField* f = cds->FindField(field);
    return f ? ColumnOfField(*cds, *f) : 0;
}

bool ChooseList(TKvChildDetailForm& page, int subject) {
    auto* lists = dynamic_cast<TSubjectPage*>(&page);
    if (!lists) {
        ADD_FAILURE() << "the page has one list only";
        return false;
    }
    QComboBox* combo = lists->Combo();
    combo->setFocus();
    // Steps one entry at a time, from 0 to 2 with two Downs. The guard ends the loop when the
    // selection does not move or subject is out of range; the result is then false, with no
    // failure added.
    for (int guard = 0; combo->currentIndex() != subject && guard < combo->count(); ++guard) {
        QTest::keyClick(combo, combo->currentIndex() < subject ? Qt::Key_Down : Qt::Key_Up);
        kvtest::GridUser::Settle();
    }
    // The page itself must have taken the subject, not just the combo box.
    return lists->Subject() == subject && dynamic_cast<TClientDataSet*>(page.DetailCDS()) != nullptr;
}

bool TypeCell(TKvChildDetailForm& page, kvtest::GridUser& user, int dataNo, const std::string& field,
              const QString& text) {
    const int column = ShownColumn(&page, field);
    if (column == 0) {
        ADD_FAILURE() << "no column shows " << field;
        return false;
    }
    // The grid enters its empty line by itself when it gets a cell there (on an empty page at
    // once): that new line is the one to type into.
    TDataSet* lines = page.DetailCDS();
    // Record 0 stands for the empty line; once an insert is under way its real number is used.
    if (dataNo == 0 && lines && lines->State() == TDataSetState::dsInsert) {
        dataNo = page.grdChildDetail()->CurrentDataNo();
    }
    if (!user.Click(dataNo, column)) {
        ADD_FAILURE() << "the cell of " << field << " in record " << dataNo << " cannot be clicked";
        return false;
    }
    QWidget* editor = user.Editor();
    if (!editor) {
        ADD_FAILURE() << "the cell of " << field << " opens no editor";
        return false;
    }
    // Classes derived from QComboBox match too. Here the text must be an entry of the list.
    if (editor->inherits("QComboBox")) {
        if (!user.Choose(text)) {
            ADD_FAILURE() << "\"" << text.toStdString() << "\" is not in the list of " << field;
            return false;
        }
        return true;
    }
    // True from here means that the text was typed, not that the page accepted it.
    user.TypeOver(text);
    return true;
}

} // namespace kv
