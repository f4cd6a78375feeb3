// One line per section class, sorted by class name; a section's header sorted among the includes.
#include "evledger/reports/section_classes.h"

#include "evledger/reports/qr_ev_datagrundlag.h"
#include "evledger/reports/qr_ev_forside.h"
#include "evledger/reports/qr_ev_indledning.h"
#include "evledger/reports/qr_ev_statements.h"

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
        c.Add<TqrEvDatagrundlagOgRegnskabspraksis>("TqrEvDatagrundlagOgRegnskabspraksis");
        c.Add<TqrEvEksternErklaering>("TqrEvEksternErklaering");
        c.Add<TqrEvForside>("TqrEvForside");
        c.Add<TqrEvindledning>("TqrEvindledning");
        c.Add<TqrEvLandmandensRedegoerelse>("TqrEvLandmandensRedegoerelse");
        return c;
    }();
    return classes;
}

} // namespace kv
