// The suite's help window and the pages a help file stands for.
#include "framework/forms/help_viewer.h"

#include <QPointer>
#include <QUrl>

#include "framework/core/translate.h"
#include "platform/win_path.h"

namespace kv {

namespace {

std::string helpFile;
QPointer<THelpWindow> helpWindow;

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

void SetApplicationHelpFile(const std::string& suitePath) {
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
    return ResolveNativePath(native.parent_path() / native.stem());
}

std::filesystem::path HelpPageFor(const std::string& file, std::uint32_t context) {
    const std::filesystem::path folder = HelpFolderOf(file);
    if (folder.empty())
        return {};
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

void THelpWindow::ShowContext(const std::string& file, std::uint32_t context) {
    page_ = HelpPageFor(file, context);
    setWindowTitle(QString::fromStdString(Translate("¤1 Hjælp")));
    if (page_.empty()) {
        setPlainText(
            QString::fromStdString(Translate("¤0 Ingen hjælp") + " (" + std::to_string(context) + ")"));
        return;
    }
    setSource(QUrl::fromLocalFile(QString::fromStdString(page_.string())));
}

void ShowHelpContext(std::uint32_t context) {
    if (HelpContextHandler() && HelpContextHandler()(context))
        return;
    if (helpWindow == nullptr)
        helpWindow = new THelpWindow();
    helpWindow->ShowContext(helpFile, context);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

std::function<bool(std::uint32_t)>& HelpContextHandler() {
    static std::function<bool(std::uint32_t)> handler;
    return handler;
}

THelpWindow* HelpWindow() {
    return helpWindow;
}

} // namespace kv
