// The translated database error texts, the inconsistency warning and two helpers of the year buffers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {

// 0 "Alvorlig databasefejl.", then the delete, read, update and write texts ending "Fejlkode: ".
// Empty until FillDbErrorTexts runs (the framework calls it when the main form is made).
std::array<std::string, 5>& DbErrorTexts();
void FillDbErrorTexts();

// Shown once per process until the user ticks "do not show again"; nothing in a library module
// or in batch mode. A module number outside -2..11 raises ERangeError.
void ShowInkonsistens(int moduleNo);
bool& DontShowInkonsistensAgain();

// The field program: 3, "mark".
int32_t DataModuleNumber();
// MaxInt of the two, 10000 when that is missing.
int32_t MaxIntOr10000(int32_t a, int32_t b);

} // namespace kv
