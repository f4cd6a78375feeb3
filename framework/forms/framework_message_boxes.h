// Where the framework's forms take over from the plain defaults of the layers below them: message
// boxes, the exception display, help and main-menu commands, and the main form's answers.
#pragma once

class QAction;

namespace kv {

// Each GUI program calls it once at start (console programs keep the stderr defaults): the
// general library's error, warning and log hooks (and so the ODBC layer's boxes) show the suite's
// boxes; the framework's controls get the information box, the exception display, help and the
// forms' handling of main-menu commands; the ODBC layer translates with Translate and finds its
// connect strings in CONFIG.INI.
void InstallFrameworkMessageBoxes();

// The main form calls these when it is created and destroyed: the general library's questions to
// the main form (module number, start-file options) and its fixed texts in the chosen language.
void ConnectMainFormQueries();
void DisconnectMainFormQueries();

// The forms' handling of a main-menu item the user chose (FrameworkHooks().menuCommand): traced,
// offered to the main form's HandleMenuCommand, else its OnClick runs. True: the item is done.
bool HandleMainMenuCommand(QAction* item);

} // namespace kv
