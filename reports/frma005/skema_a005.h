// Skema A of 2004/05: the field list with the quota's parts per crop, the 2004/05 nitrogen
// block and the catch-crop calculation.
#pragma once

#include "reports/frma002/skema_a002.h"

namespace kv::reports {

class TSkemaA005 : public TSkemaA002 {
public:
    void CreateForm() override;

protected:
    void StartRun() override;

private:
    void FieldRow();

    double quotaSum005_ = MissingReal;
    double catchCropSum005_ = MissingReal;
};

} // namespace kv::reports
