// The host's own table of the record layouts it writes for a report library, kept apart from
// the library's headers so that a test compares two independent readings of the layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::kvhost {

enum class FieldType { Int32, Real, Date, Text, Bool };

// What a field holds at its widest: a text as many characters as the column the host fills it
// from, a figure the largest a holding's record reaches in its unit. Keys, codes, years, dates,
// flags and the values a form tests against a bound go over as the host has them.
enum class Widest {
    AsHandedOver,
    Name,     // names, addresses, towns: 30 characters
    Phone,    // 12 characters
    SeNumber, // 10 characters
    Hectares,
    KgNutrient,    // a holding's kilograms of nitrogen (or P, K) in a year
    KgPerHectare,  // norms, needs, prognoses; also per livestock unit
    KgPerTonne,    // the contents of manure
    EventNutrient, // the nutrients of one manure event: a load's kilograms or a tonne's analysis
    PerCent,
    PerCentHundredths,
    LivestockUnits,
    Tonnes,
    CubicMetres,
    Animals,
    Ratio, // factors and livestock units per hectare
    TreatmentIndex,
    Yield, // per hectare, in hkg or feed units
    Months,
};

struct HostField {
    const char* name;
    int offset;
    FieldType type;
    Widest widest = Widest::AsHandedOver;
    // A figure the form also tests against a bound (a store counts while its factor is not
    // negative): a test takes it at its largest but never negative or missing.
    bool bounded = false;
};

// The most characters a text of the kind holds; 0 for the rest.
int WidestCharacters(Widest kind);
// The largest figure of the kind as a fixture writes it ("9999.99" hectares); "" for the rest.
std::string LargestFigure(Widest kind);

struct HostLayout {
    const char* dataSet;
    int size;
    std::vector<HostField> fields;
};

// Every data set the host can lay out.
const std::vector<HostLayout>& HostLayouts();
// nullptr when the host has no layout for the data set (the name before the first blank).
const HostLayout* FindLayout(const std::string& dataSet);
const HostField* FindField(const HostLayout& layout, const std::string& name);
int FieldWidth(FieldType type);

} // namespace kv::kvhost
