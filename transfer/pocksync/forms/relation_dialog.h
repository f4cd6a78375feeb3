// TfmNewEditRelationData: one link of a handheld to a property, with its harvest years and
// whether the norms go along at the next update.
#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kv::pocksync {

// The harvest year of a day: the calendar year until August, the next from September.
int HarvestYear(const QDate& day);

class TfmNewEditRelationData : public QDialog {
    Q_OBJECT

public:
    explicit TfmNewEditRelationData(QWidget* parent = nullptr);

    // The clock the year lists are made from.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    int StartYear = 0;
    int EndYear = 0;
    bool EditMode = false;
    std::string Bedrift;
    bool IncludeNorm = false;
    void SetBedriftList(const std::vector<std::string>& list);

    QComboBox* SelBedrift() const { return selBedrift_; }
    QLabel* fixBedrift() const { return fixBedrift_; }
    QComboBox* cbStartYear() const { return cbStartYear_; }
    QComboBox* cbEndYear() const { return cbEndYear_; }
    QCheckBox* cbIncludeNorms() const { return cbIncludeNorms_; }
    QPushButton* btnGem() const { return btnGem_; }
    QPushButton* btnAbort() const { return btnAbort_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void GemClick();
    void SelectYear(QComboBox* list, int year);

    QComboBox* selBedrift_;
    QLabel* fixBedrift_;
    QComboBox* cbStartYear_;
    QComboBox* cbEndYear_;
    QCheckBox* cbIncludeNorms_;
    QPushButton* btnGem_;
    QPushButton* btnAbort_;
};

} // namespace kv::pocksync
