// The link editor driven as the user does, read back from the settings database.
#include "transfer/pocksync/forms/term_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "platform/file_bytes.h"
#include "transfer/pocksync/forms/modal_answer_test_support.h"
#include "transfer/pocksync/forms/relation_dialog.h"
#include "transfer/pocksync/sync_base_test_support.h"

namespace kv::pocksync {
namespace {

class LinkEditor : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        MakeSettings("CREATE TABLE Version (Version FLOAT); INSERT INTO Version VALUES (1.2);"
                     "CREATE TABLE PDAID (ID INTEGER PRIMARY KEY, PDAID TEXT(40), Navn TEXT(40));"
                     "CREATE TABLE PDABedrift (ID INTEGER PRIMARY KEY, PDAID_ID INTEGER, Bedrift TEXT(8), "
                     "Startaar INTEGER, Slutaar INTEGER, TvingNormOpd TEXT(1) DEFAULT 'J');"
                     "INSERT INTO PDAID VALUES (5, '{G5}', 'Mark-PDA');"
                     "INSERT INTO PDAID VALUES (6, '{G6}', 'Stald-PDA');"
                     "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) "
                     "VALUES (5, '1234', 1990, 2005, 'N')");
        environment.Set("KORVANE_TEST_ANSWERS", (temp / "answers.txt").string());
        editor.Today = [] { return QDate(2026, 8, 31); };
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }
    std::string Boxes() const {
        std::string bytes;
        ReadWholeFile(temp / "answers.txt.log", bytes);
        return bytes;
    }
    void Answers(const std::string& lines) const { ReplaceFileContents(temp / "answers.txt", lines); }
    void SelectHandheld(const QString& name) {
        const auto found = editor.lwPDA()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QRect rect = editor.lwPDA()->visualItemRect(found[0]);
        QTest::mouseClick(editor.lwPDA()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void DoubleClickLink(int row) {
        const QRect rect = editor.lwBedrift()->visualItemRect(editor.lwBedrift()->topLevelItem(row));
        QTest::mouseClick(editor.lwBedrift()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(editor.lwBedrift()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static void Choose(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    std::string Links() const {
        return Rows(Settings(),
                    "SELECT PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd FROM PDABedrift ORDER BY ID");
    }

    TfrmTermList editor{Settings(), {"5678 - Anden Gård", "1234 - Jens Ærø"}};
};

TEST(HarvestYear, TurnsOnTheFirstOfSeptember) {
    EXPECT_EQ(HarvestYear(QDate(2026, 8, 31)), 2026);
    EXPECT_EQ(HarvestYear(QDate(2026, 9, 1)), 2027);
    EXPECT_EQ(HarvestYear(QDate(2026, 1, 1)), 2026);
}

TEST_F(LinkEditor, AHandheldWithoutLinksOffersOneByDoubleClick) {
    SelectHandheld("Stald-PDA");
    ASSERT_EQ(editor.lwBedrift()->topLevelItemCount(), 1);
    EXPECT_EQ(editor.lwBedrift()->topLevelItem(0)->text(0), "<Dobbeltklik for at tilføje en bedrift>");
    test::WhenModal<TfmNewEditRelationData>([this](TfmNewEditRelationData* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Ny bedrift til PDA");
        EXPECT_EQ(dialog->cbStartYear()->count(), 16);
        EXPECT_EQ(dialog->cbStartYear()->itemText(0), "2016");
        EXPECT_EQ(dialog->cbStartYear()->itemText(15), "2031");
        EXPECT_EQ(dialog->cbStartYear()->currentText(), "2026");
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton); // no property chosen yet
        Choose(dialog->SelBedrift(), "5678 - Anden Gård");
        Choose(dialog->cbStartYear(), "2027");
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton); // end before start
        Choose(dialog->cbEndYear(), "2028");
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton);
    });
    DoubleClickLink(0);
    EXPECT_EQ(Boxes(),
              "Ny bedrift til PDA | Du skal vælge en bedrift før du gemmer! | OK\n-> OK\n"
              "Ny bedrift til PDA | Startår skal være mindre end eller lig med slutår! | OK\n-> OK\n");
    EXPECT_EQ(Links(), "5,1234,1990,2005,N|6,5678,2027,2028,J");
    ASSERT_EQ(editor.lwBedrift()->topLevelItemCount(), 1);
    EXPECT_EQ(editor.lwBedrift()->topLevelItem(0)->text(1), "Anden Gård");
}

TEST_F(LinkEditor, ANewLinkToALinkedPropertyUpdatesIt) {
    SelectHandheld("Mark-PDA");
    test::WhenModal<TfmNewEditRelationData>([](TfmNewEditRelationData* dialog) {
        Choose(dialog->SelBedrift(), "1234 - Jens Ærø");
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton);
    });
    editor.acNew()->trigger();
    EXPECT_EQ(Links(), "5,1234,2026,2026,J");
}

TEST_F(LinkEditor, AStoredYearOutsideTheListsShowsNoSelectionAndIsKept) {
    SelectHandheld("Mark-PDA");
    test::WhenModal<TfmNewEditRelationData>([](TfmNewEditRelationData* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Rediger bedrift til PDA");
        EXPECT_EQ(dialog->fixBedrift()->text(), "1234 - Jens Ærø");
        EXPECT_EQ(dialog->cbStartYear()->currentIndex(), -1);
        EXPECT_EQ(dialog->cbEndYear()->currentIndex(), -1);
        EXPECT_FALSE(dialog->cbIncludeNorms()->isChecked());
        QTest::mouseClick(dialog->cbIncludeNorms(), Qt::LeftButton, {},
                          QPoint(dialog->cbIncludeNorms()->width() - 8, 10));
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton);
    });
    DoubleClickLink(0);
    EXPECT_EQ(Links(), "5,1234,1990,2005,J");
}

TEST_F(LinkEditor, APastedLinkGoesToSeveralHandheldsButNeverTwiceToOne) {
    SelectHandheld("Mark-PDA");
    editor.lwBedrift()->setCurrentItem(editor.lwBedrift()->topLevelItem(0));
    editor.acCopy()->trigger();
    editor.acPaste()->trigger();
    EXPECT_EQ(Boxes(),
              "Rediger Marvik tilhørsforhold | Bedriften \"1234\" er allerede tilknyttet\\n\\rPDAen med ID "
              "\"Mark-PDA\" | OK\n-> OK\n");
    SelectHandheld("Stald-PDA");
    ASSERT_TRUE(editor.acPaste()->isEnabled());
    editor.acPaste()->trigger();
    EXPECT_EQ(Links(), "5,1234,1990,2005,N|6,1234,1990,2005,J");
    kvtest::SaveCheckedPicture(&editor, KV_POCKSYNC_RENDER_DIR, "pocksync_links.png");
}

TEST_F(LinkEditor, ARenameToNothingKeepsTheNameAndQuotesAreStoredAsTyped) {
    SelectHandheld("Stald-PDA");
    QTreeWidgetItem* item = editor.lwPDA()->currentItem();
    editor.acRenamePDA()->trigger();
    QLineEdit* edit = editor.lwPDA()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Return);
    // The delegate commits and closes its editor queued, and deletes it later.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(item->text(0), "Stald-PDA");
    EXPECT_EQ(Rows(Settings(), "SELECT Navn FROM PDAID WHERE ID = 6"), "Stald-PDA");

    editor.acRenamePDA()->trigger();
    edit = editor.lwPDA()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "Stald 'æøå' \"2\"");
    QTest::keyClick(edit, Qt::Key_Return);
    // The delegate commits and closes its editor queued, and deletes it later.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Rows(Settings(), "SELECT Navn FROM PDAID WHERE ID = 6"), "Stald 'æøå' \"2\"");
}

TEST_F(LinkEditor, DeletingAHandheldAsksAndTakesItsLinks) {
    Answers("Nej\nJa\n");
    SelectHandheld("Mark-PDA");
    editor.acDeletePDA()->trigger();
    EXPECT_EQ(Links(), "5,1234,1990,2005,N");
    editor.acDeletePDA()->trigger();
    EXPECT_EQ(Links(), "");
    EXPECT_EQ(Rows(Settings(), "SELECT Navn FROM PDAID"), "Stald-PDA");
    EXPECT_EQ(Boxes(),
              "Slet PDA fra tilknytninger | Er du sikker på du vil slette PDA\\n\\rMark-PDA og alle dens "
              "bedrifter? | Ja/Nej\n-> Nej\n"
              "Slet PDA fra tilknytninger | Er du sikker på du vil slette PDA\\n\\rMark-PDA og alle dens "
              "bedrifter? | Ja/Nej\n-> Ja\n");
}

} // namespace
} // namespace kv::pocksync
