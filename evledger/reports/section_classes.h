// The report classes of the printed accounts by name: the ordering dialog makes a section's one
// object from the class its tree node names. A node whose class is not registered prints nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kv {

class TqrEv;
struct TReportEnvironment;

using TSectionFactory = std::function<std::unique_ptr<TqrEv>(TReportEnvironment& env)>;

class TSectionClasses {
public:
    void Add(const std::string& className, TSectionFactory factory);
    template <class T> void Add(const std::string& className) {
        Add(className,
            [](TReportEnvironment& env) -> std::unique_ptr<TqrEv> { return std::make_unique<T>(env); });
    }
    // nullptr when the class is not registered.
    const TSectionFactory* Find(const std::string& className) const;
    // The objects of every class added so far reuse their prepared pages in a job's output pass
    // (TqrEv::ReusesPreparedPages).
    void ReusePreparedPages();

private:
    std::map<std::string, TSectionFactory> factories_;
};

// Every section class of the accounts (section_classes.cpp holds the list, one line a class), each
// printing the same pages on every run of a job (sections_golden_test compares the runs).
const TSectionClasses& RegisteredSectionClasses();

} // namespace kv
