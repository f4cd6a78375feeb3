// The kinds of norm table.
#include "evledger/norms/norm_table_kinds.h"

#include <utility>

namespace kv {

namespace {

// The adjustments run in list order on a definition whose kind has already made its settings, so
// an adjustment overrides the kind and a later one overrides an earlier. NationalNorms with
// LevelKeptLocked, for instance, sets ClearLockOnNew to true and ends with false.
TNormTableDef Adjusted(TNormTableDef def, TNormTableAdjusts adjusts) {
    for (TNormTableAdjust adjust : adjusts) {
        adjust(def);
    }
    return def;
}

TNormTableDef Named(TNormTableNames names, std::string orderBy, std::string idLabel) {
    // Designated initialisers must follow the declaration order of TNormTableDef. Fields left out
    // keep the defaults given there: Levels is Both, PeriodFilter is true and LevelLookupTag is
    // 1000011.
    return {.Stem = std::move(names.Stem),
            .Table = std::move(names.Table),
            .ColumnTag = std::move(names.ColumnTag),
            .OrderBy = std::move(orderBy),
            .IdLabel = std::move(idLabel)};
}

} // namespace

TNormTableDef LevelledNorms(TNormTableNames names, std::string orderBy, std::string idLabel,
                            TNormTableAdjusts adjusts) {
    return Adjusted(Named(std::move(names), std::move(orderBy), std::move(idLabel)), adjusts);
}

TNormTableDef NationalNorms(TNormTableNames names, std::string orderBy, std::string idLabel,
                            TNormTableAdjusts adjusts) {
    // The kind's settings come before Adjusted; set after it, they would undo what the table asked
    // for.
    TNormTableDef def = Named(std::move(names), std::move(orderBy), std::move(idLabel));
    def.Levels = TNormLevels::NationalOnly;
    AdministratorsOnly(def);
    def.ClearLockOnNew = true;
    return Adjusted(std::move(def), adjusts);
}

TNormTableDef UnlevelledRows(TNormTableNames names, TNormTableAdjusts adjusts) {
    // With an empty orderBy the query orders nothing, and the id label is fixed to ID; a table
    // changes either through an adjustment.
    TNormTableDef def = Named(std::move(names), {}, "ID");
    def.Levels = TNormLevels::None;
    return Adjusted(std::move(def), adjusts);
}

TNormTableDef UnlevelledList(TNormTableNames names, std::string orderBy, std::string idLabel,
                             TNormTableAdjusts adjusts) {
    TNormTableDef def = Named(std::move(names), std::move(orderBy), std::move(idLabel));
    def.Levels = TNormLevels::None;
    def.PeriodFilter = false;
    return Adjusted(std::move(def), adjusts);
}

void AdministratorsOnly(TNormTableDef& def) {
    def.DeclaredReadOnly = true;
}

void LevelKeptLocked(TNormTableDef& def) {
    def.ClearLockOnNew = false;
}

void NoStartMessage(TNormTableDef& def) {
    def.StartMessage = "";
}

void StartAndLevelOptional(TNormTableDef& def) {
    def.StartRequired = false;
    def.LevelIdRequired = false;
}

void LevelOpen(TNormTableDef& def) {
    // Builds on the other adjustment, so a change to StartAndLevelOptional also reaches the tables
    // that use LevelOpen.
    StartAndLevelOptional(def);
    def.LevelLookupTag = 11;
}

void UnfilteredAfterClose(TNormTableDef& def) {
    def.UnfilterAfterClose = true;
}

} // namespace kv
