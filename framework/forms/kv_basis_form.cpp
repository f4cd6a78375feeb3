// The base form's life: creation, initialisation, framework activation, closing and dispatch.
#include "framework/forms/kv_basis_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/program_switches.h"
#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_messages.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/event_loop_guard.h"
#include "framework/controls/exe_short_cut.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/focus_one_level_down.h"
#include "framework/controls/form_color.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/host_link.h"
#include "framework/controls/host_services.h"
#include "framework/controls/hourglass.h"
#include "framework/controls/kv_form_panel.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_fonts.h"
#include "framework/controls/trace_hook.h"
#include "framework/forms/form_translation.h"
#include "framework/forms/kv_message_box.h"

namespace kv {

namespace {

std::string NameOf(const QObject* object) {
    return object->objectName().toStdString();
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

bool IsPageBook(const QWidget* w) {
    return IsIdentifier(w, "TKvPageBook");
}
bool IsFormPanel(const QWidget* w) {
    return IsIdentifier(w, "TKvFormPanel");
}

// The child controls of a form that pass framework activation on to the forms they host.
std::vector<QWidget*> HostsOf(const std::vector<QWidget*>& components, bool pageBooks) {
    std::vector<QWidget*> hosts;
    for (QWidget* c : components) {
        if (pageBooks ? IsPageBook(c) : IsFormPanel(c))
            hosts.push_back(c);
    }
    return hosts;
}

} // namespace

// A form answers the owner given to its constructor, any other object its Qt parent. The recorded
// owner stays the same when a form is given another parent later, so walks up the owner chain must
// use this function and not parent().
QObject* OwnerOf(const QObject* object) {
    if (object == nullptr)
        return nullptr;
    if (const auto* form = qobject_cast<const TKvBasisForm*>(object))
        return form->Owner();
    return object->parent();
}

TKvBasisForm* OwnerBasisForm(QObject* object) {
    // The walk begins with the object itself, so a form is its own answer. A null object falls
    // straight through to nullptr.
    for (QObject* o = object; o != nullptr; o = OwnerOf(o)) {
        if (auto* form = qobject_cast<TKvBasisForm*>(o))
            return form;
    }
    return nullptr;
}

// Qt::Window makes the form a window of its own even when it has an owner. The owner is still its
// Qt parent at this point and deletes it along with its other children.
TKvBasisForm::TKvBasisForm(QWidget* owner)
    : QWidget(owner, Qt::Window), TKvControl(this), owner_(owner), layout_(this) {
    setFont(SuiteFont("MS Sans Serif", 11));
    resize(430, 383);
    lastShown_ = QDateTime::currentDateTime();
}

TKvBasisForm::~TKvBasisForm() {
    // By now the derived class is gone, so ExitForm and what it calls would run in their base
    // versions. Release, EndInnerForms and the deferred delete event call BeforeDestruction while
    // the object is whole; its flag then makes this call do nothing.
    BeforeDestruction();
    BeginDestruction();
    EndInnerForms();
    RestoreForegroundOwner();
}

void TKvBasisForm::EndInnerForms() {
    // The forms inside this one and the windows it owns end their life while it is still whole.
    std::vector<QPointer<TKvBasisForm>> inner;
    for (TKvBasisForm* form : findChildren<TKvBasisForm*>()) {
        QObject* above = form->parent();
        // Climbs to the nearest form around this one. If this form holds A and A holds B, only A
        // is collected; B stops at A and is ended by A's own destructor.
        while (above != nullptr && qobject_cast<TKvBasisForm*>(above) == nullptr)
            above = above->parent();
        if (above == this)
            inner.emplace_back(form);
    }
    for (const QPointer<TKvBasisForm>& form : inner) {
        if (form == nullptr)
            continue;
        // Called before the delete so that the virtual ExitForm still reaches the derived class of
        // the inner form.
        form->BeforeDestruction();
        delete form.data();
    }
}

void TKvBasisForm::AfterConstruction() {
    if (constructed_)
        return;
    // Set before the steps, not after them: setVisible calls AfterConstruction while this is
    // false, so a step that shows the form would otherwise start it all again.
    constructed_ = true;
    // The controls, the layout and the bounds are made at the form's text size; the program's is
    // the user's again afterwards.
    const struct TFormScale {
        // The member initialiser runs before the constructor body, so this holds the user's
        // percentage and not the form's. The destructor puts it back on each way out of
        // AfterConstruction, an exception included.
        const int userPercent = ScalePercent();
        explicit TFormScale(int percent) { SetScalePercent(percent); }
        ~TFormScale() { SetScalePercent(userPercent); }
    } scale(FormScalePercent());
    // Recorded before the controls are told they are loaded: a form created inside this one on the
    // way reads it in FormScalePercent, and a value of 0 would send it back to the general
    // percentage.
    madePercent_ = ScalePercent();
    for (QWidget* c : Components()) {
        if (TKvControl* control = AsKvControl(c))
            control->Loaded();
    }
    SetFormEnabled(true);
    HideControls();
    if (IsHelpContextMode())
        SetHelpHints();
    madeSize_ = size();
    panelForm_ = layout_.Capture({NoScrollBars(), UseMargins()}, hostedInFormPanel_);
    QRect bounds = geometry();
    // The rectangle comes in holding the current geometry. An override that answers false takes
    // over: what it leaves in the rectangle is set as it stands, without scaling.
    if (UseDefaultBounds(bounds)) {
        // A form inside another widget is placed and sized by its host.
        if (ScalePercent() != 100 && !isMaximized() && isWindow())
            ScaleForm();
    } else {
        setGeometry(bounds);
    }
    // Qt holds back the resize event of a widget that is not visible until it is shown, so the
    // layout for the new bounds is applied here directly, in the same order as in resizeEvent.
    layout_.Apply();
    if (NoScrollBars())
        AdjustLayout();
    layout_.ApplySplitBars();
    // The user may not drag a window smaller than it was made; a form inside another widget is
    // sized by its host.
    minimumTrackSize_ = size();
    if (isWindow())
        setMinimumSize(minimumTrackSize_);
    TranslateForm(this);
    CreateSetupObject();
}

bool TKvBasisForm::UsesSetup() {
    // The search stops at the first control that answers non-zero. A negative result is remembered
    // as well, so a control added after the first call no longer changes the answer.
    if (!usesSetupKnown_) {
        usesSetupKnown_ = true;
        for (QWidget* control : Components())
            if (CPerform(control, KV_HASSETUP) != 0) {
                usesSetup_ = true;
                break;
            }
    }
    return usesSetup_;
}

void TKvBasisForm::CreateSetupObject() {
    // The factory is tested before UsesSetup. While none is installed, the controls are not asked
    // and no answer is remembered, so a later call can still succeed.
    if (setup_ == nullptr && FormSetupFactory() && UsesSetup())
        setup_ = FormSetupFactory()(*this);
}

void TKvBasisForm::EditGridSetup(QWidget* grid, QWidget* keyTable) {
    if (WorkBlockSetupProc())
        WorkBlockSetupProc()(grid, keyTable);
}

void TKvBasisForm::LoadGridSetup(QWidget* grid) {
    if (setup_ != nullptr && !applyingSetup_ && !ModuleRunsWithoutMenu())
        setup_->LoadStartSetup(grid);
}

// A form inside this one shows and hides itself.
void TKvBasisForm::HideControls() {
    for (QWidget* control : Components()) {
        // Controls without a window are hidden without asking HideOnCreate; only windowed ones can
        // be kept visible by an override.
        if (IsForm(control) || (IsWindowed(control) && !HideOnCreate(control)))
            continue;
        // This goes out before the control is hidden. Its counterpart is KV_ENDHIDE in
        // ShowHiddenControls, where the control's answer decides whether it is shown, so a control
        // that was meant to stay hidden can say so.
        if (CPerform(control, KV_ISSUITECONTROL) > 0)
            CPerform(control, KV_BEGINHIDE);
        control->setVisible(false);
    }
}

void TKvBasisForm::ShowHiddenControls() {
    for (QWidget* control : Components()) {
        if (!IsForm(control) && CPerform(control, KV_ENDHIDE) != 0)
            control->setVisible(true);
    }
}

// The client area grows by the percentage and the form stays centred on the same point.
void TKvBasisForm::ScaleForm() {
    const int percent = ScalePercent();
    const QRect g = geometry();
    // A window of fixed size grows with its controls too.
    if (minimumSize() == maximumSize())
        setFixedSize(g.width() * percent / 100, g.height() * percent / 100);
    // Any fixed size has to be changed first, because setGeometry keeps within the minimum and
    // maximum size. Example at 150 percent: a form at (100, 100) of 400 by 300 moves to (0, 25)
    // and becomes 600 by 450; its centre stays at (300, 250).
    setGeometry(g.x() + (100 - percent) * g.width() / 200, g.y() + (100 - percent) * g.height() / 200,
                g.width() * percent / 100, g.height() * percent / 100);
}

std::vector<QWidget*> TKvBasisForm::Components() const {
    return FormComponents(const_cast<TKvBasisForm*>(this));
}

void TKvBasisForm::SendToComponents(int msg) {
    for (QWidget* control : Components())
        CPerform(control, msg);
}

void TKvBasisForm::BeforeDestruction() {
    if (beforeDestructionDone_)
        return;
    // Set before ExitForm so that a second call, from the destructor or from code run on the way
    // out, returns at once.
    beforeDestructionDone_ = true;
    if (initialised_ && !Destroying())
        ExitForm();
    // Cleared only after ExitForm. SetKvActive merely records a request while the form is not
    // initialised, so clearing this earlier would leave the menu and tools merged. The setup
    // object also stays until the form has been deactivated.
    initialised_ = false;
    setup_.reset();
}

void TKvBasisForm::Release() {
    // The form is closed down at once, but its memory stays valid until the event loop deletes it,
    // so a method of the form that is still running can return.
    BeforeDestruction();
    deleteLater();
}

void TKvBasisForm::RestoreForegroundOwner() {
    // While some widget of the program has the focus, the user is already working elsewhere and no
    // window is brought forward.
    if (QApplication::focusWidget() != nullptr)
        return;
    for (QObject* o = OwnerOf(this); o != nullptr; o = OwnerOf(o)) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || !w->isWindow())
            continue;
        if (!IsDestroying(w) && w->isVisible())
            w->activateWindow();
        // The first window up the owner chain decides. If it is hidden or being destroyed, nothing
        // is activated and the search does not go on to windows further up.
        return;
    }
}

// Virtual operations: the base behaviour.
void TKvBasisForm::FormCloseQuery(QObject*, bool&) {}
bool TKvBasisForm::UseDefaultBounds(QRect&) {
    return true;
}
int TKvBasisForm::FormScalePercent() {
    // A form inside another window takes the percentage that window was made at, even if the
    // user's setting has changed since. If the window is not a form of this kind, or has not been
    // made yet, the general percentage applies.
    if (!isWindow())
        if (const auto* host = qobject_cast<const TKvBasisForm*>(window()); host != nullptr && host->MadePercent() > 0)
            return host->MadePercent();
    return ScalePercent();
}
bool TKvBasisForm::HideOnCreate(QWidget*) {
    return true;
}
void TKvBasisForm::SetupLoaded(int) {}
bool TKvBasisForm::IgnorePropertySheet() {
    return false;
}
bool TKvBasisForm::WantOneLevelDown() {
    return false;
}
bool TKvBasisForm::UseOwnerColor() {
    return true;
}
void TKvBasisForm::WindowFreed() {}
bool TKvBasisForm::AllowClose(QObject* component) {
    return CPerform(component, KV_CANCLOSE) != 0;
}
bool TKvBasisForm::NoScrollBars() {
    return true;
}
bool TKvBasisForm::UseMargins() {
    return true;
}
int TKvBasisForm::SetupId() {
    return 0;
}
void TKvBasisForm::GetCaptionText(std::string& text) {
    text.clear();
}
void TKvBasisForm::Activated(bool, bool) {}
bool TKvBasisForm::CanCloseForm() {
    return true;
}
void TKvBasisForm::ControlFocused(QWidget*) {}
void TKvBasisForm::AdjustLayout() {}
bool TKvBasisForm::MergeMenus() {
    return true;
}
bool TKvBasisForm::CheckControlsOnLeave() {
    return true;
}
bool TKvBasisForm::AnswerTrue() {
    return true;
}
bool TKvBasisForm::HandleMenuCommand(QAction*) {
    return false;
}

void TKvBasisForm::SetBusy(bool value) {
    busy_ = value;
    // The end of the busy state puts the focus back into the form, but only while its window is
    // active and no quasi-modal dialog is open on it or on a form it hosts, since the dialog would
    // lose the focus.
    if (!value && formActive_ && !HasOpenKvasiModal(this))
        CPerform(this, KV_FOCUSFORM);
}

bool TKvBasisForm::MenuMergesIntoMainForm() {
    // The main form class is tested by its meta-object name, namespace included. Renaming the
    // class makes this test false without any error from the compiler.
    return this != ApplicationMainForm() && !inherits("kv::TKvBasisMainForm") && MergeMenus();
}

void TKvBasisForm::SetMenu(TKvMainMenu* menu) {
    menu_ = menu;
    // The main form shows the merged menu; the form's own bar is never drawn inside the form.
    if (menu != nullptr && MenuMergesIntoMainForm())
        menu->hide();
}

void TKvBasisForm::InitForm() {
    // Must come first: SetKvActive below, and KV_FOCUSFORM if it arrives on the way, only note
    // their request while this is false.
    initialised_ = true;
    // The menu is kept here because menu_ is emptied when the menu is to be merged. SavedMenu
    // still answers it afterwards.
    savedMenu_ = menu_;
    if (this != ApplicationMainForm() && MergeMenus())
        menu_ = nullptr;
    if (savedMenu_ != nullptr && MenuMergesIntoMainForm())
        savedMenu_->hide();
    if (WantOneLevelDown()) {
        auto* panel = new TKvFocusOneLevelDown(this);
        panel->setObjectName(QStringLiteral("OneLevelDown_") + objectName());
        // The panel ends 40 pixels outside the top left corner, so it is never seen. It is shown
        // all the same, since Qt gives the focus only to visible widgets.
        panel->setGeometry(-50, -50, 10, 10);
        panel->show();
    }
    // The order counts. Global variables are connected and page and panel forms exist before the
    // controls get KV_FORMINITDATA; the controls are visible again before the form is activated;
    // and KV_FORMINITDONE goes out only when the activation is through.
    ConnectComponents(true);
    SendToComponents(KV_FORMINITDATA);
    ShowHiddenControls();
    layout_.ApplySplitBars();
    SetKvActive(true);
    SendToComponents(KV_FORMINITDONE);
}

void TKvBasisForm::ExitForm() {
    // Deactivation comes first because it passes on to the forms in panels and page books, which
    // the next step frees.
    SetKvActive(false);
    ConnectComponents(false);
}

void TKvBasisForm::ConnectComponents(bool connect) {
    // Page forms made or freed on the way are among the components: each is looked at only
    // while it lives.
    std::vector<QPointer<QWidget>> components;
    for (QWidget* c : Components())
        components.emplace_back(c);
    for (const QPointer<QWidget>& c : components) {
        if (c == nullptr)
            continue;
        if (auto* var = qobject_cast<TKvGlobalVar*>(c))
            var->Connect(connect);
        else if (auto* book = qobject_cast<TKvPageBook*>(c))
            connect ? book->InitPages() : book->FreePageForms();
        else if (auto* panel = qobject_cast<TKvFormPanel*>(c))
            connect ? panel->DoCreated() : panel->FreePanelForm();
    }
}

// Activation runs from the outside in: the form's own KvActivate, then panel forms, grids, page
// forms and forms placed by hand. Deactivation runs the other way: the hosted forms go first and
// the form's own KvActivate comes last. KvActivate is called only when the state changes, while
// forms in panels are told each time.
void TKvBasisForm::SetKvActive(bool active) {
    const std::string name = NameOf(this);
    Trace(std::string("start SetKvActive(") + TrueFalse(active) + ") - " + name);
    if (!initialised_) {
        // Before initialisation a request is only noted. If true is followed by false, InitForm
        // still runs the complete first activation and the deactivation follows directly after it;
        // a false with no true before it leaves nothing to do later.
        if (requestedActive_ && !active)
            deactivatePending_ = true;
        requestedActive_ = active;
        return;
    }
    const bool old = frameworkActive_;
    frameworkActive_ = active;
    if (active && !old)
        KvActivate(true, first_);
    const std::vector<QWidget*> components = Components();
    for (QWidget* panel : HostsOf(components, false))
        CPerform(HostedFormOf(panel), KV_FORMSETACTIVE, active ? 1 : 0);
    if (!active) {
        for (QWidget* book : HostsOf(components, true))
            CPerform(HostedFormOf(book), KV_FORMSETACTIVE, 0);
        // A form placed inside this one by hand (not through a panel or page book) merged after
        // it: it takes its menu back first, so that the unmerges come in the reverse order, and
        // becomes active again with this one.
        nestedInactive_.clear();
        for (TKvBasisForm* form : findChildren<TKvBasisForm*>())
            if (form->FrameworkActive() && OwnerForm(form) == this)
                nestedInactive_.emplace_back(form);
        for (auto it = nestedInactive_.rbegin(); it != nestedInactive_.rend(); ++it)
            if (*it != nullptr)
                (*it)->SetKvActive(false);
    }
    if (active) {
        if (first_ && !isVisible()) {
            for (QWidget* c : components) {
                if (CPerform(c, KV_ISGRID) != 0)
                    CPerform(c, KV_GRIDSTART);
            }
        }
        if (!first_) {
            // The grids are gathered first and refreshed afterwards through guarded pointers,
            // since a refresh may free components that are still in the list.
            std::vector<QPointer<QWidget>> refresh;
            for (QWidget* c : components) {
                const KvParam grid = CPerform(c, KV_GETGRID);
                // A component that names another control as its grid is passed over; one that
                // answers 0 or itself is refreshed.
                if (grid == 0 || grid == ToParam(c))
                    refresh.emplace_back(c);
            }
            for (const QPointer<QWidget>& c : refresh) {
                if (c != nullptr && !IsDestroying(c))
                    CPerform(c, KV_GRIDREFRESH);
            }
        }
    }
    if (!active && old)
        KvActivate(false, first_);
    // Tests the present state and not the argument: a handler called above may have switched the
    // form off again, and then the inner forms must stay inactive. The components are gathered
    // anew, as the steps above may have made or freed some.
    if (frameworkActive_) {
        for (QWidget* book : HostsOf(Components(), true))
            CPerform(HostedFormOf(book), KV_FORMSETACTIVE, 1);
        // The list is moved to a local one because activating an inner form can lead back into
        // SetKvActive, which refills the member while this loop is running.
        const std::vector<QPointer<TKvBasisForm>> nested = std::move(nestedInactive_);
        nestedInactive_.clear();
        for (const QPointer<TKvBasisForm>& form : nested)
            if (form != nullptr)
                form->SetKvActive(true);
    }
    first_ = false;
    if (deactivatePending_) {
        // Cleared before the call, otherwise the nested SetKvActive would find it still set and
        // call itself without end.
        deactivatePending_ = false;
        SetKvActive(false);
    }
    Trace(std::string("end SetKvActive(") + TrueFalse(active) + ") - " + name);
}

void TKvBasisForm::KvActivate(bool active, bool first) {
    wasActivated_ = true;
    if (active) {
        if (first) {
            LoadGridSetup(nullptr);
        } else {
            for (QWidget* c : Components()) {
                if (auto* book = qobject_cast<TKvPageBook*>(c))
                    book->InitPages();
            }
        }
        MergeMenu();
        MergeTools();
        PerformOnHostMainForm(KV_ACTIVEFORMCHANGED);
    } else {
        UnmergeMenu();
        UnmergeTools();
    }
    const std::string name = NameOf(this);
    Trace("KvActivate(" + name + ") state=" + (active ? "True , First=" : "False , First=") +
          TrueFalse(first));
    // Comes after the menu and tools are merged or taken back, so an override finds them in their
    // new state both ways.
    Activated(active, first);
    Trace("KvActivate(" + name + ")");
    // A KV_FOCUSFORM that arrived before initialisation could only be noted. It is carried out
    // here, after Activated has had the chance to prepare the form.
    if (active && focusPending_) {
        SetFocusIntoPage(true);
        PlaceFocus();
        SetFocusIntoPage(false);
    }
    if (!active) {
        QWidget* current = CurrentControl();
        // The focus is taken away only when the current control belongs to this very form. A
        // control of another form keeps it, even if that form lies inside this one.
        if (current != nullptr && OwnerForm(current) == this) {
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
        }
        // Hiding a grid's editors frees them, and they are components of the form too: each
        // component is looked at only while it lives.
        std::vector<QPointer<QWidget>> components;
        for (QWidget* c : Components())
            components.emplace_back(c);
        for (const QPointer<QWidget>& c : components) {
            // A grid is known by naming itself as the grid window; a part of a grid that names
            // another control is passed over.
            if (c != nullptr && IsWindowed(c) && CPerform(c, KV_GETGRIDWINDOW) == ToParam(c.data()))
                CPerform(c, KV_GRIDHIDEEDITORS);
        }
    }
    if (active)
        BroadcastUpdateDisabled(this);
}

bool TKvBasisForm::CheckCanClose() {
    // The tests run from the framework to the program, and each one is asked only if those before
    // it agreed: no quasi-modal dialog, CanCloseForm for a visible form, leaving the current
    // control, and then OnCloseQuery, which therefore starts with true.
    bool result = kvasiModal_ == nullptr;
    if (result && isVisible())
        result = CanCloseForm();
    if (result)
        result = CanLeaveCurrent(nullptr);
    if (result && OnCloseQuery) {
        try {
            OnCloseQuery(this, result);
        } catch (const EKvFatalErr&) {
            // A fatal error goes on unchanged. Other standard exceptions get the form's prefix and
            // this place added to their text.
            throw;
        } catch (const std::exception& e) {
            RaiseOriginalError(ComponentPrefix(this) +
                               "***** TKvBasisForm.CheckCanClose, Unhandled App Exception: " + e.what());
        }
    }
    return result;
}

bool TKvBasisForm::ChildrenCanClose(TKvBasisForm* form) {
    THourglass hourglass;
    bool result = form->kvasiModal_ == nullptr;
    for (QWidget* c : form->Components()) {
        if (!result)
            break;
        if (IsPageBook(c) || IsFormPanel(c)) {
            // The message carries 0 in wParam, so the hosted form runs its full CloseTest: its own
            // children first, then CheckCanClose. In this way the question reaches forms at any
            // depth. A host without a form raises no objection.
            if (QWidget* hosted = HostedFormOf(c))
                result = CPerform(hosted, KV_CANCLOSE) != 0;
        } else if (form->hasWindow_ && form->frameworkActive_ && form->CheckControlsOnLeave()) {
            // Only -1 refuses, and the loop then stops before the next control. Any other answer
            // leaves the result true, since the loop comes this far only while nothing has
            // refused.
            const KvParam answer = CPerform(c, KV_POSTEDIT);
            if (answer == 1)
                result = true;
            else if (answer == -1)
                result = false;
        }
    }
    return result;
}

bool TKvBasisForm::CloseTest(bool skipOwnTest) {
    // A form already being destroyed can't be kept, so it agrees without messaging controls that
    // may be gone.
    if (Destroying())
        return true;
    // The children are asked first, and a refusal there spares the form's own test. That test is
    // also left out for a form without a window.
    return ChildrenCanClose(this) && (skipOwnTest || !hasWindow_ || CheckCanClose());
}

void TKvBasisForm::closeEvent(QCloseEvent* event) {
    // Qt marks a close as spontaneous when it comes from the window system. A call of close() by
    // the program skips SystemClose and goes straight to the close query.
    if (event->spontaneous() && !SystemClose()) {
        event->ignore();
        return;
    }
    // A handler that fails has not agreed to the close.
    const bool canClose = AskFromEventLoop([this] {
        bool answer = true;
        FormCloseQuery(this, answer);
        return answer;
    });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Only the missing answer is filled in here. The hide that follows an accepted close ends the
    // modal loop through hideEvent.
    if (modalLoop_ != nullptr && modalResult_ == mrNone)
        modalResult_ = mrCancel;
}

bool TKvBasisForm::SystemClose() {
    if (QWidget* cancel = FirstButton(false)) {
        ExeShortCut(cancel);
        return false;
    }
    return true;
}

int TKvBasisForm::ShowModal() {
    // The form may be deleted while the loop runs. After that no member may be touched, which is
    // why the answer is then a plain mrCancel and not modalResult_.
    const QPointer<TKvBasisForm> self(this);
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    while (true) {
        // A result set while the form was being shown comes before modalLoop_ exists, so nothing
        // could end the loop for it. In that case, or if the form is hidden again already, the
        // loop is not entered.
        if (modalResult_ == mrNone && isVisible())
            loop.exec();
        if (self == nullptr)
            return mrCancel;
        // A hidden form is finished without a further query: when it was closed, closeEvent has
        // already asked.
        if (!isVisible()) {
            if (modalResult_ == mrNone)
                modalResult_ = mrCancel;
            break;
        }
        if (modalResult_ == mrNone) {
            // Ended from outside with no answer: the program ends, and every loop would return at
            // once from now on.
            hide();
            modalResult_ = mrCancel;
            break;
        }
        const bool canClose = AskFromEventLoop([this] {
            bool answer = true;
            FormCloseQuery(this, answer);
            return answer;
        });
        if (canClose) {
            hide();
            break;
        }
        // The close query refused the answer. With the result reset, the form stays visible and
        // the same loop is entered again to wait for another one.
        modalResult_ = mrNone;
    }
    // The pointer refers to a local variable, so it must be cleared before the method returns;
    // IsModal reads it too.
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TKvBasisForm::SetModalResult(int value) {
    modalResult_ = value;
    // Setting mrNone only resets the result. Any other value ends the loop, but the form closes
    // only if the query in ShowModal agrees.
    if (modalLoop_ != nullptr && value != mrNone)
        modalLoop_->quit();
}

void TKvBasisForm::SetFormEnabled(bool value) {
    setEnabled(value);
    if (value && QApplication::focusWidget() == nullptr)
        CSetFocus(this, true);
}

void TKvBasisForm::SetActiveControl(QWidget* control) {
    activeControl_ = control;
    CSetFocus(control, true);
}

int TKvBasisForm::ModuleNumber() const {
    if (const THostLinkRecord* link = HostLink())
        return link->ModuleNumber;
    if (HostMainForm() != nullptr)
        return static_cast<int>(PerformOnHostMainForm(KV_MODULENUMBER));
    return 0;
}

QWidget* TKvBasisForm::KvasiModalDialog() const {
    return kvasiModal_;
}

void TKvBasisForm::SetKvasiModalDialog(TKvBasisForm* dialog) {
    if (kvasiModal_ != nullptr) {
        // The old dialog is released by a posted message, so that code of the dialog still on the
        // stack can finish. Until ReleaseForm has run, this flag keeps KvasiModalPending true even
        // though no dialog is recorded any more.
        releasingDialog_ = true;
        CPost(this, KV_RELEASEFORM, 0, ToParam<QWidget>(kvasiModal_.data()));
    }
    kvasiModal_ = dialog;
    if (dialog != nullptr)
        PerformOnHostMainForm(KV_ACTIVEFORMCHANGED);
}

void TKvBasisForm::ReleaseForm(TKvBasisForm* form) {
    if (form != nullptr)
        form->Release();
    PerformOnHostMainForm(KV_ACTIVEFORMCHANGED);
    // Cleared before WindowFreed, so that an override no longer counts the released dialog as
    // pending.
    releasingDialog_ = false;
    WindowFreed();
}

bool TKvBasisForm::HasOpenKvasiModal(const QWidget* form) {
    if (form == nullptr)
        return false;
    if (KvasiModalDialogOf(form) != nullptr)
        return true;
    for (QWidget* c : FormComponents(const_cast<QWidget*>(form))) {
        const QWidget* hosted = HostedFormOf(c);
        // The comparison with the form itself keeps the search from calling itself without end
        // when a component names this form as its hosted one.
        if (hosted != nullptr && hosted != form && HasOpenKvasiModal(hosted))
            return true;
    }
    return false;
}

bool TKvBasisForm::NoKvasiModalOpen() const {
    THourglass hourglass;
    return !HasOpenKvasiModal(this);
}

QWidget* TKvBasisForm::CurrentEditGrid(QWidget* form) {
    if (form == nullptr || !form->isVisible())
        return nullptr;
    // An open quasi-modal dialog takes the place of the form: only its grids count, even if it has
    // none with the data focus.
    if (QWidget* dialog = KvasiModalDialogOf(form))
        return CurrentEditGrid(dialog);
    QWidget* grid = nullptr;
    for (QWidget* c : FormComponents(form)) {
        if (!IsWindowed(c))
            continue;
        if (IsPageBook(c)) {
            // A page book with a page settles the search at once, even with nullptr and even if a
            // grid was found before it. Among the other controls the last grid found wins.
            if (QWidget* page = HostedFormOf(c))
                return CurrentEditGrid(page);
        } else if (IsIdentifier(c, "TKvRubberFormPanel")) {
            if (QWidget* hosted = CurrentEditGrid(HostedFormOf(c)))
                grid = hosted;
        } else if (QWidget* answer = FromParam<QWidget>(CPerform(c, KV_GETEDITGRID))) {
            grid = answer;
        }
    }
    return grid;
}

int TKvBasisForm::HiddenSeconds() const {
    return static_cast<int>(lastShown_.secsTo(QDateTime::currentDateTime()));
}

void TKvBasisForm::FormCreated() {
    lastShown_ = QDateTime::currentDateTime();
    // This runs again each time a freed window is made anew. Only the time is renewed then;
    // InitForm runs once in the life of the form.
    if (!initialised_) {
        InitForm();
        CPost(this, KV_FORMINITIALIZED);
    }
}

void TKvBasisForm::FormSetActive(bool active) {
    // A form that fails to change state on a message reports the error itself, so the sender can
    // go on with its other forms. Calls made directly to SetKvActive do not pass through here and
    // let the exception out.
    try {
        SetKvActive(active);
    } catch (const EKvFatalErr&) {
        throw;
    } catch (const std::exception& e) {
        const std::string line = "Exception in WMFormSetActive (" + NameOf(this) +
                                 (active ? " - True): " : " - False): ") + e.what();
        Trace(line);
        KvShowException(line, this);
    }
}

// The window goes; the form stays initialised and gets a new window when it is shown again.
void TKvBasisForm::FreeWindow() {
    const std::string name = NameOf(this);
    Trace("FreeWindow: " + name);
    if (hasWindow_ && isHidden()) {
        destroy(true, true);
        // With this false, the next showEvent posts KV_FORMCREATED and subscribes again with 1,
        // the counterpart of the 0 sent here.
        hasWindow_ = false;
        SendMainForm(KV_FREESUBSCRIBE, 0, ToParam<QWidget>(this));
    }
    Trace("End FreeWindow: " + name);
}

void TKvBasisForm::WindowActivated(bool active) {
    if (active) {
        formActive_ = true;
        if (!HasOpenKvasiModal(this) && !suppressFocus_)
            CPerform(this, KV_FOCUSFORM);
        SendMainForm(KV_MERGEMENU, 3);
        if (!IgnorePropertySheet())
            SendPropSheetCommand(10, ToParam(CurrentEditGrid(this)));
    } else {
        if (!IgnorePropertySheet())
            CPerform(this, KV_PROPSHEET, 13, 1);
        formActive_ = false;
    }
}

bool TKvBasisForm::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        RunFromEventLoop([this] { WindowActivated(true); });
        break;
    case QEvent::WindowDeactivate:
        RunFromEventLoop([this] { WindowActivated(false); });
        break;
    case QEvent::DeferredDelete:
        // Covers a plain deleteLater that did not go through Release: the derived class still
        // exists here, unlike in the destructor.
        BeforeDestruction();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TKvBasisForm::setVisible(bool visible) {
    if (visible && !constructed_)
        AfterConstruction();
    QWidget::setVisible(visible);
}

void TKvBasisForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!hasWindow_) {
        hasWindow_ = true;
        // Posted and not called, so that InitForm runs from the event loop after the show has been
        // completed.
        CPost(this, KV_FORMCREATED);
        SendMainForm(KV_FREESUBSCRIBE, 1, ToParam<QWidget>(this));
    }
}

void TKvBasisForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide from the window system, such as minimising, is not the end of the form's showing: the
    // time stays as it was and a modal loop goes on.
    if (event->spontaneous())
        return;
    lastShown_ = QDateTime::currentDateTime();
    if (!IgnorePropertySheet())
        SendPropSheetCommand(10, ToParam(CurrentEditGrid(this)));
    // Wakes ShowModal, which finds the form hidden and answers mrCancel if no result was set.
    if (modalLoop_ != nullptr)
        modalLoop_->quit();
}

void TKvBasisForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A menu bar the form draws itself (a popup dialog's) spans the form at any scaling.
    if (layout() == nullptr) {
        for (QMenuBar* bar : findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
            if (!bar->isHidden() && bar->pos() == QPoint(0, 0))
                bar->resize(width(), bar->height());
    }
    // Before AfterConstruction no layout has been captured, and during destruction the controls
    // may be gone.
    if (!constructed_ || Destroying())
        return;
    layout_.Apply();
    if (NoScrollBars())
        AdjustLayout();
    layout_.ApplySplitBars();
}

KvParam TKvBasisForm::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_SPLITDOWN:
        layout_.SplitDown(static_cast<int>(wParam));
        return 0;
    case KV_SPLITUP:
        layout_.SplitUp(static_cast<int>(wParam));
        return 0;
    case KV_SPLITMOVE:
        layout_.SplitMove(static_cast<int>(wParam), lParam);
        return 0;
    case KV_FORMCOLOR:
        if (auto* color = FromParam<std::int32_t>(lParam))
            *color = ColorRefOf(BackgroundColor());
        return 0;
    case KV_ISPANELFORM:
        return panelForm_ ? 1 : 0;
    case KV_FORMSETACTIVE:
        FormSetActive(wParam != 0);
        return 0;
    case KV_ISFORMACTIVE:
        return frameworkActive_ ? 1 : 0;
    case KV_FORMCREATED:
        FormCreated();
        return 0;
    case KV_IGNOREPROPSHEET:
        return IgnorePropertySheet() ? 1 : 0;
    case KV_RELEASEFORM:
        ReleaseForm(qobject_cast<TKvBasisForm*>(FromParam<QWidget>(lParam)));
        return 0;
    case KV_FORMKEY:
        return FormKey(static_cast<int>(wParam), lParam);
    case KV_UPDATEDEFAULT:
        UpdateDefault();
        return 0;
    case KV_CONTROLFOCUSED:
        // The active control follows the focus, so that the form, active again after a box or
        // another window, gives the focus back to where the user was.
        activeControl_ = FromParam<QWidget>(lParam);
        ControlFocused(FromParam<QWidget>(lParam));
        return 0;
    case KV_SETUPLOADED:
        applyingSetup_ = true;
        try {
            SetupLoaded(static_cast<int>(wParam));
        } catch (...) {
            // Reset on failure too; if it stayed set, LoadGridSetup would load nothing for the
            // rest of the form's life.
            applyingSetup_ = false;
            throw;
        }
        applyingSetup_ = false;
        return 0;
    case KV_CANCLOSE:
        return CloseTest(wParam != 0) ? 1 : 0;
    case KV_FOCUSFORM:
        if (initialised_) {
            SetFocusIntoPage(true);
            PlaceFocus();
            SetFocusIntoPage(false);
        } else {
            focusPending_ = true;
        }
        return 0;
    case KV_SETBUSY:
        SetBusy(wParam != 0);
        return 0;
    case KV_WASACTIVATED:
        return wasActivated_ ? 1 : 0;
    case KV_SUPPRESSFOCUS:
        suppressFocus_ = wParam != 0;
        return 0;
    case KV_GRIDVISIBLE:
        layout_.ApplySplitBars();
        return 0;
    case KV_FOCUSNEXT:
        FocusNext(static_cast<int>(wParam));
        return 0;
    case KV_FOCUSPREV:
        FocusPrev(static_cast<int>(wParam));
        return 0;
    case KV_FOCUSENTRY:
        return 1;
    case KV_FREEWINDOW:
        FreeWindow();
        return 0;
    case KV_HIDDENSECONDS:
        return HiddenSeconds();
    case KV_GLOBALSET:
        if (const auto* value = FromParam<const TGlobalVarValue>(lParam))
            globalVars_.Set(*value);
        return 0;
    case KV_GLOBALDELIVER:
        if (const auto* value = FromParam<const TGlobalVarValue>(lParam))
            DeliverToComponent(this, FromParam<QObject>(wParam), *value);
        return 0;
    case KV_GLOBALREGISTER:
        if (const auto* def = FromParam<const TGlobalVarDef>(lParam))
            return globalVars_.Register(*def);
        return 0;
    case KV_GLOBALUNREGISTER:
        if (const auto* def = FromParam<const TGlobalVarDef>(lParam))
            globalVars_.Unregister(*def);
        return 0;
    case KV_GLOBALALLOW:
        if (const auto* id = FromParam<const int>(lParam))
            return globalVars_.Allow(*id) ? 1 : 0;
        // A message without an id counts as allowed, while the register message above answers 0
        // when it carries no definition.
        return 1;
    case KV_GLOBALCHANGEALLOWED:
        return ComponentAllowsChange(this, FromParam<QObject>(wParam)) ? 1 : 0;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
