// Reading and evaluating dataset expressions.
#include "platform/dataset/expression.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "platform/dataset/data_set.h"
#include "platform/dataset/database_error.h"

namespace kv {

// Turns expression text into a tree and computes its value for one record or a set of records. The
// Parser reads one token ahead and builds ExprNode objects by recursive descent, without looking
// at any dataset. Bind then stores a field pointer in each field node, which has to happen before
// an expression with fields is evaluated. The Evaluator walks the finished tree without changing
// it; in aggregate mode it folds each aggregate's operand over the records and combines the
// results with the surrounding operators.
enum class NodeType { Literal, Field, Unary, Binary, IsNull, Like, In, Aggregate, CountStar };

// The node type decides how kids are laid out: one operand for Unary, IsNull and Aggregate, left
// and right for Binary, text and pattern for Like. In keeps the tested value in kids[0] and the
// list after it; CountStar, Literal and Field have none.
struct ExprNode {
    NodeType type = NodeType::Literal;
    Variant literal;
    std::string name; // field name, operator or aggregate function (upper case)
    int op = 0;       // the operator or function as a code, set when the node is made
    // Not owned. It is null until BindNode fills it, and must not be used after the dataset's
    // field is gone.
    const TField* field = nullptr;
    std::vector<std::unique_ptr<ExprNode>> kids;
    bool negate = false; // IS NOT NULL, NOT LIKE, NOT IN
};

namespace {

std::string Upper(std::string s) {
    for (char& c : s) {
        // The cast matters: a plain char may be negative for bytes from 0x80 up, and toupper is
        // undefined for such values.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// A default token is End, so Advance only has to reset tok_ to signal the end of the text. Quotes
// and brackets are already stripped from text.
struct Token {
    enum Kind { End, Number, Text, Ident, Op, LParen, RParen, Comma } kind = End;
    std::string text;
};

// Operators and functions as codes, so evaluation compares no texts.
enum Op { opNone, opOr, opAnd, opNot, opNeg, opEq, opNe, opLt, opGt, opLe, opGe, opAdd, opSub, opMul, opDiv,
          opSum, opAvg, opCount, opMin, opMax };

// Expects upper-case names. Names outside the table give opNone, which is normal for field nodes
// and for types that need no operator.
int OpCode(const std::string& name) {
    static const std::pair<const char*, Op> codes[] = {
        {"OR", opOr},   {"AND", opAnd}, {"NOT", opNot}, {"=", opEq},     {"<>", opNe},   {"<", opLt},   {">", opGt},
        {"<=", opLe},   {">=", opGe},   {"+", opAdd},   {"*", opMul},    {"/", opDiv},   {"SUM", opSum}, {"AVG", opAvg},
        {"COUNT", opCount}, {"MIN", opMin}, {"MAX", opMax}};
    for (const auto& [text, code] : codes) {
        if (name == text) {
            return code;
        }
    }
    // Minus gets opSub whether it is binary or unary; the node type tells the two apart during
    // evaluation.
    return name == "-" ? opSub : opNone;
}

// Each grammar level has a method that calls the next tighter one: OR, AND, NOT, comparison, + and
// -, * and /, sign, primary. A method starts with tok_ on its first token and returns with tok_ on
// the first token it did not use.
class Parser {
public:
    explicit Parser(const std::string& src) : src_(src) { Advance(); }

    std::unique_ptr<ExprNode> ParseAll() {
        auto node = ParseOr();
        // Leftover tokens are an error. In "a < b < c" the comparison level takes only one
        // operator, so the second "<" ends up here.
        if (tok_.kind != Token::End) {
            Fail("unexpected '" + tok_.text + "'");
        }
        return node;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw EDatabaseError("Bad expression \"" + src_ + "\": " + what);
    }

    void Advance() {
        while (pos_ < src_.size() && std::isspace(static_cast<unsigned char>(src_[pos_]))) {
            ++pos_;
        }
        tok_ = Token{};
        if (pos_ >= src_.size()) {
            return;
        }
        const char c = src_[pos_];
        // A point starts a number only when a digit follows, so ".5" is a number and a lone "." is
        // an unexpected character.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && pos_ + 1 < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_ + 1])))) {
            const std::size_t start = pos_;
            // The scan is deliberately loose: "1.2.3" becomes one token, and ParsePrimary rejects
            // it when the conversion stops before the end.
            while (pos_ < src_.size() && (std::isdigit(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '.')) {
                ++pos_;
            }
            if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
                ++pos_;
                if (pos_ < src_.size() && (src_[pos_] == '+' || src_[pos_] == '-')) {
                    ++pos_;
                }
                while (pos_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_]))) {
                    ++pos_;
                }
            }
            tok_ = {Token::Number, src_.substr(start, pos_ - start)};
            return;
        }
        if (c == '\'') {
            std::string text;
            ++pos_;
            for (;;) {
                if (pos_ >= src_.size()) {
                    Fail("unterminated text");
                }
                if (src_[pos_] == '\'') {
                    // A doubled quote stands for one quote inside the text: 'it''s' yields it's. A
                    // single quote ends it.
                    if (pos_ + 1 < src_.size() && src_[pos_ + 1] == '\'') {
                        text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += src_[pos_++];
            }
            tok_ = {Token::Text, text};
            return;
        }
        // Delimited names may hold spaces or punctuation, as in [Unit Price]. There is no escape
        // for the closing character; the first one ends the name.
        if (c == '[' || c == '"') {
            const char close = c == '[' ? ']' : '"';
            const std::size_t end = src_.find(close, pos_ + 1);
            if (end == std::string::npos) {
                Fail("unterminated name");
            }
            tok_ = {Token::Ident, src_.substr(pos_ + 1, end - pos_ - 1)};
            pos_ = end + 1;
            return;
        }
        // Bytes from 0x80 up count as letters, so names in a multi-byte encoding such as UTF-8 are
        // not cut apart.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t start = pos_;
            while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_' ||
                                          static_cast<unsigned char>(src_[pos_]) >= 0x80)) {
                ++pos_;
            }
            tok_ = {Token::Ident, src_.substr(start, pos_ - start)};
            return;
        }
        ++pos_;
        switch (c) {
        case '(':
            tok_ = {Token::LParen, "("};
            return;
        case ')':
            tok_ = {Token::RParen, ")"};
            return;
        case ',':
            tok_ = {Token::Comma, ","};
            return;
        case '<':
            // Two-character operators are tried first; otherwise "<=" would split into "<" and
            // "=".
            if (pos_ < src_.size() && (src_[pos_] == '>' || src_[pos_] == '=')) {
                tok_ = {Token::Op, std::string("<") + src_[pos_++]};
            } else {
                tok_ = {Token::Op, "<"};
            }
            return;
        case '>':
            if (pos_ < src_.size() && src_[pos_] == '=') {
                ++pos_;
                tok_ = {Token::Op, ">="};
            } else {
                tok_ = {Token::Op, ">"};
            }
            return;
        case '=':
        case '+':
        case '-':
        case '*':
        case '/':
            tok_ = {Token::Op, std::string(1, c)};
            return;
        default:
            Fail(std::string("unexpected character '") + c + "'");
        }
    }

    bool IsKeyword(const char* word) const { return tok_.kind == Token::Ident && Upper(tok_.text) == word; }
    bool IsOp(const char* op) const { return tok_.kind == Token::Op && tok_.text == op; }

    static std::unique_ptr<ExprNode> Make(NodeType type, std::string name = {}) {
        auto n = std::make_unique<ExprNode>();
        n->type = type;
        // The code must be looked up before the next line moves name away.
        n->op = OpCode(name);
        n->name = std::move(name);
        return n;
    }
    static std::unique_ptr<ExprNode> Binary(std::string op, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b) {
        auto n = Make(NodeType::Binary, std::move(op));
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<ExprNode> ParseOr() {
        auto left = ParseAnd();
        // The loop makes operators of one level group from the left, here and in the AND, additive
        // and multiplicative levels: 10 - 4 - 3 becomes (10 - 4) - 3, which is 3.
        while (IsKeyword("OR")) {
            Advance();
            left = Binary("OR", std::move(left), ParseAnd());
        }
        return left;
    }
    std::unique_ptr<ExprNode> ParseAnd() {
        auto left = ParseNot();
        while (IsKeyword("AND")) {
            Advance();
            left = Binary("AND", std::move(left), ParseNot());
        }
        return left;
    }
    // NOT binds looser than a comparison, so NOT a = 1 means NOT (a = 1). The recursion allows
    // repeated NOTs.
    std::unique_ptr<ExprNode> ParseNot() {
        if (IsKeyword("NOT")) {
            Advance();
            auto n = Make(NodeType::Unary, "NOT");
            n->kids.push_back(ParseNot());
            return n;
        }
        return ParseCompare();
    }
    std::unique_ptr<ExprNode> ParseCompare() {
        auto left = ParseAdd();
        if (tok_.kind == Token::Op && (tok_.text == "=" || tok_.text == "<>" || tok_.text == "<" || tok_.text == ">" ||
                                       tok_.text == "<=" || tok_.text == ">=")) {
            const std::string op = tok_.text;
            Advance();
            return Binary(op, std::move(left), ParseAdd());
        }
        bool negate = false;
        if (IsKeyword("IS")) {
            Advance();
            if (IsKeyword("NOT")) {
                negate = true;
                Advance();
            }
            if (!IsKeyword("NULL")) {
                Fail("NULL expected after IS");
            }
            Advance();
            auto n = Make(NodeType::IsNull);
            n->negate = negate;
            n->kids.push_back(std::move(left));
            return n;
        }
        // A NOT met here follows an operand, so it can only belong to LIKE or IN; a leading NOT
        // was taken by ParseNot.
        if (IsKeyword("NOT")) {
            negate = true;
            Advance();
            if (!IsKeyword("LIKE") && !IsKeyword("IN")) {
                Fail("LIKE or IN expected after NOT");
            }
        }
        if (IsKeyword("LIKE")) {
            Advance();
            auto n = Make(NodeType::Like);
            n->negate = negate;
            n->kids.push_back(std::move(left));
            n->kids.push_back(ParseAdd());
            return n;
        }
        if (IsKeyword("IN")) {
            Advance();
            if (tok_.kind != Token::LParen) {
                Fail("'(' expected after IN");
            }
            Advance();
            auto n = Make(NodeType::In);
            n->negate = negate;
            n->kids.push_back(std::move(left));
            // The list needs at least one entry: for "IN ()" ParseAdd meets the closing
            // parenthesis and fails. Entries are full additive expressions, not just literals.
            for (;;) {
                n->kids.push_back(ParseAdd());
                if (tok_.kind == Token::Comma) {
                    Advance();
                    continue;
                }
                if (tok_.kind != Token::RParen) {
                    Fail("')' expected");
                }
                Advance();
                break;
            }
            return n;
        }
        return left;
    }
    std::unique_ptr<ExprNode> ParseAdd() {
        auto left = ParseMul();
        while (IsOp("+") || IsOp("-")) {
            const std::string op = tok_.text;
            Advance();
            left = Binary(op, std::move(left), ParseMul());
        }
        return left;
    }
    std::unique_ptr<ExprNode> ParseMul() {
        auto left = ParseUnary();
        while (IsOp("*") || IsOp("/")) {
            const std::string op = tok_.text;
            Advance();
            left = Binary(op, std::move(left), ParseUnary());
        }
        return left;
    }
    // The sign binds tighter than * and /, so -a * b is (-a) * b. A plus sign leaves no node
    // behind.
    std::unique_ptr<ExprNode> ParseUnary() {
        if (IsOp("-")) {
            Advance();
            auto n = Make(NodeType::Unary, "-");
            n->kids.push_back(ParseUnary());
            return n;
        }
        if (IsOp("+")) {
            Advance();
            return ParseUnary();
        }
        return ParsePrimary();
    }
    std::unique_ptr<ExprNode> ParsePrimary() {
        if (tok_.kind == Token::Number) {
            auto n = Make(NodeType::Literal);
            // from_chars reads "." whatever the C locale says.
            const char* first = tok_.text.data();
            const char* last = first + tok_.text.size();
            int64_t i = 0;
            double d = 0;
            // Integer is tried first and must use up the whole token. "42" gives an Integer; "1e3"
            // stops after the 1 and is read as the Float 1000; 99999999999999999999 is out of the
            // 64-bit range and becomes a Float too.
            if (const auto r = std::from_chars(first, last, i); r.ec == std::errc() && r.ptr == last) {
                n->literal = Variant::Int(i);
            } else if (const auto f = std::from_chars(first, last, d); f.ec == std::errc() && f.ptr == last) {
                n->literal = Variant::Float(d);
            } else {
                Fail("bad number '" + tok_.text + "'");
            }
            Advance();
            return n;
        }
        if (tok_.kind == Token::Text) {
            auto n = Make(NodeType::Literal);
            n->literal = Variant::Text(tok_.text);
            Advance();
            return n;
        }
        if (tok_.kind == Token::LParen) {
            Advance();
            auto n = ParseOr();
            if (tok_.kind != Token::RParen) {
                Fail("')' expected");
            }
            Advance();
            return n;
        }
        if (tok_.kind == Token::Ident) {
            // The word is copied before Advance replaces tok_, because the next token decides
            // whether it names a function or a field.
            const std::string word = tok_.text;
            const std::string up = Upper(word);
            Advance();
            if (up == "TRUE" || up == "FALSE") {
                auto n = Make(NodeType::Literal);
                n->literal = Variant::Bool(up == "TRUE");
                return n;
            }
            if (up == "NULL") {
                // The literal is left at its default, the null Variant. EvalBinary recognises such
                // a node to give "= NULL" its special meaning.
                return Make(NodeType::Literal);
            }
            // Only a following parenthesis makes a function, so a field may be called Count or
            // Max.
            if (tok_.kind == Token::LParen) {
                if (up != "SUM" && up != "AVG" && up != "COUNT" && up != "MIN" && up != "MAX") {
                    Fail("unknown function " + word);
                }
                // Aggregates cannot nest, because an operand is evaluated for a single record. The
                // check comes before the COUNT(*) branch, so SUM(COUNT(*)) is refused as well.
                if (inAggregate_) {
                    Fail("nested aggregate");
                }
                Advance();
                std::unique_ptr<ExprNode> n;
                if (up == "COUNT" && IsOp("*")) {
                    Advance();
                    n = Make(NodeType::CountStar, up);
                } else {
                    n = Make(NodeType::Aggregate, up);
                    inAggregate_ = true;
                    n->kids.push_back(ParseOr());
                    inAggregate_ = false;
                }
                if (tok_.kind != Token::RParen) {
                    Fail("')' expected");
                }
                Advance();
                return n;
            }
            return Make(NodeType::Field, word);
        }
        Fail(tok_.kind == Token::End ? "unexpected end" : "unexpected '" + tok_.text + "'");
    }

    // A reference, so the source string must outlive the parser.
    const std::string& src_;
    std::size_t pos_ = 0;
    Token tok_;
    bool inAggregate_ = false;
};

// Binding again overwrites the earlier pointers. If a name is missing, the nodes visited before it
// already point into the new dataset.
void BindNode(ExprNode& n, const TDataSet& ds) {
    if (n.type == NodeType::Field) {
        n.field = ds.FindField(n.name);
        if (!n.field) {
            throw EDatabaseError("Field '" + n.name + "' not found");
        }
    }
    for (auto& k : n.kids) {
        BindNode(*k, ds);
    }
}

bool AnyAggregate(const ExprNode& n) {
    if (n.type == NodeType::Aggregate || n.type == NodeType::CountStar) {
        return true;
    }
    for (const auto& k : n.kids) {
        if (AnyAggregate(*k)) {
            return true;
        }
    }
    return false;
}

// Null counts as false, so a filter whose value is unknown rejects the record. Texts go through
// their Boolean reading, other kinds through a comparison with zero.
bool Truth(const Variant& v) {
    if (v.IsNull()) {
        return false;
    }
    if (v.Kind() == VariantKind::String) {
        return v.AsBool();
    }
    return v.AsFloat() != 0.0;
}

// SQL LIKE: '%' any run, '_' one character.
bool LikeMatch(const std::string& s, std::size_t i, const std::string& p, std::size_t j, bool ignoreCase) {
    while (j < p.size()) {
        if (p[j] == '%') {
            // Tries every length for the run, including none, by matching the rest of the pattern
            // from each position. For "abc" and "a%c", k = 1 fails on b, k = 2 matches c and both
            // strings end. The bound includes s.size() so that a trailing '%' can match nothing.
            for (std::size_t k = i; k <= s.size(); ++k) {
                if (LikeMatch(s, k, p, j + 1, ignoreCase)) {
                    return true;
                }
            }
            return false;
        }
        if (i >= s.size()) {
            return false;
        }
        const char a = ignoreCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(s[i]))) : s[i];
        const char b = ignoreCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(p[j]))) : p[j];
        // '_' skips the comparison but still uses up one byte of the text; the check above has
        // made sure there is one.
        if (p[j] != '_' && a != b) {
            return false;
        }
        ++i;
        ++j;
    }
    // The pattern is used up, so the text must be too: "ab" does not match "abc".
    return i == s.size();
}

// Works in one of two modes: with record set and records null it computes for one record, the
// other way round for a set. Fold switches from the second to the first for each operand.
struct Evaluator {
    const TDataSet& ds;
    const TRecord* record;
    const std::vector<const TRecord*>* records;
    unsigned options;

    Variant Eval(const ExprNode& n) const {
        switch (n.type) {
        case NodeType::Literal:
            return n.literal;
        case NodeType::Field:
            // In aggregate mode there is no current record, so SUM(Qty) + Price raises here, while
            // SUM(Qty) * 2 works.
            if (!record) {
                throw EDatabaseError("Field '" + n.name + "' outside an aggregate");
            }
            return ds.ValueOf(*n.field, *record);
        case NodeType::Unary: {
            const Variant v = Eval(*n.kids[0]);
            if (n.op == opNot) {
                // NOT of null stays null, which Truth then treats as false; neither x nor NOT x
                // accepts a record where x is null.
                return v.IsNull() ? Variant() : Variant::Bool(!Truth(v));
            }
            if (v.IsNull()) {
                return v;
            }
            return v.Kind() == VariantKind::Integer ? Variant::Int(-v.AsInt()) : Variant::Float(-v.AsFloat());
        }
        case NodeType::IsNull:
            return Variant::Bool(Eval(*n.kids[0]).IsNull() != n.negate);
        case NodeType::Like: {
            const Variant s = Eval(*n.kids[0]);
            const Variant p = Eval(*n.kids[1]);
            // Without a text or a pattern the answer is false, for NOT LIKE as well, so negate is
            // not applied here.
            if (s.IsNull() || p.IsNull()) {
                return Variant::Bool(false);
            }
            return Variant::Bool(LikeMatch(s.AsString(), 0, p.AsString(), 0, (options & foCaseInsensitive) != 0) !=
                                 n.negate);
        }
        case NodeType::In: {
            const Variant v = Eval(*n.kids[0]);
            bool found = false;
            for (std::size_t i = 1; i < n.kids.size() && !v.IsNull(); ++i) {
                const Variant w = Eval(*n.kids[i]);
                // Null entries never match but do no harm: 3 IN (1, NULL, 3) is true.
                found = found || (!w.IsNull() && CompareValues(v, w, (options & foCaseInsensitive) != 0) == 0);
            }
            return Variant::Bool(found != n.negate);
        }
        case NodeType::Binary:
            return EvalBinary(n);
        case NodeType::Aggregate:
        case NodeType::CountStar:
            return Fold(n);
        }
        return {};
    }

    Variant EvalBinary(const ExprNode& n) const {
        const int op = n.op;
        if (op == opAnd || op == opOr) {
            const bool a = Truth(Eval(*n.kids[0]));
            // Short circuit: a false left side settles AND and a true one settles OR, and the
            // right side is not evaluated. The result is a Boolean, never null.
            if (op == opAnd ? !a : a) {
                return Variant::Bool(a);
            }
            return Variant::Bool(Truth(Eval(*n.kids[1])));
        }
        const Variant a = Eval(*n.kids[0]);
        const Variant b = Eval(*n.kids[1]);
        // Tells a written NULL from a field that happens to be empty. Two empty fields compared
        // with "=" give false, while an empty field against the word NULL gives true.
        const bool literalNull = (n.kids[1]->type == NodeType::Literal && b.IsNull()) ||
                                 (n.kids[0]->type == NodeType::Literal && a.IsNull());
        // Relies on the six comparison codes standing together in Op, from opEq to opGe; a code
        // inserted among them would be taken for a comparison.
        if (op >= opEq && op <= opGe) {
            if (a.IsNull() || b.IsNull()) {
                // "x = NULL" asks whether x is empty; any other comparison with NULL fails.
                if (literalNull && (op == opEq || op == opNe)) {
                    // For x <> NULL with x = 5, not both sides are null and op is not opEq, so
                    // false == false gives true. With x empty the result is false.
                    return Variant::Bool((a.IsNull() && b.IsNull()) == (op == opEq));
                }
                return Variant::Bool(false);
            }
            const bool ignoreCase = (options & foCaseInsensitive) != 0;
            int c = 0;
            // A text on the right ending in '*' asks for a prefix match: 'Abc' = 'Ab*' cuts the
            // left side to 'Ab' and compares equal. This holds only for "=", and
            // foNoPartialCompare makes the star an ordinary character.
            if (op == opEq && b.Kind() == VariantKind::String && (options & foNoPartialCompare) == 0 &&
                !b.AsString().empty() && b.AsString().back() == '*') {
                const std::string prefix = b.AsString().substr(0, b.AsString().size() - 1);
                const std::string s = a.AsString().substr(0, prefix.size());
                return Variant::Bool(CompareValues(Variant::Text(s), Variant::Text(prefix), ignoreCase) == 0);
            }
            // A date compared with a text converts the text to a date value first, so the order is
            // that of time, not of characters.
            if (a.Kind() == VariantKind::DateTime && b.Kind() == VariantKind::String) {
                c = CompareValues(a, Variant::Float(b.AsDateTime()));
            } else if (b.Kind() == VariantKind::DateTime && a.Kind() == VariantKind::String) {
                c = CompareValues(Variant::Float(a.AsDateTime()), b);
            } else {
                c = CompareValues(a, b, ignoreCase);
            }
            const bool r = op == opEq ? c == 0 : op == opNe ? c != 0 : op == opLt ? c < 0 : op == opGt ? c > 0
                         : op == opLe ? c <= 0 : c >= 0;
            return Variant::Bool(r);
        }
        // Null on either side makes arithmetic and concatenation null, so 'A' + NULL is null, not
        // 'A'.
        if (a.IsNull() || b.IsNull()) {
            return {};
        }
        // One text operand is enough to turn + into concatenation; the other operators read texts
        // as numbers.
        if (op == opAdd && (a.Kind() == VariantKind::String || b.Kind() == VariantKind::String)) {
            return Variant::Text(a.AsString() + b.AsString());
        }
        const bool ints = a.Kind() == VariantKind::Integer && b.Kind() == VariantKind::Integer;
        // Division gives a Float even for integers, 7 / 2 being 3.5, and null for a zero divisor,
        // so one such record does not stop a filter or a sum.
        if (op == opDiv) {
            const double d = b.AsFloat();
            if (d == 0.0) {
                return {};
            }
            return Variant::Float(a.AsFloat() / d);
        }
        // Integers stay exact while the result fits 64 bits. On overflow r is dropped and the
        // operation is repeated in doubles: 9223372036854775807 + 1 gives a Float of about
        // 9.22e18.
        if (ints) {
            const int64_t x = a.AsInt(), y = b.AsInt();
            int64_t r = 0;
            const bool overflow = op == opAdd ? __builtin_add_overflow(x, y, &r)
                                : op == opSub ? __builtin_sub_overflow(x, y, &r)
                                            : __builtin_mul_overflow(x, y, &r);
            if (!overflow) {
                return Variant::Int(r);
            }
        }
        const double x = a.AsFloat(), y = b.AsFloat();
        return Variant::Float(op == opAdd ? x + y : op == opSub ? x - y : x * y);
    }

    Variant Fold(const ExprNode& n) const {
        if (!records) {
            throw EDatabaseError("Aggregate outside an aggregate expression");
        }
        if (n.type == NodeType::CountStar) {
            // Counts records whatever they hold, unlike COUNT(field), which skips nulls below.
            return Variant::Int(static_cast<int64_t>(records->size()));
        }
        Variant acc;
        int64_t count = 0;
        double sum = 0;
        bool intSum = true;
        int64_t isum = 0;
        for (const TRecord* r : *records) {
            // The inner evaluator has a record and no record set, so field names in the operand
            // resolve to this record's values.
            const Evaluator inner{ds, r, nullptr, options};
            const Variant v = inner.Eval(*n.kids[0]);
            // Skipped before the count goes up, so AVG divides by the non-null values only: 10,
            // NULL, 20 gives 30 / 2 = 15.
            if (v.IsNull()) {
                continue;
            }
            ++count;
            if (n.op == opMin || n.op == opMax) {
                // The first non-null value seeds acc. The comparison is strict, so among equal
                // values the earliest stays.
                if (acc.IsNull() || (n.op == opMin ? CompareValues(v, acc) < 0 : CompareValues(v, acc) > 0)) {
                    acc = v;
                }
                continue;
            }
            if (n.op == opCount) {
                continue;
            }
            int64_t next = 0;
            // The sum stays an exact integer until a value is not an Integer or the total would
            // overflow. isum changes only on success, so it still holds the total without the
            // current value when the loop falls through.
            if (intSum && v.Kind() == VariantKind::Integer && !__builtin_add_overflow(isum, v.AsInt(), &next)) {
                isum = next;
                continue;
            }
            // Carries the integer total over once, then adds doubles for the remaining records.
            // With 5, 7 and 0.5, isum reaches 12, sum starts at 12.0 and ends at 12.5.
            if (intSum) {
                sum = static_cast<double>(isum);
                intSum = false;
            }
            sum += v.AsFloat();
        }
        // COUNT returns before the empty check and so gives 0 where SUM and AVG give null. MIN and
        // MAX return acc, which is still null if no value was seen.
        if (n.op == opCount) {
            return Variant::Int(count);
        }
        if (n.op == opMin || n.op == opMax) {
            return acc;
        }
        if (count == 0) {
            return {};
        }
        if (n.op == opAvg) {
            return Variant::Float((intSum ? static_cast<double>(isum) : sum) / static_cast<double>(count));
        }
        return intSum ? Variant::Int(isum) : Variant::Float(sum);
    }
};

} // namespace

TExpression::TExpression(const std::string& text) : text_(text) {
    // Parses the member rather than the argument. The nodes keep copies of their names and
    // literals, so the parser can go away at the end of the constructor; a parse error leaves no
    // object behind.
    Parser parser(text_);
    root_ = parser.ParseAll();
}

// Defined here because destroying root_ needs the complete ExprNode, which the header only
// declares.
TExpression::~TExpression() = default;

void TExpression::Bind(const TDataSet& dataSet) { BindNode(*root_, dataSet); }

bool TExpression::HasAggregates() const { return AnyAggregate(*root_); }

Variant TExpression::Evaluate(const TDataSet& dataSet, const TRecord& record, unsigned filterOptions) const {
    return Evaluator{dataSet, &record, nullptr, filterOptions}.Eval(*root_);
}

bool TExpression::Accepts(const TDataSet& dataSet, const TRecord& record, unsigned filterOptions) const {
    // A null result rejects the record, as Truth takes null for false.
    return Truth(Evaluate(dataSet, record, filterOptions));
}

Variant TExpression::EvaluateAggregate(const TDataSet& dataSet, const std::vector<const TRecord*>& records) const {
    // The options are 0, so text comparisons inside aggregates heed case and a trailing '*' still
    // means a prefix match.
    return Evaluator{dataSet, nullptr, &records, 0}.Eval(*root_);
}

} // namespace kv
