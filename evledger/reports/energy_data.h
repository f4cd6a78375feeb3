// The energy section's figures: per period column the MJ totals, the reference figures and the
// bases, and the consumption lines per electricity meter and per fuel in the registered unit.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "evledger/reports/period_columns.h"
#include "platform/date_time.h"

namespace kv {

enum class TEnergySource { Electricity = 0, Fossil = 1, StrawWood = 2 };

struct TEnergyColumn {
    TDateTime Start = 0; // 0: the column has no period
    TDateTime End = 0;
    double FarmMJ = 0, StableMJ = 0, FieldMJ = 0;
    std::array<double, 3> RefStableMJ{}; // by source
    std::array<double, 3> RefFieldMJ{};
    double LivestockUnits = 0;
    double CultivatedHa = 0;
};

struct TEnergyLine {
    std::string Type; // "El", or the fuel's name
    std::string Meter;
    std::array<double, ReportColumns> Farm{}, Stable{}, Field{};
    std::string Unit;
    TEnergySource Source = TEnergySource::Electricity;
    double MJPerUnit = 0;
};

struct TEnergyData {
    std::array<TEnergyColumn, ReportColumns> Columns;
    std::vector<TEnergyLine> Lines; // in order of first appearance
};

struct TFuelNorm {
    std::string Name;
    double Factor = 0;
    std::string Unit;
};
// The fuel's norm row by its id; an empty name when there is none.
using TFuelNormLookup = std::function<TFuelNorm(const Variant& fuelId)>;

// The electricity meter lines with the period's electricity totals, livestock units and
// cultivated area; the dataset open, filtered and newest period first.
void AddElectricity(TEnergyData& data, TDataSet& electricity);
// The fuel lines of one fuel area (fossil: fields f_efd_ and f_efk_; straw and wood: f_ehd_ and
// f_ehk_) with the area's period totals.
void AddFuel(TEnergyData& data, TDataSet& fuel, TEnergySource source, const TFuelNormLookup& norm);

// The lines grouped by type in order of first appearance: the indexes of the lines of each type.
std::vector<std::vector<std::size_t>> GroupByType(const TEnergyData& data);

} // namespace kv
