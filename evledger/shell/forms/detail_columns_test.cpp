/*
 * Builds small in-memory datasets, derives the grid design from them and checks the result against
 * sizes and captions worked out by hand. The row tests follow a record both ways: field values are
 * encoded into a byte row, the row is changed through TQVMem as the grid would change it, and the
 * cells are written back into the fields. Tags carry much of the set-up, since their digits choose
 * units, symbols, locks and figure groups. Each test creates its own datasets, so no state passes
 * between them.
 */
#include "evledger/shell/forms/detail_columns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "evledger/shell/qv_mem.h"
#include "framework/grids/grid_column.h"
#include "framework/grids/key_numbers.h"
#include "platform/dataset/client_data_set.h"

namespace kv {
namespace {

// The default tag 1 sets none of the digits tested here, so a field added without a tag has no
// unit, symbol or lock. The reference is returned so that a test can go on to hide the field or
// set its limits.
TField& Add(TClientDataSet& ds, TFieldType type, const std::string& name, const std::string& label,
            const std::string& format = "", int tag = 1, int size = 20) {
    TField& f = ds.AddFieldOfType(type, name, size);
    f.DisplayLabel = label;
    f.DisplayFormat = format;
    f.Tag = tag;
    return f;
}

TEST(DetailColumns, CaptionsFormatsAndLimitsComeFromTheFields) {
    TClientDataSet ds;
    // Of this long tag only digit 2 matters here, which makes the column fixed. Its fifth digit is
    // 0, so the date has no symbol prefix and takes just 6 bytes.
    Add(ds, TFieldType::ftDateTime, "f_x_startdato", "Periode|Fra", "ddmmyy", 10000011);
    Add(ds, TFieldType::ftDateTime, "f_x_slutdato", "Periode|Til", "", 11);
    Add(ds, TFieldType::ftFloat, "f_x_pct", "Tørstof %", "##0,#");
    Add(ds, TFieldType::ftFloat, "f_x_de", "Antal DE|Godkendt", "###0.#");
    // The ninth digit switches off the thousand separator, and the two limits below replace the 0
    // to 9999 that "####" would give.
    TField& limited = Add(ds, TFieldType::ftInteger, "f_x_aar", "År", "####", 100000001);
    limited.MinValue = 1990;
    limited.MaxValue = 2100;
    Add(ds, TFieldType::ftSmallint, "f_x_lille", "Lille");
    Add(ds, TFieldType::ftFloat, "f_x_kg", "Mængde", "", 101);
    Add(ds, TFieldType::ftString, "f_x_navn", "Navn", "", 10011, 50);
    // Hidden, so it yields no column, but it still takes a slot in the record.
    Add(ds, TFieldType::ftInteger, "f_x_niveau", "Niveau ID", "", 10000).Visible = false;
    ds.CreateDataSet();

    TFieldList layout;
    TKvGridColumnArray cols;
    const TDetailTypeDef def = DefineDetailColumns(ds, layout, cols);
    // Nine fields were added and one is hidden.
    ASSERT_EQ(cols.Count(), 8);
    EXPECT_TRUE(def.HasUnits);
    EXPECT_TRUE(def.HasNormSymbols);
    const TKvGridColumnApp& fra = cols.GetItem(1).App;
    const TKvGridColumnApp& til = cols.GetItem(2).App;
    EXPECT_EQ(fra.SuperCaption, "Periode");
    EXPECT_EQ(fra.Caption, "Fra");
    // The preceding label starts with "Periode" too, so the super caption is not repeated.
    EXPECT_EQ(til.SuperCaption, "-");
    EXPECT_EQ(til.Caption, "Til");
    EXPECT_EQ(cols.GetItem(3).App.SuperCaption, "Tørstof %");
    EXPECT_EQ(cols.GetItem(3).App.Caption, "");
    EXPECT_TRUE(fra.FixedDefault);
    // A date takes 6 bytes, any other date-time a 16-byte timestamp.
    EXPECT_EQ(layout.Items[0].Size, 6);
    EXPECT_EQ(layout.Items[1].Size, 16);
    EXPECT_EQ(fra.BaseType, 'D');

    const struct {
        int column, precision, decimals;
        double lo, hi;
    } numbers[] = {{3, 4, 1, 0, 999.9}, {4, 5, 1, 0, 9999.9}, {5, 4, 0, 1990, 2100}};
    for (const auto& n : numbers) {
        const TKvGridColumnApp& c = cols.GetItem(n.column).App;
        EXPECT_EQ(c.BasePrecision, n.precision) << n.column;
        EXPECT_EQ(c.BaseDecimal, n.decimals) << n.column;
        EXPECT_DOUBLE_EQ(c.AbsMin, n.lo) << n.column;
        // The upper limit comes from a floating-point subtraction such as 1000 - 0.1, hence the
        // tolerance.
        EXPECT_NEAR(c.AbsMax, n.hi, 1e-9) << n.column;
        EXPECT_TRUE(c.OwnLimits && c.CheckLimits);
        EXPECT_EQ(cols.GetItem(n.column).Usr.NormMax, c.AbsMax);
    }
    EXPECT_FALSE(cols.GetItem(5).App.ShowThousandSeparator) << "a year";
    EXPECT_TRUE(cols.GetItem(3).App.ShowThousandSeparator);
    EXPECT_EQ(layout.Items[5].Size, 4) << "a smallint takes 4 bytes";
    EXPECT_EQ(cols.GetItem(6).App.BaseType, 'I');
    // A unit index in front of the value, a norm symbol in front of the name.
    const TKvGridColumnApp& kg = cols.GetItem(7).App;
    EXPECT_TRUE(kg.HasUnit);
    EXPECT_EQ(kg.UnitOffset, kg.ShowOffset - 4);
    // 4 bytes of unit index and 8 of float.
    EXPECT_EQ(layout.Items[6].Size, 12);
    const TKvGridColumnApp& navn = cols.GetItem(8).App;
    EXPECT_EQ(navn.NormSymbolOffset, navn.ShowOffset - 2);
    EXPECT_EQ(navn.BasePrecision, 50) << "characters, not the slot's bytes";
    // The invisible level field carries the symbol digit too, so its prefix as well.
    EXPECT_EQ(layout.RecordSize, 6 + 16 + 8 + 8 + 4 + 4 + 12 + 53 + 6);
}

TEST(DetailColumns, TheLevelColumnIsLockedExceptForTheNormAdministrator) {
    TClientDataSet ds;
    // Both tags have digit 7, the lock, set; only the label differs in what the administrator may
    // edit.
    TField& niveau = Add(ds, TFieldType::ftString, "lf_x_niveau", "Niveau", "", 1000011, 1);
    TField& navn = Add(ds, TFieldType::ftString, "f_x_navn", "Navn", "", 1000001, 50);
    EXPECT_EQ(CellEditType(niveau, false, 'L'), ' ');
    EXPECT_EQ(CellEditType(niveau, true, 'L'), 'L');
    EXPECT_EQ(CellEditType(navn, true, 'C'), ' ');
    // Without digit 7 the given edit type comes back for everyone.
    niveau.Tag = 11;
    EXPECT_EQ(CellEditType(niveau, false, 'L'), 'L');
}

TEST(DetailColumns, RowRecordsCarryValuesSymbolsAndUnitsAndCellsGoBack) {
    TClientDataSet ds;
    Add(ds, TFieldType::ftString, "f_x_navn", "Navn", "", 10011, 20);
    Add(ds, TFieldType::ftFloat, "f_x_kg", "Mængde", "##0,#", 101);
    Add(ds, TFieldType::ftSmallint, "f_x_lille", "Lille");
    Add(ds, TFieldType::ftDateTime, "f_x_dato", "Dato", "ddmmyy");
    Add(ds, TFieldType::ftInteger, "f_x_niveau", "Niveau ID", "", 10000).Visible = false;
    ds.CreateDataSet();
    // The amount and the date are left unset on purpose, so that the missing markers can be
    // checked below.
    ds.Append();
    ds.FieldByName("f_x_navn").SetAsString("Bælgsæd");
    ds.FieldByName("f_x_lille").SetAsInteger(12);
    ds.FieldByName("f_x_niveau").SetAsInteger(2);
    ds.Post();
    TFieldList layout;
    TKvGridColumnArray cols;
    DefineDetailColumns(ds, layout, cols);
    std::vector<uint8_t> row(std::size_t(layout.RecordSize), 0);
    FillRowRecord(ds, layout, row.data());
    TQVMem m(row.size());
    std::memcpy(m.GetData(), row.data(), row.size());
    // 21 is the field size of 20 plus the terminating zero. The literal is split before the "d"
    // because a hex escape would otherwise take that letter as another digit.
    EXPECT_EQ(m.GetText(std::size_t(layout.Items[0].Offset), 21), "B\xE6lgs\xE6"
                                                                  "d");
    // The name shows the symbol of level 2, which comes from the hidden level field and not from
    // the name itself.
    EXPECT_EQ(m.GetText(std::size_t(layout.Items[0].Offset - 2), 2), "V");
    EXPECT_EQ(m.GetInt(std::size_t(layout.Items[1].Offset - 4)), 1);
    // The amount was not set, so its slot holds the marker for a missing real.
    EXPECT_EQ(m.GetReal(std::size_t(layout.Items[1].Offset)), -1e125);
    EXPECT_EQ(m.GetInt(std::size_t(layout.Items[2].Offset)), 12);
    EXPECT_EQ(m.GetDate(std::size_t(layout.Items[3].Offset)), 0);

    // The grid's edits go back into the fields, the missing markers as NULL.
    m.SetReal(std::size_t(layout.Items[1].Offset), 12.5);
    m.SetInt(34, std::size_t(layout.Items[2].Offset));
    m.SetText("", std::size_t(layout.Items[0].Offset));
    m.SetDate(std::size_t(layout.Items[3].Offset), EncodeDate(2004, 2, 29));
    // The fields can take the cells only while the record is being edited.
    ds.Edit();
    // Four columns for five fields: the hidden level has no column and is not written back.
    for (int col = 1; col <= 4; ++col) {
        WriteCellToField(ds, layout, m.GetData(), col);
    }
    ds.Post();
    EXPECT_EQ(ds.FieldByName("f_x_kg").AsFloat(), 12.5);
    EXPECT_EQ(ds.FieldByName("f_x_lille").AsInteger(), 34);
    // The emptied text came back as NULL, not as an empty string.
    EXPECT_TRUE(ds.FieldByName("f_x_navn").IsNull());
    EXPECT_EQ(ds.FieldByName("f_x_dato").AsDateTime(), EncodeDate(2004, 2, 29));
    EXPECT_TRUE(AnyVisibleValue(ds));
}

TEST(DetailColumns, ColumnsCountTheVisibleFieldsOnlyWhenACellIsWrittenBack) {
    // A list whose key and period fields come before the columns, and a lookup shown by its key.
    TClientDataSet ds;
    Add(ds, TFieldType::ftInteger, "f_x_id", "Afgrøde ID").Visible = false;
    Add(ds, TFieldType::ftInteger, "f_x_per_id", "Periode ID").Visible = false;
    TField& crop = ds.AddFieldOfType(TFieldType::ftString, "lf_x_afgroede", 50, TFieldKind::fkLookup);
    crop.DisplayLabel = "Afgrøde";
    crop.KeyFields = "f_x_afg_id";
    Add(ds, TFieldType::ftFloat, "f_x_ha", "Areal, ha", "##0,#");
    // The key comes after its lookup, so the lookup's edit offset can be found only once every
    // field has its place in the layout.
    Add(ds, TFieldType::ftInteger, "f_x_afg_id", "Afgrøde").Visible = false;
    ds.CreateDataSet();
    TFieldList layout;
    TKvGridColumnArray cols;
    DefineDetailColumns(ds, layout, cols);
    // Two hidden fields come first, so column 1 is field index 2 and column 2 is index 3.
    EXPECT_EQ(FieldOfColumn(ds, 1), &ds.FieldByName("lf_x_afgroede"));
    EXPECT_EQ(FieldOfColumn(ds, 2), &ds.FieldByName("f_x_ha"));
    EXPECT_EQ(FieldOfColumn(ds, 3), nullptr);
    EXPECT_EQ(ColumnOfField(ds, ds.FieldByName("f_x_ha")), 2);
    EXPECT_EQ(ColumnOfField(ds, ds.FieldByName("f_x_id")), 0);
    ds.Append();
    ds.FieldByName("f_x_id").SetAsInteger(7);
    std::vector<uint8_t> row(std::size_t(layout.RecordSize), 0);
    FillNewRowRecord(ds, layout, row.data());
    TQVMem m(row.size());
    std::memcpy(m.GetData(), row.data(), row.size());
    // Items are indexed by field, not by column: index 4 is the hidden key that column 1 edits,
    // and index 3 the area.
    m.SetInt(100000002, std::size_t(layout.Items[4].Offset));
    m.SetReal(std::size_t(layout.Items[3].Offset), 12.5);
    WriteCellToField(ds, layout, m.GetData(), 1);
    WriteCellToField(ds, layout, m.GetData(), 2);
    EXPECT_EQ(ds.FieldByName("f_x_afg_id").AsInteger(), 100000002) << "the crop column writes its key";
    EXPECT_EQ(ds.FieldByName("f_x_ha").AsFloat(), 12.5);
    EXPECT_EQ(ds.FieldByName("f_x_id").AsInteger(), 7) << "the hidden key before the columns is untouched";
    // Only two fields are visible, so a third column must raise an error and not fall through to
    // some hidden field.
    EXPECT_THROW(WriteCellToField(ds, layout, m.GetData(), 3), ERangeError);
    ds.Cancel();
}

TEST(DetailColumns, KonsFieldsGiveGroupsOfKeyFigures) {
    TClientDataSet kons;
    Add(kons, TFieldType::ftInteger, "f_k_id", "ID").Visible = false;
    // The hundreds digit of 122 starts a group and its tens digit numbers it 2. The next field's
    // tag, 22, has the same tens digit but no hundreds digit, so it joins; 100 starts group 0.
    Add(kons, TFieldType::ftFloat, "f_k_n", "Slut beholdning|N|kg", "#,##0", 122);
    Add(kons, TFieldType::ftFloat, "f_k_p", "Slut beholdning|P|kg", "#,##0", 22);
    Add(kons, TFieldType::ftInteger, "f_k_de", "Dyreenheder|DE|stk", "", 100);
    kons.CreateDataSet();
    kons.Append();
    kons.FieldByName("f_k_n").SetAsFloat(1234.4);
    kons.Post();
    TKvKeyNumberArray numbers;
    DefineKonsKeyNumbers(&kons, numbers);
    // Two group titles and three figures; the hidden ID gives none.
    ASSERT_EQ(numbers.Count(), 5);
    EXPECT_TRUE(numbers.GetItem(1).IsTitle());
    EXPECT_EQ(numbers.GetItem(1).App.GrpIdx, 2);
    EXPECT_EQ(numbers.GetItem(1).App.Title, "Slut beholdning");
    // The figure takes the field's index among all fields, and the hidden ID holds index 0.
    EXPECT_EQ(numbers.GetItem(2).App.KeyNo, 1);
    EXPECT_EQ(numbers.GetItem(2).App.Title, "N");
    EXPECT_EQ(numbers.GetItem(3).App.GrpIdx, 2) << "Tag 22 joins the group";
    EXPECT_EQ(numbers.GetItem(4).App.GrpIdx, 0);
    TKvKeyNumberDatArray data;
    FillKonsData(&kons, 1, 2, data);
    EXPECT_EQ(data.GetItem(1).Label, "N");
    // Rounded to whole numbers by the format, with a point between the thousands.
    EXPECT_EQ(data.GetItem(1).Value, "1.234");
    EXPECT_EQ(data.GetItem(1).Unit, "kg");

    TClientDataSet twice;
    Add(twice, TFieldType::ftInteger, "f_k_de", "Dyreenheder|DE|stk", "", 100);
    // Tags 100 and 105 differ, but both have tens digit 0 and start a group, so the second must be
    // refused.
    Add(twice, TFieldType::ftInteger, "f_k_igen", "Igen|x|y", "", 105);
    TKvKeyNumberArray again;
    try {
        DefineKonsKeyNumbers(&twice, again);
        ADD_FAILURE() << "a second group 0 was taken";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Duplicate keynumber group index: 0");
    }
    TKvKeyNumberArray none;
    DefineKonsKeyNumbers(nullptr, none);
    // Without a dataset there is one title and one figure.
    EXPECT_EQ(none.Count(), 2);
}

TEST(DetailColumns, TheUnitTableHoldsId1000) {
    std::vector<std::string> names(1001);
    names[1] = "kg";
    // Eleven characters, one more than an entry keeps, and placed at the last id, so the cut and
    // the end of the table are tested together.
    names[1000] = "kubikmeter!";
    const std::vector<char> table = UnitTable(names);
    ASSERT_EQ(table.size(), std::size_t(1001 * 11));
    EXPECT_STREQ(table.data() + 11, "kg");
    // Building the string from a plain pointer stops at the first zero byte, so this also shows
    // that the cut name is terminated inside its entry.
    EXPECT_EQ(std::string(table.data() + 1000 * 11), "kubikmeter");
}

} // namespace
} // namespace kv
