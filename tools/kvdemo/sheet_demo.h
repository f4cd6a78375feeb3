// The demonstration's property sheet and key-figure table: one field's row as the sheet's edit
// grid gives it, and the key figures of a small farm.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "framework/controls/kv_control.h"
#include "framework/forms/property_sheet_grid.h"

namespace kv {
class TKvConsequenceTable;
} // namespace kv

namespace kvdemo {

// The current row of a field list, column by column, as the property sheet asks for it.
class TDemoFieldRow : public QWidget, public kv::TKvControl, public kv::IPropertySheetGrid {
    Q_OBJECT

public:
    struct Column {
        std::string superCaption;
        std::string caption;
        char editType;
        int precision;
        int decimals;
        std::string units;
        std::string value; // a Boolean: "J" or "N"
        std::string normSymbol;
    };

    explicit TDemoFieldRow(QWidget* parent);

    kv::KvParam Perform(int msg, kv::KvParam wParam, kv::KvParam lParam) override;

    bool GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) override;
    int CurrentDataNo() override { return 1; }
    int CurrentIdxNo() override { return 1; }
    int CurrentRowNo() override { return 1; }
    void FieldValue(int colNo, std::string& normSymbol, kv::TKvGRID_TextAttr& txtAttr, bool& useKvFont,
                    std::string& units, std::string& value) override;
    void FieldEditInfo(int colNo, char& editType, int& precision, int& decimals) override;
    void FieldInit(QWidget* control, int colNo) override;
    bool FieldWrite(QWidget* control, int colNo) override;
    // The demonstration has no dialog for a value.
    void FieldModalPopup(QWidget*, int, const QRect&) override {}
    void FieldGetMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin, std::int32_t& normMax,
                        std::int32_t& normMin) override;
    void FieldRealGetMaxMin(int row, int idxNo, double& absMax, double& absMin, double& normMax,
                            double& normMin) override;
    void FieldSpinGetMaxMin(int, int, std::int32_t&, std::int32_t&, std::int32_t&) override {}

    std::vector<Column> columns;

private:
    Column* At(int colNo);
};

// Groups of key figures of a small farm with their values.
void DefineDemoKeyFigures(kv::TKvConsequenceTable& table);

} // namespace kvdemo
