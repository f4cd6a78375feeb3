// What a norm page of the "Tabeller" banner page does with its tables, apart from the grid: the
// table chooser, opening a table with the user's rights, storing and closing it, the interval
// copy of the norm database around each table switch and activation, the drop-down lists'
// filters, the lock of the level column on a new line and the question for an unchanged copy.
#pragma once

#include <string>
#include <vector>

#include "evledger/norms/ev_norm_modules.h"

namespace kv {

class TdmEvMain;

enum class TNormPageKind { Afgroeder, Husdyr, Andet };

struct TNormChoice {
    std::string Item; // the chooser's text
    int Id;           // the other page's item id; the list position elsewhere
    TNormTable* Table;
};

// A row of a drop-down list: the look-up's result text and the key it stands for.
struct TDropDownRow {
    std::string Text;
    Variant Key;
};

class TNormPage {
public:
    TNormPage(TNormPageKind kind, TNormModuleSet norms, TEvSession& session, TdmEvMain& dm);

    TNormPageKind Kind() const { return kind_; }
    // The chooser's items in list order (the other page's sorted by text).
    const std::vector<TNormChoice>& Choices() const { return choices_; }
    int ChosenIndex() const { return chosen_; }
    TNormTable* Shown() const;

    // The page's help context: 21000000, 22000000 or 23000000.
    int PageHelpContext() const;
    // The grid's and chooser's help context: item index + 1 (crops) or + 2.
    int ItemHelpContext() const;

    // "Åbn clientdataset": the shown table opened with the user's rights.
    void OpenTable();
    // The grid keeps an empty input line only on a table the user may change.
    bool KeepEmptyLine() const;
    // "Luk ClientDataset": the table's pending rows stored and the table closed. A failure shows
    // "Programmet fejlede. Data blev ikke gemt." and keeps the table open with its changes.
    bool CloseTable();
    // Chooses the item of the list position: the shown table is stored first (a refusal keeps
    // it), the interval copy of the norm database taken and the new table opened. The other page
    // refuses an id outside 0 to 6 with "Der er ikke valgt normtabel.".
    bool Choose(int index);
    // Chooses the other page's item by its id.
    bool ChooseId(int id);
    // The framework's activation of the page.
    void Activated(bool active);

    // The rows a look-up field's drop-down offers: its look-up dataset's rows through the
    // filter the page sets for that field (or the dataset's own filter text), in the dataset's
    // order; the look-up dataset is unfiltered afterwards.
    std::vector<TDropDownRow> DropDownRows(const TField& lookupField);
    // After the grid appended its empty line: the level column locked for national tables.
    void EmptyLineAppended();
    // Commits the grid's row: an unchanged "Ny norm" copy is stored only when the user answers
    // Yes to the page's question; No cancels it. True when the row was stored.
    bool CommitRow(bool copyUnchanged);
    // The question alone: true when the row may be committed (always for a changed row).
    bool AllowCommit(bool copyUnchanged);
    std::string CopyQuestion() const;

private:
    std::string FieldFilter(const TField& lookupField) const;
    void IntervalCopy();

    TNormPageKind kind_;
    TNormModuleSet norms_;
    TEvSession& session_;
    TdmEvMain& dm_;
    std::vector<TNormChoice> choices_;
    int chosen_ = 0;
};

} // namespace kv
