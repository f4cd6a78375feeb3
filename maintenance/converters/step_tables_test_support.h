// The tables each step changes, and those whose layout differs between the step's generations
// although the step leaves them alone (the layout checks' expected differences).
#pragma once

#include <set>
#include <string>

namespace kv::upg::test {

// Table-name sets for the layout checks, which hold a converted database's layout against its
// layout before the step and a fresh one. A step's first set names tables whose columns it alters,
// and its Not set those it leaves alone although the generations differ. Joined merges sets where
// several steps count together. Tables where only rows are updated or deleted stay out, such as
// M_HUSDYRGDNHAEND in Upg16.
inline const std::set<std::string> Upg16s = {"M_STDBEHANDLING", "M_STDMARKFORBRUG", "M_MARKFORBRUG",
                                             "M_DELMARKAAR",    "M_HUSDYRHOLD",     "M_GDNLAGER",
                                             "M_NAVNLISTE",     "M_EJENDOMAAR",     "M_BEHANDLING"};
// Used for the property and the norm run of Upg16 alike.
inline const std::set<std::string> NotUpg16s = {"M_HUSDYRPRODPARAM", "M_MODTAGETGDNTYPE", "M_RAPPORTER",
                                                "M_NMODELNIVEAU"};
// M_HUSDYRGDNHAEND and M_MARKAFGR are missing because Upg17 rewrites their values but not their
// columns.
inline const std::set<std::string> Upg17s = {"M_EJENDOMINFO", "M_HANDGDN_PAA_EJENDOM", "M_GDNLAGER",
                                             "M_HANDGDN_REGNSKAB", "M_NAVNLISTE"};
inline const std::set<std::string> NotUpg17s = {"M_PLDBEKENDTGORELSE", "M_NH4_N_VAERDI"};
inline const std::set<std::string> Upg18s = {"M_STDAFGR",  "M_SORTER",     "M_HUSDYRHOLD", "M_AFSATGDN",
                                             "M_MARKAFGR", "M_EJENDOMAAR", "M_MARK"};
// Generation 6 lacks the plant-protection tables, adds the directorate crops and carries the
// livestock norms, types and rules anew.
inline const std::set<std::string> NotUpg18s = {
    "M_ADDVIRK",       "M_ADMPARTNERE",    "M_AFGRKOND",
    "M_AFGRPLAN",      "M_AFGRSKINT",      "M_AFGRUDB",
    "M_ANERKENDELSER", "M_BEKBEHOV",       "M_BETYDN",
    "M_BETYDN_EVAL",   "M_BLANDING",       "M_DAGUDVIKL",
    "M_DIREKTORATART", "M_DOSEPLET",       "M_DOSESORTFAKT",
    "M_DOSESYG",       "M_EFTERAARBETYDN", "M_EFTERAARBETYDN_EVAL",
    "M_FORHANDLER",    "M_GRONVEJL",       "M_HUSDYRPRODPARAM",
    "M_HUSDYRTYPE",    "M_INTERVAL",       "M_JORDMIDDELANV",
    "M_KARAKTERSKALA", "M_KLIMAFAKT",      "M_MARKREG",
    "M_MEDSTRATEGI",   "M_MIDDEL",         "M_MIDDELAFGR",
    "M_MIDDELRS",      "M_MIDPROB",        "M_PCPPARM",
    "M_PLETMODEL",     "M_PROBTYP",        "M_REGLER",
    "M_RISSIK",        "M_SAATID",         "M_SKADMODEL",
    "M_SORTSEGENSKAB", "M_SORTSINDEKS",    "M_SORTSKARAK",
    "M_SORTSLISTE",    "M_SPRTMETODE",     "M_SPRTTEKNIK",
    "M_SPRTTID",       "M_STRREL",         "M_SYGDAGREG",
    "M_SYGMODEL",      "M_SYGOPTAELL",     "M_TANKBLANDINGER",
    "M_TANKBLANDSYG",  "M_UDENSTRATEGI",   "M_UDVIKLFAKT",
    "M_UKRANTAL",      "M_UKRSTR",         "M_UKRSTRESSFAKT",
    "M_VEJRUKR",       "M_VIRKMIDDEL",     "M_VIRKSTOF"};
// M_NH4_N_VAERDI and M_PLDBEKENDTGORELSE come from NotUpg17s, the other five from NotUpg18s.
inline const std::set<std::string> NotUpg18sInTheNorms = {
    "M_DIREKTORATART",     "M_HUSDYRPRODPARAM", "M_HUSDYRTYPE", "M_NH4_N_VAERDI",
    "M_PLDBEKENDTGORELSE", "M_REGLER",          "M_SORTSINDEKS"};

// Every set joined.
inline std::set<std::string> Joined(std::initializer_list<std::set<std::string>> sets) {
    std::set<std::string> all;
    // A table named by several sets is kept once: Upg16s and Upg17s both hold M_GDNLAGER. An empty
    // list gives an empty set.
    for (const auto& s : sets)
        all.insert(s.begin(), s.end());
    return all;
}

} // namespace kv::upg::test
