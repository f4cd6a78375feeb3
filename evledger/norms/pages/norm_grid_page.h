// The grid of a norm page: the generic grid page on the page's shown table, with the page's part
// in a row's life (the level column's lock on a new line, the question for an unchanged copy) and
// its drop-down lists through the page's filters.
#pragma once

class QWidget;

namespace kv {

class TKvChildDetailForm;
class TNormPage;
class TfrmEvMain;

TKvChildDetailForm* MakeNormGridPage(TfrmEvMain& main, TNormPage& page, QWidget* parent);
// Another table was chosen on the page: the grid shows it.
void ShowNormTable(QWidget* grid, TNormPage& page);

} // namespace kv
