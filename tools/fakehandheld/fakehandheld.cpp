// fakehandheld: Marvik's side of the handshake on a device root, for tests and by hand. It writes
// the files the handheld program writes and prints what the desktop wrote.
//
//   fakehandheld ROOT ident TEXT          mvIdent.txt (UTF-16LE, no byte-order mark)
//   fakehandheld ROOT ready               mvReady.txt
//   fakehandheld ROOT changed [LINE...]   mvChanged.txt: the lines with CR LF ("<Empty>": none changed)
//   fakehandheld ROOT cdb P FIXTURE       <P>.cdb, the pocksync kind, with the rows of FIXTURE:
//                                         "TABLE<TAB>value<TAB>value…" a line, "#" a comment
//   fakehandheld ROOT take P              Marvik takes in the <P>.cdb the desktop sent: <P>.cdb becomes
//                                         the pocksync kind with the sent file's administration rows
//                                         and norm sets, no records and no changes
//   fakehandheld ROOT journal             the device's journal, oldest first
//   fakehandheld ROOT desktop             each mv*.txt the desktop wrote: "name: text"
#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace fs = std::filesystem;

namespace {

// What the desktop writes; the rest of the folder is the handheld's own.
const char* const DesktopFiles[] = {"mvStart.txt",     "mvRead.txt", "mvWrite.txt",
                                    "mvBedrifter.txt", "mvDone.txt", "mvIdent.txt"};

int Fail(const std::string& text) {
    std::cerr << "FEJL: " << text << "\n";
    return 1;
}

int Usage() {
    std::cerr << "Brug: fakehandheld ROD ident TEKST | ready | changed [LINJE...] | cdb P FIXTUR | take P | "
                 "journal | desktop\n";
    return 2;
}

std::string Utf16Le(const std::string& utf8) {
    std::string bytes;
    for (char16_t c : QString::fromStdString(utf8).toStdU16String()) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string FromUtf16Le(const std::string& bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    return QString::fromStdU16String(text).toStdString();
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// A property number names a file in the folder: digits and letters only.
bool PlainName(const std::string& p) {
    return !p.empty() && std::all_of(p.begin(), p.end(),
                                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A new <P>.cdb of the pocksync kind, filled by fill (which raises on what it cannot write),
// then in the place of the old one: a failure leaves the old file.
int MakeCdb(const fs::path& folder, const std::string& p,
            const std::function<void(kv::SqliteDatabase&)>& fill) {
    if (!PlainName(p))
        return Fail("ugyldigt bedriftsnummer: " + p);
    const fs::path file = folder / (p + ".cdb");
    const fs::path made = folder / (p + ".cdb.ny");
    fs::remove(made);
    std::string error;
    if (!kv::CreateSchemaDatabase(*kv::FindDatabaseKind("pocksync"), kv::TSchemaGeneration::Gen6, made,
                                  error))
        return Fail(error);
    try {
        kv::SqliteDatabase db(made, kv::SqliteOpenMode::ExistingOnly, 1000);
        fill(db);
    } catch (const std::exception& e) {
        fs::remove(made);
        return Fail(e.what());
    }
    fs::rename(made, file);
    return 0;
}

int WriteCdb(const fs::path& folder, const std::string& p, const fs::path& fixture) {
    std::ifstream in(fixture);
    if (!in)
        return Fail("kan ikke læse " + fixture.string());
    return MakeCdb(folder, p, [&](kv::SqliteDatabase& db) {
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> fields;
            for (std::size_t start = 0;;) {
                const std::size_t tab = line.find('\t', start);
                fields.push_back(line.substr(start, tab - start));
                if (tab == std::string::npos)
                    break;
                start = tab + 1;
            }
            // The table must be one of the kind's: a fixture names tables, it does not write SQL.
            kv::SqliteStatement known(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                          "COLLATE NOCASE");
            known.BindText(1, fields[0]);
            if (!known.Step())
                throw std::runtime_error(fixture.string() + ":" + std::to_string(lineNo) + ": ukendt tabel " +
                                         fields[0]);
            const std::string table = std::string(known.ColumnText(0));
            std::string sql = "INSERT INTO \"" + table + "\" VALUES (";
            for (std::size_t i = 1; i < fields.size(); ++i)
                sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
            kv::SqliteStatement insert(db, sql + ")");
            for (std::size_t i = 1; i < fields.size(); ++i)
                insert.BindText(static_cast<int>(i), fields[i]);
            insert.Step();
        }
    });
}

// Marvik keeps the administration rows of the file it was given: their stamp tells the desktop
// which of its files the handheld's changes are made in.
int TakeSentFile(const fs::path& folder, const std::string& p) {
    const fs::path sent = folder / (p + ".cdb");
    return MakeCdb(folder, p, [&](kv::SqliteDatabase& db) {
        // An attached file that is not there would be made.
        if (!fs::is_regular_file(sent))
            throw std::runtime_error("kan ikke læse " + sent.string());
        kv::SqliteStatement attach(db, "ATTACH ?1 AS sent");
        attach.BindText(1, sent.string());
        attach.Step();
        for (const char* table : {"M_ADMEJDDATA", "M_ADMEJDDATA2", "M_NORMSAET"}) {
            kv::SqliteStatement empty(db, std::string("DELETE FROM ") + table);
            empty.Step();
            kv::SqliteStatement copy(db,
                                     std::string("INSERT INTO ") + table + " SELECT * FROM sent." + table);
            copy.Step();
        }
    });
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return Usage();
    const fs::path root = argv[1];
    const std::string verb = argv[2];
    const fs::path folder = root / "My Documents";
    try {
        fs::create_directories(folder);
        if (verb == "ident" && argc == 4) {
            kv::ReplaceFileContents(folder / "mvIdent.txt", Utf16Le(argv[3]));
        } else if (verb == "ready" && argc == 3) {
            kv::ReplaceFileContents(folder / "mvReady.txt", "Klar");
        } else if (verb == "changed") {
            std::string text;
            for (int i = 3; i < argc; ++i)
                text += kv::Utf8ToCp1252(argv[i]) + "\r\n";
            kv::ReplaceFileContents(folder / "mvChanged.txt", text);
        } else if (verb == "cdb" && argc == 5) {
            return WriteCdb(folder, argv[3], argv[4]);
        } else if (verb == "take" && argc == 4) {
            return TakeSentFile(folder, argv[3]);
        } else if (verb == "journal" && argc == 3) {
            std::string bytes;
            if (fs::exists(root / ".journal") && kv::ReadWholeFile(root / ".journal", bytes) != 0)
                return Fail("kan ikke læse journalen");
            std::cout << bytes;
        } else if (verb == "desktop" && argc == 3) {
            for (const char* name : DesktopFiles) {
                std::string bytes;
                if (!fs::exists(folder / name))
                    continue;
                if (kv::ReadWholeFile(folder / name, bytes) != 0)
                    return Fail(std::string("kan ikke læse ") + name);
                // mvBedrifter.txt is copied as 8-bit text; the others are UTF-16LE.
                const std::string text =
                    std::string(name) == "mvBedrifter.txt" ? kv::Cp1252ToUtf8(bytes) : FromUtf16Le(bytes);
                std::cout << name << ": " << Escaped(text) << "\n";
            }
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
