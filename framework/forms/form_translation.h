// The translation of a form's designed texts into the chosen language when the form is created.
#pragma once

#include <QWidget>

namespace kv {

// With a dictionary in force (the host's in a hosted module, else the program's): the form's
// caption and the captions, texts and hints of its widgets and menu items pass Translate. Without
// one nothing changes: the texts are written in Danish.
void TranslateForm(QWidget* form);

} // namespace kv
