// TfrmCreateIdentity: names a newly docked handheld, with a new name or one of the names the
// settings database already knows (a handheld that was reset).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kv::pocksync {

struct TIdentityRow {
    int32_t Id = 0;
    std::string Guid;
    std::string Name;
};

class TfrmCreateIdentity : public QDialog {
    Q_OBJECT

public:
    explicit TfrmCreateIdentity(QWidget* parent = nullptr);

    // The rows of table PDAID in the order read; shown as the list of existing names.
    void SetIdentities(std::vector<TIdentityRow> rows);

    // After OK: the name given, and -1 for a new one or the chosen row's ID with its GUID.
    std::string PdaName;
    int32_t IdentityId = -1;
    std::string IdentityGuid;

    QPushButton* btnJa() const { return btnJa_; }
    QPushButton* btnNej() const { return btnNej_; }
    QComboBox* cbIdentity() const { return cbIdentity_; }
    QLineEdit* edtIdentity() const { return edtIdentity_; }
    QWidget* panIdentity() const { return panIdentity_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void JaClick();

    std::vector<TIdentityRow> rows_;
    bool pickedExisting_ = false;
    bool naming_ = false;
    QLabel* question1_;
    QLabel* question2_;
    QPushButton* btnJa_;
    QPushButton* btnNej_;
    QWidget* panIdentity_;
    QComboBox* cbIdentity_;
    QLineEdit* edtIdentity_;
};

} // namespace kv::pocksync
