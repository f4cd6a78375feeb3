// Resolves every table's layouts per generation and checks the catalogue before any code is written.
#include "tools/catalogue_gen/catalogue_checks.h"

#include "tools/catalogue_gen/catalogue_reader.h"

#include <algorithm>
#include <map>
#include <set>

namespace kv::catgen {

namespace {

// Turns a parsed catalogue into a flat list of record layouts and refuses it when a rule is
// broken. ResolveAndCheck runs one TChecker: numbering and generation counts come first, then the
// canonical and variant layouts of the tables, then the database blocks. The passes share one
// error list and carry on after a fault, so a single run reports faults from all of them, and the
// exception is thrown at the end. Sizes and offsets come from ComputeLayout, which can also be
// called by itself.
const std::set<std::string> KnownRoles = {"norm",  "property", "pcp",    "sync",   "old",  "menu",   "setup",
                                          "osodb", "link",     "target", "ntnorm", "code", "report", "bb"};

// Lists the generations of a mask in ascending order, so 0b110000 gives "5,6". An empty mask gives
// "none", the word ParseGenerations reads back as 0.
std::string GenText(TGenMask mask) {
    std::string s;
    for (int g = 1; g <= GenerationCount; ++g)
        if (mask & (1u << (g - 1)))
            s += (s.empty() ? "" : ",") + std::to_string(g);
    return s.empty() ? "none" : s;
}

// Generations count from 1, which leaves 0 free to mean an empty mask.
int LowestGen(TGenMask mask) {
    for (int g = 1; g <= GenerationCount; ++g)
        if (mask & (1u << (g - 1)))
            return g;
    return 0;
}

// The pointer refers into cols and lasts only while that vector is unchanged. Null means no column
// has exactly this name; of two with the same name the first is found.
const TColumn* FindColumn(const std::vector<TColumn>& cols, const std::string& name) {
    for (const auto& c : cols)
        if (c.Name == name)
            return &c;
    return nullptr;
}

// Holds the state of a single check. Run moves layouts_ out, so an object is good for one run.
class TChecker {
public:
    explicit TChecker(const TCatalogue& cat) : cat_(cat) {}

    std::vector<TResolvedLayout> Run() {
        CheckNumbering();
        CheckGenerationCounts();
        for (const auto& t : cat_.Tables)
            ResolveTable(t);
        CheckDatabases();
        if (!errors_.empty()) {
            std::string all;
            for (const auto& e : errors_)
                all += e + "\n";
            throw ECatalogueError(all);
        }
        // layouts_ is a member, so a plain return would copy the whole vector.
        return std::move(layouts_);
    }

private:
    // Records the fault and returns, so the caller goes on and must itself cope with the faulty
    // value.
    void Error(int line, const std::string& msg) {
        errors_.push_back(cat_.SourceName + ":" + std::to_string(line) + ": " + msg);
    }

    void CheckNumbering() {
        std::set<std::string> names;
        for (size_t i = 0; i < cat_.Tables.size(); ++i) {
            const auto& t = cat_.Tables[i];
            // The number is compared with the position in the file. If table 7 is left out, the
            // table at position 7 has number 8, and the later ones are reported as well.
            if (t.Number != int(i))
                Error(t.Line, "table " + t.Name + " has number " + std::to_string(t.Number) + ", expected " +
                                  std::to_string(i) + " (every table 0-431 once, ascending)");
            if (!names.insert(t.Name).second)
                Error(t.Line, "table name " + t.Name + " appears twice");
        }
        if (cat_.Tables.size() != size_t(TableCount))
            Error(cat_.Tables.empty() ? 1 : cat_.Tables.back().Line,
                  "the catalogue holds " + std::to_string(cat_.Tables.size()) + " tables, expected " +
                      std::to_string(TableCount));
    }

    void CheckGenerationCounts() {
        for (int g = 1; g <= GenerationCount; ++g) {
            int n = 0;
            for (const auto& t : cat_.Tables)
                if (t.Gens & (1u << (g - 1)))
                    ++n;
            if (n != GenerationTableCounts[g - 1])
                Error(1, "generation " + std::to_string(g) + " carries " + std::to_string(n) +
                             " tables, expected " + std::to_string(GenerationTableCounts[g - 1]));
        }
    }

    void CheckColumns(const TTable& t, const TLayoutBlock& b, const std::string& prefix,
                      const std::string& what) {
        if (b.Columns.empty())
            Error(b.Line, t.Name + what + ": no columns");
        std::set<std::string> seen;
        for (const auto& c : b.Columns) {
            if (!seen.insert(c.Name).second)
                Error(c.Line, t.Name + what + ": column " + c.Name + " appears twice");
            // The reader takes any integer as a width, also 0 or a negative one, so the range is
            // enforced here.
            if (c.Type == TColType::Char && (c.Width < 1 || c.Width > 254))
                Error(c.Line,
                      t.Name + ": " + c.Name + " has width " + std::to_string(c.Width) + ", not 1-254");
            if (c.Type == TColType::Memo && c.Width < 1)
                Error(c.Line, t.Name + ": memo " + c.Name + " needs its largest length");
            // The reader accepts onechar after any type; this is where it is limited to char 1.
            if (c.OneChar && !(c.Type == TColType::Char && c.Width == 1))
                Error(c.Line, t.Name + ": onechar on " + c.Name + ", which is not char 1");
            // The length test comes first, so that reading the character at prefix.size() stays
            // inside the name. It also demands something after the underscore: with prefix P5,
            // "P5_A" passes (4 > 3) and "P5_" is refused (3 <= 3).
            if (c.Name.size() <= prefix.size() + 1 || c.Name.compare(0, prefix.size(), prefix) != 0 ||
                c.Name[prefix.size()] != '_')
                Error(c.Line,
                      t.Name + what + ": column " + c.Name + " does not carry the prefix " + prefix + "_");
        }
    }

    // Serves both the key and the key condition, and what tells them apart in the messages. An
    // empty list passes, which is how a keyless table gets through.
    void CheckKeyColumns(const TTable& t, int line, const std::vector<TColumn>& cols,
                         const std::vector<std::string>& key, const std::string& what) {
        if (key.size() > 9)
            Error(line, t.Name + ": " + what + " of " + std::to_string(key.size()) + " columns, at most 9");
        std::set<std::string> seen;
        for (const auto& k : key) {
            const TColumn* c = FindColumn(cols, k);
            // The else chain keeps the type test away from a null pointer, so an unknown name gets
            // this fault alone.
            if (!c)
                Error(line, t.Name + ": " + what + " column " + k + " is not a column of the table");
            else if (c->Type == TColType::Timestamp || c->Type == TColType::Memo)
                Error(line, t.Name + ": " + what + " column " + k + " is a timestamp or memo");
            if (!seen.insert(k).second)
                Error(line, t.Name + ": " + what + " names " + k + " twice");
        }
    }

    void ResolveTable(const TTable& t) {
        if (!t.HasKeyLine)
            Error(t.Line, t.Name + ": no key line (\"key -\" for a keyless table)");
        // A table without a db line passes. It can then belong to a database only by name, through
        // a tables line.
        if (!t.Db.empty() && !KnownRoles.count(t.Db))
            Error(t.Line, t.Name + ": unknown database role " + t.Db);
        TGenMask variantGens = 0;
        for (const auto& v : t.Variants) {
            if (v.Gens & ~t.Gens)
                Error(v.Line, t.Name + ": layout for generations " + GenText(v.Gens & ~t.Gens) +
                                  ", which do not carry the table");
            // variantGens holds the generations of the variants seen so far, so an overlap is
            // reported at the later block.
            if (v.Gens & variantGens)
                Error(v.Line,
                      t.Name + ": generations " + GenText(v.Gens & variantGens) + " have two layouts");
            variantGens |= v.Gens;
        }
        // The canonical block covers the generations that no variant claims: gens 1-6 with a
        // variant for 1 leaves 0b111110. The rest may be empty, and the layout is added all the
        // same. The ~ widens the mask to int, hence the cast back.
        AddLayout(t, t.Canonical, TGenMask(t.Gens & ~variantGens), true);
        for (const auto& v : t.Variants)
            AddLayout(t, v, v.Gens, false);
    }

    void AddLayout(const TTable& t, const TLayoutBlock& b, TGenMask gens, bool canonical) {
        TResolvedLayout l;
        // The id equals the layout's index, so it must be read before the push_back below.
        l.Id = int(layouts_.size());
        // Table and Block point into the catalogue, which must outlive the layouts and keep its
        // vectors unchanged.
        l.Table = &t;
        l.Block = &b;
        l.Gens = gens;
        // Variants of one table may not share a generation, so the lowest generation tells their
        // struct names apart.
        l.StructName = "TRec_" + t.Name + (canonical ? "" : "_G" + std::to_string(LowestGen(b.Gens)));
        l.Prefix = b.Prefix.empty() ? t.Prefix : b.Prefix;
        // An absent key takes the table's, while a present but empty one, written "key -", makes
        // this layout keyless.
        l.Key = b.Key ? *b.Key : t.Key;
        // Without a stated condition this follows the layout's own key, including a variant's. A
        // stated condition holds for the whole table and is checked against the columns of each
        // layout.
        l.KeyCondition = t.KeyCondition.empty() ? l.Key : t.KeyCondition;
        std::string what = canonical ? "" : " (layout " + GenText(b.Gens) + ")";
        CheckColumns(t, b, l.Prefix, what);
        CheckKeyColumns(t, b.Line, b.Columns, l.Key, "key" + what);
        if (!t.KeyCondition.empty()) {
            if (l.Key.empty())
                Error(b.Line, t.Name + ": a key condition on a keyless table");
            CheckKeyColumns(t, b.Line, b.Columns, l.KeyCondition, "key condition" + what);
        }
        l.RecordSize = ComputeLayout(b.Columns, &l.Offsets);
        if (canonical && !b.Size)
            Error(b.Line, t.Name + ": no size line (every table states its record size)");
        // A variant may leave out its size, but a stated one must match. If variants cover all the
        // generations, gens is empty here and the message names the table's instead.
        if (b.Size && *b.Size != l.RecordSize)
            Error(b.Line, t.Name + " (generations " + GenText(gens ? gens : t.Gens) +
                              "): stated record size " + std::to_string(*b.Size) + ", computed " +
                              std::to_string(l.RecordSize));
        layouts_.push_back(std::move(l));
    }

    void CheckDatabases() {
        std::map<std::string, const TTable*> byName;
        for (const auto& t : cat_.Tables)
            byName[t.Name] = &t;
        std::set<std::string> dbNames;
        for (const auto& d : cat_.Databases) {
            if (!dbNames.insert(d.Name).second)
                Error(d.Line, "database " + d.Name + " appears twice");
            for (const auto& r : d.Roles)
                if (!KnownRoles.count(r))
                    Error(d.Line, "database " + d.Name + ": unknown role " + r);
            for (const auto* list : {&d.Tables, &d.Except})
                for (const auto& n : *list)
                    if (!byName.count(n))
                        Error(d.Line, "database " + d.Name + ": unknown table " + n);
            for (const auto& row : d.Rows) {
                auto it = byName.find(row.Table);
                // Without a table there is nothing to compare the row with, and it->second may not
                // be read at end().
                if (it == byName.end()) {
                    Error(row.Line, "database " + d.Name + ": row for unknown table " + row.Table);
                    continue;
                }
                const TTable& t = *it->second;
                // A table is held if its role or its name is listed, and an except entry overrides
                // both.
                bool member = (std::count(d.Roles.begin(), d.Roles.end(), t.Db) ||
                               std::count(d.Tables.begin(), d.Tables.end(), t.Name)) &&
                              !std::count(d.Except.begin(), d.Except.end(), t.Name);
                if (!member)
                    Error(row.Line,
                          "database " + d.Name + ": row for " + t.Name + ", which it does not hold");
                for (const auto& v : row.Values)
                    if (!FindColumn(t.Canonical.Columns, v.Column))
                        Error(row.Line, "database " + d.Name + ": " + t.Name + " has no column " + v.Column);
                if (row.Gens & ~t.Gens)
                    Error(row.Line, "database " + d.Name + ": row for " + t.Name + " in generations " +
                                        GenText(row.Gens & ~t.Gens) + ", which do not carry it");
                // The address test picks rows that come earlier in the same vector. An overlapping
                // pair is thus reported once, at its later row, and a row is not compared with
                // itself.
                for (const auto& other : d.Rows)
                    if (&other < &row && other.Table == row.Table && (other.Gens & row.Gens))
                        Error(row.Line, "database " + d.Name + ": two rows for " + t.Name +
                                            " in generations " + GenText(other.Gens & row.Gens));
            }
        }
    }

    const TCatalogue& cat_;
    std::vector<std::string> errors_;
    std::vector<TResolvedLayout> layouts_;
};

} // namespace

int ColumnSize(const TColumn& c) {
    switch (c.Type) {
    case TColType::Char:
    case TColType::Memo:
        // One byte more than the stated width, so char 18 takes 19 bytes.
        return c.Width + 1;
    case TColType::Integer:
        return 4;
    case TColType::Double:
        return 8;
    case TColType::Date:
        return 6;
    case TColType::Timestamp:
        return 16;
    }
    return 0;
}

int ColumnAlignment(const TColumn& c) {
    switch (c.Type) {
    case TColType::Char:
    case TColType::Memo:
        return 1;
    case TColType::Date:
        return 2;
    default:
        return 4;
    }
}

int ComputeLayout(const std::vector<TColumn>& columns, std::vector<int>* offsets) {
    int offset = 0;
    // Starting at 1 leaves a record of text alone unrounded and gives size 0 for an empty column
    // list.
    int largest = 1;
    if (offsets)
        offsets->clear();
    for (const auto& c : columns) {
        int a = ColumnAlignment(c);
        // Rounds up to a multiple of a by integer division: offset 19 with a = 4 gives 22 / 4 * 4
        // = 20, while 40 stays 40.
        offset = (offset + a - 1) / a * a;
        if (offsets)
            offsets->push_back(offset);
        offset += ColumnSize(c);
        largest = std::max(largest, a);
    }
    // Pads the end of the record: a last field that ends at 311 with a largest alignment of 4
    // gives 312.
    return (offset + largest - 1) / largest * largest;
}

std::vector<TResolvedLayout> ResolveAndCheck(const TCatalogue& cat) {
    return TChecker(cat).Run();
}

} // namespace kv::catgen
