// The first steps every program of the suite takes in main, after making its application object:
// its name, its command-line switches (a bad one ends the start with a box), the suite's settings
// and the framework's message boxes.
#pragma once

#include "framework/core/suite_config.h"

namespace kv {

TSuiteConfig& StartSuiteProgram(int argc, char* argv[], const char* applicationName);

} // namespace kv
