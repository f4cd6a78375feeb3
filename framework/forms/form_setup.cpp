// The factory of the forms' setup objects.
#include "framework/forms/form_setup.h"

namespace kv {

namespace {

TFormSetupFactory& Factory() {
    static TFormSetupFactory factory;
    return factory;
}

} // namespace

void SetFormSetupFactory(TFormSetupFactory factory) {
    Factory() = std::move(factory);
}

const TFormSetupFactory& FormSetupFactory() {
    return Factory();
}

} // namespace kv
