// One line per section class, sorted by class name; a section's header sorted among the includes.
#include "evledger/reports/section_classes.h"

#include "evledger/reports/area_production_section.h"
#include "evledger/reports/energy_section.h"
#include "evledger/reports/installations_section.h"
#include "evledger/reports/pesticide_section.h"
#include "evledger/reports/qr_ev_forside.h"
#include "evledger/reports/waste_section.h"
#include "evledger/reports/water_section.h"

namespace kv {

void TSectionClasses::Add(const std::string& className, TSectionFactory factory) {
    factories_[className] = std::move(factory);
}

const TSectionFactory* TSectionClasses::Find(const std::string& className) const {
    const auto it = factories_.find(className);
    return it == factories_.end() ? nullptr : &it->second;
}

const TSectionClasses& RegisteredSectionClasses() {
    static const TSectionClasses classes = [] {
        TSectionClasses c;
        c.Add<TqrAffald>("TqrAffald");
        c.Add<TqrEnergi>("TqrEnergi");
        c.Add<TqrEvArealOgProduktion>("TqrEvArealOgProduktion");
        c.Add<TqrEvForside>("TqrEvForside");
        c.Add<TqrEvPesticider>("TqrEvPesticider");
        c.Add<TqrTekniskeAnlaeg>("TqrTekniskeAnlaeg");
        c.Add<TqrVand>("TqrVand");
        return c;
    }();
    return classes;
}

} // namespace kv
