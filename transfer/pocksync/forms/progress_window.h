// TfrmProgress: the window an extraction shows while it runs, with a main and a detail bar and
// the "Afbryd" button, which only raises the cancel flag that the running step reads.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kv::pocksync {

class TCopyAnimation;

class TfrmProgress : public QDialog {
    Q_OBJECT

public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    void SetMainText(const QString& text);
    void SetDetailText(const QString& text);
    void SetMainMax(int n);
    void SetDetailMax(int n);
    void SetMainPos(int n);
    // A position at or above the maximum stops one below it: the bar never shows done early.
    void SetDetailPos(int n);

    int MainMax() const { return mainMax_; }
    int MainPos() const { return mainPos_; }
    int DetailMax() const { return detailMax_; }
    int DetailPos() const { return detailPos_; }
    bool Cancelled() const { return cancelled_; }

    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QProgressBar* prgBar() const { return prgBar_; }
    QProgressBar* prgDetBar() const { return prgDetBar_; }
    QPushButton* btnAfbryd() const { return btnAfbryd_; }
    TCopyAnimation* Animation() const { return animation_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnAfbrydClick();

    TCopyAnimation* animation_;
    QLabel* label2_;
    QProgressBar* prgDetBar_;
    QLabel* label1_;
    QProgressBar* prgBar_;
    QPushButton* btnAfbryd_;
    bool cancelled_ = false;
    int mainMax_ = 100;
    int mainPos_ = 0;
    int detailMax_ = 100;
    int detailPos_ = 0;
};

} // namespace kv::pocksync
