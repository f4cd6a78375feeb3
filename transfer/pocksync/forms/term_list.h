// TfrmTermList: the link editor, which handheld carries which properties and harvest years,
// on the settings database's tables PDAID and PDABedrift.
#pragma once

#include <QDate>
#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv::pocksync {

class TSyncDatabase;

// The link copied or cut, to paste to other handhelds.
struct TTermBedrift {
    std::string Id, Bedrift, Navn;
    int Startaar = 0, Slutaar = 0;
    std::string Norm; // "Ja" or "Nej"
};

class TfrmTermList : public QDialog {
    Q_OBJECT

public:
    // propertyList: "<number> - <name>" lines of the properties that can be linked.
    TfrmTermList(std::filesystem::path settingsFile, std::vector<std::string> propertyList,
                 QWidget* parent = nullptr);
    ~TfrmTermList() override;

    // The handheld selected when the editor opens (its PDAID.ID); else the first by name.
    std::string InitialPdaId;
    // The clock of the link dialog's year lists.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    QTreeWidget* lwPDA() const { return lwPDA_; }
    QTreeWidget* lwBedrift() const { return lwBedrift_; }
    QAction* acNew() const { return acNew_; }
    QAction* acDelete() const { return acDelete_; }
    QAction* acCut() const { return acCut_; }
    QAction* acCopy() const { return acCopy_; }
    QAction* acPaste() const { return acPaste_; }
    QAction* acChangeData() const { return acChangeData_; }
    QAction* acRenamePDA() const { return acRenamePDA_; }
    QAction* acDeletePDA() const { return acDeletePDA_; }
    QPushButton* btnHelp() const { return btnHelp_; }
    QPushButton* Button1() const { return button1_; }

    QToolBar* ToolBar3() const { return toolBar_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Execute(const std::string& sql);
    void FillHandhelds();
    void FillLinks();
    std::string FindPropertyName(const std::string& number) const;
    std::string SelectedPdaId() const;
    QTreeWidgetItem* LinkOf(const std::string& bedrift) const;
    void NewLink();
    void ChangeLink(QTreeWidgetItem* item);
    void UpdateLink(const std::string& id, int startYear, int endYear, bool includeNorm);
    void Copy();
    void Cut();
    void Paste();
    void DeleteLink();
    void DeletePDA();
    void Renamed(QTreeWidgetItem* item);
    // Opens the name of the handheld for editing, once the editor has its activation.
    void StartRename(QTreeWidgetItem* item);
    void UpdateActions();

    // Which list's actions the tool bar and the popups offer: none until the editor has settled
    // after its activation, then those of the list the focus entered last.
    enum class TActionSet { None, Handheld, Link };

    std::filesystem::path settingsFile_;
    std::vector<std::string> propertyList_;
    std::unique_ptr<TSyncDatabase> settings_;
    std::optional<TTermBedrift> clipboard_;
    std::string renaming_;
    // A rename chosen while a popup still held the activation: an editor opened then would be
    // closed at once when the activation comes back.
    bool renameWhenActive_ = false;
    bool renameStored_ = false;
    bool filling_ = false;
    TActionSet actionSet_ = TActionSet::None;
    // The handheld actions act only while the handheld list has the focus.
    bool handheldFocus_ = false;
    QTreeWidget* lwPDA_;
    QTreeWidget* lwBedrift_;
    QToolBar* toolBar_;
    QPushButton* btnHelp_;
    QPushButton* button1_;
    QAction* acNew_;
    QAction* acDelete_;
    QAction* acCut_;
    QAction* acCopy_;
    QAction* acPaste_;
    QAction* acChangeData_;
    QAction* acRenamePDA_;
    QAction* acDeletePDA_;
    QAction* separator2_;
};

} // namespace kv::pocksync
