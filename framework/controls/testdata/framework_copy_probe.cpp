// A library with its own copy of the framework, for the tests of identification across copies.
#include <QWidget>

#include "framework/controls/kv_button.h"

// A button made by this copy's TKvButton class.
extern "C" __attribute__((visibility("default"))) QWidget* ProbeMakeButton(QWidget* parent) {
    return new kv::TKvButton(parent);
}
