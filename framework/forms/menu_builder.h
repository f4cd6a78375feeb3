// The module menu read from the start file: one item per module of the suite, under each the
// items of that module's menu, which the user picks to hand a task back to the menu program.
#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "framework/controls/kv_menu_item.h"

namespace kv {

class TIniFile;

// An item of another module's menu: which module, and which of its items.
class TPgmMenuItem : public TKvMenuItem {
    Q_OBJECT

public:
    explicit TPgmMenuItem(const QString& caption = QString(), QObject* parent = nullptr);

    std::string ModuleKey;
    // The entry's key, followed by "," and its number when the entry has one.
    std::string ItemKey;
};

// Help contexts of the built items (-65536 and -65535 as unsigned).
inline constexpr uint ModuleItemHelpContext = 0xFFFF0000u;
inline constexpr uint PgmItemHelpContext = 0xFFFF0001u;

class TMenuBuilder {
public:
    // Items go into rootItem from position insertIndex on; every TPgmMenuItem clicks onClick.
    TMenuBuilder(QMenu* rootItem, std::function<void(QObject* sender)> onClick, QObject* owner,
                 int insertIndex);
    ~TMenuBuilder();
    TMenuBuilder(const TMenuBuilder&) = delete;
    TMenuBuilder& operator=(const TMenuBuilder&) = delete;

    // Frees the items it inserted, the last first, and starts again at the insert position.
    void Clear();

    // From section MODULER (key = module key, value = caption[,D]): one item per module with a
    // caption, disabled by "D" and for the own module, which gets no items below it. Under every
    // other module the entries of FAGMENU_<key> (key = item key, value = caption[,D][,number]).
    // Always true.
    bool BuildFromStartFile(const std::string& ownModuleKey, const TIniFile& startFile);

    // The menu program's form: one module item from the registration file regFile (a suite
    // path; missing reads as empty), captioned by [START] menunavn ("<key> not found!" and
    // disabled without one) and disabled with its items when [START] programtype is "ingen" or
    // missing; under it one item per [FAGMENU] entry (caption,letter[,number]). Always true.
    bool AddModuleMenu(const std::string& moduleKey, const std::string& regFile);
    // AddModuleMenu for every key of the configuration's [MODULER] but "menu", in file order,
    // with "<folder>\<key>.RG". Always false.
    bool BuildAll(const TIniFile& config);

    int InsertIndex() const { return insertIndex_; }
    // The position after the last inserted item.
    int NextIndex() const { return nextIndex_; }
    const std::vector<QPointer<QAction>>& Items() const { return items_; }

private:
    QAction* Insert(QAction* item);
    // Hangs under item a submenu of a program item for each entry line of a module's menu, each
    // enabled as enabled(the entry is disabled) says; no submenu without entries.
    void AddPgmSubmenu(QAction* item, const std::vector<std::string>& entries, const std::string& moduleKey,
                       const std::function<bool(bool entryDisabled)>& enabled);

    QPointer<QMenu> root_;
    std::function<void(QObject* sender)> onClick_;
    QPointer<QObject> owner_;
    int insertIndex_;
    int nextIndex_;
    std::vector<QPointer<QAction>> items_;
};

} // namespace kv
