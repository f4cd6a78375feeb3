// The base main form.
#include "framework/mainform/kv_basis_main_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>

#include <algorithm>
#include <optional>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/accelerators.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/free_resources.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/controls/scaling.h"
#include "framework/controls/menu_execution.h"
#include "framework/core/text_init_procs.h"
#include "framework/controls/trace_hook.h"
#include "framework/controls/virtual_keys.h"
#include "framework/forms/kv_child_form.h"
#include "framework/core/suite_config.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/form_layout.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/current_records.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/grids/property_sheet_dialog.h"

namespace kv {

namespace {

// Qt gives every window the system menu unless its flags were customised without it.
bool HasSystemMenu(const QWidget* window) {
    // Frameless windows can still carry the system menu hint, so the hint alone is not enough;
    // both flags are tested before Alt+F4 may close a window.
    const Qt::WindowFlags flags = window->windowFlags();
    return (flags & Qt::WindowSystemMenuHint) != 0 && (flags & Qt::FramelessWindowHint) == 0;
}

// The outermost window that holds the widget: a child form shown without a parent window passes
// on to its owner, whose window the key closes.
QWidget* OutermostWindow(QWidget* widget) {
    // Without a widget the result is nullptr: the cast in the loop gives null at once, and MainKey
    // then closes nothing.
    QWidget* outer = widget != nullptr ? widget->window() : nullptr;
    while (auto* child = qobject_cast<TKvChildForm*>(outer)) {
        // Each turn steps from a child form's window to its owner's window. It ends at the first
        // window that is no TKvChildForm, at an owner that is no widget, and at an owner inside
        // the same window, where the loop would otherwise go round for ever.
        auto* owner = qobject_cast<QWidget*>(child->Owner());
        if (owner == nullptr || owner->window() == outer)
            break;
        outer = owner->window();
    }
    return outer;
}

// An empty optional means that the real keyboard is asked. The static lasts as long as the
// process, so a value set here holds for later forms too until it is set back.
std::optional<Qt::KeyboardModifiers>& StartModifiers() {
    static std::optional<Qt::KeyboardModifiers> modifiers;
    return modifiers;
}

} // namespace

void TKvBasisMainForm::SetStartModifiersForTest(std::optional<Qt::KeyboardModifiers> modifiers) {
    StartModifiers() = modifiers;
}

TKvBasisMainForm::TKvBasisMainForm(QWidget* owner) : TKvBasisForm(owner) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        Trace("ScreenSize = (" + std::to_string(screen->geometry().width()) + "," +
              std::to_string(screen->geometry().height()) + ")");
    SetApplicationMainForm(this);
    ConnectMainFormQueries();
    // A window shown before the form may have made the application active already.
    appActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { ActivateApp(state == Qt::ApplicationActive); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { QueryEndSession(); });
    // Both hooks capture this form, so the destructor has to clear them; otherwise the next opened
    // menu or F11 would call into a destroyed object.
    FrameworkHooks().menuMode = [this](bool begins) { MenuModeChanged(begins); };
    FrameworkHooks().propertySheetKey = [this] { return PropertySheetKey(); };
    toolBar_ = new TKvToolBar(this);
    toolBar_->setObjectName("ToolBar");
    // Hidden until InitForm has registered the controls that the derived constructor put on it and
    // shows it through SetToolBarVisible.
    toolBar_->hide();
    toolBarTimer_.setInterval(250);
    // The timer starts at the end of InitForm and keeps ticking every 250 ms while the tool bar is
    // hidden; the test on toolBarShown_ makes those ticks do nothing.
    connect(&toolBarTimer_, &QTimer::timeout, this, [this] {
        if (toolBarShown_)
            toolBar_->RestoreToolPositions();
    });
    // The program ends through TerminateModule only: a module hidden by the menu must not end
    // when its last visible box closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // Help-context mode: the writer of the help pages gets a request's context on the clipboard.
    if (IsHelpContextMode())
        HelpContextHandler() = [](std::uint32_t context) {
            QApplication::clipboard()->setText(QString::number(context));
            return true;
        };
}

TKvBasisMainForm::~TKvBasisMainForm() {
    // After EndProgram the QPointer is null and this does nothing; a form destroyed without
    // EndProgram frees its sheet here.
    delete propSheet_;
    FrameworkHooks().menuMode = nullptr;
    FrameworkHooks().propertySheetKey = nullptr;
    if (startOk_)
        ReleaseModule();
    // The application-wide entries go only while they still belong to this form, so an older form
    // destroyed late does not take a newer one's registration with it.
    if (ApplicationMainForm() == this) {
        HelpContextHandler() = nullptr;
        DisconnectMainFormQueries();
        SetApplicationMainForm(nullptr);
    }
}

bool TKvBasisMainForm::Start() {
    if (started_)
        return startOk_;
    // Set before the first virtual call, so no second call repeats the steps. Such a call gets
    // startOk_, which is still false while CheckStart runs.
    started_ = true;
    // From here CanEndInOrder answers false, and a TerminateModule call out of CheckStart or
    // AfterCreate is only noted by HoldEndRequest.
    starting_ = true;
    if (!CheckStart()) {
        StartFailed();
        EndProcess(FailedStartExitCode);
    }
    startOk_ = true;
    CallTextInitProcs();
    AfterConstruction();
    AfterCreate();
    // The keys are read as they are now, not as of the last handled event, because the program's
    // event loop has not run yet.
    const Qt::KeyboardModifiers keys = StartModifiers().value_or(QGuiApplication::queryKeyboardModifiers());
    // Shift is tested first, so Shift and Ctrl together give SizeShift. Its size is set later, in
    // InitForm; SizeCtrl leaves the form's size as it is.
    sizeMode_ = (keys & Qt::ShiftModifier) != 0     ? SizeShift
                : (keys & Qt::ControlModifier) != 0 ? SizeCtrl
                                                    : SizeMaximized;
    if (sizeMode_ == SizeMaximized) {
        // Qt hides a visible window when its flags change, which is one more reason to run Start
        // before the form is shown.
        setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::WindowMinimizeButtonHint);
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    }
    // Has to come before CarryOutHeldEnd, which gives up while CanEndInOrder is false.
    starting_ = false;
    CarryOutHeldEnd();
    return true;
}

void TKvBasisMainForm::setVisible(bool visible) {
    // A program that is to end as soon as its loop runs does not show itself first.
    if (visible && endAsked_)
        return;
    TKvBasisForm::setVisible(visible);
}

bool TKvBasisMainForm::CanEndInOrder() {
    return !starting_;
}

// False lets the caller go on ending at once. CanEndInOrder is virtual, so a derived form can hold
// ends after the start as well; it then has to call CarryOutHeldEnd itself once it is ready, as
// only Start does so here.
bool TKvBasisMainForm::HoldEndRequest() {
    if (CanEndInOrder())
        return false;
    // The two flags fall at different times: endHeld_ when the end is queued, endAsked_ when the
    // queued call runs. In between, setVisible still refuses to show the form.
    endHeld_ = true;
    endAsked_ = true;
    // Before the program's loop runs this ends the loops of the start's boxes, now and later, and
    // nothing else.
    if (starting_)
        QCoreApplication::exit(exitCode_);
    return true;
}

void TKvBasisMainForm::CarryOutHeldEnd() {
    if (!endHeld_ || !CanEndInOrder())
        return;
    endHeld_ = false;
    // With this form as the context object, Qt drops the queued call if the form is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the attempt, so that the form can be shown again if AllowClose
            // refuses the end.
            endAsked_ = false;
            TerminateModule();
        },
        Qt::QueuedConnection);
}

int TKvBasisMainForm::ResourceTimerInterval() {
    return 0;
}

void TKvBasisMainForm::TerminateModule() {
    // The order matters: a request that arrives while AllowClose is still asking stops at
    // terminating_, and is neither asked again nor held.
    if (terminating_ || HoldEndRequest())
        return;
    terminating_ = true;
    if (!AllowClose(this)) {
        // Without this reset a single refusal would block every later close.
        terminating_ = false;
        return;
    }
    EndProgram();
}

void TKvBasisMainForm::EndProgram() {
    // Set here as well, because a derived form can call EndProgram without passing through
    // TerminateModule.
    terminating_ = true;
    // A disabled form makes MainKey answer 1 early, so no shortcut or menu item runs while the
    // parts below are being freed.
    setEnabled(false);
    SetKvActive(false);
    Trace("Find TKvBannerPages");
    // Only banner pages are freed ahead of CloseAll; a first rubber control of another type stays
    // until the form itself is destroyed.
    if (QWidget* rubber = FirstRubberControl(); qobject_cast<TKvBannerPages*>(rubber) != nullptr)
        CFree(rubber);
    Trace("CFree(propsheet)");
    // Leaves the QPointer null. PropSheetMessage and PropertySheetKey test for that, so requests
    // that come after this get 0 or false.
    CFree(propSheet_);
    propSheetShown_ = false;
    Trace("CloseAll");
    CloseAll();
    Trace("Terminate");
    QCoreApplication::exit(exitCode_);
    Trace("Terminate DONE");
}

void TKvBasisMainForm::SysClose() {
    systemClose_ = true;
    TerminateModule();
}

int TKvBasisMainForm::ModuleNumber() {
    return 6;
}

void TKvBasisMainForm::ReleaseModule() {}

KvParam TKvBasisMainForm::ActiveFormChanged() {
    // Without a current edit grid the sheet gets an empty handle and drops its rows.
    return SendPropSheetCommand(10, ToParam(CurrentEditGrid(this)));
}

void TKvBasisMainForm::CloseAll() {}

void TKvBasisMainForm::InitBannerPages() {}

bool TKvBasisMainForm::CheckStart() {
    return CheckInstallation();
}

void TKvBasisMainForm::AfterCreate() {}

void TKvBasisMainForm::StartFailed() {}

void TKvBasisMainForm::HandlePopupMenuItem(QObject*) {}

bool TKvBasisMainForm::NoScrollBars() {
    return false;
}

bool TKvBasisMainForm::UsesSetup() {
    return false;
}

bool TKvBasisMainForm::HandleMenuCommand(QAction*) {
    return false;
}

void TKvBasisMainForm::InitForm() {
    toolBar_->setFixedHeight(ScaleSize(28));
    // The form's own tools are grouped under its object name, so the name must be set before this
    // runs. Only direct children are taken, because a combo box has child widgets of its own.
    const std::string name = objectName().toStdString();
    for (QWidget* control : toolBar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        toolBar_->AddTool(name, control);
    InitBannerPages();
    SetToolBarVisible(true);
    if (propSheet_ == nullptr)
        propSheet_ = new TPropertySheet(this);
    TKvBasisForm::InitForm();
    if (sizeMode_ == SizeShift) {
        const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen != nullptr ? screen->geometry() : QRect();
        // Without a screen the area is an empty rectangle of width 0 and the size is left alone.
        // On a screen of 1024 by 768 a window at (300, 200) would reach 1100 and 775, past the
        // limits 974 and 718, so it moves to left 174 and top 143.
        if (area.width() > 850) {
            QRect r(geometry().topLeft(), QSize(800, 575));
            // QRect::right() is left + width - 1, hence the + 1. The window is moved, not shrunk,
            // to keep 50 pixels free.
            if (r.right() + 1 > area.width() - 50)
                r.moveLeft(area.width() - 50 - r.width());
            if (r.bottom() + 1 > area.height() - 50)
                r.moveTop(area.height() - 50 - r.height());
            setWindowState(Qt::WindowNoState);
            setGeometry(r);
        }
    }
    toolBarTimer_.start();
}

void TKvBasisMainForm::SetToolBarVisible(bool value) {
    toolBarShown_ = value;
    toolBar_->setVisible(value);
    LayoutClient();
}

QWidget* TKvBasisMainForm::FirstRubberControl() const {
    // Dialogs owned by the form are children too, so isWindow() keeps them out. With two rubber
    // controls the first in child order wins, and LayoutClient does not place the other.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != toolBar_ && !child->isWindow() && LayoutKindOf(child) == TLayoutKind::Rubber)
            return child;
    return nullptr;
}

int TKvBasisMainForm::ActiveBannerPageIndex() const {
    const auto* book = qobject_cast<const TKvPageBook*>(FirstRubberControl());
    return book != nullptr ? book->ActivePageIndex() : 0;
}

void TKvBasisMainForm::LayoutClient() {
    // A form with a layout of its own (the menu bar and the tool bar in it) is laid out by it.
    if (layout() != nullptr)
        return;
    // Grows with each bar that is shown. In a form of 600 by 400 with a menu bar 20 high and a
    // tool bar 28 high, the rubber control gets top 48 and height 352.
    int top = 0;
    if (QWidget* menu = Menu(); menu != nullptr && menu->parentWidget() == this && !menu->isHidden())
        top = menu->geometry().bottom() + 1;
    if (toolBarShown_) {
        toolBar_->setGeometry(0, top, width(), toolBar_->height());
        top += toolBar_->height();
    }
    // The lower bound of 0 matters when the form is lower than its bars together.
    if (QWidget* rubber = FirstRubberControl())
        rubber->setGeometry(0, top, width(), std::max(0, height() - top));
}

void TKvBasisMainForm::resizeEvent(QResizeEvent* event) {
    TKvBasisForm::resizeEvent(event);
    // Comes before AdjustLayout, so that the client area already has its new size there.
    LayoutClient();
    AdjustLayout();
}

KvParam TKvBasisMainForm::PropSheetMessage(int command, KvParam lParam) {
    if (propSheet_ == nullptr)
        return 0;
    // Commands 1 to 4 are carried out here and keep propSheetShown_ in step with the window; other
    // numbers go on to the sheet unchanged, such as 10 with the current grid.
    switch (command) {
    case 1:
    case 4:
        propSheet_->show();
        propSheetShown_ = true;
        if (command == 4) {
            propSheet_->raise();
            propSheet_->activateWindow();
        }
        return 0;
    case 2:
        // An open value the grid refuses keeps the sheet up.
        if (CPerform(propSheet_, KV_PROPSHEET, 13, 1) == 0) {
            propSheet_->hide();
            propSheetShown_ = false;
        }
        return 0;
    case 3:
        return propSheetShown_ ? 1 : 0;
    default:
        return CPerform(propSheet_, KV_PROPSHEET, command, lParam);
    }
}

bool TKvBasisMainForm::PropertySheetKey() {
    if (propSheet_ == nullptr || !propSheetShown_)
        return false;
    // The way back is tried first: a form around the focus that answers KV_IGNOREPROPSHEET, as the
    // sheet does, sends the focus to the grid. Only otherwise does a current control with a grid
    // lead into the sheet.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (IsForm(w) && CPerform(w, KV_IGNOREPROPSHEET) != 0) {
            propSheet_->FocusGrid();
            return true;
        }
    }
    if (QWidget* current = CurrentControl(); current != nullptr && CPerform(current, KV_GETGRID) != 0) {
        PropSheetMessage(4, 0);
        return true;
    }
    return false;
}

// The module keeps its control and the tool bar shows a copy. Mode 0 makes the copy and returns
// it, mode 2 finds it by object name, and mode 1 writes its state back and deletes it. An answer
// of 0 means that nothing was made, found or given back.
KvParam TKvBasisMainForm::ToolMerge(int mode, KvParam lParam) {
    const auto lastNamed = [this](const QString& name) -> QWidget* {
        QWidget* found = nullptr;
        // The search does not stop at the first hit: when names repeat, the last child in order is
        // taken.
        for (QWidget* c : toolBar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->objectName() == name)
                found = c;
        return found;
    };
    if (mode == 2) {
        auto* control = FromParam<QWidget>(lParam);
        // A null handle ends here too, since both casts give null, and objectName() below is not
        // reached.
        if (qobject_cast<TKvSpeedButton*>(control) == nullptr && qobject_cast<TKvComboBox*>(control) == nullptr)
            return 0;
        QWidget* copy = lastNamed(control->objectName());
        return qobject_cast<TKvSpeedButton*>(copy) != nullptr || qobject_cast<TKvComboBox*>(copy) != nullptr
                   ? ToParam(copy)
                   : 0;
    }
    const auto* info = FromParam<KvToolInfo>(lParam);
    if (info == nullptr || info->control == nullptr)
        return 0;
    const std::string name = info->name != nullptr ? *info->name : std::string();
    auto* button = qobject_cast<TKvSpeedButton*>(info->control);
    auto* combo = qobject_cast<TKvComboBox*>(info->control);
    if (mode == 0) {
        QWidget* copy = nullptr;
        if (button != nullptr) {
            auto* b = new TKvSpeedButton(toolBar_);
            CopySpeedButton(b, button, true);
            copy = b;
        } else if (combo != nullptr) {
            auto* c = new TKvComboBox(toolBar_);
            CopyComboBox(c, combo, true);
            copy = c;
        } else {
            return 0;
        }
        // This is the place in the module's own bar; MergeTool then moves the copy behind the
        // groups already there. A left of 5 becomes 39 when the form's own group ends at 34.
        copy->move(info->left, copy->y());
        TKvToolBar::MergeTool(toolBar_, name, copy, true, nullptr);
        return ToParam(copy);
    }
    if (mode == 1) {
        QWidget* copy = lastNamed(info->control->objectName());
        auto* buttonCopy = qobject_cast<TKvSpeedButton*>(copy);
        auto* comboCopy = qobject_cast<TKvComboBox*>(copy);
        // Control and copy must be of the same kind. Otherwise a control that merely shares the
        // name would be deleted; the answer is then 0 and the tool bar stays as it was.
        if (button != nullptr && buttonCopy != nullptr)
            CopySpeedButton(button, buttonCopy, false);
        else if (combo != nullptr && comboCopy != nullptr)
            CopyComboBox(combo, comboCopy, false);
        else
            return 0;
        // The state has been copied back by now, and the tool bar lets go of the copy while the
        // pointer is still valid; the delete has to come last.
        TKvToolBar::UnmergeTool(toolBar_, name, copy, true, nullptr);
        delete copy;
        return 1;
    }
    return 0;
}

TKvMainMenu* TKvBasisMainForm::TopMergedMenu() const {
    // The entries hold QPointers, so a menu destroyed before its form took it back reads as null
    // and the next lower one counts as the top.
    for (auto it = mergeStack_.rbegin(); it != mergeStack_.rend(); ++it)
        if (it->menu != nullptr)
            return it->menu;
    return nullptr;
}

void TKvBasisMainForm::RemergeTopMenu() {
    TKvMainMenu* main = Menu() != nullptr ? Menu() : SavedMenu();
    if (main == nullptr)
        return;
    if (TKvMainMenu* top = TopMergedMenu())
        main->Merge(top);
    else if (main->MergedMenu() != nullptr)
        main->Unmerge(main->MergedMenu());
}

KvParam TKvBasisMainForm::MergeMenuMessage(int mode, KvParam lParam) {
    const auto* merge = FromParam<TMenuMergeStruct>(lParam);
    if (mode == 1 && merge != nullptr) {
        // Tested before the push: with 31 entries on the stack the next merge is refused and the
        // stack stays at 31.
        if (static_cast<int>(mergeStack_.size()) >= MaxMergedMenus)
            KvShowException(
                "Too many merged menus (" + std::to_string(MaxMergedMenus) + ") : " + merge->formName, this);
        else
            mergeStack_.push_back({merge->menu, merge->formName});
    } else if (mode == 0 && merge != nullptr && !mergeStack_.empty()) {
        // A form that never merged (its first activation came before it was set up) has nothing
        // to take back from an empty stack.
        const std::string expected = mergeStack_.back().formName;
        // Menus come off in the reverse order of their merging, so both menu and form name must
        // match the top entry; on a mismatch the entry stays.
        if (mergeStack_.back().menu != merge->menu || expected != merge->formName)
            KvShowException("merge / unmerge mismatch. Expected : " + expected + " got : " + merge->formName,
                            this);
        else
            mergeStack_.pop_back();
    }
    RemergeTopMenu();
    if (mode == 3) {
        if (QWidget* current = CurrentControl())
            current->setFocus();
    }
    return 0;
}

KvParam TKvBasisMainForm::MainKey(int virtualKey, int shiftBits) {
    QWidget* current = CurrentControl();
    QWidget* popup = QApplication::activePopupWidget();
    // An open list is a popup window of its own, so the combo box may have to be found as the
    // popup's parent instead of the current control.
    for (QWidget* candidate : {current, popup != nullptr ? popup->parentWidget() : nullptr}) {
        if (auto* combo = qobject_cast<QComboBox*>(candidate); combo != nullptr && combo->view()->isVisible()) {
            combo->hidePopup();
            return 1;
        }
    }
    if (!isEnabled())
        return 1;
    QWidget* focused = QApplication::focusWidget();
    if (virtualKey == VK_F4 && shiftBits == KvShiftAlt) {
        // Only a form the user could close from its system menu closes by the key.
        QWidget* outer = OutermostWindow(focused);
        // Another kind of window is left alone, yet the key still counts as used.
        if (outer != nullptr && (outer == this || IsForm(outer)) && HasSystemMenu(outer)) {
            if (outer == this)
                CloseModule();
            else
                QMetaObject::invokeMethod(outer, "close", Qt::QueuedConnection);
        }
        return 1;
    }
    if (virtualKey == VK_F10 && shiftBits == KvShiftShift) {
        if (focused != nullptr)
            ShowControlPopup(focused, focused->mapToGlobal(QPoint(0, 0)), nullptr);
        return 1;
    }
    for (QWidget* c = current; c != nullptr; c = c->parentWidget())
        if (CPerform(c, KV_SHORTCUT, virtualKey, shiftBits) != 0)
            return 1;
    // The form that holds the focus first: a box or dialog keeps its own accelerators while a
    // main form exists.
    QWidget* anchor = current != nullptr ? current : focused;
    // While a modal dialog is open, the main form's accelerators and menus are passed over, so a
    // key cannot run a command behind the dialog.
    const bool modalOpen = ActiveModalDialog() != nullptr;
    if ((shiftBits & KvShiftAlt) != 0) {
        if (anchor != nullptr &&
            HandleAccelKey(HostForm(anchor) != nullptr ? HostForm(anchor) : anchor->window(), virtualKey))
            return 1;
        if (!modalOpen && HandleAccelKey(this, virtualKey))
            return 1;
    }
    TKvMainMenu* main = Menu() != nullptr ? Menu() : SavedMenu();
    if (main != nullptr && !modalOpen) {
        const bool alt = (shiftBits & KvShiftAlt) != 0;
        const bool ctrl = (shiftBits & KvShiftCtrl) != 0;
        const bool shift = (shiftBits & KvShiftShift) != 0;
        // The merged menu is searched first, so a shortcut present in both runs the active form's
        // item.
        for (TKvMainMenu* menu : {TopMergedMenu(), main}) {
            if (menu == nullptr)
                continue;
            for (QAction* item : menu->actions())
                if (FindShortCutItem(item, virtualKey, alt, ctrl, shift))
                    return 1;
        }
    }
    return 0;
}

KvParam TKvBasisMainForm::Perform(int msg, KvParam wParam, KvParam lParam) {
    KvParam answer = 0;
    // Whatever the host services answer does not reach the switch or the base form.
    if (hostServices_.Answer(msg, wParam, lParam, answer))
        return answer;
    switch (msg) {
    case KV_MAINKEY:
        return MainKey(static_cast<int>(wParam), static_cast<int>(lParam));
    case KV_ACTIVEFORMCHANGED:
        return ActiveFormChanged();
    case KV_MERGEMENU:
        return MergeMenuMessage(static_cast<int>(wParam), lParam);
    case KV_MODULENUMBER:
        return ModuleNumber();
    case KV_HOSTSETUPDB:
        return FrameworkHooks().hostSetupDatabase ? FrameworkHooks().hostSetupDatabase(wParam) : 0;
    case KV_POPUPITEM:
        if (wParam == 0) {
            HandlePopupMenuItem(FromParam<QObject>(lParam));
            Trace("end HandlePopupMenuItem");
        }
        return 0;
    case KV_HANDLEMENUITEM:
        return HandleMenuCommand(FromParam<QAction>(lParam)) ? 1 : 0;
    case KV_PROPSHEET:
        return PropSheetMessage(static_cast<int>(wParam), lParam);
    case KV_TOOLMERGE:
        return ToolMerge(static_cast<int>(wParam), lParam);
    case KV_FREESUBSCRIBE:
        try {
            // A window may be listed twice: wParam 1 adds an entry each time, any other value
            // removes the first match only, and an unknown window is ignored.
            const auto it = std::find(freeWindows_.begin(), freeWindows_.end(), lParam);
            if (wParam == 1)
                freeWindows_.push_back(lParam);
            else if (it != freeWindows_.end())
                freeWindows_.erase(it);
        } catch (const std::exception&) {
            Trace(" **** Handled exception in KvFreeSubscribe");
            return 0;
        }
        return 0;
    case KV_HOSTMSGBOX: {
        const char* text = FromParam<const char>(lParam);
        return ShowTypedBox(static_cast<int>(wParam), text != nullptr ? text : "");
    }
    case KV_HINTMOUSE:
        hints_.HintMouse(FromParam<THintMouseMessageRecord>(lParam));
        return 0;
    case KV_HOSTRECORD:
        return wParam == 0 ? ToParam(&CurrentUser()) : ToParam(&CurrentMember());
    case WM_CLOSE_MSG:
        closedByWmClose_ = true;
        TerminateModule();
        return 0;
    default:
        return TKvBasisForm::Perform(msg, wParam, lParam);
    }
}

void TKvBasisMainForm::ActivateApp(bool active) {
    // The constructor turns each state other than active into false, so a change from inactive to
    // hidden arrives as a second false and ends here.
    if (active == appActive_)
        return;
    appActive_ = active;
    Trace(active ? "Activate application" : "DeActivate application");
    int sys = 0;
    int gdi = 0;
    int user = 0;
    if (FreeSystemRess(sys, gdi, user))
        Trace("Free resources: " + std::to_string(sys) + " " + std::to_string(gdi) + " " + std::to_string(user));
    if (active) {
        // What another program drew over our windows is painted again.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->update();
        CPost(this, KV_MERGEMENU, 3);
    }
    Trace("End WMActivateApp");
}

void TKvBasisMainForm::MenuModeChanged(bool begins) {
    QWidget* focused = FindWinControl(QApplication::focusWidget());
    if (begins) {
        CPerform(focused, KV_SELECTION, 0);
        return;
    }
    if (QWidget* current = CurrentControl())
        current->setFocus();
    // The focus is looked up again after it was moved: the selection comes back in the control
    // that has it now, not in the one found above.
    CPerform(FindWinControl(QApplication::focusWidget()), KV_SELECTION, 1);
    CPost(this, KV_MERGEMENU, 3);
}

bool TKvBasisMainForm::QueryEndSession() {
    TerminateModule();
    return true;
}

bool TKvBasisMainForm::SystemClose() {
    SysClose();
    return false;
}

void TKvBasisMainForm::closeEvent(QCloseEvent* event) {
    // The window manager's close and the program's own close() both go through SysClose; the
    // application ends by TerminateModule, never by the window closing by itself.
    event->ignore();
    SysClose();
}

} // namespace kv
