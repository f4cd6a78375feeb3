// Plugs the setup database into the framework: the module main form's start check and the
// closing of the setup database before the menu's administration.
#pragma once

namespace kv {

// Called once by a program that uses the users' setups, after the framework's message boxes.
void InstallSetups();

} // namespace kv
