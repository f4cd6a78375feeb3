// The closed norms the norm extraction reads: units, fixed texts and standard yields of
// Lnorm.xml (written by the handheld library as Windows-1252 under an ISO-8859-1 declaration),
// each in a filtered in-memory table.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dataset/client_data_set.h"

namespace kv::pocksync {

class TClosedNorms {
public:
    TClosedNorms();

    // Units with ENHANVTIL = 1: ID, BETEGNELSE, BASISENHED_ID, FAKTOR, ENHANVTIL.
    TClientDataSet cdEnheder{"cdEnheder"};
    // Fixed texts of group 5: TEKSTGRUPPE, TEKSTNR, TEKST.
    TClientDataSet cdFasteTekster{"cdFasteTekster"};
    // Yield types valid after 1979 and open or ending after 1999; the day numbers are the
    // file's, an absent SLUTTID (NULL) an open end like 0.
    TClientDataSet cdStdUdbytter{"StdUdbytter.xml"};

    // Fills and opens the three tables from the file, each filtered by its own filter above;
    // raises EKvUtilError naming the file and
    // what is wrong (missing, not the closed-norm document, a number that does not read), the
    // tables then closed.
    void Load(const std::filesystem::path& lnormXml);
    void Close();
};

} // namespace kv::pocksync
