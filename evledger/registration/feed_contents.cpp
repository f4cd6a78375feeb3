// The three forms of a feed content.
#include "evledger/registration/feed_contents.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/database_error.h"

namespace kv {

// Keeps a feed content consistent across its three forms by chaining field handlers in a ring: per
// kg dry matter sets per kg product, that sets the percent, and the percent sets per kg dry
// matter. Set writes only a differing value, which is what ends the round. The handlers hold
// references to the fields and to this object, so both must live as long as changes can occur.
// DryMatterChanged and FillEmpty are called from outside, when the dry matter changes or a line
// has gaps.
TFeedContents::TFeedContents(TDataSet& lines, std::string dryMatter, std::vector<TFeedContent> forms,
                             bool raiseOnNoDryMatter)
    : lines_(lines), dryMatter_(std::move(dryMatter)), forms_(std::move(forms)), raise_(raiseOnNoDryMatter) {
    for (const TFeedContent& c : forms_) {
        TField& dm = lines_.FieldByName(c.perKgDm);
        TField& product = lines_.FieldByName(c.perKgProduct);
        TField& pct = lines_.FieldByName(c.pctOfProduct);
        const bool mg = c.milligrams;
        // With 87 % dry matter, 200 g per kg dry matter gives 174 g per kg product, and the next
        // handler makes that 17.4 %.
        dm.OnChange = [this, &product](TField& f) {
            Set(product, f.IsNull() ? Variant() : Variant::Float(f.AsFloat() * DryMatter() / 100));
        };
        product.OnChange = [this, &pct, mg](TField& f) {
            Set(pct, f.IsNull() ? Variant() : Variant::Float(ProductToPct(f.AsFloat(), mg)));
        };
        pct.OnChange = [this, &dm, mg](TField& f) {
            Set(dm, f.IsNull() ? Variant() : Variant::Float(PctToDm(f.AsFloat(), mg)));
        };
        stoppers_.push_back(
            std::make_unique<TEventStopper>(std::initializer_list<TField*>{&dm, &product, &pct}));
    }
}

// An empty dry matter reads as 0, so the conversions treat the two alike.
double TFeedContents::DryMatter() const {
    const TField& f = lines_.FieldByName(dryMatter_);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

double TFeedContents::ProductToPct(double perKgProduct, bool milligrams) {
    // g per kg is a thousandth of the product, mg per kg a millionth.
    return perKgProduct * (milligrams ? 0.0001 : 0.1);
}

// Reverses the other two steps: 17.4 % at 87 % dry matter is 17.4 * 1000 / 87 = 200 g.
double TFeedContents::PctToDm(double pct, bool milligrams) const {
    const double dm = DryMatter();
    if (dm == 0) {
        if (raise_) {
            throw EDatabaseError("Der kan ikke regnes om til indhold pr kg tørstof, når tørstof % er 0");
        }
        return 0;
    }
    return pct * (milligrams ? 1000000.0 : 1000.0) / dm;
}

void TFeedContents::Set(TField& f, const Variant& v) {
    if (!SameValue(f.Value(), v)) {
        f.SetValue(v);
    }
}

// The percent is the fixed point: 17.4 % stays when dry matter goes from 87 to 80, and the content
// becomes 217.5 g per kg dry matter. Contents without a percent are left alone.
void TFeedContents::DryMatterChanged() {
    for (const TFeedContent& c : forms_) {
        const TField& pct = lines_.FieldByName(c.pctOfProduct);
        if (!pct.IsNull()) {
            Set(lines_.FieldByName(c.perKgDm), Variant::Float(PctToDm(pct.AsFloat(), c.milligrams)));
        }
    }
}

// The order matters, as each step can use what the one before filled: a line with only the dry
// matter form gets the product form and from that the percent.
void TFeedContents::FillEmpty() {
    const double dm = DryMatter();
    for (const TFeedContent& c : forms_) {
        TField& perDm = lines_.FieldByName(c.perKgDm);
        TField& product = lines_.FieldByName(c.perKgProduct);
        TField& pct = lines_.FieldByName(c.pctOfProduct);
        if (product.IsNull() && !perDm.IsNull()) {
            product.SetValue(Variant::Float(perDm.AsFloat() * dm / 100));
        }
        if (pct.IsNull() && !product.IsNull()) {
            pct.SetValue(Variant::Float(ProductToPct(product.AsFloat(), c.milligrams)));
        }
        // Skipped at 0 dry matter, so filling gaps neither raises nor stores a made-up 0.
        if (perDm.IsNull() && !pct.IsNull() && dm != 0) {
            perDm.SetValue(Variant::Float(PctToDm(pct.AsFloat(), c.milligrams)));
        }
    }
}

} // namespace kv
