// The module menu read from the start file.
#include "framework/forms/menu_builder.h"

#include <charconv>

#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Turns lines of ini files into menu items. A line is parsed into an entry, a module item is made
// from it and inserted at a running position in the root menu, and the module's own entries become
// a submenu below it. The start file and the registration files take separate paths that meet in
// the same insert and submenu steps. The inserted items are remembered, so clearing can remove
// them and rewind the position.
struct TEntry {
    std::string key;
    std::string caption;
    bool disabled = false;
    std::string number; // empty unless the third part is a non-negative integer
};

// Strips spaces only, so a tab stays; text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Parsing into an unsigned type rejects a sign, so "-3" fails. "x12" fails at its first character,
// "12x" because the end is not reached, and a number too large for the type by its error code. "0"
// passes.
bool IsNonNegativeInteger(const std::string& text) {
    if (text.empty())
        return false;
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "key=caption[,D][,number]"
TEntry ParseEntry(const std::string& line) {
    TEntry entry;
    const size_t equals = line.find('=');
    // Without "=" the whole line becomes the key and the caption stays empty.
    entry.key = line.substr(0, equals);
    std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs at least once, so parts[0] exists even for an empty value. "Stalde,,12" gives "Stalde",
    // "" and "12"; the empty middle part keeps the number in third place.
    while (true) {
        const size_t comma = value.find(',', start);
        parts.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    entry.caption = parts[0];
    entry.disabled = parts.size() > 1 && AnsiSameText(Trimmed(parts[1]), "D");
    if (parts.size() > 2 && IsNonNegativeInteger(Trimmed(parts[2])))
        entry.number = Trimmed(parts[2]);
    return entry;
}

// Qt reads the bytes as UTF-8, so text has to be in that encoding by the time it gets here.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TPgmMenuItem::TPgmMenuItem(const QString& caption, QObject* parent) : TKvMenuItem(caption, parent) {}

TMenuBuilder::TMenuBuilder(QMenu* rootItem, std::function<void(QObject* sender)> onClick, QObject* owner,
                           int insertIndex)
    : root_(rootItem), onClick_(std::move(onClick)), owner_(owner), insertIndex_(insertIndex),
      nextIndex_(insertIndex) {}

TMenuBuilder::~TMenuBuilder() {
    Clear();
}

void TMenuBuilder::Clear() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        QAction* item = *it;
        // The pointer has become null when the item's parent has already deleted it.
        if (item == nullptr)
            continue;
        // Fetched before the item is deleted, because an action does not own the menu set on it.
        // Deleting the submenu takes its program items along, as they are its children.
        QMenu* submenu = item->menu();
        delete item;
        delete submenu;
    }
    items_.clear();
    nextIndex_ = insertIndex_;
}

QAction* TMenuBuilder::Insert(QAction* item) {
    const QList<QAction*> present = root_->actions();
    // The menu is read afresh for each insert, so earlier inserts count. At or past the end there
    // is no action to insert before, and Qt appends the item.
    QAction* before = nextIndex_ >= 0 && nextIndex_ < present.size() ? present[nextIndex_] : nullptr;
    root_->insertAction(before, item);
    ++nextIndex_;
    items_.emplace_back(item);
    return item;
}

void TMenuBuilder::AddPgmSubmenu(QAction* item, const std::vector<std::string>& entries,
                                 const std::string& moduleKey,
                                 const std::function<bool(bool entryDisabled)>& enabled) {
    if (entries.empty())
        return;
    auto* submenu = new QMenu(root_);
    item->setMenu(submenu);
    for (const std::string& entryLine : entries) {
        const TEntry entry = ParseEntry(entryLine);
        auto* pgmItem = new TPgmMenuItem(Q(entry.caption), submenu);
        pgmItem->setObjectName(Q(entry.key));
        pgmItem->SetHelpContext(PgmItemHelpContext);
        pgmItem->setEnabled(enabled(entry.disabled));
        pgmItem->OnClick = onClick_;
        // "b1=Stalde,,12" gets the key "b1,12", while "b3=Haller,,x12" keeps plain "b3" because
        // its third part is no number.
        pgmItem->ItemKey = entry.number.empty() ? entry.key : entry.key + "," + entry.number;
        pgmItem->ModuleKey = moduleKey;
        submenu->addAction(pgmItem);
    }
}

bool TMenuBuilder::BuildFromStartFile(const std::string& ownModuleKey, const TIniFile& startFile) {
    if (root_ == nullptr)
        return true;
    for (const std::string& line : startFile.ReadSectionValues("MODULER")) {
        const TEntry module = ParseEntry(line);
        // "svin=,X" is passed over here, and its FAGMENU_svin section is then not read either.
        if (module.caption.empty())
            continue;
        auto* item = new TKvMenuItem(Q(module.caption), owner_ != nullptr ? owner_.data() : root_.data());
        item->setObjectName(Q(module.key));
        item->SetHelpContext(ModuleItemHelpContext);
        const bool own = AnsiSameText(module.key, ownModuleKey);
        // Has to be set before the submenu is built, since the entries below ask the item whether
        // it is enabled.
        item->setEnabled(!module.disabled && !own);
        Insert(item);
        if (own)
            continue;
        AddPgmSubmenu(item, startFile.ReadSectionValues("FAGMENU_" + module.key), module.key,
                      [item](bool entryDisabled) { return item->isEnabled() && !entryDisabled; });
    }
    return true;
}

bool TMenuBuilder::AddModuleMenu(const std::string& moduleKey, const std::string& regFile) {
    if (root_ == nullptr)
        return true;
    const TIniFile reg(ResolvePath(regFile));
    const std::string caption = reg.ReadString("START", "menunavn", "");
    auto* item = new TKvMenuItem(Q(caption.empty() ? moduleKey + " not found!" : caption),
                                 owner_ != nullptr ? owner_.data() : root_.data());
    item->setObjectName(Q(moduleKey));
    item->SetHelpContext(ModuleItemHelpContext);
    // A missing programtype falls back to "ingen" and so counts as none.
    const bool none = AnsiSameText(Trimmed(reg.ReadString("START", "programtype", "ingen")), "ingen");
    item->setEnabled(!caption.empty() && !none);
    Insert(item);
    // The entry's own flag is ignored here: "plan=Gødningsplan,D,12" stays enabled, as only the
    // module's programtype decides.
    AddPgmSubmenu(item, reg.ReadSectionValues("FAGMENU"), moduleKey, [none](bool) { return !none; });
    return true;
}

bool TMenuBuilder::BuildAll(const TIniFile& config) {
    for (const std::string& key : config.ReadSection("MODULER")) {
        // Compared exactly, so only the lower-case key "menu" is left out.
        if (key == "menu")
            continue;
        AddModuleMenu(key, WithTrailingSeparator(config.ReadString("MODULER", key, "")) + key + ".RG");
    }
    return false;
}

} // namespace kv
