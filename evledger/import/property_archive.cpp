// The property export's and import's archives.
#include "evledger/import/property_archive.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/dao/dao_database.h"
#include "platform/dao/dao_engine.h"
#include "platform/dao/dao_engine_choice.h"
#include "platform/dao/dao_query.h"
#include "platform/file_bytes.h"
#include "platform/free_space.h"
#include "platform/platform_errors.h"
#include "platform/unpack_bound.h"
#include "platform/win_path.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Works byte by byte. The lambda takes unsigned char because toupper has undefined behaviour for a
// negative char, which the bytes of a UTF-8 "å" would be where char is signed.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The one test for equal names here, used for zip entries, tables and columns alike, so "EV.mdb"
// matches "Ev.MDB".
bool SameText(const std::string& a, const std::string& b) {
    return Upper(a) == Upper(b);
}

// Discards rather than closes: zip_close would write pending changes, while an archive given up
// halfway through an export must not reach the disk. For an archive opened only for reading there
// is nothing to lose.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Turns the code zip_open hands back into text. No zip_t exists when opening fails, so
// zip_strerror cannot be used there. The text is copied into a string before zip_error_fini
// releases the error's own storage.
std::string ZipError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// The table a database of the kind always holds: its named values with the structure version.
const char* KindTable(TArchiveKind kind) {
    return kind == TArchiveKind::Norm ? "tbl_norm_diverse" : "tbl_diverse";
}

// Reads the one expected entry of the archive into "Temp" + name beside target and checks it as
// a sound database of the kind; returns the file. The entry must fit in besideFolder together with
// alsoWritten bytes the caller writes there after it. Raises Exception with the reason.
fs::path ExtractEntry(const fs::path& archive, TArchiveKind kind, const fs::path& besideFolder,
                      uint64_t alsoWritten = 0) {
    int code = 0;
    // ZipPtr owns the handle from here on, so each throw below also releases the archive.
    ZipPtr z(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!z) {
        throw Exception("Arkivet " + archive.string() + " kan ikke åbnes: " + ZipError(code));
    }
    const std::string wanted = ArchiveEntryName(kind);
    // Only an entry with the database's own name and no path is read; any other entry, and one
    // whose name would lead elsewhere, is left in the archive.
    zip_int64_t found = -1;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // zip_get_name may return null, which must not reach SameText. The whole entry name is
        // compared, so "sub/Ev.MDB" and "../Ev.MDB" do not match "Ev.MDB". The first match wins.
        if (name && SameText(name, wanted)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        throw Exception("Arkivet " + archive.filename().string() + " indeholder ikke " + wanted);
    }
    // An archive is refused by its declared size before anything is written, and by the bytes it
    // really holds while it is read: a small archive may unpack into more than the disk holds.
    zip_stat_t st;
    zip_stat_init(&st);
    // A successful stat does not promise a size; ZIP_STAT_SIZE in valid tells whether st.size was
    // filled in. The checks below all rest on it, so an entry without a known size is refused.
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(found), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
        throw Exception("Arkivet " + archive.filename().string() + " kan ikke læses: " + zip_strerror(z.get()));
    }
    // Both amounts land in the same folder, so they are added into one demand. An entry of 3 MB
    // for a level import with a norm database of 2 MB needs 5 MB free before the first byte is
    // written.
    if (const std::optional<TSpaceShortfall> shortfall = FirstShortOfSpace({{besideFolder, st.size + alsoWritten}})) {
        throw Exception("Arkivet " + archive.filename().string() + " kan ikke pakkes ud. " +
                        ShortOfSpaceText(*shortfall));
    }
    std::error_code sizeError;
    const uint64_t packed = fs::file_size(archive, sizeError);
    // Compares the archive's own size on disk with what the entry claims to unpack into. If the
    // archive's size cannot be read, this comparison is left out and the later checks still apply.
    if (!sizeError && !UnpackWithinBound(packed, st.size)) {
        throw Exception(UnpackBoundText(archive.filename().string(), packed, st.size));
    }
    zip_file_t* entry = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(found), 0);
    if (!entry) {
        throw Exception("Arkivet " + archive.filename().string() +
                        " kan ikke læses: " + zip_strerror(z.get()));
    }
    // The name is built from the expected entry name, not from the spelling found in the archive,
    // so the archive has no say in where the file goes.
    const fs::path temp = besideFolder / ("Temp" + wanted);
    zip_uint64_t unpacked = 0;
    // A journal left beside an earlier Temp file belongs to that file's content and must not be
    // paired with the new one.
    RemoveStaleJournal(temp);
    try {
        // Declared inside the try, so it is destroyed before the handler runs; a throw before
        // Commit means the file was never committed.
        TReplacementFile out(temp);
        std::vector<char> buffer(1 << 16);
        for (;;) {
            // Reads up to 65 536 bytes a round: a negative result is an error, 0 is the end of the
            // entry, and a positive one may be less than the buffer holds.
            const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
            if (got < 0) {
                throw Exception("Arkivet " + archive.filename().string() +
                                " er beskadiget: " + zip_file_strerror(entry));
            }
            if (got == 0) {
                break;
            }
            unpacked += static_cast<zip_uint64_t>(got);
            // Counted before the write, so the bytes that pass the declared size never reach the
            // file. With a declared size of 10, a first read of 65 536 stops here with nothing
            // written.
            if (unpacked > st.size) {
                throw Exception("Arkivet " + archive.filename().string() + " er beskadiget: " + wanted +
                                " fylder mere, end arkivet angiver");
            }
            if (int err = out.Write(buffer.data(), static_cast<std::size_t>(got))) {
                throw EInOutError("Databasen kan ikke pakkes ud i " + besideFolder.string() + ": " +
                                      std::strerror(err),
                                  err);
            }
        }
        out.Commit();
    } catch (...) {
        // The entry has no owning wrapper, so it is closed by hand on both ways out. The error
        // text was already copied into the exception, since zip_file_strerror needs the entry
        // open.
        zip_fclose(entry);
        throw;
    }
    zip_fclose(entry);
    try {
        // From here the file exists under its Temp name, so the handler below must remove it when
        // a check fails. The integrity report comes first, before the database is opened to look
        // for its table.
        const std::string report = TDAODBEngine().IntegrityReport(temp);
        if (report != "ok") {
            throw Exception("Databasen i arkivet " + archive.filename().string() + " er beskadiget:\r\n" +
                            report);
        }
        TDAODatabase check;
        check.DatabaseName = temp;
        check.ReadOnly = true;
        check.Open();
        // Tells a sound database of the wrong kind from the right one: a norm database stored as
        // "Ev.MDB" has no tbl_diverse and is refused. The database is closed before the result is
        // judged, so that the file can be removed or renamed.
        const bool kindOk = check.TableExists(KindTable(kind));
        check.Close();
        if (!kindOk) {
            throw Exception("Arkivet " + archive.filename().string() + " indeholder ikke en " +
                            (kind == TArchiveKind::Norm ? "normdatabase" : "ejendomsdatabase"));
        }
    } catch (...) {
        // The error_code overload keeps a failed removal from replacing the exception being passed
        // on.
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
    return temp;
}

// The member number the property database holds (tbl_medlem's f_med_nr); empty when it names none.
std::string ArchiveMember(const fs::path& database) {
    // Opened read-only, because this file is about to replace the user's database and should
    // arrive as it was unpacked.
    TDAODatabase db;
    db.DatabaseName = database;
    db.ReadOnly = true;
    db.Open();
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL("SELECT f_med_nr FROM tbl_medlem");
    q.Open();
    // Only the first row is read. A table without rows gives an empty string, which ImportArchive
    // treats as a property without an owner.
    const std::string number = q.IsEmpty() ? std::string() : q.FieldByName("f_med_nr").AsString();
    q.Close();
    db.Close();
    return number;
}

// Callers pass two files in the same folder, so the rename stays within one file system and needs
// no copying. The journal beside the old database goes first: it describes content that is being
// replaced, and would otherwise stand beside the new file.
void RenameOver(const fs::path& from, const fs::path& to) {
    RemoveStaleJournal(to);
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        throw EInOutError("Databasen " + to.string() + " kan ikke erstattes: " + ec.message(), ec.value());
    }
}

// Level columns carry a prefix of their own table, as in f_afg_niv_id or f_enh_niv_id, so they are
// recognised by the part they share. The result keeps the column's own spelling; an empty one
// means the table has no levels and is passed over.
std::string FirstLevelColumn(const std::vector<TDAOColumn>& columns) {
    for (const TDAOColumn& c : columns) {
        if (Upper(c.Name).find("NIV_ID") != std::string::npos) {
            return c.Name;
        }
    }
    return {};
}

} // namespace

std::string ArchiveEntryName(TArchiveKind kind) {
    return kind == TArchiveKind::Norm ? "Ev_NORM.MDB" : "Ev.MDB";
}

std::string PropertyArchiveName(TArchiveKind kind, const std::string& memberNumber) {
    if (kind == TArchiveKind::Norm) {
        return "Ev_NORM.zip";
    }
    // The number is used as it stands: "77" gives "Ev_77.zip". "1.2" is accepted, while "1..2",
    // "a/b" and an empty number give an empty name, which FindArchive answers with an empty path
    // and ExportDatabase with an exception.
    const std::string name = "Ev_" + memberNumber + ".zip";
    if (memberNumber.empty() || memberNumber.find_first_of("/\\") != std::string::npos ||
        memberNumber.find("..") != std::string::npos) {
        return {};
    }
    return name;
}

fs::path FindArchive(TArchiveKind kind, const std::string& memberNumber, const fs::path& folder) {
    const std::string name = PropertyArchiveName(kind, memberNumber);
    // An unusable member number and a name that would leave the folder both end as "no archive"
    // instead of an error, so ImportArchive answers false for them.
    const std::optional<fs::path> inside = name.empty() ? std::nullopt : PathInside(folder, name);
    if (!inside) {
        return {};
    }
    const fs::path found = ResolveNativePath(*inside);
    std::error_code ec;
    // A folder that happens to bear the archive's name does not count, and an error while looking
    // is the same as not found.
    return fs::is_regular_file(found, ec) ? found : fs::path();
}

fs::path ExportDatabase(const fs::path& databaseFile, TArchiveKind kind, const std::string& memberNumber,
                        const fs::path& folder) {
    const std::string name = PropertyArchiveName(kind, memberNumber);
    const std::optional<fs::path> archive = name.empty() ? std::nullopt : PathInside(folder, name);
    if (!archive) {
        throw Exception("Medlemsnummeret '" + memberNumber + "' kan ikke bruges i et filnavn");
    }
    std::error_code ec;
    // Checked before repair and compact, whose failures are swallowed below; a missing database
    // would otherwise show up only when the archive is written.
    if (!fs::is_regular_file(databaseFile, ec)) {
        throw EInOutError("Databasen " + databaseFile.string() + " findes ikke");
    }
    // Repair and compact are courtesies: a database that cannot be compacted is packed as it is.
    // The compact replaces the file only by a complete compacted copy.
    try {
        RepairAccessDatabase(databaseFile.string());
    } catch (const std::exception&) {
    }
    try {
        CompactAccessDatabase(databaseFile.string(), databaseFile.string());
    } catch (const std::exception&) {
    }
    // Resolved the same way as in FindArchive, so the export writes to the path a later import
    // will look at.
    const fs::path target = ResolveNativePath(*archive);
    int code = 0;
    ZipPtr z(zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!z) {
        throw EInOutError("Arkivet " + target.string() + " kan ikke oprettes: " + ZipError(code));
    }
    // Start 0 and length -1 mean the whole file. libzip reads it only in zip_close, so the
    // database must stay in place and unchanged until then.
    zip_source_t* src = zip_source_file(z.get(), databaseFile.c_str(), 0, -1);
    if (!src) {
        throw EInOutError("Databasen " + databaseFile.string() + " kan ikke læses: " + zip_strerror(z.get()));
    }
    const std::string entry = databaseFile.filename().string();
    if (zip_file_add(z.get(), entry.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // A source passes to the archive only when zip_file_add succeeds. After a failure it is
        // still ours to free; freeing it after a success would free it twice.
        zip_source_free(src);
        throw EInOutError("Arkivet " + target.string() + " kan ikke skrives: " + zip_strerror(z.get()));
    }
    // libzip writes a new archive beside the old one and renames it over it on close.
    if (zip_close(z.get()) != 0) {
        throw EInOutError("Arkivet " + target.string() + " kan ikke skrives: " + zip_strerror(z.get()));
    }
    // A successful zip_close has already freed the handle, so it is let go without ZipCloser.
    // After a failed one the handle is still alive, which is why release comes only here and the
    // throw above lets ZipCloser discard it.
    z.release();
    if (!fs::is_regular_file(target, ec) || fs::file_size(target, ec) == 0) {
        throw EInOutError("Arkivet " + target.string() + " blev ikke skrevet");
    }
    return target;
}

bool ImportArchive(const fs::path& databaseFile, TArchiveKind kind, const std::string& memberNumber,
                   const fs::path& folder,
                   const std::function<bool(const std::string& owner)>& acceptOtherMember) {
    const fs::path archive = FindArchive(kind, memberNumber, folder);
    if (archive.empty()) {
        return false;
    }
    // Asked before unpacking, so a write-protected database costs no disk space and leaves no Temp
    // file.
    if (IsReadOnlyFile(databaseFile)) {
        throw EInOutError("Databasen " + databaseFile.string() + " er skrivebeskyttet og er ikke erstattet");
    }
    // Unpacked into the database's own folder so that RenameOver can put it in place with a plain
    // rename.
    const fs::path temp = ExtractEntry(archive, kind, databaseFile.parent_path());
    try {
        // A property database carries its member's number: another member's, and one that names
        // no member, is taken only when the user says so.
        const std::string owner = kind == TArchiveKind::Property ? ArchiveMember(temp) : memberNumber;
        // Without a callback a differing owner is refused, since an empty function tests false and
        // is not called. An owner of "" differs from "1001" and is asked about like any other.
        if (owner != memberNumber && !(acceptOtherMember && acceptOtherMember(owner))) {
            throw Exception("Arkivet " + archive.filename().string() + " holder ejendomsdata " +
                            (owner.empty() ? std::string("uden medlemsnummer") : "for medlem " + owner) +
                            ", ikke for medlem " + memberNumber + "; de er ikke indlæst.");
        }
        // The last step that can fail: until the rename succeeds databaseFile has not been
        // touched, and the handler has only the Temp file to clear away.
        RenameOver(temp, databaseFile);
    } catch (...) {
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
    return true;
}

namespace {

// The tables a level import leaves as they are, in its removal and its copy alike: the counters
// and the levels themselves.
bool KeptByLevelImport(const std::string& table) {
    const std::string u = Upper(table);
    return u == "TBL_DIVERSE" || u == "TBL_NORM_DIVERSE" || u == "TBL_NORM_NIVEAU";
}

} // namespace

// A table whose DELETE fails is recorded and the loop goes on to the next. An exception from
// TableNames or Columns is not caught here and leaves it to the caller to roll back.
std::vector<std::string> RemoveLevelRows(TDAODatabase& database, int level) {
    std::vector<std::string> failures;
    for (const std::string& table : database.TableNames()) {
        if (KeptByLevelImport(table)) {
            continue;
        }
        const std::string column = FirstLevelColumn(database.Columns(table));
        if (column.empty()) {
            continue;
        }
        try {
            TDAOQuery q;
            q.SetDatabase(&database);
            // Identifiers cannot be bound as parameters, so table and column are quoted into the
            // text, while the level is bound.
            q.SetSQL("DELETE FROM " + QuoteIdentifier(table) + " WHERE " + QuoteIdentifier(column) +
                     " = :niveau");
            q.ParamByName("niveau").SetAsInteger(level);
            q.ExecSQL();
        } catch (const std::exception& e) {
            failures.push_back(std::string("Der opstod en fejl ved fjernelse af oprindelige normer. Fejl: ") +
                               e.what());
        }
    }
    return failures;
}

// Goes through the archive's tables, pairs each with its local table and the columns with the
// local columns, and inserts the level's rows one at a time. Missing tables, missing columns and
// failed rows are recorded without stopping the rest. The level's old rows should be gone already,
// as ImportNormLevel does with RemoveLevelRows.
std::vector<std::string> CopyArchiveLevelRows(TDAODatabase& source, TDAODatabase& target, int level) {
    std::vector<std::string> failures;
    const std::string targetName = target.DatabaseName.filename().string();
    const std::vector<std::string> local = target.TableNames();
    for (const std::string& archived : source.TableNames()) {
        if (KeptByLevelImport(archived)) {
            continue;
        }
        // Names from the archive are only used as the local database spells them.
        const auto match = std::find_if(local.begin(), local.end(),
                                        [&](const std::string& t) { return SameText(t, archived); });
        if (match == local.end()) {
            failures.push_back("Tabellen: " + archived + " findes ikke i " + targetName);
            continue;
        }
        const std::string& table = *match;
        const std::vector<TDAOColumn> sourceColumns = source.Columns(table);
        // Taken from the archive's columns, because it filters the rows read there; a table
        // without levels is skipped without a failure.
        const std::string levelColumn = FirstLevelColumn(sourceColumns);
        if (levelColumn.empty()) {
            continue;
        }
        const std::vector<TDAOColumn> targetColumns = target.Columns(table);
        std::vector<std::pair<std::string, std::string>> copied; // source name, local name
        for (const TDAOColumn& c : sourceColumns) {
            const auto t = std::find_if(targetColumns.begin(), targetColumns.end(),
                                        [&](const TDAOColumn& tc) { return SameText(tc.Name, c.Name); });
            if (t == targetColumns.end()) {
                failures.push_back("Feltet: " + c.Name +
                                   " kunne ikke opdateres, da det ikke eksistere i tabellen: " + table +
                                   " i databasen: " + targetName);
            } else {
                // Keeps both spellings: the first reads the value from the archive's row, the
                // second names the column in the local INSERT. A column the archive lacks is not
                // named, so the local table fills it by its default.
                copied.emplace_back(c.Name, t->Name);
            }
        }
        TDAOQuery rows;
        rows.SetDatabase(&source);
        rows.SetSQL("SELECT * FROM " + QuoteIdentifier(table) + " WHERE " + QuoteIdentifier(levelColumn) +
                    " = :niveau");
        rows.ParamByName("niveau").SetAsInteger(level);
        rows.Open();
        std::string names, marks;
        for (std::size_t i = 0; i < copied.size(); ++i) {
            // Both lists follow the order of copied, so parameter pN always belongs to copied[N].
            // Two columns give two quoted names and the marks ":p0, :p1".
            names += (i ? ", " : "") + QuoteIdentifier(copied[i].second);
            marks += (i ? ", :p" : ":p") + std::to_string(i);
        }
        TDAOQuery insert;
        insert.SetDatabase(&target);
        insert.SetSQL("INSERT INTO " + QuoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")");
        // Stable-system manure rows without an id get ids above every id the table holds.
        const bool hsasta = SameText(table, "TBL_NORM_HUSDYRART_TBL_NORM_STALDSYSTEM");
        int64_t nextHsasta = 0;
        if (hsasta) {
            TDAOQuery max;
            max.SetDatabase(&target);
            // Read from the target inside the caller's transaction, so rows already removed no
            // longer count. COALESCE turns the NULL of an empty table into 0, which makes the
            // first id 1.
            max.SetSQL("SELECT COALESCE(MAX(f_hsasta_id), 0) AS m FROM " + QuoteIdentifier(table));
            max.Open();
            nextHsasta = max.FieldByName("m").AsInteger() + 1;
        }
        for (rows.First(); !rows.Eof(); rows.Next()) {
            try {
                for (std::size_t i = 0; i < copied.size(); ++i) {
                    Variant v = rows.FieldByName(copied[i].first).Value();
                    if (hsasta && v.IsNull() && SameText(copied[i].first, "f_hsasta_id")) {
                        // The number is used up even if the insert then fails, so a failed row
                        // leaves a gap but never makes two rows share an id.
                        v = Variant::Int(nextHsasta++);
                    }
                    insert.ParamByName("p" + std::to_string(i)).Value = v;
                }
                // The one prepared INSERT is used for all rows; each round sets every parameter
                // anew. The try stands inside the loop so that one bad row costs only itself.
                insert.ExecSQL();
            } catch (const std::exception& e) {
                failures.push_back("Der opstod en fejl ved opdatering af tabel: " + table +
                                   " i databasen: " + targetName + ". Fejl: " + e.what());
            }
        }
    }
    return failures;
}

std::vector<std::string> ImportNormLevel(const fs::path& normDbFile, int level, const fs::path& folder) {
    const std::string missing =
        "Indlæsning af normer kunne ikke gennemføres, da filen: Ev_NORM.ZIP ikke kunne åbnes.";
    // The member number is empty because the norm archive's name does not depend on it.
    const fs::path archive = FindArchive(TArchiveKind::Norm, {}, folder);
    if (archive.empty()) {
        throw Exception(missing);
    }
    // Any other level is refused before a file is made; it would otherwise remove local rows under
    // a level that has no place here.
    if (level != 1 && level != 2) {
        throw ERangeError("Normniveau " + std::to_string(level) + " kan ikke indlæses");
    }
    const fs::path dir = normDbFile.parent_path();
    const fs::path targetFile = dir / "Target.MDB";
    // Stays empty until ExtractEntry returns, which tells the handler below whether there is an
    // unpacked archive to remove.
    fs::path sourceFile;
    std::vector<std::string> failures;
    std::error_code ec;
    try {
        // The levels are worked on in a copy of the norm database beside it.
        const uint64_t copyBytes = fs::file_size(normDbFile, ec);
        // On failure file_size returns the largest possible number, and adding that to the entry's
        // size would overflow, so 0 is passed instead.
        sourceFile = ExtractEntry(archive, TArchiveKind::Norm, dir, ec ? 0 : copyBytes);
        RemoveStaleJournal(targetFile);
        fs::copy_file(normDbFile, targetFile, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            throw EInOutError(missing + " (" + ec.message() + ")", ec.value());
        }
        // copy_file carries the permissions over, so the copy of a write-protected norm database
        // would be write-protected too and could not be changed.
        fs::permissions(targetFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        ec);
        {
            // The inner block closes both databases before the copy is renamed and the files are
            // removed.
            TDAODatabase source("dbKilde");
            source.DatabaseName = sourceFile;
            source.ReadOnly = true;
            source.Open();
            TDAODatabase target("dbTarget");
            target.DatabaseName = targetFile;
            target.Open();
            target.StartTransaction();
            try {
                // Removal has to come first: incoming rows may bear the same ids as the old ones,
                // and the ids given out in the copy count from the highest id left.
                failures = RemoveLevelRows(target, level);
                const std::vector<std::string> more = CopyArchiveLevelRows(source, target, level);
                failures.insert(failures.end(), more.begin(), more.end());
                // Recorded failures do not stop the commit; the rows that could be stored are kept
                // and the list goes back to the caller. Only an exception leads to the rollback.
                target.Commit();
            } catch (...) {
                target.Rollback();
                throw;
            }
        }
        // Until this rename all changes are in Target.MDB, so a failure earlier leaves the norm
        // database untouched.
        RenameOver(targetFile, normDbFile);
    } catch (const std::exception& e) {
        fs::remove(targetFile, ec);
        if (!sourceFile.empty()) {
            fs::remove(sourceFile, ec);
        }
        if (e.what() == missing) {
            throw;
        }
        throw Exception(std::string("Indlæsning af normer kunne ikke gennemføres.\r\n") + e.what());
    }
    fs::remove(sourceFile, ec);
    return failures;
}

} // namespace kv
