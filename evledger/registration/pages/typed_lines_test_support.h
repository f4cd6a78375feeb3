// The lines typed into every registration page: what the user types into each column, what the
// page must store, and what it refuses; with the norm ids the pages' drop-downs offer.
#pragma once

#include <string>
#include <vector>

#include "platform/dataset/variant.h"

namespace kv {

// A cell as the user fills it: the text typed, or the item chosen in a drop-down cell.
struct TypedCell {
    std::string field;
    std::string typed;
};

// A value the page must have stored: the query's first column (:p1 is the period's id).
struct StoredValue {
    std::string query;
    Variant expected;
};

const char* const OutOfRange = "Tallet er uden for det tilladte værdiområde";

// One value the page refuses: typed into the empty line's cell of field and left with Tab, it
// stays there for correction with a box saying why, and the line's table keeps its rows.
struct RefusedValue {
    std::string field; // empty: the page has no typed column
    std::string typed;
    std::string box = OutOfRange;
    // A further refusal's test is the line's name with this after it.
    std::string name = {};
    // The cells the line's columns open after, filled first in the same line.
    std::vector<TypedCell> first = {};
};

struct TypedLine {
    std::string name; // the test's name
    int node;
    int subPage;
    std::vector<TypedCell> cells;
    std::vector<StoredValue> stored;
    std::string table; // the line's table, with its period column
    std::string periodColumn;
    RefusedValue refused;
    // On a page of several lists, the list the line goes into.
    int list = -1;
    // The fields the typed line locks: the other of a pair of which a line takes one.
    std::vector<std::string> locked = {};
    // Refusals of other columns, each a test of its own beside refused.
    std::vector<RefusedValue> alsoRefused = {};
};

// The norm texts of the waste page: a waste type with its one storage and one disposal.
constexpr int WasteOil = 100000011;
constexpr int WasteTank = 100000012;
constexpr int WasteStation = 100000013;
constexpr int StrawKind = 100000001;
constexpr int DesignatedArea = 100000021;
constexpr int StrawFuel = 100000001;
constexpr int Grain = 100000001;
constexpr int DieselFuel = 100000002;
constexpr int StockText = 100000041;
constexpr int StoreText = 100000042;
constexpr int CoverText = 100000043;

// The stocks and data sources of the data basis's lists, by text group.
struct DataSource {
    int id, group;
    const char* text;
};
inline constexpr DataSource DataSources[] = {
    {StockText, 31, "Husdyrgødning"},    {100000051, 28, "Elmåler"},        {100000052, 32, "Jordprøver"},
    {100000053, 26, "Foderplan"},        {100000054, 27, "Sprøjtejournal"}, {100000055, 29, "Vandmåler"},
    {100000056, 30, "Regnskab \"2004\""}};

// The goods kinds of the other Sum pages' groups.
constexpr int RoughageGoods = 100000002;
constexpr int FeedGoods = 100000003;
constexpr int FertiliserGoods = 100000004;
constexpr int RoughageFedGoods = 100000005;
// Livestock manure: its manure group, and its goods kind among what is sold.
constexpr int ManureGroup = 1;
constexpr int ManureGoods = 20;
constexpr int Finisher = 100000001;
constexpr int BarleySeed = 100000001;
constexpr int Cow = 100000001;
constexpr int CattleSlurry = 100000001;
constexpr int Npk = 100000001;
constexpr int Slats = 100000001;
constexpr int CloverGrass = 100000001;
constexpr int WheatGrain = 100000001;
constexpr int Glyphosate = 100000001;
constexpr int BarleyFeed = 100000001;
constexpr int Silage = 100000002;

// The further kinds of technical installations, each a list of the installations page: a column
// is a text of its text group chosen in its drop-down, or a whole number typed.
struct InstallationColumn {
    std::string field;
    int group; // 0: a number
    std::string typed;
};

struct Installation {
    const char* name;
    int list;
    std::string table;
    std::string tag;
    std::vector<InstallationColumn> columns;
    RefusedValue refused;
};

const std::vector<Installation>& Installations();
// The norm text of a text group the installations' lines choose.
int InstallationText(int group);
// One line for every list of every page, in the order of the tree.
std::vector<TypedLine> TypedLines();

} // namespace kv
