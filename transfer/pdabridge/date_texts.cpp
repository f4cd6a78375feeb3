// The date texts of the handheld import.
#include "transfer/pdabridge/date_texts.h"

namespace kv {

std::string DatoTekst(const TDateRec& date) {
    return std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year);
}

} // namespace kv
