// The energy section's figures.
#include "evledger/reports/energy_data.h"

namespace kv {

namespace {

// A null leaves the sum untouched, so a missing figure counts as zero.
void Add(std::array<double, ReportColumns>& to, int column, const TField& value) {
    if (!value.IsNull()) {
        to[std::size_t(column)] += value.AsFloat();
    }
}

} // namespace

// Each row does two jobs: the first row of a period column supplies the column's totals, and every
// row with a meter adds its kWh to that meter's line. A meter seen in several periods keeps one
// line with a figure per column.
void AddElectricity(TEnergyData& data, TDataSet& ds) {
    const TField& meter = ds.FieldByName("f_eed_elmaaler");
    const TField* units = ds.FindField("f_bek_antal_de_ialt");
    const TField* area = ds.FindField("f_are_dyrket_ha");
    WalkPeriodColumns(ds, [&](int column, bool first) {
        // Period totals are taken from one row only. With three meter rows that each carry 9000 MJ
        // for the period, the column gets 9000 and not 27000.
        if (first) {
            TEnergyColumn& c = data.Columns[std::size_t(column)];
            c.Start = ds.FieldByName("f_per_periode_start").AsDateTime();
            c.End = ds.FieldByName("f_per_periode_slut").AsDateTime();
            // The MJ totals are added up because AddFuel adds its own share to the same columns,
            // while the reference figures have a slot per source and are simply set.
            c.FarmMJ += ValueOrZero(ds, "f_eek_forbrug_bedrift_mj");
            c.StableMJ += ValueOrZero(ds, "f_eek_forbrug_stald_mj");
            c.FieldMJ += ValueOrZero(ds, "f_eek_forbrug_mark_mj");
            c.RefStableMJ[0] = ValueOrZero(ds, "f_eek_referencetal_stald_mj");
            c.RefFieldMJ[0] = ValueOrZero(ds, "f_eek_referencetal_mark_mj");
            // These two fields may be absent from the dataset; the base is then 0, so a reader
            // that divides by it must check first.
            c.LivestockUnits = units ? units->AsFloat() : 0.0;
            c.CultivatedHa = area ? area->AsFloat() : 0.0;
        }
        const TField& farm = ds.FieldByName("f_eed_forbrug_bedrift_kwh");
        const TField& stable = ds.FieldByName("f_eed_forbrug_stald_kwh");
        const TField& field = ds.FieldByName("f_eed_forbrug_mark_kwh");
        const std::string name = meter.AsString();
        for (TEnergyLine& l : data.Lines) {
            if (l.Source == TEnergySource::Electricity && l.Meter == name) {
                Add(l.Farm, column, farm);
                Add(l.Stable, column, stable);
                Add(l.Field, column, field);
                return;
            }
        }
        // A row without a meter starts no line, but its period totals have already been taken
        // above.
        if (meter.IsNull()) {
            return;
        }
        TEnergyLine l;
        l.Type = "El";
        l.Meter = name;
        Add(l.Farm, column, farm);
        Add(l.Stable, column, stable);
        Add(l.Field, column, field);
        l.Unit = "kWh";
        l.Source = TEnergySource::Electricity;
        // One kWh is 3.6 MJ, so 100 kWh count as 360 MJ.
        l.MJPerUnit = 3.6;
        data.Lines.push_back(std::move(l));
    });
}

// Works like AddElectricity, with the field names put together from the prefixes of the fuel area.
// Every source other than Fossil reads the straw and wood fields, so Electricity must not be
// passed. The period dates, livestock units and area are not set here; they come from
// AddElectricity alone.
void AddFuel(TEnergyData& data, TDataSet& ds, TEnergySource source, const TFuelNormLookup& norm) {
    const bool fossil = source == TEnergySource::Fossil;
    const std::string d = fossil ? "f_efd_" : "f_ehd_";
    const std::string k = fossil ? "f_efk_" : "f_ehk_";
    const std::size_t s = std::size_t(source);
    WalkPeriodColumns(ds, [&](int column, bool first) {
        if (first) {
            TEnergyColumn& c = data.Columns[std::size_t(column)];
            c.FarmMJ += ValueOrZero(ds, (k + "forbrug_bedrift_mj").c_str());
            c.StableMJ += ValueOrZero(ds, (k + "forbrug_stald_mj").c_str());
            c.FieldMJ += ValueOrZero(ds, (k + "forbrug_mark_mj").c_str());
            // The enum value is the slot: 1 for fossil, 2 for straw and wood.
            c.RefStableMJ[s] = ValueOrZero(ds, (k + "referencetal_stald_mj").c_str());
            c.RefFieldMJ[s] = ValueOrZero(ds, (k + "referencetal_mark_mj").c_str());
        }
        const TField& id = ds.FieldByName(d + "bra_id");
        if (id.IsNull()) {
            return; // the period's own row without lines
        }
        const TFuelNorm fuel = norm(id.Value());
        const TField& farm = ds.FieldByName(d + "forbrug_bedrift");
        const TField& stable = ds.FieldByName(d + "forbrug_stald");
        const TField& field = ds.FieldByName(d + "forbrug_mark");
        for (TEnergyLine& l : data.Lines) {
            // Lines are matched by name and unit, not by id. Two ids with the same name and unit
            // share a line, which keeps the factor of the first; the same fuel in another unit
            // gets its own line, as the amounts cannot be added.
            if (l.Source == source && l.Type == fuel.Name && l.Unit == fuel.Unit) {
                Add(l.Farm, column, farm);
                Add(l.Stable, column, stable);
                Add(l.Field, column, field);
                return;
            }
        }
        // A fuel the norms do not know is not listed; the period's totals still count it.
        if (fuel.Name.empty()) {
            return;
        }
        TEnergyLine l;
        l.Type = fuel.Name;
        Add(l.Farm, column, farm);
        Add(l.Stable, column, stable);
        Add(l.Field, column, field);
        l.Unit = fuel.Unit;
        l.Source = source;
        l.MJPerUnit = fuel.Factor;
        data.Lines.push_back(std::move(l));
    });
}

// Each line is compared with the first line of every group, which always exists because a group is
// created with one index in it. Types El, Diesel, El give the groups {0, 2} and {1}. The indexes
// hold only as long as Lines keeps its order.
std::vector<std::vector<std::size_t>> GroupByType(const TEnergyData& data) {
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < data.Lines.size(); ++i) {
        bool placed = false;
        for (auto& g : groups) {
            if (data.Lines[g.front()].Type == data.Lines[i].Type) {
                g.push_back(i);
                placed = true;
                break;
            }
        }
        if (!placed) {
            groups.push_back({i});
        }
    }
    return groups;
}

} // namespace kv
