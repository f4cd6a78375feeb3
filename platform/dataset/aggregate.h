// Maintained aggregates of a client dataset: an expression over the records of the view (SUM,
// AVG, COUNT, MIN, MAX and arithmetic on them), over all of them or per group of an index.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/variant.h"

namespace kv {

class TClientDataSet;
class TExpression;

class TAggregateField;

class TAggregate {
public:
    explicit TAggregate(TClientDataSet& owner);
    ~TAggregate();

    std::string AggregateName;
    std::string Expression;
    bool Active = true;
    bool Visible = true;
    // 0: over every record of the view; n: over the records whose first n fields of the index
    // IndexName equal the current record's.
    int GroupingLevel = 0;
    std::string IndexName;

    // NULL when the dataset is closed, aggregates are off, or no row gives a value. Raises
    // EDatabaseError for an expression that cannot be read or names a missing field.
    Variant Value() const;

private:
    friend class TAggregates;
    friend class TAggregateField;
    void Invalidate() const;
    // Forgets the compiled expression, whose fields may go with the dataset's close.
    void Unbind() const;
    TClientDataSet& owner_;
    mutable std::unique_ptr<TExpression> expr_;
    mutable std::string compiledText_;
    mutable std::optional<Variant> cached_;
};

class TAggregates {
public:
    explicit TAggregates(TClientDataSet& owner) : owner_(owner) {}
    TAggregate& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TAggregate& Items(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    // By AggregateName, without regard to case; null when none.
    TAggregate* Find(const std::string& name) const;
    void Invalidate() const;
    void Unbind() const;

private:
    TClientDataSet& owner_;
    std::vector<std::unique_ptr<TAggregate>> items_;
};

} // namespace kv
