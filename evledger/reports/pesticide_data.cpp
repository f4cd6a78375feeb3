// The pesticide section's figures.
#include "evledger/reports/pesticide_data.h"

#include "platform/number_text.h"

namespace kv {

// A NULL type is answered before AsInt is called, and gets the same 0 as a type the switch does
// not list.
int ProductCategory(const Variant& typeId) {
    if (typeId.IsNull()) {
        return 0;
    }
    switch (typeId.AsInt()) {
    case 272:
        return 1;
    case 279:
        return 2;
    case 280:
        return 3;
    case 281:
    case 282:
        return 4;
    default:
        return 0;
    }
}

// With "" and "b" the result is "b", without a stray comma; with both empty it is empty.
std::string HazardClassText(const std::string& first, const std::string& second) {
    if (!first.empty() && !second.empty()) {
        return first + ", " + second;
    }
    return first.empty() ? second : first;
}

std::string ProductUnitText(const std::string& unit) {
    return unit == "tablet" ? "tabl." : unit;
}

TPesticideData ReadPesticideData(TDataSet& ds, int currentPeriodId, const TProductNormLookup& norm) {
    TPesticideData data;
    // The walk moves ds, and the callback reads whatever row it stands on. The column's totals
    // come from the row that opens it, before the product checks, so a period without products
    // still gets its totals.
    WalkPeriodColumns(ds, [&](int column, bool first) {
        if (first) {
            // The walk stops before a fourth period, so column stays within the array.
            TPesticideColumn& c = data.Columns[std::size_t(column)];
            c.PeriodId = int(ds.FieldByName("f_per_id").AsInteger());
            c.Start = ds.FieldByName("f_per_periode_start").AsDateTime();
            c.End = ds.FieldByName("f_per_periode_slut").AsDateTime();
            c.KgTotal = ValueOrZero(ds, "f_pak_kg_aktivstof_ialt");
            c.KgPerHa = ValueOrZero(ds, "f_pak_kg_aktivstof_gns_pr_ha");
            c.RefKgPerHa = ValueOrZero(ds, "f_pas_referencetal_aktivstof");
        }
        const TField& product = ds.FieldByName("f_pad_spr_id");
        // Rows of other periods, and rows without a product, add nothing to the product list.
        if (ds.FieldByName("f_per_id").AsInteger() != currentPeriodId || product.IsNull()) {
            return;
        }
        const std::optional<TProductNorm> p = norm(product.Value());
        // An id the lookup does not know becomes an empty norm, so its amount is still counted,
        // under an empty name.
        const TProductNorm n = p ? *p : TProductNorm{};
        const double amount = ValueOrZero(ds, "f_pad_forbrugt_paa_bedrift");
        for (TPesticideProduct& known : data.Products) {
            // Products are matched by name, not id: two ids of one name with 2.5 and 1.5 become
            // one entry of 4. Unit, category and hazard class stay those of the first row.
            if (known.Name == n.Name) {
                known.Amount[std::size_t(column)] += amount;
                return;
            }
        }
        TPesticideProduct added;
        added.Name = n.Name;
        added.Amount[std::size_t(column)] = amount;
        added.Unit = n.Unit;
        added.Category = ProductCategory(n.TypeId);
        added.HazardClass = HazardClassText(n.HazardClass1, n.HazardClass2);
        data.Products.push_back(std::move(added));
    });
    return data;
}

std::string IndexText(const TField& value, const FormatSettings& fs) {
    // The test is for exactly 0; a small value such as 0.001 still goes on to be formatted.
    if (value.IsNull() || value.AsFloat() == 0) {
        return {};
    }
    return FormatNumber(value.AsFloat(), 2, fs);
}

// Reads the first row only. With no rows every text stays empty.
TIndexColumn ReadIndexColumn(TDataSet& ds, const TGlyphosateTarget& target, const FormatSettings& fs) {
    TIndexColumn c;
    ds.First();
    if (ds.Eof()) {
        return c;
    }
    // Reads from the row ds stands on, so ds must not move until the column is filled.
    auto text = [&](const char* field) { return IndexText(ds.FieldByName(field), fs); };
    c.StartText = DateToStr(ds.FieldByName("f_per_periode_start").AsDateTime(), fs);
    c.EndText = DateToStr(ds.FieldByName("f_per_periode_slut").AsDateTime(), fs);
    const char* const bi[] = {"f_pbk_sumBI_ukrudt",    "f_pbk_sumBI_sygdomme",  "f_pbk_sumBI_skadedyr",
                              "f_pbk_sumBI_vaekstreg", "f_pbk_BI_ialt_Bedrift", "f_pbd_kvik_BI",
                              "f_pbk_sumBI_incl_Kvik"};
    // Runs parallel to bi, index for index. The null at 5 marks the glyphosate row, whose target
    // is looked up by a norm id after the loop.
    const char* const goal[] = {"f_pbk_sumMaal_ukrudt",    "f_pbk_sumMaal_sygdomme",
                                "f_pbk_sumMaal_skadedyr",  "f_pbk_sumMaal_vaekstreg",
                                "f_pbk_Maal_ialt_Bedrift", nullptr,
                                "f_pbk_sumMaal_incl_Kvik"};
    for (std::size_t i = 0; i < 7; ++i) {
        c.BI[i] = text(bi[i]);
        if (goal[i]) {
            c.Target[i] = text(goal[i]);
        }
    }
    // The glyphosate target always shows two decimals; one the norms do not know stays empty.
    const std::optional<double> glyphosate = target(ds.FieldByName("f_pbd_kvik_Maal_id").Value());
    // A known target of 0 is printed here, where text() would have left it empty.
    c.Target[5] = glyphosate ? FormatNumber(*glyphosate, 2, fs) : std::string();
    c.Ratio = text("f_pbk_BI_forhold_Maal");
    const TField& area = ds.FieldByName("f_pbk_samlet_areal_bedrift_ha");
    c.Area = area.IsNull() || area.AsFloat() == 0 ? std::string() : FormatNumber(area.AsFloat(), 2, fs);
    c.WildOat = text("f_pbd_flyvehavremidler_BI");
    return c;
}

} // namespace kv
