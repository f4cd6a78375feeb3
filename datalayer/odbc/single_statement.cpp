// Finding a second statement in an SQL text, token by token as the DBMS reads it.
#include "datalayer/odbc/single_statement.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "datalayer/odbc/sql_lexing.h"

namespace kv {

namespace {

enum class TTokenKind { End, Word, Semicolon, Other, Ambiguous };

struct TToken {
    TTokenKind kind = TTokenKind::End;
    std::string_view text;
};

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
using sql_chars::IsDigit;
bool IsHigh(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}
using sql_chars::IsSpace;
bool IsNewline(char c) {
    return c == '\n' || c == '\r';
}

// The position after the text quoted by q that opens at open. An unclosed one runs to the end
// (the DBMS refuses the text then).
std::size_t AfterDoubled(std::string_view s, std::size_t open, char q) {
    return std::min(sql_chars::AfterQuoted(s, open, q), s.size());
}

// The common base: the text up to its first zero byte, the position, and the token from i to j.
class TTokens {
protected:
    explicit TTokens(std::string_view sql) : s_(sql.substr(0, sql.find('\0'))) {}
    TToken Make(TTokenKind kind, std::size_t end) {
        const TToken token{kind, s_.substr(i_, end - i_)};
        i_ = end;
        return token;
    }
    bool At(std::size_t j, char c) const { return j < s_.size() && s_[j] == c; }

    std::string_view s_;
    std::size_t i_ = 0;
};

// SQLite's tokenizer.
class TSQLiteTokens : TTokens {
public:
    explicit TSQLiteTokens(std::string_view sql) : TTokens(sql) {}

    TToken Next() {
        SkipBlanksAndComments();
        if (i_ >= s_.size())
            return {};
        const char c = s_[i_];
        if (c == ';')
            return Make(TTokenKind::Semicolon, i_ + 1);
        if (c == '\'' || c == '"' || c == '`')
            return Make(TTokenKind::Other, AfterDoubled(s_, i_, c));
        if (c == '[') {
            const std::size_t close = s_.find(']', i_ + 1);
            return Make(TTokenKind::Other, close == std::string_view::npos ? s_.size() : close + 1);
        }
        if (c == '$' || c == '@' || c == ':' || c == '#')
            return Make(TTokenKind::Other, AfterVariable());
        if (IsDigit(c) || (c == '.' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1])))
            return Make(TTokenKind::Other, AfterNumber());
        if (IsIdChar(c)) {
            std::size_t j = i_;
            while (j < s_.size() && IsIdChar(s_[j]))
                ++j;
            return Make(TTokenKind::Word, j);
        }
        return Make(TTokenKind::Other, i_ + 1);
    }

private:
    static bool IsIdChar(char c) { return sql_chars::IsIdChar(c); }

    void SkipBlanksAndComments() {
        while (i_ < s_.size()) {
            if (IsSpace(s_[i_])) {
                ++i_;
            } else if (s_[i_] == '-' && At(i_ + 1, '-')) {
                const std::size_t end = s_.find('\n', i_);
                i_ = end == std::string_view::npos ? s_.size() : end + 1;
            } else if (s_[i_] == '/' && At(i_ + 1, '*') && i_ + 2 < s_.size()) {
                const std::size_t end = s_.find("*/", i_ + 2);
                i_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // $name, :name, @name, #name with TCL's name::name and name(…) forms.
    std::size_t AfterVariable() const {
        std::size_t j = i_ + 1;
        int n = 0;
        while (j < s_.size()) {
            if (IsIdChar(s_[j])) {
                ++n;
                ++j;
            } else if (s_[j] == '(' && n > 0) {
                do
                    ++j;
                while (j < s_.size() && !IsSpace(s_[j]) && s_[j] != ')');
                return At(j, ')') ? j + 1 : j;
            } else if (s_[j] == ':' && At(j + 1, ':')) {
                j += 2;
            } else {
                break;
            }
        }
        return j;
    }

    // A number, and the name characters run into it, which make one (illegal) token with it.
    std::size_t AfterNumber() const {
        std::size_t j = i_;
        auto isHex = [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
        if (s_[j] == '0' && (At(j + 1, 'x') || At(j + 1, 'X')) && j + 2 < s_.size() && isHex(s_[j + 2])) {
            j += 2;
            while (j < s_.size() && isHex(s_[j]))
                ++j;
        } else {
            while (j < s_.size() && (IsDigit(s_[j]) || s_[j] == '_'))
                ++j;
            if (At(j, '.')) {
                ++j;
                while (j < s_.size() && (IsDigit(s_[j]) || s_[j] == '_'))
                    ++j;
            }
            if ((At(j, 'e') || At(j, 'E')) &&
                ((j + 1 < s_.size() && IsDigit(s_[j + 1])) ||
                 ((At(j + 1, '+') || At(j + 1, '-')) && j + 2 < s_.size() && IsDigit(s_[j + 2])))) {
                j += 2;
                while (j < s_.size() && IsDigit(s_[j]))
                    ++j;
            }
        }
        while (j < s_.size() && IsIdChar(s_[j]))
            ++j;
        return j;
    }
};

// PostgreSQL's scanner. standardStrings: whether '…' keeps backslashes (standard_conforming_strings).
class TPostgresTokens : TTokens {
public:
    TPostgresTokens(std::string_view sql, bool standardStrings) : TTokens(sql), standardStrings_(standardStrings) {}

    TToken Next() {
        SkipBlanksAndComments();
        if (i_ >= s_.size())
            return {};
        const char c = s_[i_];
        const char next = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
        if (c == ';')
            return Make(TTokenKind::Semicolon, i_ + 1);
        if (c == '\'')
            return Make(TTokenKind::Other, AfterString(i_, standardStrings_ ? Quoting::Doubled : Quoting::Escaped));
        if (c == '"')
            return Make(TTokenKind::Other, AfterDoubled(s_, i_, '"'));
        if (next == '\'' && (c == 'b' || c == 'B' || c == 'x' || c == 'X'))
            return Make(TTokenKind::Other, AfterString(i_ + 1, Quoting::Bits));
        if (next == '\'' && (c == 'e' || c == 'E'))
            return Make(TTokenKind::Other, AfterString(i_ + 1, Quoting::Escaped));
        if (next == '\'' && (c == 'n' || c == 'N'))
            return Make(TTokenKind::Other, AfterString(i_ + 1, standardStrings_ ? Quoting::Doubled : Quoting::Escaped));
        if ((c == 'u' || c == 'U') && next == '&' && (At(i_ + 2, '\'') || At(i_ + 2, '"')))
            return Make(TTokenKind::Other, s_[i_ + 2] == '"' ? AfterDoubled(s_, i_ + 2, '"')
                                                               : AfterString(i_ + 2, Quoting::Doubled));
        if (c == '$')
            return Make(TTokenKind::Other, AfterDollar());
        if (IsDigit(c) || (c == '.' && IsDigit(next))) {
            const std::size_t end = AfterNumber();
            return Make(end < s_.size() && IsIdentCont(s_[end]) ? TTokenKind::Ambiguous : TTokenKind::Other, end);
        }
        if (IsIdentStart(c)) {
            std::size_t j = i_;
            while (j < s_.size() && IsIdentCont(s_[j]))
                ++j;
            return Make(TTokenKind::Word, j);
        }
        return Make(TTokenKind::Other, i_ + 1);
    }

private:
    // Bits: B'…' and X'…' end at the first quote; Doubled: '' stays inside; Escaped: E'…', where
    // a backslash takes the next character in as well.
    enum class Quoting { Bits, Doubled, Escaped };

    static bool IsIdentStart(char c) { return IsAsciiLetter(c) || c == '_' || IsHigh(c); }
    static bool IsIdentCont(char c) { return IsIdentStart(c) || IsDigit(c) || c == '$'; }
    static bool IsHorizontalSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

    std::size_t AfterLineComment(std::size_t j) const {
        while (j < s_.size() && !IsNewline(s_[j]))
            ++j;
        return j;
    }

    void SkipBlanksAndComments() {
        while (i_ < s_.size()) {
            if (IsSpace(s_[i_])) {
                ++i_;
            } else if (s_[i_] == '-' && At(i_ + 1, '-')) {
                i_ = AfterLineComment(i_);
            } else if (s_[i_] == '/' && At(i_ + 1, '*')) {
                i_ = AfterBlockComment(i_);
            } else {
                return;
            }
        }
    }

    // Block comments nest.
    std::size_t AfterBlockComment(std::size_t j) const {
        int depth = 0;
        while (j < s_.size()) {
            if (s_[j] == '/' && At(j + 1, '*')) {
                ++depth;
                j += 2;
            } else if (s_[j] == '*' && At(j + 1, '/')) {
                j += 2;
                if (--depth == 0)
                    return j;
            } else {
                ++j;
            }
        }
        return s_.size();
    }

    // The quote that continues a string closed at close: blanks and -- comments, a line break,
    // then blanks, line breaks and whole comment lines. npos when none follows.
    std::size_t Continuation(std::size_t close) const {
        std::size_t j = close + 1;
        while (j < s_.size() && (IsHorizontalSpace(s_[j]) || (s_[j] == '-' && At(j + 1, '-'))))
            j = s_[j] == '-' ? AfterLineComment(j) : j + 1;
        if (j >= s_.size() || !IsNewline(s_[j]))
            return std::string_view::npos;
        ++j;
        while (j < s_.size()) {
            if (IsSpace(s_[j])) {
                ++j;
            } else if (s_[j] == '-' && At(j + 1, '-') && AfterLineComment(j) < s_.size()) {
                j = AfterLineComment(j) + 1;
            } else {
                break;
            }
        }
        return At(j, '\'') ? j : std::string_view::npos;
    }

    std::size_t AfterString(std::size_t open, Quoting quoting) const {
        std::size_t j = open + 1;
        while (j < s_.size()) {
            const char c = s_[j];
            if (c == '\\' && quoting == Quoting::Escaped) {
                j += 2;
            } else if (c == '\'' && quoting != Quoting::Bits && At(j + 1, '\'')) {
                j += 2;
            } else if (c == '\'') {
                const std::size_t more = Continuation(j);
                if (more == std::string_view::npos)
                    return j + 1;
                j = more + 1;
            } else {
                ++j;
            }
        }
        return s_.size();
    }

    // $1 (a parameter), $tag$…$tag$ (a quote) or a lone '$'.
    std::size_t AfterDollar() const {
        std::size_t j = i_ + 1;
        if (j < s_.size() && IsDigit(s_[j])) {
            while (j < s_.size() && IsDigit(s_[j]))
                ++j;
            return j;
        }
        if (j < s_.size() && IsIdentStart(s_[j]))
            while (j < s_.size() && (IsIdentStart(s_[j]) || IsDigit(s_[j])))
                ++j;
        if (!At(j, '$'))
            return i_ + 1;
        const std::string_view tag = s_.substr(i_, j + 1 - i_);
        const std::size_t close = s_.find(tag, j + 1);
        return close == std::string_view::npos ? s_.size() : close + tag.size();
    }

    // Where a number ends as the newest server reads it. A name character right after it is read
    // differently by older servers (a new token) and newer ones (an error): the caller refuses.
    std::size_t AfterNumber() const {
        std::size_t j = i_;
        auto run = [this, &j](auto isDigit) {
            while (j < s_.size() && (isDigit(s_[j]) || s_[j] == '_'))
                ++j;
        };
        const char base = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
        if (s_[j] == '0' && (base == 'x' || base == 'X' || base == 'o' || base == 'O' || base == 'b' || base == 'B')) {
            auto isHex = [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
            auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
            auto isBinary = [](char c) { return c == '0' || c == '1'; };
            const std::size_t digits = j + 2;
            j = digits;
            if (base == 'x' || base == 'X')
                run(isHex);
            else if (base == 'o' || base == 'O')
                run(isOctal);
            else
                run(isBinary);
            return j == digits ? i_ + 1 : j;
        }
        run(IsDigit);
        if (At(j, '.') && !At(j + 1, '.')) {
            ++j;
            run(IsDigit);
        }
        if ((At(j, 'e') || At(j, 'E')) && (j + 1 < s_.size() && (IsDigit(s_[j + 1]) ||
                                                                  ((s_[j + 1] == '+' || s_[j + 1] == '-') &&
                                                                   j + 2 < s_.size() && IsDigit(s_[j + 2]))))) {
            j += IsDigit(s_[j + 1]) ? 1 : 2;
            run(IsDigit);
        }
        return j;
    }

    bool standardStrings_;
};

std::string Upper(std::string_view word) {
    std::string upper(word);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Where a CREATE TRIGGER's body opens, read by SQLite's grammar: the BEGIN after CREATE
// [TEMP|TEMPORARY] TRIGGER [IF NOT EXISTS] name[.name] [BEFORE|AFTER|INSTEAD OF] DELETE|INSERT|
// UPDATE [OF column, ...] ON table[.name] [FOR EACH ROW] [WHEN expr]. Anywhere else begin is a
// name (of the trigger, a table, a column or an alias). Null for every other text.
class TTriggerBody {
public:
    static const char* OpensAt(TSQLiteTokens tokens) {
        TTriggerBody body(tokens);
        return body.Declaration() ? body.token_.text.data() : nullptr;
    }

private:
    explicit TTriggerBody(TSQLiteTokens tokens) : tokens_(tokens) { Next(); }

    void Next() {
        token_ = tokens_.Next();
        word_ = token_.kind == TTokenKind::Word ? Upper(token_.text) : std::string();
    }
    bool Take(const char* word) {
        if (word_ != word)
            return false;
        Next();
        return true;
    }
    bool TakeSymbol(char symbol) {
        if (token_.kind != TTokenKind::Other || token_.text.size() != 1 || token_.text[0] != symbol)
            return false;
        Next();
        return true;
    }
    // A name: a word, or a quoted string or identifier.
    bool TakeName() {
        const bool quoted = token_.kind == TTokenKind::Other && !token_.text.empty() &&
                            (token_.text[0] == '\'' || token_.text[0] == '"' || token_.text[0] == '`' ||
                             token_.text[0] == '[');
        if (token_.kind != TTokenKind::Word && !quoted)
            return false;
        Next();
        return true;
    }
    bool TakeQualifiedName() { return TakeName() && (!TakeSymbol('.') || TakeName()); }

    bool Declaration() {
        if (!Take("CREATE"))
            return false;
        if (!Take("TEMP"))
            Take("TEMPORARY");
        if (!Take("TRIGGER") || (Take("IF") && !(Take("NOT") && Take("EXISTS"))) || !TakeQualifiedName())
            return false;
        if (!Take("BEFORE") && !Take("AFTER") && Take("INSTEAD") && !Take("OF"))
            return false;
        if (Take("UPDATE")) {
            if (Take("OF"))
                do
                    if (!TakeName())
                        return false;
                while (TakeSymbol(','));
        } else if (!Take("DELETE") && !Take("INSERT")) {
            return false;
        }
        if (!Take("ON") || !TakeQualifiedName())
            return false;
        if (Take("FOR") && !(Take("EACH") && Take("ROW")))
            return false;
        if (Take("WHEN"))
            SkipExpression();
        return word_ == "BEGIN";
    }

    // Up to the BEGIN that ends the WHEN expression: one outside parentheses and CASE … END,
    // after an operand. After an operator, '(', ',', '.' or a word that wants an operand (THEN,
    // IS, COLLATE …) begin and end are names.
    void SkipExpression() {
        int parentheses = 0;
        int cases = 0;
        bool operand = false;
        for (; token_.kind != TTokenKind::End && token_.kind != TTokenKind::Semicolon; Next()) {
            if (operand && parentheses == 0 && cases == 0 && word_ == "BEGIN")
                return;
            if (token_.kind == TTokenKind::Word) {
                if (word_ == "CASE") {
                    ++cases;
                    operand = false;
                } else if (operand && cases > 0 && word_ == "END") {
                    --cases;
                } else {
                    operand = !WantsOperand(word_);
                }
            } else if (token_.text == "(") {
                ++parentheses;
                operand = false;
            } else if (token_.text == ")") {
                --parentheses;
                operand = true;
            } else {
                // A literal, a quoted name or a variable is an operand; any other character an operator.
                const char c = token_.text[0];
                operand = token_.text.size() > 1 || IsDigit(c) || c == '?';
            }
        }
    }

    static bool WantsOperand(const std::string& word) {
        static const char* const words[] = {"AND",   "OR",      "NOT",    "IS",    "IN",     "LIKE",
                                            "GLOB",  "REGEXP",  "MATCH",  "BETWEEN", "ESCAPE", "COLLATE",
                                            "WHEN",  "THEN",    "ELSE",   "EXISTS", "DISTINCT", "FROM",
                                            "CAST",  "AS",      "SELECT", "WHERE", "BY",     "ON"};
        for (const char* w : words)
            if (word == w)
                return true;
        return false;
    }

    TSQLiteTokens tokens_;
    TToken token_;
    std::string word_;
};

// Trigger bodies aside, the first ';' ends the statement. A body's END is the one that stands
// where a command of the body would begin (after its BEGIN or a ';'); every other END closes a
// CASE or is a name.
template <class Tokens>
bool OneStatement(Tokens tokens, const char* bodyOpens) {
    bool inBody = false;
    bool commandStarts = false;
    bool ended = false;
    for (TToken token = tokens.Next(); token.kind != TTokenKind::End; token = tokens.Next()) {
        if (token.kind == TTokenKind::Ambiguous)
            return false;
        if (inBody) {
            if (commandStarts && token.kind == TTokenKind::Word && Upper(token.text) == "END")
                inBody = false;
            commandStarts = token.kind == TTokenKind::Semicolon;
            continue;
        }
        if (token.kind == TTokenKind::Semicolon) {
            ended = true;
            continue;
        }
        if (ended)
            return false;
        if (token.text.data() == bodyOpens)
            inBody = commandStarts = true;
    }
    return true;
}

bool OneSQLiteStatement(std::string_view sql) {
    return OneStatement(TSQLiteTokens(sql), TTriggerBody::OpensAt(TSQLiteTokens(sql)));
}

// Every DBMS ends a statement with a ';' alone, and no character of UTF-8 or of another client
// encoding holds its byte: a text without one holds one statement, however its words read.
bool MaySeparateStatements(std::string_view sql) {
    return sql.find(';') != std::string_view::npos;
}

bool OnePostgresStatement(std::string_view sql) {
    return OneStatement(TPostgresTokens(sql, true), nullptr) && OneStatement(TPostgresTokens(sql, false), nullptr);
}

} // namespace

TSqlLexis SqlLexisOf(std::string_view dbmsName) {
    if (dbmsName == "SQLite")
        return TSqlLexis::SQLite;
    if (dbmsName == "PostgreSQL")
        return TSqlLexis::PostgreSQL;
    return TSqlLexis::Unknown;
}

bool WhereHoldsOneStatement(std::string_view where, TSqlLexis lexis) {
    if (!MaySeparateStatements(where))
        return true;
    const auto oneForSQLite = [where] { return OneStatement(TSQLiteTokens(where), nullptr); };
    switch (lexis) {
    case TSqlLexis::SQLite:
        return oneForSQLite();
    case TSqlLexis::PostgreSQL:
        return OnePostgresStatement(where);
    case TSqlLexis::Unknown:
        break;
    }
    return oneForSQLite() && OnePostgresStatement(where);
}

bool HoldsOneStatement(std::string_view sql, TSqlLexis lexis) {
    if (!MaySeparateStatements(sql))
        return true;
    switch (lexis) {
    case TSqlLexis::SQLite:
        return OneSQLiteStatement(sql);
    case TSqlLexis::PostgreSQL:
        return OnePostgresStatement(sql);
    case TSqlLexis::Unknown:
        break;
    }
    return OneSQLiteStatement(sql) && OnePostgresStatement(sql);
}

} // namespace kv
