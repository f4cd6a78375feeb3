// What the field areas hand on to the livestock and reference-figure areas: the harmony area for
// the livestock units per hectare, the cultivated area for the reference figures, and the
// period's livestock units as the base of the stable water per unit. Until those areas exist the
// program uses TNoFieldAreaHandoff, which hands nothing on and counts no livestock units.
#pragma once

namespace kv {

class TFieldAreaHandoff {
public:
    virtual ~TFieldAreaHandoff() = default;
    // The livestock units per hectare of the harmony area (0 when the area is not above 0).
    virtual void BeregnDEPrHa(double harmoniAreal) = 0;
    // The cultivated area of the reference figures.
    virtual void SaetDyrketAreal(double dyrketAreal) = 0;
    // The livestock units of the current period; 0 without a livestock total.
    virtual double AntalDE() = 0;
};

class TNoFieldAreaHandoff : public TFieldAreaHandoff {
public:
    void BeregnDEPrHa(double) override {}
    void SaetDyrketAreal(double) override {}
    double AntalDE() override { return 0; }
};

} // namespace kv
