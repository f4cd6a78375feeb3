// Reads tables.cat into the generator's model; a malformed line stops with its file and line number.
#pragma once

#include "tools/catalogue_gen/catalogue_model.h"

#include <stdexcept>
#include <string>

namespace kv::catgen {

// Every fault the generator finds, with the text that names its place.
class ECatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// name: how messages call the source (its path).
TCatalogue ReadCatalogue(const std::string& text, const std::string& name);
TCatalogue ReadCatalogueFile(const std::string& path);

// "1-6", "3-6", "1,2", "5,6", "none" and combinations of numbers and ranges joined by ",".
// Throws std::invalid_argument for anything else.
TGenMask ParseGenerations(const std::string& text);

} // namespace kv::catgen
