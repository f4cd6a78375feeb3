// Comparing, copying and the ini sections of the current user and member records.
#include "framework/core/me_records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "datalayer/general/missing_values.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"

namespace kv {

namespace {

template <std::size_t N> bool SameField(const char (&a)[N], const char (&b)[N]) {
    return std::memcmp(a, b, N) == 0;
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
    void Int(const char* key, const int32_t& value, int32_t /*def*/) {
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
    void Int(const char* key, int32_t& value, int32_t def) { value = ini_.ReadInteger(section_, key, def); }

private:
    const TIniFile& ini_;
    const char* section_;
};

// The keys of each section in their order; Record is const for writing.
template <class Record, class Visitor> void VisitBruger(Record& r, Visitor&& v) {
    v.Text("initialer", r.initialer);
    v.Text("brugernavn", r.brugernavn);
    v.Text("defaultmedlem", r.defaultmedlem);
    v.Text("defaultniveau", r.defaultniveau);
    v.Text("brugertype", r.brugertype);
    v.Text("listeoption", r.listeoption);
    v.Int("skalering", r.skalering, 100);
    v.Text("normsymboler", r.normsymboler);
    v.Text("toolbar", r.toolbar);
    v.Text("redig30", r.redig30);
}

template <class Record, class Visitor> void VisitMedlem(Record& r, Visitor&& v) {
    v.Text("medlemnummer", r.medlemnummer);
    v.Text("titel", r.titel);
    v.Text("navn", r.navn);
    v.Text("satitel", r.satitel);
    v.Text("sanavn", r.sanavn);
    v.Text("adresse1", r.adresse1);
    v.Text("adresse2", r.adresse2);
    v.Text("adresse3", r.adresse3);
    v.Int("postnr", r.postnr, MissingInt);
    v.Text("by", r.by);
    v.Text("telefonnr1", r.telefonnr1);
    v.Text("telefonnr2", r.telefonnr2);
    v.Text("faxnummer", r.faxnummer);
    v.Text("email", r.email);
    v.Text("senummer", r.senummer);
    v.Text("redigeretaf", r.redigeretaf);
    v.Text("redig30", r.redig30);
    v.Text("kreds_nr", r.kreds_nr);
    v.Int("plan_nr", r.plan_nr, MissingInt);
    v.Text("okon_nr", r.okon_nr);
}

} // namespace

bool TMEBruger::Equals(const TMEBruger& other) const {
    return SameField(initialer, other.initialer) && SameField(brugernavn, other.brugernavn) &&
           SameField(defaultmedlem, other.defaultmedlem) && SameField(defaultniveau, other.defaultniveau) &&
           SameField(brugertype, other.brugertype) && SameField(listeoption, other.listeoption) &&
           skalering == other.skalering && SameField(normsymboler, other.normsymboler) &&
           SameField(toolbar, other.toolbar) && SameField(redig30, other.redig30);
}

void TMEBruger::Assign(const TMEBruger& source) {
    *this = source;
}

void TMEBruger::WriteIni(TIniFile& ini, bool toOem) const {
    VisitBruger(*this, SectionWriter(ini, "BRUGER", toOem));
}

void TMEBruger::ReadIni(const TIniFile& ini) {
    VisitBruger(*this, SectionReader(ini, "BRUGER"));
}

bool TMEMedlem::Equals(const TMEMedlem& other) const {
    return SameField(medlemnummer, other.medlemnummer) && SameField(titel, other.titel) &&
           SameField(navn, other.navn) && SameField(satitel, other.satitel) &&
           SameField(sanavn, other.sanavn) && SameField(adresse1, other.adresse1) &&
           SameField(adresse2, other.adresse2) && SameField(adresse3, other.adresse3) &&
           postnr == other.postnr && SameField(by, other.by) && SameField(telefonnr1, other.telefonnr1) &&
           SameField(telefonnr2, other.telefonnr2) && SameField(faxnummer, other.faxnummer) &&
           SameField(email, other.email) && SameField(senummer, other.senummer) &&
           SameField(redigeretaf, other.redigeretaf) && CompareTimestamp(optid, other.optid) == 0 &&
           SameField(redig30, other.redig30) && SameField(kreds_nr, other.kreds_nr) &&
           plan_nr == other.plan_nr && SameField(okon_nr, other.okon_nr);
}

void TMEMedlem::Assign(const TMEMedlem& source) {
    *this = source;
}

void TMEMedlem::WriteIni(TIniFile& ini, bool toOem) const {
    VisitMedlem(*this, SectionWriter(ini, "MEDLEM", toOem));
}

void TMEMedlem::ReadIni(const TIniFile& ini) {
    VisitMedlem(*this, SectionReader(ini, "MEDLEM"));
}

} // namespace kv
