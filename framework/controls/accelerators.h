// The accelerator search: Alt plus a letter or digit runs the button, box or label whose caption
// carries it, or selects the page book page whose tab caption does.
#pragma once

#include <QString>
#include <QWidget>

namespace kv {

// The caption's accelerator is the character after its first "&" when that is a letter A..Z or
// a digit; it matches the virtual key ('A'..'Z', '0'..'9') without regard to case.
bool CaptionMatchesKey(const QString& caption, int virtualKey);

// The caption as the control shows it: "&&" is an ampersand, another "&" marks the accelerator
// and is left out (a last "&" marks nothing and is left out too).
QString ShownCaption(const QString& caption);

// Searches control and the controls inside it (captions are their Caption property; a label's
// target its FocusControl property), in child order, for the accelerator; true when
// one was found (for a page book also when the focus could not leave). A form with an open
// quasi-modal dialog passes the search into the dialog when nothing is found in the form.
bool HandleAccelKey(QWidget* control, int virtualKey);

} // namespace kv
