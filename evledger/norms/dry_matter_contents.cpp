// Dry-matter and product forms of contents.
#include "evledger/norms/dry_matter_contents.h"

#include "platform/dataset/field.h"

namespace kv {

namespace {

// Writes the value only when it differs, so that no change handler fires needlessly.
void SetIfDiffers(TField* field, const Variant& value) {
    // A null field stands for a form the content does not have, such as percent of dry matter for
    // contents shown in mg.
    if (field && !SameValue(field->Value(), value)) {
        field->SetValue(value);
    }
}

// Null stays null, so an unknown content does not turn into 0.
Variant Times(const Variant& a, double factor) {
    return a.IsNull() ? Variant() : Variant::Float(a.AsFloat() * factor);
}

} // namespace

TDryMatterContents::TDryMatterContents(TField& dmPct, std::vector<TContentForms> contents)
    : dmPct_(dmPct), contents_(std::move(contents)) {
    // Wraps a handler so that the field changes it makes return at once instead of running further
    // handlers. The flag is shared by all the bound fields, and it is cleared on an exception too,
    // since otherwise later changes would be ignored.
    auto guarded = [this](auto body) {
        return [this, body](TField&) {
            if (busy_) {
                return;
            }
            busy_ = true;
            try {
                body();
            } catch (...) {
                busy_ = false;
                throw;
            }
            busy_ = false;
        };
    };
    dmPct_.OnChange = guarded([this] { DmPctChanged(); });
    for (const TContentForms& c : contents_) {
        c.perKgDm->OnChange = guarded([this, c] { PerKgDmChanged(c); });
        c.perKgProduct->OnChange = guarded([this, c] { PerKgProductChanged(c); });
        if (c.pctOfDm) {
            c.pctOfDm->OnChange = guarded([this, c] { PctOfDmChanged(c); });
        }
        if (c.pctOfProduct) {
            c.pctOfProduct->OnChange = guarded([this, c] { PctOfProductChanged(c); });
        }
    }
}

// Zero counts as unknown because PerKgProductChanged divides by the percentage.
bool TDryMatterContents::DmKnown() const {
    return !dmPct_.IsNull() && dmPct_.AsFloat() != 0.0;
}

// With 200 per kg dry matter at 85 % dry matter, the product form becomes 170, percent of dry
// matter 20 and percent of product 17. A null percentage blanks both product forms.
void TDryMatterContents::Derive(const TContentForms& c) {
    const Variant dm = c.perKgDm->Value();
    const Variant product = dmPct_.IsNull() ? Variant() : Times(dm, dmPct_.AsFloat() / 100.0);
    SetIfDiffers(c.perKgProduct, product);
    SetIfDiffers(c.pctOfDm, Times(dm, 0.1));
    SetIfDiffers(c.pctOfProduct, Times(c.perKgProduct->Value(), 0.1));
}

void TDryMatterContents::Calculate() {
    for (const TContentForms& c : contents_) {
        Derive(c);
    }
}

void TDryMatterContents::DmPctChanged() {
    for (const TContentForms& c : contents_) {
        Derive(c);
    }
}

void TDryMatterContents::PerKgDmChanged(const TContentForms& c) {
    Derive(c);
}

void TDryMatterContents::PerKgProductChanged(const TContentForms& c) {
    const Variant product = c.perKgProduct->Value();
    SetIfDiffers(c.pctOfProduct, Times(product, 0.1));
    // Without a dry-matter percentage the product figure cannot be read back per kg dry matter:
    // the stored content stays as it was.
    if (!DmKnown()) {
        return;
    }
    const double dm = dmPct_.AsFloat();
    const Variant expected = Times(c.perKgDm->Value(), dm / 100.0);
    // When the stored content already gives this product figure it is left alone, so converting
    // back cannot shift it.
    if (SameValue(product, expected)) {
        return;
    }
    // The reverse of Derive: 170 per kg product at 85 % gives 170 * 100 / 85 = 200 per kg dry
    // matter.
    SetIfDiffers(c.perKgDm, product.IsNull() ? Variant() : Variant::Float(product.AsFloat() * 100.0 / dm));
    SetIfDiffers(c.pctOfDm, Times(c.perKgDm->Value(), 0.1));
}

void TDryMatterContents::PctOfDmChanged(const TContentForms& c) {
    // Percent to per kg is a factor 10: 20 % is 200 per kg, from which Derive sets the product
    // forms.
    SetIfDiffers(c.perKgDm, Times(c.pctOfDm->Value(), 10.0));
    Derive(c);
}

void TDryMatterContents::PctOfProductChanged(const TContentForms& c) {
    SetIfDiffers(c.perKgProduct, Times(c.pctOfProduct->Value(), 10.0));
    // Called directly because the guard keeps the assignment above from running the product
    // handler.
    PerKgProductChanged(c);
}

} // namespace kv
