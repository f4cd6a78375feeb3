// A registration page's grid typed into by field name, as a user does: the cell clicked, the
// drop-down item chosen with the keys, or the text typed over what the cell held.
#pragma once

#include <QString>

#include <string>

#include "framework/testing/grid_user.h"

namespace kv {

class TKvChildDetailForm;

// The 1-based column of the page's grid that shows field; 0 when none does.
int ShownColumn(const TKvChildDetailForm* page, const std::string& field);
// On a page of several lists: the list chosen in the page's combo box with the arrow keys. False
// (with the reason added as a failure when the page has one list only) when it is not shown.
bool ChooseList(TKvChildDetailForm& page, int subject);
// Clicks the cell of field in record dataNo (0: the empty line) and puts text into it. False
// (with the reason added as a failure) when the cell or the item cannot be reached.
bool TypeCell(TKvChildDetailForm& page, kvtest::GridUser& user, int dataNo, const std::string& field,
              const QString& text);

} // namespace kv
