// The suite's help window and the pages a help file stands for.
#include "framework/forms/help_viewer.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>

#include "framework/controls/accelerators.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Turns a help request into a page in one shared window. helpFile names the help file,
// HelpFolderOf maps it to a folder, and HelpPageFor or HelpTopics looks there for pages; an empty
// path stands for no page and brings up the note from NoHelpText. ShowHelpContext and
// ShowHelpCommand go through ShowWindow, which makes the window when there is none, lets
// TDialogWatch tie it to an open modal dialog, fills it and then brings it forward.
std::string helpFile;
// Turns null when the window is destroyed, for instance along with the dialog that is its parent;
// ShowWindow then makes a new one.
QPointer<THelpWindow> helpWindow;

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// While a modal dialog is open every other window is blocked: the help window is then the
// dialog's own, above it and taking input; once the dialog goes, it stands on its own again.
class TDialogWatch : public QObject {
public:
    explicit TDialogWatch(THelpWindow& help) : QObject(&help), help_(help) {}

    void Follow(QWidget* dialog) {
        // Stops here for an unchanged parent, since setParent would hide the window for nothing.
        if (help_.parentWidget() == dialog)
            return;
        if (help_.parentWidget() != nullptr)
            help_.parentWidget()->removeEventFilter(this);
        // Qt::Window keeps it a window of its own although it has a parent; setParent hides it, so
        // callers show it again.
        help_.setParent(dialog, Qt::Window);
        if (dialog != nullptr)
            dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == help_.parentWidget() && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
            // Both are read before Follow, whose setParent hides the window.
            const bool shown = help_.isVisible();
            const QRect place = help_.geometry();
            Follow(nullptr);
            if (shown) {
                help_.setGeometry(place);
                help_.show();
            }
        }
        return false;
    }

private:
    THelpWindow& help_;
};

// Owned by the help window and replaced together with it, so it is usable while helpWindow is not
// null.
TDialogWatch* dialogWatch = nullptr;

// The caption of the window the user is in, as the help's topic.
std::string ActiveWindowCaption() {
    const QWidget* active = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                                           : QApplication::activeWindow();
    // With the help itself in front there is no topic to name, and the note falls back to its
    // general wording.
    if (active == nullptr || active == helpWindow)
        return {};
    return active->windowTitle().toStdString();
}

void ShowWindow(const std::function<void(THelpWindow&)>& show) {
    if (helpWindow == nullptr) {
        helpWindow = new THelpWindow();
        dialogWatch = new TDialogWatch(*helpWindow);
    }
    QWidget* dialog = QApplication::activeModalWidget();
    // The help window must not become its own parent.
    dialogWatch->Follow(dialog != helpWindow ? dialog : nullptr);
    show(*helpWindow);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

// The text of a page's <title>, or empty.
std::string PageTitle(const std::filesystem::path& page) {
    QFile file(QString::fromStdString(page.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A title stands in a page's head: its first few kilobytes.
    const QString head = QString::fromUtf8(file.read(16384));
    // The text runs up to the next tag, and a tag written in capitals matches too.
    static const QRegularExpression title(QStringLiteral("<title[^>]*>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = title.match(head);
    if (!match.hasMatch())
        return {};
    // Decodes entities and trims: " Gødning &amp; kalk " becomes "Gødning & kalk".
    return QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().simplified().toStdString();
}

} // namespace

void SetApplicationHelpFile(const std::string& suitePath) {
    // Without a ">" find gives npos and substr keeps the whole name.
    helpFile = suitePath.substr(0, suitePath.find('>'));
}

const std::string& ApplicationHelpFile() {
    return helpFile;
}

std::filesystem::path HelpFolderOf(const std::string& file) {
    const std::string name = file.substr(0, file.find('>'));
    if (name.empty())
        return {};
    const std::filesystem::path native = NativePath(name);
    // HELP/MARK.HLP gives HELP/MARK, and ResolveNativePath then finds a folder written as mark.
    return ResolveNativePath(native.parent_path() / native.stem());
}

std::filesystem::path HelpPageFor(const std::string& file, std::uint32_t context) {
    const std::filesystem::path folder = HelpFolderOf(file);
    if (folder.empty())
        return {};
    // The order is the rule: for 532 first 532.html, then index.html.
    for (const std::string& name : {std::to_string(context) + ".html", std::string("index.html")}) {
        const std::filesystem::path page = ResolveNativePath(folder / name);
        if (IsFile(page))
            return page;
    }
    return {};
}

THelpWindow::THelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("HelpWindow"));
    setOpenLinks(true);
    resize(640, 480);
}

void THelpWindow::ShowContext(const std::string& file, std::uint32_t context, const std::string& topic) {
    ShowPage(HelpPageFor(file, context), NoHelpText(topic));
}

std::string NoHelpText(const std::string& topic) {
    const QString shown = ShownCaption(QString::fromStdString(topic).trimmed());
    // A caption is put in quotes; an empty one gives the text "dette emne" without them.
    const std::string about =
        shown.isEmpty() ? Translate("¤0 dette emne") : "\"" + shown.toStdString() + "\"";
    return Format(Translate("¤0 Ingen hjælp til %0:s."), {about}) + "\n" +
           Translate("¤0 Hjælpesiderne følger ikke med systemet.");
}

void THelpWindow::ShowPage(const std::filesystem::path& page, const std::string& noPage) {
    page_ = page;
    setWindowTitle(QString::fromStdString(Translate("¤1 Hjælp")));
    if (page_.empty()) {
        setPlainText(QString::fromStdString(noPage));
        return;
    }
    setSource(QUrl::fromLocalFile(QString::fromStdString(page_.string())));
}

std::vector<std::pair<std::string, std::filesystem::path>> HelpTopics(const std::string& file) {
    std::vector<std::pair<std::string, std::filesystem::path>> topics;
    const std::filesystem::path folder = HelpFolderOf(file);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return topics;
    // An error ends the walk without throwing, and the pages found so far are kept.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& page = it->path();
        std::string extension = page.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (!IsFile(page) || (extension != ".html" && extension != ".htm"))
            continue;
        std::string title = PageTitle(page);
        topics.emplace_back(title.empty() ? page.stem().string() : title, page);
    }
    // Pairs compare by title first and by path when titles are equal.
    std::sort(topics.begin(), topics.end());
    return topics;
}

void THelpWindow::ShowCommand(const std::string& file, THelpCommand command, const std::string& topic) {
    const auto topics = HelpTopics(file);
    // The finder with no pages takes this way too, so it ends in the note.
    if (command == THelpCommand::Contents || topics.empty()) {
        const std::filesystem::path folder = HelpFolderOf(file);
        // An empty folder stays empty; joined with the name it would give index.html in the
        // working directory.
        std::filesystem::path index = folder.empty() ? folder : ResolveNativePath(folder / "index.html");
        ShowPage(IsFile(index) ? index : std::filesystem::path(), NoHelpText(topic));
        return;
    }
    // The list is built here, not loaded from a page, so Page() answers empty.
    page_.clear();
    setWindowTitle(QString::fromStdString(Translate("¤1 Hjælp")));
    QString html = QStringLiteral("<h3>") + QString::fromStdString(Translate("¤1 Emner")).toHtmlEscaped() +
                   QStringLiteral("</h3><ul>");
    // One arg call fills both markers in a single pass, so percent codes in the encoded address
    // are not taken for markers; titles are escaped to show as text.
    for (const auto& [title, page] : topics)
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                    .arg(QUrl::fromLocalFile(QString::fromStdString(page.string())).toString(QUrl::FullyEncoded),
                         QString::fromStdString(title).toHtmlEscaped());
    setHtml(html + QStringLiteral("</ul>"));
}

void ShowHelpContext(std::uint32_t context, const std::string& topic) {
    // Tested before the call, as calling an empty std::function throws.
    if (HelpContextHandler() && HelpContextHandler()(context))
        return;
    // Read before ShowWindow activates the help window, which would then be the active one and
    // give no caption.
    const std::string about = topic.empty() ? ActiveWindowCaption() : topic;
    ShowWindow([context, about](THelpWindow& window) { window.ShowContext(helpFile, context, about); });
}

void ShowHelpCommand(THelpCommand command) {
    const std::string about = ActiveWindowCaption();
    ShowWindow([command, about](THelpWindow& window) { window.ShowCommand(helpFile, command, about); });
}

std::function<bool(std::uint32_t)>& HelpContextHandler() {
    // Handed out by reference, so assigning to the result installs a handler.
    static std::function<bool(std::uint32_t)> handler;
    return handler;
}

THelpWindow* HelpWindow() {
    return helpWindow;
}

} // namespace kv
