// The base of every form of the suite: created hidden, initialised once after its first show,
// switched framework-active independently of window activation, laid out on resize, asked before
// it closes, and tied to the main form's menus, keys, help and colours while it is active.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/forms/form_layout.h"
#include "framework/forms/form_setup.h"
#include "framework/forms/global_var_registry.h"

class QAction;
class QEventLoop;

namespace kv {

class TKvToolBar;

// What a form hands the main form with KV_MERGEMENU: its own menu and its name.
struct TMenuMergeStruct {
    TKvMainMenu* menu = nullptr;
    std::string formName;
};

class TKvBasisForm : public QWidget, public TKvControl {
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
    // A window owned by owner (nullptr: by no form). The program's constructor then creates the
    // controls; the creation steps that need them run in AfterConstruction.
    explicit TKvBasisForm(QWidget* owner = nullptr);
    ~TKvBasisForm() override;

    // The first show runs AfterConstruction when nobody did before.
    void setVisible(bool visible) override;

    // The creation steps after the program's constructor: controls hidden, layout captured,
    // scaling, translation. Runs once; the first show runs it when nobody did before.
    void AfterConstruction();
    bool Constructed() const { return constructed_; }
    // The end of a form's life while the whole form still exists: ExitForm. Release frees the
    // form after the current event, delete frees it at once; both run it.
    void BeforeDestruction();
    void Release();

    // The form's owner (a form, a page book, the window a child form lies in); nullptr for none.
    QObject* Owner() const override { return owner_; }

    // Virtual operations in their order.
    virtual void FormCloseQuery(QObject* sender, bool& canClose);
    // True: the form keeps its bounds, scaled by the text size; false: it takes bounds.
    virtual bool UseDefaultBounds(QRect& bounds);
    virtual bool HideOnCreate(QWidget* control);
    virtual void SetupLoaded(int setupId);
    virtual bool IgnorePropertySheet();
    virtual bool WantOneLevelDown();
    virtual bool UseOwnerColor();
    virtual void WindowFreed();
    virtual bool AllowClose(QObject* component);
    virtual bool NoScrollBars();
    virtual bool UseMargins();
    virtual int SetupId();
    virtual void GetCaptionText(std::string& text);
    virtual void KvActivate(bool active, bool first);
    virtual void Activated(bool active, bool first);
    virtual bool CheckCanClose();
    virtual bool CanCloseForm();
    virtual void InitForm();
    virtual void ExitForm();
    virtual void ControlFocused(QWidget* control);
    virtual void AdjustLayout();
    virtual bool MergeMenus();
    virtual bool CheckControlsOnLeave();
    virtual bool AnswerTrue();
    virtual void SetBusy(bool value);
    virtual void SetKvActive(bool active);
    virtual bool HandleMenuCommand(QAction* item);
    // The text size the form is made at: the user's (ScalePercent) unless the form needs less; a
    // form inside another window takes that window's.
    virtual int FormScalePercent();
    // The text size the form was made at; 0 before.
    int MadePercent() const { return madePercent_; }
    // The size the program made the form, before the layout measured its controls.
    QSize MadeSize() const { return madeSize_; }

    // Loads the start setup of a grid (nullptr: of every grid) from the form's named setups:
    // only with a setup object, not while a setup is being applied, and not in a module that
    // runs without the menu program.
    virtual void LoadGridSetup(QWidget* grid);
    // Shows the work-block setup of a table grid and the key-figure table beside it, when the
    // program installed the setups (SetWorkBlockSetupProc).
    virtual void EditGridSetup(QWidget* grid, QWidget* keyTable);

    // A control answers KV_HASSETUP (asked once, then remembered).
    bool UsesSetup();
    // Makes the setup object when there is none, the form uses setups and the program installed
    // the setups (SetFormSetupFactory).
    void CreateSetupObject();
    // Frees the setup object; a form that keeps a setup per view makes the next one itself.
    void FreeSetupObject() { setup_.reset(); }
    TKvFormSetup* Setup() const { return setup_.get(); }
    bool ApplyingSetup() const { return applyingSetup_; }

    // The program's own close test, run guarded by CheckCanClose (canClose preset true).
    std::function<void(QObject* sender, bool& canClose)> OnCloseQuery;

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;
    QWidget* KvasiModalDialog() const override;

    // Shows the form modally until its modal result is set (a button's ModalResult, or
    // mrCancel when it is closed) and its close query agrees; answers the modal result.
    int ShowModal();
    bool IsModal() const { return modalLoop_ != nullptr; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value);

    void SetFormEnabled(bool value);
    bool GetFormEnabled() const { return isEnabled(); }
    // Remembers the control and gives it the focus.
    void SetActiveControl(QWidget* control);
    QWidget* ActiveControl() const { return activeControl_; }

    bool Initialised() const { return initialised_; }
    bool FrameworkActive() const { return frameworkActive_; }
    bool WasActivated() const { return wasActivated_; }
    bool PanelForm() const { return panelForm_; }
    bool FormActive() const { return formActive_; }
    // The window exists: from the first show until KV_FREEWINDOW.
    bool HasWindow() const { return hasWindow_; }

    // Set by the form panel that creates the form.
    void SetHostedInFormPanel(bool value) { hostedInFormPanel_ = value; }

    // The form's own menu (not shown: merged into the main form's while the form is active) and
    // the popup menu the form pops up on KV_POPUPMENU (TKvControl::SetPopupMenu).
    TKvMainMenu* Menu() const { return menu_; }
    void SetMenu(TKvMainMenu* menu);
    TKvMainMenu* SavedMenu() const { return savedMenu_; }

    // Split bars (numbered from 1) and their per-mille positions.
    int SplitbarCount() const { return layout_.SplitbarCount(); }
    int GetSplitbarPosition(int index) const { return layout_.SplitbarPosition(index); }
    void SetSplitbarPosition(int index, int value) { layout_.SetSplitbarPosition(index, value); }
    const TFormLayout& Layout() const { return layout_; }

    // The module number: the host link's, else the main form's (KV_MODULENUMBER), else 0.
    int ModuleNumber() const;

    // Quasi-modal dialogs: the dialog open on the form (TKvKvasiModalDialog records itself).
    void SetKvasiModalDialog(TKvBasisForm* dialog);
    bool KvasiModalPending() const { return kvasiModal_ != nullptr || releasingDialog_; }
    // Whether the form, or a form hosted in its panels and page books, has one open.
    static bool HasOpenKvasiModal(const QWidget* form);
    bool NoKvasiModalOpen() const;
    // Asks the form, its page books, form panels and (while it is active) its controls.
    static bool ChildrenCanClose(TKvBasisForm* form);
    // The edit grid that holds the data focus in form (KV_GETEDITGRID), nullptr when none.
    static QWidget* CurrentEditGrid(QWidget* form);

    void PlaceFocus();

    // Menus, tools, help and colour.
    void MergeMenu();
    void UnmergeMenu();
    // Not the main form, and its menu merges into the main form's (so it draws no bar itself).
    bool MenuMergesIntoMainForm();
    TKvBasisForm* TopForm() const;
    // The form's tool bar (the last among its children) and the top form's. While the form is
    // active its tool controls lie in the top form's tool bar.
    TKvToolBar* OwnToolBar() const;
    TKvToolBar* TopToolBar() const;
    void MergeTools();
    void UnmergeTools();
    // The control's counterpart in the top tool bar; nullptr without an own or another top one.
    QWidget* MergedToolControl(QWidget* comboBox) const;
    // The form's own help context (a control's context is an offset within it).
    void ShowHelp();
    // Help for the widget under a help request (F1): the first context up its parents.
    void HelpRequest(QWidget* widget);
    // What a help request on the control is about, in words.
    std::string TopicOf(const QWidget* control) const;
    QColor BackgroundColor();

    // The module's global variables; only the host main form's registry is used.
    TGlobalVarRegistry& GlobalVars() { return globalVars_; }

    // The seconds since the form was last hidden or its window created.
    int HiddenSeconds() const;

protected:
    // Ends the life of the forms inside this one, as the destructor does. A form whose inner forms
    // reach for its own members on the way out runs it in its destructor, before those go.
    void EndInnerForms();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // The close asked by the window manager (the system close): a cancel button is clicked in
    // its place; true when the close may go on.
    virtual bool SystemClose();

    // The controls of the form (FormComponents), gathered before they are messaged.
    std::vector<QWidget*> Components() const;

private:
    void HideControls();
    void ShowHiddenControls();
    void ScaleForm();
    void SendToComponents(int msg);
    // InitForm's and ExitForm's waiting steps: global variables connected, page books built,
    // form panels' forms created (and undone).
    void ConnectComponents(bool connect);
    void FormCreated();
    void FormSetActive(bool active);
    void ReleaseForm(TKvBasisForm* form);
    void FreeWindow();
    void WindowActivated(bool active);
    bool CloseTest(bool skipOwnTest);
    void FocusNext(int tabOrder);
    void FocusPrev(int tabOrder);
    KvParam FormKey(int key, KvParam keyData);
    void UpdateDefault();
    QWidget* FirstButton(bool wantDefault) const;
    void SetHelpHints();
    void RestoreForegroundOwner();

    QPointer<QObject> owner_;
    TFormLayout layout_;
    TGlobalVarRegistry globalVars_;
    std::vector<QPointer<QWidget>> mergedTools_;
    // Forms placed inside this one by hand that became inactive with it (SetKvActive).
    std::vector<QPointer<TKvBasisForm>> nestedInactive_;
    bool constructed_ = false;
    bool beforeDestructionDone_ = false;
    std::unique_ptr<TKvFormSetup> setup_;
    bool usesSetupKnown_ = false;
    bool usesSetup_ = false;
    bool applyingSetup_ = false;
    bool hasWindow_ = false;
    bool formActive_ = false;
    bool busy_ = false;
    bool first_ = true;
    QSize minimumTrackSize_;
    QPointer<TKvBasisForm> kvasiModal_;
    bool releasingDialog_ = false;
    bool focusPending_ = false;
    // PlaceFocus is running: a focus change it causes that asks for it again is answered by it.
    bool placingFocus_ = false;
    QPointer<TKvMainMenu> menu_;
    QPointer<TKvMainMenu> savedMenu_;
    bool suppressFocus_ = false;
    bool initialised_ = false;
    bool panelForm_ = false;
    bool frameworkActive_ = false;
    bool requestedActive_ = false;
    bool deactivatePending_ = false;
    QDateTime lastShown_;
    bool wasActivated_ = false;
    QPointer<QWidget> activeControl_;
    QSize madeSize_;
    int madePercent_ = 0;
    bool hostedInFormPanel_ = false;

    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
};

// The form of a widget's owner chain: the nearest TKvBasisForm at or above object, following a
// form's owner and any other object's parent; nullptr when none.
TKvBasisForm* OwnerBasisForm(QObject* object);
// The owner of an object as the suite sees it: a form's owner, else the parent.
QObject* OwnerOf(const QObject* object);

} // namespace kv
