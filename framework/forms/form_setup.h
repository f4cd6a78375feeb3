// The named-setup object a form owns when its grids keep setups: the form knows it through this
// interface, and the setups' library installs the factory that makes it.
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace kv {

class TKvBasisForm;

class TKvFormSetup {
public:
    virtual ~TKvFormSetup() = default;
    // Applies the start setup to grid (nullptr: to every grid of the form).
    virtual void LoadStartSetup(QWidget* grid) = 0;
};

// The work-block setup of a table grid and the key-figure table beside it (either may be nullptr).
using TWorkBlockSetupProc = std::function<void(QWidget* grid, QWidget* keyTable)>;
void SetWorkBlockSetupProc(TWorkBlockSetupProc proc);
const TWorkBlockSetupProc& WorkBlockSetupProc();

using TFormSetupFactory = std::function<std::unique_ptr<TKvFormSetup>(TKvBasisForm& form)>;
// Empty until a program installs the setups; forms then make no setup object.
void SetFormSetupFactory(TFormSetupFactory factory);
const TFormSetupFactory& FormSetupFactory();

} // namespace kv
