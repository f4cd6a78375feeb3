// The dynamic symbols a shared library defines.
#include "testing/library_exports.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "testing/child_process.h"

namespace kvtest {

std::vector<std::string> DefinedExports(const std::filesystem::path& library) {
    const ChildResult nm = RunChild("/usr/bin/nm", {"-D", "--defined-only", library.string()});
    if (nm.ExitCode != 0)
        throw std::runtime_error("nm " + library.string() + ": " + nm.Err);
    std::vector<std::string> names;
    std::istringstream lines(nm.Out);
    for (std::string line; std::getline(lines, line);) {
        // The name is what follows the last space: "0000000000001139 T run" gives "run". A line
        // without a space is kept whole, as npos + 1 wraps to 0.
        if (!line.empty())
            names.push_back(line.substr(line.rfind(' ') + 1));
    }
    // Makes the result independent of the order nm prints in.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kvtest
