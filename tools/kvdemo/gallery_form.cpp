// The control gallery.
#include "tools/kvdemo/gallery_form.h"

#include <QPainter>

#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_date_edit.h"
#include "framework/controls/kv_double_radio_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_form_panel.h"
#include "framework/controls/kv_global_var.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_progress_bar.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/kv_rtf_edit.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/kv_up_down.h"
#include "framework/forms/kv_child_form.h"

namespace kvdemo {

using namespace kv;

namespace {

// One window is filled with samples of the suite's controls at fixed positions, in chosen states
// and with fixed values, so it looks the same each time. Make creates, names and places a control
// in one step, and the parent passed to it owns the result. The form's constructor builds the tool
// bar, then a content panel that carries the other controls, and finally gathers one control of
// each type in samples. Pages of the two books and the form panel are made by callbacks, which
// hand back a TGalleryPage.
template <class T> T* Make(QWidget* parent, const char* name, QRect bounds) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    return control;
}

// A glyph strip of four 16 x 16 images (up, disabled, down, latched) drawn here: a field with
// a furrow, in olive as the transparent colour.
QImage FieldGlyph(const QColor& crop) {
    QImage image(64, 16, QImage::Format_ARGB32);
    // Olive stays visible around each field, because the rectangles below do not fill their
    // frames.
    image.fill(QColor(0x80, 0x80, 0x00));
    QPainter painter(&image);
    // The order follows the frames of the strip. darker(130) divides the brightness by 1.3, so a
    // value of 154 becomes 118.
    const QColor colours[4] = {crop, QColor(0x90, 0x90, 0x90), crop.darker(130), crop.darker(150)};
    for (int i = 0; i < 4; ++i) {
        // Frame i starts at x = 16 * i. The 12 x 10 rectangle leaves two olive pixels at each side
        // and three above and below.
        painter.fillRect(16 * i + 2, 3, 12, 10, colours[i]);
        painter.setPen(Qt::black);
        painter.drawLine(16 * i + 3, 8, 16 * i + 12, 8);
    }
    return image;
}

// A page's form: a few labelled fields, as a program's page would hold.
class TGalleryPage : public TKvChildForm {
public:
    TGalleryPage(QWidget* owner, QWidget* host, const char* name, const char* caption)
        : TKvChildForm(owner, host) {
        setObjectName(QString::fromLatin1(name));
        // Narrow enough for the banner pages' column.
        auto* label = Make<TKvLabel>(this, "lblPage", {10, 10, 110, 16});
        label->SetCaption(QString::fromUtf8(caption));
        auto* edit = Make<TKvFreeText>(this, "edtPage", {10, 30, 110, 21});
        edit->SetMaxNumberChar(30);
        edit->SetText(QStringLiteral("Vinterhvede"));
        auto* area = Make<TKvIntegerMax>(this, "edtArea", {10, 56, 80, 21});
        // Decimals, precision and limits come before the value, so the value meets the final
        // settings. The sample 1234567 has as many digits as the limit 9999999 and gives the
        // thousands separator something to do.
        area->SetKvNoOfDecimals(2);
        area->SetKvPrecision(7);
        area->SetKvAbsMax(9999999);
        area->SetKvNormMax(9999999);
        area->SetShowThousandSeparator(true);
        area->SetValue(1234567);
    }
};

// Adds one page per name, numbered 10, 20, 30 and so on. The prefix and the number form the object
// name, so the second note page's form is called "NotePage20".
void AddPages(TKvPageBook* book, const char* prefix, std::initializer_list<const char*> names) {
    int index = 10;
    for (const char* name : names) {
        TKvNoteBookPage* page = book->AddPage(index, QString::fromUtf8(name));
        const std::string formName = std::string(prefix) + std::to_string(index);
        // formName is a local of the loop and is captured as a copy. name is captured as a bare
        // pointer, so callers must pass text that outlives the book, as string literals do.
        page->OnNbkCreate = [formName, name](QObject* tab, QWidget*& frm, QWidget* handle) {
            // The new form goes back through the reference frm. The cast is unchecked and requires
            // that tab really is a widget.
            frm = new TGalleryPage(static_cast<QWidget*>(tab), handle, formName.c_str(), name);
        };
        index += 10;
    }
}

} // namespace

TGalleryForm::TGalleryForm(QWidget* owner) : TKvBasisForm(owner) {
    setObjectName("GalleryForm");
    setWindowTitle(QStringLiteral("Korvane - kontroller"));
    resize(820, 590);

    toolBar = Make<TKvToolBar>(this, "tbGallery", {0, 0, 820, 28});
    latched = Make<TKvSpeedButton>(toolBar, "sbMark", {4, 3, 24, 22});
    up = Make<TKvSpeedButton>(toolBar, "sbGroups", {28, 3, 24, 22});
    auto* third = Make<TKvSpeedButton>(toolBar, "sbPlan", {52, 3, 24, 22});
    const QColor crops[3] = {QColor(0x3c, 0x9a, 0x3c), QColor(0xd8, 0xb0, 0x30), QColor(0x50, 0x80, 0xc0)};
    TKvSpeedButton* group[3] = {latched, up, third};
    // All three buttons join group 1 before one of them is pressed, so the press meets a complete
    // group.
    for (int i = 0; i < 3; ++i) {
        group[i]->SetGroupIndex(1);
        group[i]->SetGlyph(FieldGlyph(crops[i]));
    }
    latched->SetDown(true);
    combo = Make<TKvComboBox>(toolBar, "cbYear", {90, 3, 110, 22});
    combo->SetStyle(csDropDownList);
    combo->AddItem("2023\t*Høst 2023", 2023);
    combo->AddItem("2024\t*Høst 2024", 2024);
    // Chooses the item by the id given to AddItem, not by its position, so the items have to be
    // added first.
    combo->SetId(2024);

    // Below the tool bar: the controls as placed, out of the form layout's reach.
    auto* content = new QWidget(this);
    content->setObjectName("pnlContent");
    // Starts right below the 28-pixel tool bar and reaches the form's bottom, 28 + 562 = 590.
    // Positions inside count from here, so y = 10 lies at 38 on the form.
    content->setGeometry(0, 28, 820, 562);

    noteBook = Make<TKvNoteBook>(content, "nbFields", {10, 10, 360, 150});
    AddPages(noteBook, "NotePage", {"&Marker", "&Afgrøder", "&Gødning"});
    // Ends at x = 660 + 150 = 810, leaving the same margin of 10 as the left side.
    banner = Make<TKvBannerPages>(content, "bpModules", {660, 10, 150, 300});
    AddPages(banner, "BannerPage", {"Plan", "Noter"});

    focusedEdit = Make<TKvFreeText>(content, "edtFocused", {10, 170, 140, 21});
    focusedEdit->SetMaxNumberChar(40);
    focusedEdit->SetText(QStringLiteral("Fokus: Æblemark"));
    enabledEdit = Make<TKvFreeText>(content, "edtEnabled", {160, 170, 140, 21});
    enabledEdit->SetMaxNumberChar(40);
    enabledEdit->SetText(QStringLiteral("Kløvergræs"));
    // Carries the same text as enabledEdit, so the two differ only in their enabled state and
    // position.
    disabledEdit = Make<TKvFreeText>(content, "edtDisabled", {310, 170, 140, 21});
    disabledEdit->SetMaxNumberChar(40);
    disabledEdit->SetText(QStringLiteral("Kløvergræs"));
    disabledEdit->setEnabled(false);
    auto* integer = Make<TKvIntegerMax>(content, "edtKg", {460, 170, 80, 21});
    integer->SetKvNoOfDecimals(1);
    integer->SetKvPrecision(6);
    integer->SetKvAbsMax(99999);
    integer->SetKvNormMax(99999);
    integer->SetValue(12345);
    auto* date = Make<TKvDate>(content, "edtDate", {550, 170, 80, 21});
    // The ODBC order is year, month, day: this is 7 May 2024.
    date->SetODBCDate({2024, 5, 7});
    auto* time = Make<TKvTime>(content, "edtTime", {550, 196, 80, 21});
    time->SetODBCTime({13, 45, 0});

    auto* list = Make<TKvListBox>(content, "lbFields", {10, 202, 260, 90});
    list->AddItem("1\tNørremark\t12,5 ha", 1);
    list->AddItem("2\tEngen\t4,0 ha", 2);
    list->AddItem("3\tBakken ved å'en\t7,25 ha", 3);
    // Selects the row of Engen, whose id is 2.
    list->SetId(2);
    auto* keyed = Make<TKvComboBox>(content, "cbCrop", {280, 202, 170, 22});
    keyed->SetStyle(csDropDownList);
    keyed->AddItem("1\t*Vårbyg\tKorn", 1);
    keyed->AddItem("2\t*Vinterraps\tRaps", 2);
    keyed->SetId(2);

    // Children are placed relative to this panel. The lowest row ends at 52 + 17 = 69, within the
    // height of 76.
    auto* group1 = Make<TKvGroupPanel>(content, "gpBoxes", {10, 300, 440, 76});
    checkedBox = Make<TKvCheckBox>(group1, "cbChecked", {8, 6, 150, 17});
    checkedBox->SetCaption(QStringLiteral("&Økologisk"));
    checkedBox->SetChecked(true);
    uncheckedBox = Make<TKvCheckBox>(group1, "cbUnchecked", {8, 28, 150, 17});
    uncheckedBox->SetCaption(QStringLiteral("Vandet"));
    auto* rightChecked = Make<TKvCheckBox>(group1, "cbRightChecked", {170, 6, 130, 17});
    rightChecked->SetAlignment(taRightJustify);
    rightChecked->SetCaption(QStringLiteral("Forpagtet"));
    rightChecked->SetChecked(true);
    auto* rightUnchecked = Make<TKvCheckBox>(group1, "cbRightUnchecked", {170, 28, 130, 17});
    rightUnchecked->SetAlignment(taRightJustify);
    rightUnchecked->SetCaption(QStringLiteral("Udlejet"));
    auto* radio1 = Make<TKvRadioButton>(group1, "rbKg", {310, 6, 120, 17});
    radio1->SetCaption(QStringLiteral("kg"));
    radio1->SetAlignment(taRightJustify);
    radio1->SetChecked(true);
    auto* radio2 = Make<TKvRadioButton>(group1, "rbTons", {310, 28, 120, 17});
    radio2->SetCaption(QStringLiteral("tons"));
    radio2->SetAlignment(taRightJustify);
    auto* pair = Make<TKvDoubleRadioButton>(group1, "drbYesNo", {8, 52, 160, 17});
    pair->SetLeftText(QStringLiteral("Ja"));
    pair->SetRightText(QStringLiteral("Nej"));
    pair->SetAlignment(taRightJustify);
    pair->SetChecked(true);

    auto* upDown = Make<TKvUpDown>(content, "udYear", {460, 202, 16, 22});
    upDown->SetMax(10);
    auto* spinEdit = Make<TKvFreeText>(content, "edtSpin", {480, 230, 50, 21});
    spinEdit->SetMaxNumberChar(4);
    // Sits flush against the edit's right side, 480 + 50 = 530, with the same top and height.
    auto* spin = Make<TKvSpinBox>(content, "spCount", {530, 230, 16, 21});
    // The edit is attached before the position is set, so that the spin box already knows its
    // partner when it gets the 3.
    spin->SetAssociate(spinEdit);
    spin->SetPosition(3);
    auto* progress = Make<TKvProgressBar>(content, "pbLoad", {460, 270, 190, 16});
    progress->setValue(60);
    auto* tree = Make<TKvTreeView>(content, "tvFarm", {460, 300, 190, 120});
    // Constructing an item with a parent inserts it and passes ownership to the tree, so the two
    // children need no variable.
    auto* farm = new QTreeWidgetItem(tree, {QStringLiteral("Bedrift 12345678")});
    new QTreeWidgetItem(farm, {QStringLiteral("Nørremark")});
    new QTreeWidgetItem(farm, {QStringLiteral("Engen")});
    farm->setExpanded(true);
    auto* stamp = Make<TKvTimeStamp>(content, "edtStamp", {460, 430, 150, 21});
    // Year, month, day, hour, minute, second and fraction: 7 May 2024 at 13:45:10, with no
    // fraction.
    stamp->SetODBCDateTime({2024, 5, 7, 13, 45, 10, 0});
    auto* real = Make<TKvReal>(content, "edtYield", {460, 456, 80, 21});
    real->SetKvNoOfDecimals(2);
    real->SetKvPrecision(8);
    real->SetKvAbsMax(1000);
    real->SetKvNormMax(1000);
    real->SetValue(62.5);
    auto* notes = Make<TKvRTFEdit>(content, "reNotes", {660, 320, 150, 100});
    notes->setPlainText(QStringLiteral("Kalket i foråret.\nPløjet 12-10."));
    auto* year = Make<TKvGlobalInteger>(content, "giYear", {10, 390, 60, 16});
    year->SetKvVarName("Year");
    year->SetCaption(QStringLiteral("2024"));
    year->SetVisible(true);
    auto* panel = Make<TKvFormPanel>(content, "fpNotes", {10, 410, 440, 110});
    // Works like the page callback in AddPages, but its name and caption are literals, so nothing
    // has to be captured.
    panel->OnCreated = [](QObject* ownerForm, QWidget*& frm, QWidget* handle) {
        frm = new TGalleryPage(static_cast<QWidget*>(ownerForm), handle, "PanelPage",
                               "Formpanel: noter");
    };

    // Holds one control of each type placed above with Make, so a newly added type belongs here
    // too. The second samples of a type, such as disabledEdit and uncheckedBox, are left out. The
    // pointers do not own anything; the controls belong to their parents.
    samples = {stamp,       real,    notes, toolBar,  latched, combo,      noteBook, banner,
               enabledEdit, integer, date,  time,     list,    checkedBox, radio1,   pair,
               group1,      upDown,  spin,  progress, tree,    year,       panel};
}

void TGalleryForm::InitForm() {
    // The base class runs first, so the show below has the last word on the tool bar.
    TKvBasisForm::InitForm();
    // A form's own tool bar is shown by its form; here the gallery is its own top form.
    toolBar->show();
}

} // namespace kvdemo
