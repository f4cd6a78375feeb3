// Editing rights on the norm pages and the copy of a norm row.
#include "evledger/norms/norm_rights.h"

#include <algorithm>
#include <array>
#include <vector>

#include "evledger/norms/norm_table.h"
#include "evledger/shell/field_tags.h"

namespace kv {

bool NormTableReadOnly(const std::string& userLevel, bool normAdministrator, bool declaredReadOnly) {
    // The norm administrator may change every table, whatever his work level.
    if (normAdministrator) {
        return false;
    }
    // The level is compared in both cases of the letter. Other levels follow the table's own
    // declaration.
    return userLevel == "E" || userLevel == "e" || declaredReadOnly;
}

TNormRowRights NormRowRights(bool tableReadOnly, bool levelled, std::optional<int> rowLevel,
                             bool normAdministrator) {
    // The rights start out as all false, so each early return grants just what was set before it.
    // A read-only table gives the administrator nothing either, so tableReadOnly must already take
    // his rights into account.
    TNormRowRights r;
    if (tableReadOnly) {
        return r;
    }
    if (!levelled) {
        r.Editable = r.DeleteEnabled = true;
        return r;
    }
    // A row without a level compares as different from 1 and is therefore editable.
    r.Editable = r.DeleteEnabled = normAdministrator || rowLevel != 1;
    r.NewNormEnabled = true;
    return r;
}

bool NormLevelColumnEditable(int levelColumnTag, bool normAdministrator) {
    if (normAdministrator) {
        return true;
    }
    // Picks the millions digit of the Tag: 1000011 gives 1 and is locked, 10000011 gives 10 % 10 =
    // 0 and is open.
    return (levelColumnTag / 1000000) % 10 == 0;
}

// The name must match exactly, including case. A dataset that is not listed here gets level 2, so
// a new table of national rows has to be added to the list.
int NormCopyLevel(const std::string& datasetName) {
    static const std::array<const char*, 12> national = {"cdsNormKvaelstofoverskud",
                                                         "cdsNormHusdyrart",
                                                         "cdsNormStaldsystem",
                                                         "cdsNormHusdyrartStaldsystem",
                                                         "cdsNormDeposition",
                                                         "cdsNormJordtype",
                                                         "cdsNormGoedningsnormgruppe",
                                                         "cdsNormGoednnormAfgroede",
                                                         "cdsNormEnheder",
                                                         "cdsNormKommune",
                                                         "cdsNormAmt",
                                                         "cdsNormVaretype"};
    return std::find(national.begin(), national.end(), datasetName) != national.end() ? 1 : 2;
}

void NewNormFromCurrentRow(TNormTable& table) {
    TClientDataSet& cds = table.cds;
    if (cds.State() != TDataSetState::dsBrowse || cds.IsEmpty()) {
        return;
    }
    const TField* level = table.LevelField();
    // The values are collected before Append, because afterwards the same fields show the new row.
    std::vector<std::pair<TField*, Variant>> kept;
    for (int i = 0; i < cds.FieldCount(); ++i) {
        TField& f = cds.Fields(i);
        std::array<uint8_t, 8> flags{};
        DecodeFieldTag(f, flags);
        if (f.FieldKind() != TFieldKind::fkData || flags[6] || &f == level || f.ReadOnly) {
            continue;
        }
        kept.emplace_back(&f, f.Value());
    }
    cds.Append();
    for (auto& [field, value] : kept) {
        field->SetValue(value);
    }
    // Append has already run NewRecord on a levelled table, so this overrides the level set there.
    // A table without levels has no such field.
    if (TField* niv = table.LevelField()) {
        niv->SetAsInteger(NormCopyLevel(cds.Name));
    }
}

} // namespace kv
