// Skema A of 2003/04: Skema A adds Skema A3 for processed livestock manure, an alternative to
// Skema A2, and the 2003/04 nitrogen block.
#pragma once

#include "reports/frma001/skema_a.h"

namespace kv::reports {

// Skema A's requests and "ForarbejdetHusdyrGdn".
std::vector<std::string> SkemaA002DataSets();

class TSkemaA002 : public TSkemaA {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;

protected:
    void StartRun() override;

    kv_list* forarbejdet_ = nullptr;
    bool MedSkemaA3 = false;
    double L = MissingReal;
    double plannedUse_ = MissingReal; // T, the total planned use
    double a3Nitrogen_ = MissingReal;
    double a3KgN_ = MissingReal;
    double a3Used_ = MissingReal;

private:
    void CreateA3();
    void FillMemo(const std::string& name);
};

} // namespace kv::reports
