// The demo norm set of our own: the norm and field databases and the binary norm files.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// Writes into folder, for this build's schema generation, m_norm.mdb and markdb.mdb (filled from
// dataDir's m_norm.txt and markdb.txt; the member's M_ADMEJDDATA row carries the empty database's
// structure version), normer/mark/m_aanla.bin, normer/mark/m_aan07.bin (the adviser set ABC03),
// mark/data/m_lnorm.bin (with the closed file's own structure version) and, in generation 4,
// mark/data/m_pcp.bin (from m_pcp.txt). When one of these exists already the folder is left
// alone; a failure leaves none of them behind. False with the reason in error. Leaves the norm
// environment at its start values.
bool WriteNormDemo(const std::filesystem::path& folder, const std::filesystem::path& dataDir, std::string& error);

} // namespace kv
