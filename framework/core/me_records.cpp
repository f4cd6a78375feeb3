// Comparing, copying and the ini sections of the current user and member records.
#include "framework/core/me_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "datalayer/general/missing_values.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"

namespace kv {

namespace {

// The keys of each section in their order, each named as its field; a number has its default.
// clang-format off
#define KV_BRUGER_KEYS(TEXT, INT)                                                                            \
    TEXT(initialer) TEXT(brugernavn) TEXT(defaultmedlem) TEXT(defaultniveau) TEXT(brugertype)                \
    TEXT(listeoption) INT(skalering, 100) TEXT(normsymboler) TEXT(toolbar) TEXT(redig30)
#define KV_MEDLEM_KEYS(TEXT, INT)                                                                            \
    TEXT(medlemnummer) TEXT(titel) TEXT(navn) TEXT(satitel) TEXT(sanavn) TEXT(adresse1) TEXT(adresse2)       \
    TEXT(adresse3) INT(postnr, MissingInt) TEXT(by) TEXT(telefonnr1) TEXT(telefonnr2) TEXT(faxnummer)        \
    TEXT(email) TEXT(senummer) TEXT(redigeretaf) TEXT(redig30) TEXT(kreds_nr) INT(plan_nr, MissingInt)       \
    TEXT(okon_nr)
// clang-format on

// The visits of a section's keys: each field of one record (to write or read it) or of two (to
// compare them).
#define KV_VISIT_TEXT(field) v.Text(#field, r.field...);
#define KV_VISIT_INT(field, def) v.Int(#field, def, r.field...);

template <class Visitor, class... Records> void VisitBruger(Visitor&& v, Records&... r) {
    KV_BRUGER_KEYS(KV_VISIT_TEXT, KV_VISIT_INT)
}

template <class Visitor, class... Records> void VisitMedlem(Visitor&& v, Records&... r) {
    KV_MEDLEM_KEYS(KV_VISIT_TEXT, KV_VISIT_INT)
}

class SectionWriter {
public:
    SectionWriter(TIniFile& ini, const char* section, bool toOem)
        : ini_(ini), section_(section), toOem_(toOem) {}

    template <std::size_t N> void Text(const char* key, const char (&field)[N]) {
        std::string text(field, strnlen(field, N));
        if (toOem_ && !text.empty()) {
            text = Cp1252ToCp850(text);
        }
        ini_.WriteRaw(section_, key, text);
    }
    void Int(const char* key, int32_t /*def*/, const int32_t& value) {
        ini_.WriteInteger(section_, key, value);
    }

private:
    TIniFile& ini_;
    const char* section_;
    bool toOem_;
};

class SectionReader {
public:
    SectionReader(const TIniFile& ini, const char* section) : ini_(ini), section_(section) {}

    template <std::size_t N> void Text(const char* key, char (&field)[N]) {
        const std::string text = ini_.ReadRaw(section_, key, "");
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }
    void Int(const char* key, int32_t def, int32_t& value) { value = ini_.ReadInteger(section_, key, def); }

private:
    const TIniFile& ini_;
    const char* section_;
};

// Two records' fields, byte for byte.
class FieldComparer {
public:
    template <std::size_t N> void Text(const char*, const char (&a)[N], const char (&b)[N]) {
        same = same && std::memcmp(a, b, N) == 0;
    }
    void Int(const char*, int32_t, const int32_t& a, const int32_t& b) { same = same && a == b; }

    bool same = true;
};

} // namespace

bool TMEBruger::Equals(const TMEBruger& other) const {
    FieldComparer comparer;
    VisitBruger(comparer, *this, other);
    return comparer.same;
}

void TMEBruger::Assign(const TMEBruger& source) {
    *this = source;
}

void TMEBruger::WriteIni(TIniFile& ini, bool toOem) const {
    VisitBruger(SectionWriter(ini, "BRUGER", toOem), *this);
}

void TMEBruger::ReadIni(const TIniFile& ini) {
    VisitBruger(SectionReader(ini, "BRUGER"), *this);
}

bool TMEMedlem::Equals(const TMEMedlem& other) const {
    FieldComparer comparer;
    VisitMedlem(comparer, *this, other);
    return comparer.same && CompareTimestamp(optid, other.optid) == 0;
}

void TMEMedlem::Assign(const TMEMedlem& source) {
    *this = source;
}

void TMEMedlem::WriteIni(TIniFile& ini, bool toOem) const {
    VisitMedlem(SectionWriter(ini, "MEDLEM", toOem), *this);
}

void TMEMedlem::ReadIni(const TIniFile& ini) {
    VisitMedlem(SectionReader(ini, "MEDLEM"), *this);
}

bool ValidUserInitials(const std::string& initials) {
    if (initials.empty() || initials.size() > 3)
        return false;
    // Letters a-z and A-Z, the Danish æ ø å Æ Ø Å (Windows-1252) and digits, whatever the locale.
    static constexpr std::string_view danish = "\xE6\xF8\xE5\xC6\xD8\xC5";
    for (const char c : initials)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              danish.find(c) != std::string_view::npos))
            return false;
    return true;
}

} // namespace kv
