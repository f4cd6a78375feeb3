// Evaluating maintained aggregates, cached until the records change.
#include "platform/dataset/aggregate.h"

#include <algorithm>

#include "platform/dataset/client_data_set.h"
#include "platform/dataset/expression.h"

namespace kv {

TAggregate::TAggregate(TClientDataSet& owner) : owner_(owner) {}

// Defined here, where TExpression is complete, because the header only declares it and expr_ has
// to delete one.
TAggregate::~TAggregate() = default;

void TAggregate::Invalidate() const { cached_.reset(); }

// Drops the value together with the expression, so the next reading compiles and binds against the
// fields the dataset has then.
void TAggregate::Unbind() const {
    expr_.reset();
    compiledText_.clear();
    cached_.reset();
}

Variant TAggregate::Value() const {
    if (!Active || !owner_.AggregatesActive() || !owner_.Active()) {
        return {};
    }
    if (!expr_ || compiledText_ != Expression) {
        // The new expression is parsed and bound before it replaces the old one; if either step
        // raises, compiledText_ still differs from Expression or expr_ is still empty, and the
        // next reading tries again.
        auto expr = std::make_unique<TExpression>(Expression);
        expr->Bind(owner_);
        expr_ = std::move(expr);
        compiledText_ = Expression;
        cached_.reset();
    }
    // Only the value over the whole view is cached. A group's value depends on the current record,
    // which can move without the records changing, so it is computed at each reading.
    if (GroupingLevel <= 0) {
        if (!cached_) {
            const auto& view = owner_.ViewRecords();
            const std::vector<const TRecord*> records(view.begin(), view.end());
            cached_ = expr_->EvaluateAggregate(owner_, records);
        }
        return *cached_;
    }
    const TRecord* cur = owner_.CurrentRecord();
    if (!cur) {
        return {};
    }
    const TIndexDef* def = nullptr;
    for (const TIndexDef& d : owner_.IndexDefs) {
        if (SameName(d.Name, IndexName)) {
            def = &d;
        }
    }
    if (!def) {
        throw EDatabaseError("Index '" + IndexName + "' not found for aggregate '" + AggregateName + "'");
    }
    const std::vector<std::string> names = SplitFieldNames(def->Fields);
    // An index on "a;b" gives two names, so level 2 is the deepest grouping it allows and level 3
    // raises.
    if (static_cast<std::size_t>(GroupingLevel) > names.size()) {
        throw EDatabaseError("Grouping level of aggregate '" + AggregateName + "' exceeds index '" + IndexName + "'");
    }
    std::vector<const TField*> fields;
    for (int i = 0; i < GroupingLevel; ++i) {
        fields.push_back(&owner_.FieldByName(names[static_cast<std::size_t>(i)]));
    }
    // The group is gathered by scanning the whole view, so it comes out complete even when the
    // view is sorted by another index.
    std::vector<const TRecord*> group;
    for (const TRecord* r : owner_.ViewRecords()) {
        if (std::all_of(fields.begin(), fields.end(), [&](const TField* f) {
                return SameValue(owner_.ValueOf(*f, *r), owner_.ValueOf(*f, *cur));
            })) {
            group.push_back(r);
        }
    }
    return expr_->EvaluateAggregate(owner_, group);
}

TAggregateField::TAggregateField(TDataSet& ds, std::string name)
    : TField(ds, std::move(name), TFieldType::ftFloat, TFieldKind::fkAggregate) {
    ReadOnly = true;
    Visible = false;
    // On any other kind of dataset aggregate_ stays null and the field reads as NULL.
    if (auto* cds = dynamic_cast<TClientDataSet*>(&ds)) {
        aggregate_ = std::make_unique<TAggregate>(*cds);
    }
}

TAggregateField::~TAggregateField() = default;

Variant TAggregateField::AggregateValue() const {
    if (!aggregate_) {
        return {};
    }
    aggregate_->AggregateName = FieldName();
    aggregate_->Expression = Expression;
    aggregate_->GroupingLevel = GroupingLevel;
    aggregate_->IndexName = IndexName;
    aggregate_->Active = Active;
    // Compiled afresh at each reading: the records and the fields made at open may have changed.
    aggregate_->Unbind();
    return aggregate_->Value();
}

TAggregate& TAggregates::Add() {
    // Held by pointer, so a reference handed out earlier stays valid when the vector grows.
    items_.push_back(std::make_unique<TAggregate>(owner_));
    return *items_.back();
}

TAggregate* TAggregates::Find(const std::string& name) const {
    for (const auto& a : items_) {
        if (SameName(a->AggregateName, name)) {
            return a.get();
        }
    }
    return nullptr;
}

void TAggregates::Unbind() const {
    for (const auto& a : items_) {
        a->Unbind();
    }
}

void TAggregates::Invalidate() const {
    for (const auto& a : items_) {
        a->Invalidate();
    }
}

} // namespace kv
