// The Registrering banner page: the tree of registration areas beside the page form of the
// chosen area, and the comment texts of the period by report topic.
#pragma once

#include <QPointer>

#include <array>
#include <functional>
#include <vector>

#include "framework/forms/kv_child_form.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class TClientDataSet;
class TKvBasisForm;
class TKvHeader;
class TKvLabel;
class TKvNoteBook;
class TKvRTFEdit;
class TKvTreeView;
class TdmEvMain;
class TdmGrundoplysninger;
class TdmNormerAndet;
class TfrmRegistreringData;
class TfrmRegistreringTekst;
struct TEvSession;

// What an area's page kind gives the tree: its form and what leaving and refreshing it take.
struct TRegistrationPage {
    QWidget* Form = nullptr;
    // Posts the pending row and applies the page's dataset; true when all was stored.
    std::function<bool()> SaveDetail;
    // Datasets applied (error limit 0) before SaveDetail when the tree leaves the page.
    std::vector<TClientDataSet*> ApplyFirst;
    // Detail/sum pages: the two datasets, and the choice of the sub-page shown first.
    TClientDataSet* DetailCds = nullptr;
    TClientDataSet* SumCds = nullptr;
    std::function<void(int subPage)> SetDefaultSubPage;
    // The page's datasets closed and opened again for the new current period.
    std::function<void()> RefreshForPeriod;
};
using TRegistrationPageFactory = std::function<TRegistrationPage(QWidget* parent)>;

// What the registration page asks of the main form, and the areas' page kinds.
struct TRegistreringHost {
    // By page kind 0 to 34; an empty entry shows the not-in-this-version page.
    std::array<TRegistrationPageFactory, 35> Pages;
    // The tree the fold and unfold actions work on; null: none, and the actions are disabled.
    std::function<void(QTreeWidget* tree)> SetActiveTreeView;
    std::function<void(bool enabled)> SetPeriodControlsEnabled;
    std::function<void(bool enabled)> SetLayoutActionsEnabled;
    // The menu item "Forrige periode".
    std::function<void(bool enabled)> SetCopyFromPreviousEnabled;
    // The text page is shown: no grid page has the focus.
    std::function<void()> ClearActiveDetailForm;
    // Gives a page form its menu of the main form's actions, by the menu's name
    // ("mnuIndtastData"); the form merges it into the main menu while it is active.
    std::function<void(TKvBasisForm& form, const char* menuName)> BuildMenu;
};

// The page that shows only that its area is not in this version.
class TfrmRegistreringTom : public TKvChildForm {
    Q_OBJECT

public:
    TfrmRegistreringTom(QWidget* owner, QWidget* parentWindow);
    TKvLabel* lblTom;
    // It has no menu of its own: the data page's stays merged.
    bool MergeMenus() override { return false; }
};

class TfrmRegistrering : public TKvChildForm {
    Q_OBJECT

public:
    TfrmRegistrering(QWidget* owner, QWidget* parentWindow, TEvSession& session, TRegistreringHost& host,
                     TdmEvMain& dm, TdmGrundoplysninger& grundoplysninger, TdmNormerAndet& norms);

    TKvHeader* hdrRegistrering;
    TKvNoteBook* nbRegistrering;

    TfrmRegistreringData* DataPage() const { return data_; }
    TfrmRegistreringTekst* TextPage() const { return text_; }

    void FormShow();
    // Page 1 data, 2 texts: the header's lower left text follows.
    void nbRegistreringSelectPage(int kvIndex);
    // After a period change: the header, the shown area's datasets, the shown texts; an error
    // makes the header say "# FEJL! #".
    void RefreshRegistreringForPeriode();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TfrmRegistreringData;
    friend class TfrmRegistreringTekst;
    void SetHeaderText(const QString& text);

    TEvSession& session_;
    TRegistreringHost& host_;
    TdmEvMain& dm_;
    TdmGrundoplysninger& grundoplysninger_;
    TdmNormerAndet& norms_;
    TfrmRegistreringData* data_ = nullptr;
    TfrmRegistreringTekst* text_ = nullptr;
};

// The data sub-page: the area tree and the shown area's page form.
class TfrmRegistreringData : public TKvChildForm {
    Q_OBJECT

public:
    TfrmRegistreringData(QWidget* owner, QWidget* parentWindow, TfrmRegistrering& registrering);

    TKvTreeView* trvData;
    QWidget* rfpRegistreringData;

    int CurrentAreaIndex() const { return currentAreaIndex_; }
    int PageKind() const { return pageKind_; }
    const TRegistrationPage& Page() const { return page_; }
    QTreeWidgetItem* SelectedNode() const;

    // Chooses a node as the user does: the shown node is left first (which may refuse).
    bool SelectNode(int index);
    // May the shown node be left: the page's datasets stored, then the interval copy.
    bool trvDataChanging();
    // The shown page's datasets stored as leaving it stores them; false when it refused.
    bool SaveShownPage();
    void trvDataChange(int index);
    void FormActivate();
    void FormDeactivate();
    void Activated(bool active, bool first) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePageForm();
    void Changed(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    TfrmRegistrering& reg_;
    TRegistrationPage page_;
    int currentAreaIndex_ = 0;
    int pageKind_ = 0;
    bool reverting_ = false;
};

// The text sub-page: the topic tree and the edit box of the shown topic's text.
class TfrmRegistreringTekst : public TKvChildForm {
    Q_OBJECT

public:
    TfrmRegistreringTekst(QWidget* owner, QWidget* parentWindow, TfrmRegistrering& registrering);

    TKvTreeView* trvTekstredigering;
    TKvRTFEdit* edtTekstredigering;

    int TextNodeIndex() const { return textNodeIndex_; }
    // The help context of the shown topic: index + 1.
    int TopicHelpContext() const { return textNodeIndex_ + 1; }

    bool SelectNode(int index);
    bool trvTekstredigeringChanging();
    void trvTekstredigeringChange(int index);
    // Stores the edit box's text in the shown topic's column (nothing for a topic without one).
    void actOpdaterClientDataSetExecute();
    void FormShow();
    bool FormCloseQuery();
    void Activated(bool active, bool first) override;
    // "Forrige periode": the comment texts of the previous connected period.
    void CopyTextsFromPreviousPeriod();
    void CutText();
    void CopyText();
    void PasteText();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadTopic();
    void Changed(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    TfrmRegistrering& reg_;
    int textNodeIndex_ = 0;
    bool reverting_ = false;
};

} // namespace kv
