/*
 * Holds the constant table behind the ordering dialog and the print jobs. A row's position equals
 * its Index, and callers look nodes up by position, so rows must not be moved or left out.
 * Children point to their group by index: 8 to 14 to node 7, and 16 to 22 to node 15.
 */
#include "evledger/reports/report_tree.h"

namespace kv {

const std::array<TReportNode, ReportNodeCount>& ReportNodes() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The stable/field rows share one class and are told apart by instance name and
    // variant, which is Index - 16: node 22 has variant 6. A row too many does not compile, but a
    // missing one does and leaves a zeroed node with null texts at the end.
    static const std::array<TReportNode, ReportNodeCount> nodes = {{
        {0, "Forside", -1, "TqrEvForside", "qrEvForside", -1},
        {1, "Indledning", -1, "TqrEvindledning", "qrEvindledning", -1},
        {2, "Datagrundlag og regnskabspraksis", -1, "TqrEvDatagrundlagOgRegnskabspraksis",
         "qrEvDatagrundlagOgRegnskabspraksis", -1},
        {3, "Ekstern erklæring", -1, "TqrEvEksternErklaering", "qrEvEksternErklaering", -1},
        {4, "Landmandens redegørelse", -1, "TqrEvLandmandensRedegoerelse", "qrEvLandmandensRedegoerelse", -1},
        {5, "Areal og produktion", -1, "TqrEvArealOgProduktion", "qrEvArealOgProduktion", -1},
        {6, "Tekniske anlæg", -1, "TqrTekniskeAnlaeg", "qrTekniskeAnlaeg", -1},
        {7, "Næringsstoffer  -  bedriften", -1, "", "", -1},
        {8, "N", 7, "TqrEvKvaelstofregnskab", "qrEvKvaelstofregnskab", -1},
        {9, "P", 7, "TqrFosforregnskab", "qrFosforregnskab", -1},
        {10, "K", 7, "TqrEvKaliumregnskab", "qrEvKaliumregnskab", -1},
        {11, "Mg", 7, "TqrEvMagnesiumregnskab", "qrEvMagnesiumregnskab", -1},
        {12, "S", 7, "TqrEvSvovlregnskab", "qrEvSvovlregnskab", -1},
        {13, "Cu", 7, "TqrEvKobberregnskab", "qrEvKobberregnskab", -1},
        {14, "Zn", 7, "TqrEvZinkregnskab", "qrEvZinkregnskab", -1},
        {15, "Næringsstoffer  -  stald- og markbalancer", -1, "", "", -1},
        {16, "N", 15, "TqrEvStaldOgMarkbalance", "qrEvStaldOgMarkN", 0},
        {17, "P", 15, "TqrEvStaldOgMarkbalance", "qrEvStaldOgMarkP", 1},
        {18, "K", 15, "TqrEvStaldOgMarkbalance", "qrEvStaldOgMarkK", 2},
        {19, "Mg", 15, "TqrEvStaldOgMarkbalance", "qrEvStaldOgMarkMg", 3},
        {20, "S", 15, "TqrEvStaldOgMarkbalance", "qrEvStaldOgMarkS", 4},
        {21, "Cu", 15, "TqrEvStaldOgMarkbalance", "qrEvStaldOgMarkCu", 5},
        {22, "Zn", 15, "TqrEvStaldOgMarkbalance", "qrEvStaldOgMarkZn", 6},
        {23, "Pesticider", -1, "TqrEvPesticider", "qrEvPesticider", -1},
        {24, "Energi", -1, "TqrEnergi", "qrEnergi", -1},
        {25, "Vand", -1, "TqrVand", "qrVand", -1},
        {26, "Affald", -1, "TqrAffald", "qrAffald", -1},
        {27, "Arbejdsmiljø", -1, "", "", -1},
        {28, "Natur- og kulturværdier", -1, "", "", -1},
        {29, "Posteringsliste", -1, "", "", -1},
    }};
    return nodes;
}

} // namespace kv
