// One line per section class, sorted by class name; a section's header sorted among the includes.
#include "evledger/reports/section_classes.h"

#include "evledger/reports/qr_affald.h"
#include "evledger/reports/qr_energi.h"
#include "evledger/reports/qr_ev_areal_og_produktion.h"
#include "evledger/reports/qr_ev_datagrundlag.h"
#include "evledger/reports/qr_ev_forside.h"
#include "evledger/reports/qr_ev_indledning.h"
#include "evledger/reports/qr_ev_naeringsstoffer_bedrift.h"
#include "evledger/reports/qr_ev_pesticider.h"
#include "evledger/reports/qr_ev_stald_og_markbalance.h"
#include "evledger/reports/qr_ev_statements.h"
#include "evledger/reports/qr_tekniske_anlaeg.h"
#include "evledger/reports/qr_vand.h"

namespace kv {

// A second Add under the same name replaces the earlier factory.
void TSectionClasses::Add(const std::string& className, TSectionFactory factory) {
    factories_[className] = std::move(factory);
}

// The pointer leads into the map and stays valid while other classes are added, since std::map
// does not move its entries. The name must match exactly, upper and lower case included.
const TSectionFactory* TSectionClasses::Find(const std::string& className) const {
    const auto it = factories_.find(className);
    return it == factories_.end() ? nullptr : &it->second;
}

// Wraps each stored factory in one that sets the flag on the object it makes. Classes added after
// this call are not wrapped.
void TSectionClasses::ReusePreparedPages() {
    for (auto& [name, factory] : factories_) {
        // The old factory is moved into the lambda before the assignment overwrites the entry, so
        // the wrapper owns the only copy.
        factory = [make = std::move(factory)](TReportEnvironment& env) {
            std::unique_ptr<TqrEv> section = make(env);
            // A factory may return null; the wrapper passes that on instead of setting the flag on
            // it.
            if (section) {
                section->ReusesPreparedPages = true;
            }
            return section;
        };
    }
}

// The list is built once, on the first call, and shared by later callers as const, so pointers
// from Find stay valid until the program ends.
const TSectionClasses& RegisteredSectionClasses() {
    static const TSectionClasses classes = [] {
        TSectionClasses c;
        c.Add<TqrAffald>("TqrAffald");
        c.Add<TqrEnergi>("TqrEnergi");
        c.Add<TqrEvArealOgProduktion>("TqrEvArealOgProduktion");
        c.Add<TqrEvDatagrundlagOgRegnskabspraksis>("TqrEvDatagrundlagOgRegnskabspraksis");
        c.Add<TqrEvEksternErklaering>("TqrEvEksternErklaering");
        c.Add<TqrEvForside>("TqrEvForside");
        c.Add<TqrEvindledning>("TqrEvindledning");
        // The farm-gate accounts share one maker and differ only in the number: 0 to 6 occur once
        // each, scattered here because the list is sorted by class name.
        c.Add("TqrEvKaliumregnskab", FarmGateSection(2));
        c.Add("TqrEvKobberregnskab", FarmGateSection(5));
        c.Add("TqrEvKvaelstofregnskab", FarmGateSection(0));
        c.Add<TqrEvLandmandensRedegoerelse>("TqrEvLandmandensRedegoerelse");
        c.Add("TqrEvMagnesiumregnskab", FarmGateSection(3));
        c.Add<TqrEvPesticider>("TqrEvPesticider");
        c.Add<TqrEvStaldOgMarkbalance>("TqrEvStaldOgMarkbalance");
        c.Add("TqrEvSvovlregnskab", FarmGateSection(4));
        c.Add("TqrEvZinkregnskab", FarmGateSection(6));
        c.Add("TqrFosforregnskab", FarmGateSection(1));
        c.Add<TqrTekniskeAnlaeg>("TqrTekniskeAnlaeg");
        c.Add<TqrVand>("TqrVand");
        // Has to come after the last Add, or the classes below it would be left without the flag.
        c.ReusePreparedPages();
        return c;
    }();
    return classes;
}

} // namespace kv
