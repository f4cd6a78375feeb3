// The base of every framework program's main form: the start check before the form is used, the
// stack of merged menus, the key routing for keys no control handled, the framework's requests to
// the main form, and the end of the program in a fixed order.
#pragma once

#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

#include "framework/controls/host_services.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/mainform/hint_handler.h"
#include "framework/mainform/library_hints.h"
#include "framework/grids/property_sheet_dialog.h"

namespace kv {

class TKvToolBar;

class TKvBasisMainForm : public TKvBasisForm {
    Q_OBJECT

public:
    // The start size mode read from the keyboard: Shift wins over Ctrl.
    enum StartSizeMode { SizeMaximized = 0, SizeCtrl = 1, SizeShift = 2 };

    explicit TKvBasisMainForm(QWidget* owner = nullptr);
    ~TKvBasisMainForm() override;

    // The creation steps that call the program's virtual operations, run once after its
    // constructor: CheckStart (false: StartFailed, and the process ends with a non-zero code),
    // the text initialisation procedures, AfterCreate and the start size mode. The program calls it
    // before it shows the form; Start answers whether it may. An end asked for meanwhile (the
    // program's own decision, a logout) closes the start's boxes and is carried out once the
    // program's event loop runs; the form is then never shown.
    bool Start();
    bool StartSucceeded() const { return startOk_; }

    // Virtual operations in their order.
    virtual int ResourceTimerInterval();
    virtual void TerminateModule();
    virtual void SysClose();
    virtual int ModuleNumber();
    virtual void ReleaseModule();
    virtual KvParam ActiveFormChanged();
    virtual void CloseModule() = 0;
    virtual void CloseAll();
    virtual void InitBannerPages();
    virtual bool CheckStart();
    virtual void AfterCreate();
    virtual void StartFailed();
    virtual void HandlePopupMenuItem(QObject* item);

    bool NoScrollBars() override;
    bool UsesSetup();
    bool HandleMenuCommand(QAction* item) override;
    void InitForm() override;

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    // The form's tool bar at the top of the client area: the form's own tool controls, then the
    // tools of its active child forms and of the library modules it hosts.
    TKvToolBar* ToolBar() const { return toolBar_; }
    void SetToolBarVisible(bool value);
    bool ToolBarVisible() const { return toolBarShown_; }
    // The property sheet ("Egenskabsblok"), made at the first activation; nullptr before and once
    // the program ends.
    TPropertySheet* PropertySheet() const { return propSheet_; }
    bool PropertySheetShown() const { return propSheetShown_; }
    // The first child that stretches both ways; it fills the client area below the tool bar.
    QWidget* FirstRubberControl() const;
    // The active page of the first rubber control when that is a page book, else 0.
    int ActiveBannerPageIndex() const;

    // The menu of the highest stack entry that has one.
    TKvMainMenu* TopMergedMenu() const;
    int MergedMenuCount() const { return static_cast<int>(mergeStack_.size()); }
    StartSizeMode SizeMode() const { return sizeMode_; }
    // Where the keyboard's state at creation comes from (tests set it).
    static void SetStartModifiersForTest(std::optional<Qt::KeyboardModifiers> modifiers);
    const std::vector<KvParam>& FreeWindowList() const { return freeWindows_; }
    TLibraryHints& LibraryHints() { return hints_; }

    // The program's activation changed (another program's window was active, or becomes so): on
    // activation the screen is painted again and the top menu merged again.
    void ActivateApp(bool active);
    // A menu opened while none was (begins) or the last one closed: the focused control keeps
    // its selection over the menu, and the focus comes back to the current control after it.
    void MenuModeChanged(bool begins);
    // The session ends: the program ends as if closed; true, the session may go on ending.
    bool QueryEndSession();

    // The exit code the application ends with (0 after a normal close).
    int ExitCode() const { return exitCode_; }

    void setVisible(bool visible) override;

protected:
    // Whether the program can end in order now; not while its start runs.
    virtual bool CanEndInOrder();
    // A termination asked for while the program cannot end in order is held (true): a box of the
    // start open now, and any it opens after, closes, as nobody may be there to answer it.
    bool HoldEndRequest();
    // The held termination goes on from the event loop once the program can end in order.
    void CarryOutHeldEnd();

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The close asked by the window manager.
    bool SystemClose() override;

    // The end of the program once the close is agreed: the form disabled and inactive, CloseAll,
    // the event loop ended with ExitCode.
    void EndProgram();

    bool closedByWmClose_ = false;
    bool systemClose_ = false;
    bool terminating_ = false;
    int exitCode_ = 0;

private:
    KvParam MainKey(int virtualKey, int shiftBits);
    KvParam MergeMenuMessage(int mode, KvParam lParam);
    void RemergeTopMenu();
    KvParam ToolMerge(int mode, KvParam lParam);
    KvParam PropSheetMessage(int command, KvParam lParam);
    // F11 while the sheet shows: from the sheet back to its grid, from a grid into the sheet.
    bool PropertySheetKey();
    // The tool bar below the menu bar, the first rubber control in the rest.
    void LayoutClient();

    struct MergeEntry {
        QPointer<TKvMainMenu> menu;
        std::string formName;
    };
    std::vector<MergeEntry> mergeStack_;
    std::vector<KvParam> freeWindows_;
    TKvHostServices hostServices_;
    TLibraryHints hints_;
    THintHandler hintHandler_;
    bool appActive_ = false;
    TKvToolBar* toolBar_ = nullptr;
    bool toolBarShown_ = false;
    QPointer<TPropertySheet> propSheet_;
    bool propSheetShown_ = false;
    // Puts merged tools back in their places while the tool bar shows.
    QTimer toolBarTimer_;
    StartSizeMode sizeMode_ = SizeMaximized;
    bool started_ = false;
    bool startOk_ = false;
    bool starting_ = false;
    bool endHeld_ = false;
    // Held or on its way from the event loop: the form is not shown any more.
    bool endAsked_ = false;
};

// The stack holds at most this many merged menus; a deeper merge is refused with an error.
inline constexpr int MaxMergedMenus = 31;

} // namespace kv
