// The translation tables between the field program's norm codes and Evledger's norm ids, as the
// translation page edits them (units, livestock types, pesticides, stable systems): the field
// program's norm databases are open only while the page is active; every change is stored at
// once; a row needs both codes.
#pragma once

#include <string>
#include <vector>

#include "evledger/shell/ev_instances.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"

namespace kv {

class TdmEvMain;

// A read-only list or an edited translation: the query, its provider through the hand resolver
// and the client dataset.
struct TOversaetDataSet {
    TOversaetDataSet(const std::string& stem, TDAODatabase& db, const std::string& sql);
    TDAOQuery qry;
    TDataSetProvider prv;
    TClientDataSet cds;
    // The errors of the last store.
    std::vector<std::string> errors;
};

// One entry of a drop-down list: the text (columns joined by tabs) and the row's key.
struct TDropDownItem {
    std::string Text;
    Variant Key;
};

class TdmOversaettelse : public TEvInstance {
public:
    explicit TdmOversaettelse(TdmEvMain& evMain);
    TdmOversaettelse(const TdmOversaettelse&) = delete;
    TdmOversaettelse& operator=(const TdmOversaettelse&) = delete;

    // Evledger's norms (every validity) and the field program's.
    TOversaetDataSet EnhedEv, HusdyrartEv, SproejtemidlerEv, StaldSystemEv;
    TOversaetDataSet EnhedMark, Husdyrart, SproejtemidlerMark, StaldSystemMark;
    // The four translations, in the order of the page's list.
    TOversaetDataSet XferevEnhed, XferevHusdyrart, XferevSproejteMidler, XferevStaldSystem;

    // "Enheder", "Husdyrarter", "Sprøjtemidler", "Staldsystem".
    static const std::vector<std::string>& TableNames();
    TClientDataSet& DataSetOf(int index);

    // The page becomes active: opens the field program's norm databases and the chosen table;
    // false (and nothing opened) when they cannot be opened.
    bool Activate(int index);
    // Closes the shown table (storing it) and the field program's norm databases; these close
    // even when the store fails, which is raised afterwards.
    void Deactivate();
    // actAabnCds: closes the shown table and opens the chosen one.
    void Choose(int index);
    TClientDataSet* Shown() const { return shown_; }

    // The entries of the drop-down list of a look-up field of the shown table; the look-up's
    // filter is honoured and switched off afterwards.
    std::vector<TDropDownItem> DropDownItems(const std::string& lookupField);

private:
    void Translation(TOversaetDataSet& t, const std::string& tag, bool reread);

    TdmEvMain& evMain_;
    TClientDataSet* shown_ = nullptr;
};

} // namespace kv
