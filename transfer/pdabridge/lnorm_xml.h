// The closed-norm file Lnorm.xml: the units, fixed texts and yield types of the loaded norm
// buffers for the handheld, as Windows-1252 bytes under an ISO-8859-1 declaration.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// The user's work folder + "mark" + "\Lnorm.xml".
std::filesystem::path LnormXmlFileName();

// The whole document: declaration, MARKDB, then M_ENHEDER, M_FASTETEKSTER and M_UDBTYPE, each
// with every record of its buffer in buffer order as RecordToXml writes it with line breaks. The
// buffers load on first use; an invalid date raises EConvertError.
std::string LnormXmlText();

// Logs "Dump af lukkede normer til XMLfil" at level 60 and replaces file with LnormXmlText()
// whole: a failure raises (EInOutError with the errno for the file) and leaves the old file, or
// none, as it was. No folder is created.
void WriteLnormXml(const std::filesystem::path& file);
// To LnormXmlFileName().
void WriteLnormXml();

} // namespace kv
