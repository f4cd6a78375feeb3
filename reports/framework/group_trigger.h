// The GROUPTRIGGER expression function, with which a group header prints once per run, and the
// small expression evaluator that report bands use for their group expressions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kv::reports {

using ExpressionValue = std::variant<std::string, double>;

struct ExpressionResult {
    bool error = false;
    std::string text; // the string result, or the error text
};

// GROUPTRIGGER(<name>): "Only_Triggered_Once" for one of the unit's group-band names (case
// ignored), "" for any other string; any other argument list is an error.
class TQREvMyFunc {
public:
    explicit TQREvMyFunc(std::vector<std::string> groupBandNames) : names_(std::move(groupBandNames)) {}
    ExpressionResult Calculate(const std::vector<ExpressionValue>& args) const;

private:
    std::vector<std::string> names_;
};

// Functions by name (case ignored), evaluated on calls written as NAME(arg, ...) with
// 'quoted' strings ('' for a quote) and numbers as arguments.
class ExpressionFunctions {
public:
    using Function = std::function<ExpressionResult(const std::vector<ExpressionValue>&)>;
    struct Entry {
        std::string description;
        std::string argumentSpec;
        std::string vendor;
        Function function;
    };
    void Register(const std::string& name, Entry entry);
    // An unknown function or a call that does not parse is an error result.
    ExpressionResult Evaluate(const std::string& expression) const;

private:
    std::map<std::string, Entry> functions_; // by upper-case name
};

// A GROUPTRIGGER function that answers value(the one text argument); any other argument list is
// an error.
ExpressionFunctions::Function GroupTriggerOn(std::function<std::string(const std::string&)> value);

// Registers GROUPTRIGGER as the report units do.
void RegisterGroupTrigger(ExpressionFunctions& functions, const TQREvMyFunc& function);

} // namespace kv::reports
