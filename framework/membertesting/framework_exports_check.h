// The framework's three exports of a transfer library (no widgets), called as a host calls them.
#pragma once

#include <filesystem>

namespace kvtest {

// Loads its own copy of the library and asks DLLIsIdentifier about objects of this program:
// any object is a "TComponent", a framework class is found by name on the object's class chain,
// nullptr, a name outside the table and the widget names answer false. Then hosts the library
// (DLLSetMLR with a main form and an identification of the host's own) and checks that it still
// answers from its own classes without asking the host back; the host link is taken back at the
// end. DLLUpdateCommandPool must be there and take any count.
void ExpectFrameworkExportsAnswer(const std::filesystem::path& library);

} // namespace kvtest
