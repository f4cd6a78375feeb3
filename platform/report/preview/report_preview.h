// The suite's preview window: pages through a prepared report, zooms, and prints it.
#pragma once

#include "platform/report/prepared_report.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kv::report {

struct PreviewOptions {
    bool pagingKeys = true;               // Page Up/Down, Home and End page through the report
    bool closeWhenFirstPageShows = false; // a test switch: the window closes itself once page 1 shows
    std::function<void()> print;          // the print button; nothing when empty
    std::function<void(const std::string& reason)> printFailed; // when print raised
    std::function<void()> closed;                               // when the window closes
};

class TQRKvPreview : public QDialog {
    Q_OBJECT
public:
    TQRKvPreview(PreparedReport report, PreviewOptions options, QWidget* parent = nullptr);
    ~TQRKvPreview() override;

    int PageNumber() const { return pageNumber_; }
    int PageCount() const { return static_cast<int>(report_.pages.size()); }
    QString StatusText() const;

    // The buttons' actions; a page outside 1..PageCount changes nothing.
    void ShowPage(int pageNumber);
    void FirstPage() { ShowPage(1); }
    void PreviousPage() { ShowPage(pageNumber_ - 1); }
    void NextPage() { ShowPage(pageNumber_ + 1); }
    void LastPage() { ShowPage(PageCount()); }
    void SetZoomMode(int index); // 0 100 %, 1 whole page, 2 full width

    QPushButton* Button(const QString& objectName) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FirstPageAvailable();
    void UpdateStatus();
    void Render();
    void PrintClicked();

    const PreparedReport report_;
    PreviewOptions options_;
    int pageNumber_ = 1;
    int zoomMode_ = 0;
    bool firstShown_ = false;
    QScrollArea* scroll_ = nullptr;
    QLabel* page_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* exit_ = nullptr;
};

// How a report shows its preview: modeless (the window frees itself when it closes) or modal
// (returns when the window has closed).
class TQRKvPreviewInterface {
public:
    static TQRKvPreview* Show(PreparedReport report, PreviewOptions options);
    static void ShowModal(PreparedReport report, PreviewOptions options);
};

} // namespace kv::report
