// Reads tables.cat into the generator's model; a malformed line stops with its file and line number.
#include "tools/catalogue_gen/catalogue_reader.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace kv::catgen {

namespace {

// Reads the catalogue text line by line into a TCatalogue. ReadCatalogue cuts off comments, splits
// the line with Tokens and acts on its first word, while pointers remember the open table, layout
// block or database until "end" clears them. The helpers know no line number and throw
// std::invalid_argument, which ReadCatalogue turns into a fault with file and line, so reading
// stops at the first one. Only the form of the lines is judged here; whether names, sizes and
// counts agree is left to ResolveAndCheck.
int ParseInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use without calling that an error, so the
    // end is compared too: "12x" is refused. Empty text and overflow come back as an error code.
    if (ec != std::errc() || p != s.data() + s.size())
        throw std::invalid_argument("not a number: " + s);
    return v;
}

// Splits on blanks; a token may hold a double-quoted part with blanks in it (quotes kept).
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        // The quote only switches the state and is then added to the token like other characters,
        // so C="a b" stays one token.
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t')) {
            // Runs of blanks would otherwise give empty tokens.
            if (!cur.empty())
                out.push_back(std::move(cur));
            // A moved-from string has an unspecified value, so it must be cleared before it is
            // used again.
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (quoted)
        throw std::invalid_argument("unterminated quote");
    if (!cur.empty())
        out.push_back(std::move(cur));
    return out;
}

// Needs at least one token, which ReadCatalogue ensures by skipping empty lines.
TColumn ParseColumn(const std::vector<std::string>& tok) {
    TColumn c;
    c.Name = tok[0];
    if (tok.size() < 2)
        throw std::invalid_argument("column " + c.Name + " has no type");
    const std::string& t = tok[1];
    size_t next = 2;
    if (t == "char" || t == "memo") {
        c.Type = t == "char" ? TColType::Char : TColType::Memo;
        if (tok.size() < 3)
            throw std::invalid_argument("column " + c.Name + " has no width");
        c.Width = ParseInt(tok[2]);
        next = 3;
    } else if (t == "integer") {
        c.Type = TColType::Integer;
    } else if (t == "double") {
        c.Type = TColType::Double;
    } else if (t == "date") {
        c.Type = TColType::Date;
    } else if (t == "timestamp") {
        c.Type = TColType::Timestamp;
    } else {
        throw std::invalid_argument("column " + c.Name + " has an unknown type " + t);
    }
    if (next < tok.size() && tok[next] == "onechar") {
        c.OneChar = true;
        ++next;
    }
    // Leftover words are refused, so "integer 4" fails instead of losing the 4.
    if (next != tok.size())
        throw std::invalid_argument("column " + c.Name + ": unexpected " + tok[next]);
    return c;
}

// Gives the words after the keyword. tok must not be empty, or begin() + 1 would pass its end.
std::vector<std::string> Rest(const std::vector<std::string>& tok) {
    return {tok.begin() + 1, tok.end()};
}

} // namespace

// Takes numbers and ranges separated by commas: "1,3-4" sets bits 0, 2 and 3, giving 0b1101. Parts
// that overlap merge. An empty part, as in "1,,2", fails in ParseInt.
TGenMask ParseGenerations(const std::string& text) {
    if (text == "none")
        return 0;
    TGenMask mask = 0;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        int a = 0, b = 0;
        auto dash = part.find('-');
        if (dash == std::string::npos) {
            a = b = ParseInt(part);
        } else {
            a = ParseInt(part.substr(0, dash));
            b = ParseInt(part.substr(dash + 1));
        }
        // Keeps g within 1 to 6, so the shift below stays inside the mask.
        if (a < 1 || b > GenerationCount || a > b)
            throw std::invalid_argument("bad generations: " + text);
        for (int g = a; g <= b; ++g)
            mask |= TGenMask(1u << (g - 1));
    }
    // Empty text has no parts and ends here, which leaves "none" as the one way to write an empty
    // mask.
    if (mask == 0)
        throw std::invalid_argument("bad generations: " + text);
    return mask;
}

TCatalogue ReadCatalogue(const std::string& text, const std::string& name) {
    TCatalogue cat;
    cat.SourceName = name;
    std::stringstream in(text);
    std::string raw;
    int lineNo = 0;
    // At most one of table and db is set at a time. block is set whenever table is, and points to
    // the canonical block until a layout line moves it.
    TTable* table = nullptr;
    TLayoutBlock* block = nullptr;
    TDatabase* db = nullptr;
    // lineNo is captured by reference, so the message names the line being read at the time of the
    // call.
    auto fail = [&](const std::string& msg) {
        throw ECatalogueError(name + ":" + std::to_string(lineNo) + ": " + msg);
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A # starts a comment even inside quotes, since it is cut off before Tokens looks at
        // them. The quote left open is then refused.
        auto hash = raw.find('#');
        std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
        std::vector<std::string> tok;
        try {
            tok = Tokens(line);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        if (tok.empty())
            continue;
        const std::string& kw = tok[0];
        try {
            if (kw == "table") {
                if (table || db)
                    fail("\"table\" before \"end\"");
                if (tok.size() != 4)
                    fail("expected: table <number> <name> <prefix>");
                // A table is added only when none is open, so growth of the vector cannot leave
                // table pointing at a moved element.
                cat.Tables.emplace_back();
                table = &cat.Tables.back();
                table->Number = ParseInt(tok[1]);
                table->Name = tok[2];
                table->Prefix = tok[3];
                table->Line = lineNo;
                // The "columns" line records no place of its own, so faults in the canonical block
                // point at the table line.
                table->Canonical.Line = lineNo;
                block = &table->Canonical;
            } else if (kw == "database") {
                if (table || db)
                    fail("\"database\" before \"end\"");
                if (tok.size() != 2)
                    fail("expected: database <name>");
                cat.Databases.emplace_back();
                db = &cat.Databases.back();
                db->Name = tok[1];
                db->Line = lineNo;
            } else if (kw == "end") {
                if (!table && !db)
                    fail("\"end\" outside a block");
                table = nullptr;
                block = nullptr;
                db = nullptr;
            } else if (db) {
                // Each of these may take several lines; they add up.
                std::vector<std::string>* list = kw == "roles"    ? &db->Roles
                                                 : kw == "tables" ? &db->Tables
                                                 : kw == "except" ? &db->Except
                                                                  : nullptr;
                if (list) {
                    auto more = Rest(tok);
                    list->insert(list->end(), more.begin(), more.end());
                } else if (kw == "row") {
                    // The values differ by generation, so each row names the ones it is for.
                    if (tok.size() < 5 || tok[tok.size() - 2] != "for")
                        fail("expected: row <table> <column>=<value>... for <generations>");
                    TVersionRow row;
                    row.Table = tok[1];
                    row.Line = lineNo;
                    row.Gens = ParseGenerations(tok.back());
                    // Skips "row" and the table name, and stops before "for" and the generations.
                    // In "row T5 P5_A=1 for 1-6" that leaves the token at index 2.
                    for (size_t i = 2; i + 2 < tok.size(); ++i) {
                        auto eq = tok[i].find('=');
                        // A column name is required, but the value may be empty: "C=" is accepted.
                        if (eq == std::string::npos || eq == 0)
                            fail("expected <column>=<value>, not " + tok[i]);
                        std::string value = tok[i].substr(eq + 1);
                        // Tokens keeps the quotes, so they come off here. The length test keeps
                        // one character from counting as both quotes.
                        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                            value = value.substr(1, value.size() - 2);
                        row.Values.push_back({tok[i].substr(0, eq), value});
                    }
                    db->Rows.push_back(std::move(row));
                } else {
                    fail("unknown word in a database block: " + kw);
                }
            } else if (!table) {
                // The branches below run only with a table open, so they use table and block
                // without a null test.
                fail("line outside a table or database block");
            } else if (kw == "gens" && block == &table->Canonical) {
                if (tok.size() != 2)
                    fail("expected: gens <generations>");
                table->Gens = ParseGenerations(tok[1]);
            } else if (kw == "db" && block == &table->Canonical) {
                if (tok.size() != 2)
                    fail("expected: db <role>");
                table->Db = tok[1];
            } else if (kw == "key") {
                std::vector<std::string> key = Rest(tok);
                if (key == std::vector<std::string>{"-"})
                    key.clear();
                else if (key.empty())
                    fail("expected: key <columns> or key -");
                // An empty vector cannot show whether a key was stated. The table notes it in
                // HasKeyLine, a layout block by its optional having a value.
                if (block == &table->Canonical) {
                    table->Key = key;
                    table->HasKeyLine = true;
                } else {
                    block->Key = key;
                }
            } else if (kw == "keycond" && block == &table->Canonical) {
                table->KeyCondition = Rest(tok);
                if (table->KeyCondition.empty())
                    fail("expected: keycond <columns>");
            } else if (kw == "size") {
                if (tok.size() != 2)
                    fail("expected: size <bytes>");
                block->Size = ParseInt(tok[1]);
            } else if (kw == "prefix" && block != &table->Canonical) {
                if (tok.size() != 2)
                    fail("expected: prefix <prefix>");
                block->Prefix = tok[1];
            } else if (kw == "columns") {
                // The word sets no state: it is only a heading, and column lines go to the current
                // block with or without it.
                if (block != &table->Canonical)
                    fail("\"columns\" inside a layout block");
                if (tok.size() != 1)
                    fail("expected: columns");
            } else if (kw == "layout") {
                if (tok.size() != 2)
                    fail("expected: layout <generations>");
                // Growing Variants may move its elements, so block is taken anew from back(), also
                // when it pointed at an earlier variant.
                table->Variants.emplace_back();
                block = &table->Variants.back();
                block->Gens = ParseGenerations(tok[1]);
                block->Line = lineNo;
            } else {
                // Any other first word counts as a column name, so a misspelt or misplaced keyword
                // shows up as a column fault. "gens 1-6" inside a layout block is refused because
                // 1-6 is not a type.
                TColumn c = ParseColumn(tok);
                c.Line = lineNo;
                block->Columns.push_back(std::move(c));
            }
        } catch (const std::invalid_argument& e) {
            fail(e.what());
        }
    }
    if (table || db) {
        // The fault is placed one line past the last, where "end" was expected.
        ++lineNo;
        fail("missing \"end\" at the end of the file");
    }
    return cat;
}

// The path as given becomes the source name that the fault messages begin with.
TCatalogue ReadCatalogueFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ECatalogueError(path + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return ReadCatalogue(ss.str(), path);
}

} // namespace kv::catgen
