// The suite's help: a help file "...\HELP\<module>.HLP" stands for the folder HELP/<module>/ of
// HTML pages named by help context ("<context>.html", the context in decimal), shown in one help
// window of ours. A missing page shows the folder's index page ("index.html"), and without that a
// plain note that there is no help.
#pragma once

#include <QTextBrowser>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// The application's help file, as the suite writes it; a window name after ">" is dropped.
void SetApplicationHelpFile(const std::string& suitePath);
const std::string& ApplicationHelpFile();

// The folder a help file stands for; empty for an empty name.
std::filesystem::path HelpFolderOf(const std::string& helpFile);
// The page for a context: its own, else the index page; empty when neither exists.
std::filesystem::path HelpPageFor(const std::string& helpFile, std::uint32_t context);

// The help commands a program gives besides a context: the help file's contents (its index page)
// and the finder, a list of every page of the help file by its title.
enum class THelpCommand : std::uint32_t { Contents = 3, Finder = 11 };

// The pages of a help file's folder with their titles (the file name where a page has none),
// sorted by title.
std::vector<std::pair<std::string, std::filesystem::path>> HelpTopics(const std::string& helpFile);

// The one help window: the page of the context in the application's help file.
class THelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // topic names in words what the help was asked for, for the note shown when there is no page.
    void ShowContext(const std::string& helpFile, std::uint32_t context, const std::string& topic);
    void ShowCommand(const std::string& helpFile, THelpCommand command, const std::string& topic);
    // The page shown; empty while the window shows the note that there is no help.
    const std::filesystem::path& Page() const { return page_; }

private:
    // Shows page, or the text noPage when it is empty.
    void ShowPage(const std::filesystem::path& page, const std::string& noPage);

    std::filesystem::path page_;
};

// Shows the context's page in the help window (made on first use) and brings it to the front,
// above a modal dialog that is open and taking input as that dialog does. A context pop-up is
// shown the same way. topic names in words what the help is asked for (a window's caption, a
// control's label); empty: the caption of the active window.
void ShowHelpContext(std::uint32_t context, const std::string& topic = {});
// Shows the contents or the finder of the application's help file in the help window.
void ShowHelpCommand(THelpCommand command);
// The note the help window shows for a topic that has no page.
std::string NoHelpText(const std::string& topic);
// Asked first by ShowHelpContext; answering true takes the request (the main form's help
// handler in help-context mode). Empty by default.
std::function<bool(std::uint32_t context)>& HelpContextHandler();
// The help window, nullptr before the first help request.
THelpWindow* HelpWindow();

} // namespace kv
