// Field rules of the registration lines.
#include "evledger/shell/field_rules.h"

#include <cmath>

#include "platform/dataset/database_error.h"
#include "platform/dataset/field.h"

namespace kv {

namespace {

// v x mul / div in that order, NULL staying NULL.
Variant Scaled(const Variant& v, double mul, double div = 1) {
    return v.IsNull() ? Variant() : Variant::Float(v.AsFloat() * mul / div);
}

// Skipping equal values is what lets handlers that set each other's fields come to rest.
void SetIfDifferent(TField& field, const Variant& value) {
    if (!SameValue(field.Value(), value)) {
        field.SetValue(value);
    }
}

} // namespace

void SyncAmountFromPct(TField& amount, TField& pct, double base) {
    SetIfDifferent(amount, Scaled(pct.Value(), base, 100));
}

void SyncPctFromAmount(TField& pct, TField& amount, double base) {
    const Variant a = amount.Value();
    // For base 250, amount 50 and pct 40, the percent stands for 100, so pct becomes 50 x 100 /
    // 250 = 20. Base 0 is left out because it would be the divisor. An emptied amount empties pct.
    if (SameValue(a, Scaled(pct.Value(), base, 100)) || base == 0) {
        return;
    }
    pct.SetValue(Scaled(a, 100, base));
}

void SyncNFromProteinPct(TField& n, TField& protein, double base) {
    const Variant p = protein.Value();
    SetIfDifferent(n, p.IsNull() ? Variant() : Variant::Float(p.AsFloat() * base / 100 / 6.25));
}

void SyncDiv10(TField& source, TField& target) {
    // The else branch is reached only when the source is empty and the target still has a value.
    if (!source.IsNull() || target.IsNull()) {
        SetIfDifferent(target, Scaled(source.Value(), 1, 10));
    } else {
        target.Clear();
    }
}

// The target comes first here, unlike in SyncDiv10.
void SyncMul10(TField& target, TField& source) {
    if (target.IsNull() || !source.IsNull()) {
        // Compares on the divided side, with the same division as SyncDiv10: a target of 235 that
        // gave 23.5 counts as in step and is not rewritten with a rounded product.
        if (!SameValue(source.Value(), target.IsNull() ? Variant() : Variant::Float(target.AsFloat() / 10))) {
            target.SetValue(Scaled(source.Value(), 10));
        }
    } else {
        target.Clear();
    }
}

// Looks through the whole group before setting a flag, since each flag depends on all the fields.
// A field holding 0 counts as filled.
void RequireOneOf(std::initializer_list<TField*> fields) {
    bool allEmpty = true;
    for (TField* f : fields) {
        allEmpty = allEmpty && f->IsNull();
    }
    for (TField* f : fields) {
        f->Required = allEmpty;
    }
}

void RequireOneOfTwo(TField& a, TField& b) { RequireOneOf({&a, &b}); }
void RequireOneOfThree(TField& a, TField& b, TField& c) { RequireOneOf({&a, &b, &c}); }
void RequireOneOfFour(TField& a, TField& b, TField& c, TField& d) { RequireOneOf({&a, &b, &c, &d}); }
void RequireOneOfFive(TField& a, TField& b, TField& c, TField& d, TField& e) { RequireOneOf({&a, &b, &c, &d, &e}); }

void CheckPeriodDates(const TField& start, const TField& slut) {
    // floor drops the time of day, so a start later than the end on the same day passes.
    if (!start.IsNull() && !slut.IsNull() && std::floor(start.AsDateTime()) > std::floor(slut.AsDateTime())) {
        throw EDatabaseError("Slutdato ligger før startdato");
    }
}

double PctOf(double value, double pct) { return value * pct / 100; }
double AsPctOf(double part, double whole) { return part * 100 / whole; }
double GPerKgToPct(double gPerKg, double) { return gPerKg * 0.1; }
// With 20 percent of the product and 50 percent dry matter, 200 g lie in 0.5 kg of dry matter,
// which gives 400.
double PctToGPerKgTS(double pct, double tsPct) { return pct * 1000 / tsPct; }
int32_t NullIntToZero(int32_t value) { return value == -2147483647 ? 0 : value; }
// An exact comparison: only the very double of this literal counts as missing.
double NullRealToZero(double value) { return value == -1e125 ? 0.0 : value; }

} // namespace kv
