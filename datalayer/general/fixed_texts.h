// Translated fixed texts of the general library: names of a missing or absent item and the like.
#pragma once

#include <functional>
#include <string>

namespace kv {

// The texts in force; c_str() gives the zero-terminated form. Before SetupFixedTexts they hold
// the Danish texts without their category prefix.
const std::string& TextFindesIkke();    // "(Findes ikke)": the name of an item whose record does not exist
const std::string& TextIngen();         // "(Ingen)": the name of an absent item
const std::string& TextUspecificeret(); // "(Uspecificeret)"
const std::string& TextStandardkunde(); // "standardkunde"

// Fills the texts from the translations of "¤1 (Findes ikke)", "¤1 (Ingen)",
// "¤1 (Uspecificeret)" and "¤1 standardkunde"; the framework calls it when the main form is
// created, so the texts follow the chosen language.
void SetupFixedTexts(const std::function<std::string(const std::string&)>& translate);
// Puts the Danish texts back (program end, tests).
void ResetFixedTexts();

} // namespace kv
