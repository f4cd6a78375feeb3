// What sets the three yearly editions of the Skema B1 receipts apart: one row per plan period.
#pragma once

#include "platform/date_time.h"

#include <string>

namespace kv::reports {

struct SkemaB1Edition {
    const char* library;
    TDateTime validFrom;
    TDateTime validTo;          // 1 January 1901: open
    bool readsOmitted;          // Udeladt1 and Udeladt2 leave a delivery out (and sort it)
    bool utilisationOnReceipts; // the front page and the receipts print the utilisation value
    bool keepsPrintedPairs;     // a list of printed pairs, emptied after each run
    bool viaGrazing;            // column 159 and the split of a pair by ViaGraessendeDyr
    bool cessationBox;
    const char* cessationTitle;
    const char* cessationDateRubric;
    const char* cessationSeRubric;
    const char* numberLabel;     // user's and recipient's number on the address blocks
    const char* recipientNumber; // the recipient's number on the receipt
    const char* numberColumn;    // the front page's column head
    const char* utilisationRubric;
    const char* period; // front page and receipts
    const char* detailPeriod;
    const char* noStoreReceiptType; // the manure type on a receipt line without a store
};

const SkemaB1Edition& SkemaB1Edition2002();
const SkemaB1Edition& SkemaB1Edition2003();
const SkemaB1Edition& SkemaB1Edition2004();

} // namespace kv::reports
