// The texts the one-statement guard is tried on, with whether each DBMS reads one statement in
// it. Every second statement deletes from table t, so a test on a real server can see one run.
#pragma once

#include <string_view>

namespace kv::test {

struct TStatementCase {
    std::string_view sql;
    bool sqlite; // one statement as SQLite reads it
    bool postgres; // one statement as PostgreSQL reads it (either standard_conforming_strings)
};

using namespace std::string_view_literals;

inline constexpr TStatementCase StatementCases[] = {
    {"SELECT 1", true, true},
    {"SELECT 1;", true, true},
    {"SELECT 1 ; ;\n -- done\n /* end */ ", true, true},
    {"SELECT * FROM t WHERE a = 'x; delete from t'", true, true},
    {"SELECT * FROM t WHERE a = 'it''s; fine'", true, true},
    {"SELECT \"odd;name\" FROM t", true, true},
    {"SELECT \"a\"\"; DELETE FROM t; --\" FROM t", true, true},
    {"SELECT 1 -- ; delete from t", true, true},
    {"SELECT 1 /* ; delete from t */", true, true},
    {"SELECT * FROM t WHERE 1 = 1; delete from t", false, false},
    {"SELECT 1;delete from t", false, false},
    {"SELECT 1; 'x'", false, false},
    {"SELECT * FROM t WHERE a = 'it''s'; DELETE FROM t", false, false},
    {"SELECT 1; /* c */ DELETE FROM t", false, false},
    {"SELECT $1; DELETE FROM t", false, false},
    {"SELECT a$b FROM t WHERE a = $1", true, true},
    {"SELECT 1\0; DELETE FROM t"sv, true, true}, // the zero byte ends the text for every driver
    // E'' strings: a backslash takes the quote after it in.
    {"SELECT * FROM t WHERE a = E'\\'' ; delete from t ; select 'x'", true, false},
    {"SELECT * FROM t WHERE a = e'\\\\'; DELETE FROM t", false, false},
    {"SELECT * FROM t WHERE a = E'x\\'; y'", false, true},
    {"SELECT E'\\'; DELETE FROM t; SELECT 1 --'", false, true},
    // A string goes on over a line break, in its own kind.
    {"SELECT E'a'\n'\\''; DELETE FROM t; --'", true, false},
    {"SELECT 'a' -- c\n\n'b'", true, true},
    // Read with backslash escapes (standard_conforming_strings off) the second ';' is outside.
    {"SELECT '\\', '; DELETE FROM t; SELECT 1 --'", true, false},
    {"SELECT * FROM t WHERE a = 'C:\\'", true, true},
    {"SELECT U&'\\' ; DELETE FROM t", false, false},
    {"SELECT B'01''; DELETE FROM t; --'", true, true},
    // '$' inside a name starts no dollar quote; $tag$ does.
    {"SELECT 1 AS q$a$ FROM t; DELETE FROM t; SELECT $a$x$a$", false, false},
    {"SELECT $$a; b$$, $q$c; d$q$", false, true},
    {"SELECT $a1$x; y$a1$", false, true},
    {"SELECT $$; DELETE FROM t; $$", false, true},
    // A number run into a name or a quote: servers of different versions read it differently.
    {"SELECT 1e$a$; DELETE FROM t; SELECT $a$", false, false},
    // PostgreSQL nests block comments, SQLite does not.
    {"SELECT 1 /* /* */ 'a */ ; DELETE FROM t; SELECT 'b'", true, false},
    {"SELECT 1 /* a /* b */ ; c */", false, true},
    {"SELECT 1 /* /* */ ; DELETE FROM t; */", false, true},
    // A carriage return ends a -- comment for PostgreSQL only.
    {"SELECT 1 -- x\r; DELETE FROM t", true, false},
    // SQLite's [..] and `..` names and its TCL variables hold quotes.
    {"SELECT [a'] ; DELETE FROM t; SELECT ['b]", false, true},
    {"SELECT `a'` ; DELETE FROM t; SELECT 'b", false, true},
    {"SELECT $a(') ; DELETE FROM t; SELECT ')", false, true},
    // A trigger's body holds statements of its own on SQLite.
    {"CREATE TRIGGER r BEFORE INSERT ON t WHEN NEW.a = 2 BEGIN SELECT RAISE(ABORT, 'no'); END", true, false},
    {"create temp trigger r after update on t begin update t set a = case when 1 then 2 end; "
     "delete from t; end;",
     true, false},
    {"CREATE TRIGGER r AFTER INSERT ON t BEGIN DELETE FROM t; END; DROP TABLE t", false, false},
    {"SELECT * FROM t WHERE a = 1 OR CASE WHEN 1 THEN 1 END; DELETE FROM t", false, false},
    {"SELECT 1 WHERE BEGIN; DELETE FROM t; END", false, false},
    // BEGIN opens the body only after the trigger's ON table [FOR EACH ROW] [WHEN expr]; begin
    // as the trigger's name, a column or an alias is a name.
    {"CREATE TRIGGER begin AFTER INSERT ON t BEGIN SELECT 1; END; DELETE FROM t", false, false},
    {"CREATE TRIGGER r2 AFTER UPDATE OF begin ON t BEGIN SELECT 1; END; DELETE FROM t", false, false},
    {"CREATE TRIGGER r3 AFTER INSERT ON t BEGIN SELECT NEW.a AS begin; END; DELETE FROM t", false, false},
    {"CREATE TRIGGER r4 AFTER INSERT ON t WHEN NEW.a = begin BEGIN SELECT 1; END; DELETE FROM t", false, false},
    {"CREATE TRIGGER r5 AFTER INSERT ON t BEGIN SELECT CASE WHEN 1 THEN 2 END; END; DELETE FROM t", false, false},
    {"CREATE TRIGGER begin; DELETE FROM t; END", false, false},
    {"CREATE TRIGGER r6 AFTER INSERT ON begin; DELETE FROM t; END", false, false},
    {"CREATE TRIGGER IF NOT EXISTS main.begin BEFORE UPDATE OF a, begin ON t FOR EACH ROW "
     "WHEN (SELECT begin FROM (SELECT 1 AS begin)) AND CASE NEW.a WHEN 1 THEN 0 ELSE 1 END "
     "BEGIN SELECT NEW.a AS begin, 1 AS end; UPDATE t SET a = a WHERE 0; END;",
     true, false},
    {"CREATE TEMPORARY TRIGGER 'end' INSTEAD OF DELETE ON v BEGIN SELECT 1; END", true, false},
    {"CREATE TRIGGER r7 DELETE ON t WHEN OLD.a COLLATE begin BEGIN SELECT 1; END", true, false},
};

} // namespace kv::test
