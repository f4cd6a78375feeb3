// The factory of the forms' setup objects.
#include "framework/forms/form_setup.h"

namespace kv {

namespace {

// Holds two installed procedures in function-local statics, made empty at first use, so a setter
// can run at any time. The getters return references, which show a later replacement too.
TFormSetupFactory& Factory() {
    static TFormSetupFactory factory;
    return factory;
}

TWorkBlockSetupProc& WorkBlock() {
    static TWorkBlockSetupProc proc;
    return proc;
}

} // namespace

void SetWorkBlockSetupProc(TWorkBlockSetupProc proc) {
    WorkBlock() = std::move(proc);
}

const TWorkBlockSetupProc& WorkBlockSetupProc() {
    return WorkBlock();
}

void SetFormSetupFactory(TFormSetupFactory factory) {
    Factory() = std::move(factory);
}

const TFormSetupFactory& FormSetupFactory() {
    return Factory();
}

} // namespace kv
