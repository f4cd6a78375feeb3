// Filter and aggregate expressions of datasets: field names, numbers, 'texts', True/False/NULL,
// arithmetic, comparisons, IS [NOT] NULL, LIKE, IN, AND/OR/NOT, and the aggregate functions
// SUM, AVG, COUNT, MIN, MAX (whose rows with a NULL operand are skipped).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dataset/variant.h"

namespace kv {

class TDataSet;
struct TRecord;
struct ExprNode;

class TExpression {
public:
    // Raises EDatabaseError for a text that is no expression.
    explicit TExpression(const std::string& text);
    ~TExpression();
    TExpression(const TExpression&) = delete;
    TExpression& operator=(const TExpression&) = delete;

    const std::string& Text() const { return text_; }
    // Resolves field names against the dataset; raises EDatabaseError "Field '<name>' not found".
    void Bind(const TDataSet& dataSet);
    bool HasAggregates() const;

    // One record (no aggregates). foCaseInsensitive and foNoPartialCompare apply to texts.
    Variant Evaluate(const TDataSet& dataSet, const TRecord& record, unsigned filterOptions = 0) const;
    // True when the value is a true Boolean or a non-zero number.
    bool Accepts(const TDataSet& dataSet, const TRecord& record, unsigned filterOptions) const;
    // Over a set of records: each aggregate folds its operand over them; NULL when none is left
    // (COUNT gives 0).
    Variant EvaluateAggregate(const TDataSet& dataSet, const std::vector<const TRecord*>& records) const;

private:
    std::string text_;
    std::unique_ptr<ExprNode> root_;
};

} // namespace kv
