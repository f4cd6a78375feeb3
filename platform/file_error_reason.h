// The reason of a failed file operation in Danish, and the temporary folder a program uses, for
// the messages that tell a user which file or folder could not be used and why.
#pragma once

#include <string>

namespace kv {

// The reason of an errno, in Danish.
std::string FileErrorReason(int code);

// The folder the standard library's temp_directory_path takes, whether or not it exists: the
// first of TMPDIR, TMP, TEMP and TEMPDIR that is set, else /tmp; an empty one as "" and its name.
std::string TemporaryFolderName();

} // namespace kv
