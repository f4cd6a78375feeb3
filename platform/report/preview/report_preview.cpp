/*
 * Shows a prepared report one page at a time in a dialog, with buttons, keys and a zoom list that
 * change the page number or the zoom mode and then draw the page again as an image. Drawing waits
 * until the window has been shown, because the fitted zoom modes take their scale from the
 * viewport's size. Printing and the news of closing go out through the callbacks in the options.
 * The dialog can run on its own, deleting itself when closed, or modally on the caller's stack.
 */
#include "platform/report/preview/report_preview.h"

#include "platform/delphi_format.h"
#include "platform/report/report_output.h"
#include "platform/report/text_measure.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::report {

namespace {

// With autoDefault off, a focused button does not become the dialog's default, so Enter stays with
// the one button the constructor makes default. The layout hands the button to its widget, which
// then owns it.
QPushButton* AddButton(QBoxLayout* layout, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

} // namespace

TQRKvPreview::TQRKvPreview(PreparedReport report, PreviewOptions options, QWidget* parent)
    : QDialog(parent), report_(std::move(report)), options_(std::move(options)) {
    setObjectName(QStringLiteral("TQRKvPreview"));
    setWindowTitle(QStringLiteral("Korvane - Vis udskrift"));
    // A preview on the stack must not delete itself; Show turns this on for the one it creates
    // with new.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("PanPreview"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    page_ = new QLabel;
    page_->setObjectName(QStringLiteral("QRPreview"));
    scroll_->setWidget(page_);
    outer->addWidget(scroll_, 1);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanButton"));
    panel->setFixedHeight(39);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("Vis:")));
    zoom_ = new QComboBox;
    zoom_->setObjectName(QStringLiteral("CmbShowZoom"));
    zoom_->addItems({QStringLiteral("100%"), QStringLiteral("Hele siden"), QStringLiteral("Fuld bredde")});
    row->addWidget(zoom_);
    row->addWidget(new QLabel(QStringLiteral("Side:")));
    connect(AddButton(row, "BtnFirstPage", QStringLiteral("&Første")), &QPushButton::clicked, this,
            [this] { FirstPage(); });
    connect(AddButton(row, "BtnPrevPage", QStringLiteral("&Tilbage")), &QPushButton::clicked, this,
            [this] { PreviousPage(); });
    connect(AddButton(row, "BtnNextPage", QStringLiteral("F&rem")), &QPushButton::clicked, this,
            [this] { NextPage(); });
    connect(AddButton(row, "BtnLast", QStringLiteral("&Sidste")), &QPushButton::clicked, this,
            [this] { LastPage(); });
    // This text stands until the first UpdateStatus replaces it with the page number and count.
    status_ = new QLabel(QStringLiteral("Arbejder ..."));
    status_->setObjectName(QStringLiteral("Status"));
    row->addWidget(status_, 1);
    print_ = AddButton(row, "BtnPrint", QStringLiteral("&Udskriv"));
    exit_ = AddButton(row, "BtnExit", QStringLiteral("&Luk"));
    exit_->setDefault(true);
    QPushButton* help = AddButton(row, "BtnHelp", QStringLiteral("&Hjælp"));
    connect(print_, &QPushButton::clicked, this, [this] { PrintClicked(); });
    connect(exit_, &QPushButton::clicked, this, [this] { close(); });
    connect(help, &QPushButton::clicked, this, [this] { UpdateStatus(); });
    // Connected after the list is filled, so adding the entries does not draw anything. The
    // entry's position is the zoom mode that Render reads.
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this](int index) {
        QCoreApplication::processEvents();
        SetZoomMode(index);
    });
    outer->addWidget(panel);
    // The size the window takes when the user leaves the maximized state set below.
    resize(1000, 800);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TQRKvPreview::~TQRKvPreview() = default;

QString TQRKvPreview::StatusText() const {
    return status_->text();
}

// Gives null when no button has that object name.
QPushButton* TQRKvPreview::Button(const QString& objectName) const {
    return findChild<QPushButton*>(objectName);
}

// A number outside 1 to PageCount() keeps the page already shown and only rewrites the status.
void TQRKvPreview::ShowPage(int pageNumber) {
    if (pageNumber >= 1 && pageNumber <= PageCount()) {
        pageNumber_ = pageNumber;
        Render();
    }
    UpdateStatus();
}

void TQRKvPreview::SetZoomMode(int index) {
    zoomMode_ = index;
    Render();
}

void TQRKvPreview::UpdateStatus() {
    status_->setText(QString::fromStdString(Format("Side %0:d af %1:d", {pageNumber_, PageCount()})));
}

// Draws the current page at a resolution that depends on the zoom mode: mode 1 fits the whole
// page, mode 2 its width, and any other uses the reference resolution. An empty report clears the
// label, which also keeps the page size out of the divisions below.
void TQRKvPreview::Render() {
    if (report_.pages.empty()) {
        page_->clear();
        return;
    }
    const QSize view = scroll_->viewport()->size();
    double dpi = ReferenceDpi;
    // Pixels times 25.4 over millimetres gives dots per inch. A view of 1050 by 594 pixels and a
    // page of 210 by 297 mm give 127 across and 50.8 down; the smaller, 50.8, lets the whole page
    // fit.
    if (zoomMode_ == 1)
        dpi = std::min(view.width() * 25.4 / report_.pageSize.width(),
                       view.height() * 25.4 / report_.pageSize.height());
    else if (zoomMode_ == 2)
        dpi = view.width() * 25.4 / report_.pageSize.width();
    // Keeps a very small viewport from asking for an image with next to no pixels: 50 pixels
    // across 210 mm would give about 6.
    dpi = std::max(dpi, 10.0);
    // Page numbers start at 1, the renderer's index at 0.
    page_->setPixmap(QPixmap::fromImage(RenderPageImage(report_, pageNumber_ - 1, dpi)));
    // The scroll area does not resize its widget by itself, so the label must take the image's
    // size for the scroll bars to fit.
    page_->adjustSize();
}

// Sets firstShown_ first, so that later resizes draw the page and a second show does not start
// over.
void TQRKvPreview::FirstPageAvailable() {
    firstShown_ = true;
    UpdateStatus();
    zoom_->setCurrentIndex(0);
    // Called directly because the list already stands at entry 0 unless it was changed, and
    // setting the same index sends no signal.
    SetZoomMode(0);
    if (options_.closeWhenFirstPageShows)
        QTimer::singleShot(0, this, [this] { close(); });
}

// Runs the print callback to its end before returning. A failure is kept as text and passed on
// only once the cursor and buttons are back, so printFailed meets a usable window.
void TQRKvPreview::PrintClicked() {
    print_->setEnabled(false);
    exit_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Nothing may leave through the event loop. The buttons come back after a failure too, so
    // the user can try again or close the window.
    std::string failure;
    try {
        if (options_.print)
            options_.print();
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "Ukendt fejl";
    }
    QApplication::restoreOverrideCursor();
    print_->setEnabled(true);
    exit_->setEnabled(true);
    if (!failure.empty() && options_.printFailed)
        options_.printFailed(failure);
}

// A paging key that is handled stops here. Other keys, and all keys when paging is off, go on to
// the dialog, where Escape closes it.
void TQRKvPreview::keyPressEvent(QKeyEvent* event) {
    if (options_.pagingKeys) {
        switch (event->key()) {
        case Qt::Key_PageUp:
            PreviousPage();
            return;
        case Qt::Key_PageDown:
            NextPage();
            return;
        case Qt::Key_End:
            LastPage();
            return;
        case Qt::Key_Home:
            FirstPage();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

// Draws again in every zoom mode, so a fitted page follows the new viewport.
void TQRKvPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (firstShown_)
        Render();
}

// The zero timer puts the first drawing off until control is back in the event loop. The flag is
// tested again there because another show may have queued a second timer before the first one ran.
void TQRKvPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!firstShown_)
        QTimer::singleShot(0, this, [this] {
            if (!firstShown_)
                FirstPageAvailable();
        });
}

// Calls closed before the dialog hides, then clears it so that a later done does not report the
// closing again.
void TQRKvPreview::done(int result) {
    if (options_.closed)
        options_.closed();
    options_.closed = nullptr;
    QDialog::done(result);
}

// The returned preview has no parent and is deleted after it closes, so the caller must not use
// the pointer beyond that.
TQRKvPreview* TQRKvPreviewInterface::Show(PreparedReport report, PreviewOptions options) {
    auto* preview = new TQRKvPreview(std::move(report), std::move(options));
    preview->setAttribute(Qt::WA_DeleteOnClose, true);
    preview->show();
    return preview;
}

// Returns only when the user has closed the preview.
void TQRKvPreviewInterface::ShowModal(PreparedReport report, PreviewOptions options) {
    TQRKvPreview preview(std::move(report), std::move(options));
    preview.exec();
}

} // namespace kv::report
