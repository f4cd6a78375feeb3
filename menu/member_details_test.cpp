// The member details dialog on the demo menu database: digits-only fields, the duplicate-number
// check of create and copy, the fixed plan number, the town of a post number and what OK writes.
#include "menu/member_details.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstring>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/testing/when_shown.h"
#include "menu/admin_test_support.h"
#include "menu/demo_base_folder.h"
#include "menu/member_rows.h"

namespace kv {
namespace {

// Drives the member details dialog against a database connection opened for each test. SetUp adds
// one post number with its town, reads the member table into a buffer and keeps a copy of its
// single member in stored_. Each test gives the dialog a record of its own, and Run shows it
// modally while a callback types, clicks and checks. What OK or Cancel left behind is checked once
// Run has returned, as the dialog writes to the record by reference. TearDown releases buffer and
// connection before the base fixture cleans up.
class MemberDetails : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that method alone, so it is
        // asked for here before the database is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        db_ = std::make_unique<ODBCdbCl>("menudb", "admin", "", ODBCLayer());
        ASSERT_TRUE(db_->Succeeded());
        TRec_MENUDB_POSTNR post{8600, {}};
        std::strcpy(post.PNR_BY, "Silkeborg");
        ASSERT_EQ(ODBCSTMT(*db_).SQLInsert(MENUDB_POSTNR, &post), 0);
        table_ = std::make_unique<TDBBuffer>(&db_, MENUDB_MEDLEM, "medlem", 100, ODBCLayer());
        table_->ReadODBC("", 100);
        ASSERT_EQ(table_->RecCount(), 1);
        // A byte copy, so that tests can change a record without touching the buffer's own row.
        // Rows count from one.
        std::memcpy(static_cast<void*>(&stored_), table_->GetRecPtr(1), sizeof stored_);
    }

    void TearDown() override {
        // The buffer was given a pointer to db_, so it goes before the connection.
        table_.reset();
        db_.reset();
        AdminFixture::TearDown();
    }

    // Shows the dialog and runs work while it is open; the dialog is closed afterwards when work
    // left it open.
    void Run(TMedlemsdetaljer& dialog, std::function<void(TMedlemsdetaljer&)> work) {
        // The callback is registered first because ShowModal does not return until the dialog has
        // closed. Capturing by reference works for the same reason: dialog and work outlive the
        // modal loop.
        kvtest::WhenShown("TMedlemsdetaljer", [&](QWidget*) {
            work(dialog);
            // A callback that clicks neither OK nor Cancel leaves the result at mrNone; without
            // this Cancel, ShowModal would never return and the test would hang.
            if (dialog.ModalResult() == mrNone)
                dialog.btnAnnullerClick();
        });
        dialog.ShowModal();
    }

    // Sends a key event for each character, so the field's filter meets the text as a user types
    // it. The tests use setText where text arrives in one piece.
    static void Type(TKvFreeText* field, const char* text) {
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(text));
    }

    std::unique_ptr<ODBCdbCl> db_;
    std::unique_ptr<TDBBuffer> table_;
    TMEMedlem stored_{};
};

TEST_F(MemberDetails, NumericFieldsKeepOnlyDigitsAndOkNeedsANumber) {
    kvtest::AtEachScale([&](int percent) {
        TMEMedlem record{};
        TMedlemsdetaljer dialog(nullptr, *table_, record, "DEM", true, true);
        Run(dialog, [&](TMedlemsdetaljer& d) {
            EXPECT_FALSE(d.OkButton()->isEnabled()) << "no number yet";
            // The blank and the letter are dropped and the digits close up: "12 a3" becomes "123".
            Type(d.Field("ftMEDLEMNUMMER"), "12 a3");
            EXPECT_EQ(d.Field("ftMEDLEMNUMMER")->text(), "123");
            EXPECT_TRUE(d.OkButton()->isEnabled());
            d.Field("ftTELEFONNR1")->setText(QStringLiteral("86 12-34 56"));
            EXPECT_EQ(d.Field("ftTELEFONNR1")->text(), "86123456") << "a pasted number keeps its digits";
            Type(d.Field("ftOKON_NR"), "123456");
            EXPECT_EQ(d.Field("ftOKON_NR")->text(), "1234") << "the Økonomi number takes 4 characters";
            Type(d.Field("ftNAVN"), "Ærø 12");
            EXPECT_EQ(d.Field("ftNAVN")->text(), "Ærø 12") << "a name keeps what it is given";
            // Type empties the field first and the letter is then refused, so the number is empty
            // again and OK must go back to disabled.
            Type(d.Field("ftMEDLEMNUMMER"), "x");
            EXPECT_FALSE(d.OkButton()->isEnabled());
        });
        ASSERT_NO_FATAL_FAILURE(Render(&dialog, kvtest::PictureAtScale("tmedlemsdetaljer.png", percent)));
    });
}

TEST_F(MemberDetails, CreatingOrCopyingWithATakenNumberIsRefusedAndTheDialogStaysOpen) {
    struct Case {
        bool copy;
        const char* expected;
    };
    for (const Case& c :
         {Case{false, "Kan IKKE oprette medlem da medlemsnummeret er benyttet i forvejen !"},
          Case{true, "Kan IKKE kopiere medlem da medlemsnummeret er benyttet i forvejen !"}}) {
        SCOPED_TRACE(c.copy);
        // A copy starts from the stored member with clearRecord false, so its taken number is
        // already in the field. A creation starts empty and has to type that number.
        TMEMedlem record = c.copy ? stored_ : TMEMedlem{};
        TMedlemsdetaljer dialog(nullptr, *table_, record, "DEM", !c.copy, true);
        Run(dialog, [&](TMedlemsdetaljer& d) {
            if (!c.copy)
                Type(d.Field("ftMEDLEMNUMMER"), DemoMemberNumber);
            EXPECT_EQ(d.Field("ftMEDLEMNUMMER")->text(), DemoMemberNumber);
            // The answer is set up before the click, since the message box opens inside btnOKClick
            // and waits there.
            AnswerBoxes({true});
            d.btnOKClick();
            EXPECT_EQ(d.ModalResult(), mrNone) << "stays open";
            Type(d.Field("ftMEDLEMNUMMER"), "2002");
            d.btnOKClick();
            EXPECT_EQ(d.ModalResult(), mrOk);
        });
        // The refusal is still the last box, so the accepted second OK raised no different one.
        EXPECT_EQ(Boxes().back(), c.expected);
        EXPECT_TRUE(dialog.MemberChanged());
        EXPECT_STREQ(record.medlemnummer, "2002");
    }
}

TEST_F(MemberDetails, AStoredPlanNumberStaysAndAMissingOneCanBeSet) {
    TMEMedlem record = stored_;
    record.plan_nr = 5;
    {
        TMedlemsdetaljer dialog(nullptr, *table_, record, "DEM", false, false);
        Run(dialog, [](TMedlemsdetaljer& d) {
            EXPECT_FALSE(d.PlanNumber()->isEnabled());
            EXPECT_EQ(d.PlanNumber()->Text(), "5");
            EXPECT_FALSE(d.Field("ftMEDLEMNUMMER")->isEnabled()) << "editing: the number is fixed";
            d.btnOKClick();
        });
        EXPECT_FALSE(dialog.MemberChanged());
        EXPECT_EQ(record.plan_nr, 5);
    }
    // MissingInt stands for no plan number, the one state here in which the combo box is open for
    // a choice.
    record.plan_nr = MissingInt;
    TMedlemsdetaljer dialog(nullptr, *table_, record, "DEM", false, false);
    Run(dialog, [](TMedlemsdetaljer& d) {
        EXPECT_TRUE(d.PlanNumber()->isEnabled());
        EXPECT_EQ(d.PlanNumber()->ItemIndex(), 0);
        d.PlanNumber()->SetId(1);
        d.btnOKClick();
    });
    EXPECT_TRUE(dialog.MemberChanged());
    EXPECT_EQ(record.plan_nr, 1);
}

TEST_F(MemberDetails, ThePostNumberFillsTheTownOnlyWhenItIsEmpty) {
    TMEMedlem record{};
    TMedlemsdetaljer dialog(nullptr, *table_, record, "DEM", true, true);
    Run(dialog, [](TMedlemsdetaljer& d) {
        // The exit handler is called directly, since setting the value in code moves no focus out
        // of the field.
        d.PostNumber()->SetValue(8600);
        d.ftPOSTNRExitWithNormalValue();
        EXPECT_EQ(d.Field("ftBY")->text(), "Silkeborg");
        d.Field("ftBY")->setText(QStringLiteral("Gjern"));
        d.ftPOSTNRExitWithNormalValue();
        EXPECT_EQ(d.Field("ftBY")->text(), "Gjern");
        d.PostNumber()->SetValue(1234);
        // Emptied before the lookup, or the town kept from the step before would stay and hide its
        // result.
        d.Field("ftBY")->clear();
        d.ftPOSTNRExitWithNormalValue();
        EXPECT_EQ(d.Field("ftBY")->text(), "") << "an unknown post number has no town";
    });
}

TEST_F(MemberDetails, OkStampsTheRecordOnlyWhenAFieldChanged) {
    TMEMedlem record = stored_;
    {
        TMedlemsdetaljer dialog(nullptr, *table_, record, "ABC", false, false);
        Run(dialog, [](TMedlemsdetaljer& d) { d.btnOKClick(); });
        EXPECT_FALSE(dialog.MemberChanged());
        EXPECT_TRUE(record.Equals(stored_));
        EXPECT_STREQ(record.redigeretaf, stored_.redigeretaf);
    }
    TMedlemsdetaljer dialog(nullptr, *table_, record, "ABC", false, false);
    Run(dialog, [](TMedlemsdetaljer& d) {
        EXPECT_EQ(d.Field("ftNAVN")->text(), "Demogården");
        EXPECT_EQ(d.PostNumber()->GetValue(), 8000);
        d.Field("ftNAVN")->setText(QStringLiteral("Nørregård \"Øst\""));
        // An emptied post number must reach the record as MissingInt, not as zero.
        d.PostNumber()->SetText(QString());
        d.btnOKClick();
    });
    EXPECT_TRUE(dialog.MemberChanged());
    // Each Danish letter is one byte here: F8, E5 and D8. The escapes end where they should
    // because the r or s that follows is no hexadecimal digit.
    EXPECT_STREQ(record.navn, "N\xF8rreg\xE5rd \"\xD8st\"") << "Windows-1252 in the record";
    EXPECT_EQ(record.postnr, MissingInt);
    EXPECT_STREQ(record.adresse1, "Markvej 1") << "untouched fields stay";
    EXPECT_STREQ(record.redig30, "J");
    EXPECT_STREQ(record.redigeretaf, "ABC");
    // The stamp comes from the clock, so the year is checked against a lower bound.
    EXPECT_GE(record.optid.year, 2026);

    TMedlemsdetaljer cancelled(nullptr, *table_, record, "ABC", false, false);
    Run(cancelled, [](TMedlemsdetaljer& d) {
        d.Field("ftNAVN")->setText(QStringLiteral("Andet"));
        d.btnAnnullerClick();
    });
    EXPECT_FALSE(cancelled.MemberChanged());
    EXPECT_EQ(cancelled.ModalResult(), mrIgnore);
}

} // namespace
} // namespace kv
