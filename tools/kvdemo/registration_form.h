// The demonstration's registration page: fertiliser applied per field in a table grid, as the
// environmental accounts' registration pages show their records.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/forms/kv_basis_form.h"
#include "framework/grids/grid_column.h"

namespace kv {
class TKvButton;
class TKvConsequenceTable;
class TKvHeader;
class TKvTableGrid;
class TPropertySheet;
} // namespace kv

namespace kvdemo {

#pragma pack(push, 4)
struct TApplicationRecord {
    char Field[9];       // "Mark": the field number
    char Crop[21];       // "Afgrøde"
    char Norm[2];        // the norm level of the amount: "L", "V" or "E"
    char Organic[2];     // "J"/"N"
    double Area;         // ha
    double Amount;       // per ha, in the record's unit
    double NormAmount;   // the norm's amount per ha
    std::int32_t Unit;   // index in the unit table
    std::int32_t Manure; // the manure type's id (drop-down)
};
#pragma pack(pop)
static_assert(sizeof(TApplicationRecord) == 68);

class TRegistrationForm : public kv::TKvBasisForm {
    Q_OBJECT

public:
    explicit TRegistrationForm(QWidget* owner = nullptr);
    ~TRegistrationForm() override;

    // Opens the property sheet ("Egenskabsblok") beside the page; it follows the grid.
    void ShowSheet();

    kv::TKvHeader* header;
    kv::TKvTableGrid* grid;
    kv::TKvConsequenceTable* keyFigures;
    kv::TKvButton* sheetButton;
    // The property sheet over the grid's current row, made by the button.
    kv::TPropertySheet* sheet = nullptr;
    std::vector<TApplicationRecord> records;
    TApplicationRecord total{};

private:
    void DefineColumns(kv::TKvGridColumnArray& gca);
    void SumUp();
};

} // namespace kvdemo
