// Reading and appending the member selection file.
#include "menu/member_selection.h"

#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Keeps the program-wide installation kind and member selection, and ties the selection to the
// user's file. Loading replaces the list with the file's numbers, while appending adds one number
// to the file and leaves it alone in the list. The file is Windows-1252 and the list UTF-8, so
// text is converted on the way in and out.
int installationKind = 0;

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // Text of only blanks must return here, as the length below needs a character to be found:
    // "\t9 " has first and last at 1, giving length 1.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

int InstallationKind() {
    return installationKind;
}

void SetInstallationKind(int kind) {
    installationKind = kind;
}

TStringList& MemberSelection() {
    static TStringList selection;
    return selection;
}

std::optional<std::filesystem::path> MemberSelectionFile(const std::string& initials) {
    if (initials.empty())
        return std::nullopt;
    return PathInside(ResolvePath(SuiteConfig().GetBrugerDir()), initials + ".sel");
}

bool LoadMemberSelection(const std::string& initials) {
    TStringList& selection = MemberSelection();
    selection.SetSorted(false);
    selection.Clear();
    bool filtering = false;
    const std::optional<std::filesystem::path> file = MemberSelectionFile(initials);
    std::error_code ec;
    // An error while looking at the file counts as no file, and the members are then not filtered.
    if (InstallationKind() > 1 && file && std::filesystem::is_regular_file(*file, ec)) {
        std::string bytes;
        if (const int error = ReadWholeFile(*file, bytes); error != 0)
            throw EInOutError("Kan ikke læse " + file->string(), error);
        TStringList lines;
        lines.SetText(Cp1252ToUtf8(bytes));
        for (int i = 1; i < lines.Count(); ++i) // the first line is the comment
            if (const std::string number = Trimmed(lines.Strings(i)); !number.empty())
                selection.Add(number);
        // Set even when the file holds no number after its first line: the filter is then on with
        // an empty list.
        filtering = true;
    }
    selection.SetSorted(true);
    return filtering;
}

void AppendMemberSelection(const std::string& initials, const std::string& memberNo) {
    TStringList& selection = MemberSelection();
    selection.Clear();
    const std::optional<std::filesystem::path> file = MemberSelectionFile(initials);
    std::error_code ec;
    // Tested after the list is cleared, so without a file the list ends up empty.
    if (!file || !std::filesystem::is_regular_file(*file, ec))
        return;
    std::string bytes;
    if (const int error = ReadWholeFile(*file, bytes); error != 0)
        throw EInOutError("Kan ikke læse " + file->string(), error);
    // The new line starts on a line of its own even when the file's last line has no break.
    const bool needsBreak = !bytes.empty() && bytes.back() != '\n';
    AppendToFile(*file, (needsBreak ? "\r\n" : "") + Utf8ToCp1252(memberNo) + "\r\n");
    selection.Add(memberNo);
}

} // namespace kv
