// The production-branch import from the economy program.
#include "datalayer/normbuffers/production_branches.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/general/int_list.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "platform/code_page.h"
#include "platform/number_text.h"

namespace kv {

// One binding for the process: the loader fills it and the calls here read it.
TZuvurozaBinding& ZuvurozaBinding() {
    static TZuvurozaBinding binding;
    return binding;
}

// Tells only that the library is open. A single entry may still be missing, which
// CallFindProdgrene tests for itself.
bool IsZuvurozaLoaded() {
    return ZuvurozaBinding().LibHandle != nullptr;
}

int32_t CallFindProdgrene(int32_t memberNo, char* buffer, int32_t bufSize, int32_t& count) {
    const TFindProdgreneEntry entry = ZuvurozaBinding().FindProdgreneEntry();
    if (entry == nullptr)
        throw EKvKanIkkeKaldes("OX_FindProdgrene", "ZUVUROZA.DLL");
    return entry(memberNo, buffer, bufSize, &count);
}

TProdGrenBuf::TProdGrenBuf() : TKvBuffer(sizeof(TProdGrenEntry), "PGB", 1) {}

const TProdGrenEntry& TProdGrenBuf::GetEntry(int32_t index) {
    // Indexes start at 1, as in the buffer itself.
    if (index < 1 || index > RecCount())
        throw EKvMissingData("TProdGrenBuf indexeret uden for lovligt område");
    return *static_cast<const TProdGrenEntry*>(GetRecPtr(index));
}

void TProdGrenBuf::LoadFromFile(const std::string& fileName) {
    // Loading appends, so rows from an earlier file must go first.
    Clear();
    TBinFile file(fileName);
    file.OpenRead();
    LoadFromBinFile(file);
    file.CloseRead();
}

void TDBBProduktionsgrene::ReadNormRef(TNormRef& ref, const void* recPtr) {
    const auto* r = static_cast<const fr::TRec_M_PRODUKTIONSGRENE*>(recPtr);
    ref.NormNr = r->PDG_PRODNR;
    ref.PartNr = 0;
    ref.Niveau = r->PDG_NIVEAU[0];
    ref.Kilde = FieldText(r->PDG_KILDE);
}

void TDBBProduktionsgrene::ReadODBCRows(const std::string& where, int32_t delta) {
    // The ordinary rows come first, because the import deletes the own ones among them and skips
    // numbers the others already use.
    TDBBMonNorm::ReadODBCRows(where, delta);
    const TNormEnv& env = NormEnv();
    // Both the current level and the user's own level must be E; a user of another level working
    // at E gets the rows as read.
    if (env.BatchMode || GetNiveau() != 'E' || env.UserLevel != 'E' || !IsZuvurozaLoaded())
        return;
    ImportBranches();
}

void TDBBProduktionsgrene::ImportBranches() {
    const std::string memberNo = NormEnv().MemberNo.substr(0, 8);
    char buffer[256] = {};
    int32_t count = 0;
    try {
        CallFindProdgrene(StrToInt(memberNo), buffer, 255, count);
    } catch (const std::exception&) {
        // When the member number is no integer or the entry cannot be called, the own rows stay as
        // read.
        return;
    }
    // The first byte is the name's length. It is read unsigned because char may be signed, which
    // would turn 200 into -56.
    const auto length = static_cast<uint8_t>(buffer[0]);
    // The name starts at buffer[1], so a length of 12 takes bytes 1 to 12. The limit of 254 keeps
    // the read inside the buffer whatever length is reported.
    const std::string fileName = Cp1252ToUtf8(std::string_view(buffer + 1, std::min<size_t>(length, 254)));
    TProdGrenBuf branches;
    try {
        branches.LoadFromFile(fileName);
    } catch (const std::exception&) {
        // A file that cannot be read counts as having no branches. With a reported count above 0
        // the check below then throws; with 0 the import goes on and the own rows are deleted
        // without replacement.
        branches.Clear();
    }
    // The file is checked before anything changes: a file with fewer branches than reported
    // leaves the own rows as they are.
    if (count > branches.RecCount())
        throw EKvMissingData("TProdGrenBuf indexeret uden for lovligt område");
    // The own rows are replaced in one transaction: a failed write leaves the database as it was
    // (the transaction rolls back as it goes), and the failed load empties the buffer, so its next
    // use reads it again.
    TODBCTransaction transaction(**GetConnVar());
    ReplaceOwnRows(branches, count, memberNo);
    if (transaction.Active() && !transaction.Commit())
        throw EKvFatalErr("TDBBProduktionsgrene: de egne produktionsgrene kunne ikke gemmes");
}

// Deletes the own rows, then inserts the reported branches whose numbers are free. The caller must
// have checked count against the branches and opened the transaction, since a failure part way is
// only thrown from here.
void TDBBProduktionsgrene::ReplaceOwnRows(TProdGrenBuf& branches, int32_t count, const std::string& memberNo) {
    using TRec = fr::TRec_M_PRODUKTIONSGRENE;
    // Runs backwards, so a deletion does not shift the rows still to be visited.
    for (int32_t i = RecCount(); i >= 1; --i) {
        TRec r;
        Get(i, &r);
        if (r.PDG_NIVEAU[0] == 'E' && !Delete(i))
            throw EKvFatalErr("TDBBProduktionsgrene: kunne ikke slette egne produktionsgrene");
    }
    // Gathered after the deletion, so it holds the numbers of the remaining rows only and an old
    // own row does not block its own replacement.
    std::vector<int32_t> present;
    for (int32_t i = 1; i <= RecCount(); ++i)
        present.push_back(static_cast<const TRec*>(GetRecPtr(i))->PDG_PRODNR);
    // One record serves all inserts: level, source, initials and time are set once, and only
    // number and text change in the loop.
    TRec row;
    InitRec(&row);
    row.PDG_OPTID = GetNowTimestamp();
    PutFieldText(row.PDG_REDIGERETAF, NormEnv().UserInitials);
    PutFieldText(row.PDG_NIVEAU, "E");
    PutFieldText(row.PDG_KILDE, memberNo);
    for (int32_t i = 1; i <= count; ++i) {
        const TProdGrenEntry& e = branches.GetEntry(i);
        // Only numbers from 100 to 5899 not yet present are taken. If 120 is already there, a
        // report of 99, 120, 130, 130 inserts just one row, 130.
        if (e.Number < 100 || e.Number > 5899 || std::find(present.begin(), present.end(), e.Number) != present.end())
            continue;
        // A branch reported twice is inserted once.
        present.push_back(e.Number);
        // The smallest of three limits: the length the file states, the 35 bytes its record holds,
        // and the column less its closing zero.
        const size_t n = std::min<size_t>({e.TextLength, sizeof e.Text, sizeof row.PDG_PRODTEKST - 1});
        // Cleared for each branch, or a short text would keep the end of the longer one before it.
        std::memset(row.PDG_PRODTEKST, 0, sizeof row.PDG_PRODTEKST);
        std::memcpy(row.PDG_PRODTEKST, e.Text, n);
        row.PDG_PRODNR = e.Number;
        if (!Insert(&row))
            throw EKvFatalErr("TDBBProduktionsgrene: kunne ikke indsætte produktionsgren " + IntToStr(e.Number));
    }
}

} // namespace kv
