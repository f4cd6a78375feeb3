// The type names of the tidy-up's report lines.
#include "maintenance/tidyup/tidy_names.h"

#include <array>
#include <utility>

#include "framework/core/translate.h"

namespace kv {

// Turns type numbers into translated names for the report lines. Manure event types run from 0
// without gaps, so the number is the index into the table; consumption types have gaps and are
// searched for by number. A number outside the tables gives the empty text, so a report line can
// still be written.
std::string ManureEventTypeName(int32_t type) {
    static constexpr std::array<const char*, 8> Names{
        "¤3 Normproduktion", "¤3 htModtagelse", "¤3 EkstraTilledning", "¤3 Fordeling",
        "¤3 Afgivelse",      "¤3 StartIndhold", "¤3 Analyse",          "¤3 Græsning"};
    if (type < 0 || type >= static_cast<int32_t>(Names.size()))
        return "";
    return Translate(Names[static_cast<size_t>(type)]);
}

std::string ConsumptionTypeName(int32_t type) {
    // The size must match the list: with fewer entries than 29 the rest would be number 0 with a
    // null name, and type 0 would find it.
    static constexpr std::array<std::pair<int32_t, const char*>, 29> Names{{
        {5, "¤3 Egen jordbehandling"},   {10, "¤3 Jordbehandling"},      {15, "¤3 Såning"},
        {20, "¤3 Udsæd"},                {25, "¤3 Gødskning"},           {30, "¤3 Handelsgødning"},
        {35, "¤3 Egen såning"},          {40, "¤3 Husdyrgødning"},       {45, "¤3 Plantebeskyttelse"},
        {50, "¤3 Ukrudt"},               {55, "¤3 Egen gødskning"},      {60, "¤3 Skadedyr"},
        {65, "¤3 Egen plantebeskyttelse"}, {70, "¤3 Sygdomme"},          {75, "¤3 Egen høst"},
        {80, "¤3 Vækstregulering"},      {85, "¤3 Andet markarbejde"},   {90, "¤3 Høst"},
        {95, "¤3 Skovarbejde"},          {100, "¤3 Udbytte"},            {105, "¤3 Anden maskine"},
        {110, "¤3 Andet"},               {115, "¤3 Staldarbejde"},       {120, "¤3 Ejendomsarbejde"},
        {125, "¤3 Andet arbejde"},       {1000, "¤3 Hjælpestof"},        {1001, "¤3 Maskine"},
        {1002, "¤3 _E{EgenMaskine}"},    {1003, "¤3 _N{StationsMaskine}"},
    }};
    // Type 40 finds "¤3 Husdyrgødning"; 12 lies between two entries and falls through to the empty
    // text.
    for (const auto& [number, name] : Names)
        if (number == type)
            return Translate(name);
    return "";
}

} // namespace kv
