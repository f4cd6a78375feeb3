// The host link a library module keeps.
#include "framework/modulelink/host_link_record.h"

namespace kv {

namespace {
const THostLinkRecord* hostLink = nullptr;
} // namespace

void SetHostLink(const THostLinkRecord* link) {
    hostLink = link;
}

const THostLinkRecord* HostLink() {
    return hostLink;
}

bool IsLocalApplication() {
    return hostLink == nullptr || hostLink->MainForm == nullptr;
}

} // namespace kv
