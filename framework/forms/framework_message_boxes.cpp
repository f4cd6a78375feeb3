// Where the framework's forms take over from the plain defaults of the layers below them.
#include "framework/forms/framework_message_boxes.h"

#include <QAction>

#include "datalayer/general/fixed_texts.h"
#include "datalayer/general/module_keys.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_recorder.h"
#include "framework/controls/trace_hook.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"
#include "framework/core/translate.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/forms/kv_message_box.h"

namespace kv {

namespace {

// KV_GETSTARTOPTION fills a buffer of 501 characters.
constexpr size_t StartOptionBufferSize = 501;

} // namespace

// Assigns hooks in objects shared by the whole program, so a second call just sets the same ones
// again. The lambdas capture nothing and so depend on no object's lifetime.
void InstallFrameworkMessageBoxes() {
    UserMessageHooks& messages = MessageHooks();
    messages.error = [](const std::string& text) { ShowTypedBox(kbError, text); };
    messages.warning = [](const std::string& caption, const std::string& text) {
        KvMessageDlg(caption, text, kbWarning);
    };
    // Log lines go to the trace and open no box.
    messages.log = [](const std::string& line) { Trace("KvSysError: " + line); };

    TFrameworkHooks& hooks = FrameworkHooks();
    hooks.applicationException = ShowApplicationException;
    hooks.information = [](const std::string& text) { KvInformation(text); };
    hooks.help = [](std::uint32_t context, const std::string& topic) { ShowHelpContext(context, topic); };
    hooks.menuCommand = HandleMainMenuCommand;

    TODBCLayer& odbc = ODBCLayer();
    odbc.Translate = [](const std::string& text) { return Translate(text); };
    UseSuiteConnectStrings(odbc);
}

void ConnectMainFormQueries() {
    MainFormHooks& queries = MainFormQueries();
    // The main form is looked up at each question, not when the hook is set.
    queries.moduleNumber = [] { return static_cast<int>(PerformOnHostMainForm(KV_MODULENUMBER)); };
    queries.startOption = [](int code) {
        // Starts as zeros, so a start option that nobody answers comes back as an empty string.
        char buffer[StartOptionBufferSize] = {};
        SendMainForm(KV_GETSTARTOPTION, code, ToParam(buffer));
        // Ends the text at 500 characters at the latest, even if the answer filled the whole
        // buffer.
        buffer[StartOptionBufferSize - 1] = '\0';
        return std::string(buffer);
    };
    SetupFixedTexts([](const std::string& text) { return Translate(text); });
}

// Has to run while the main form goes away, since the queries set above send their messages to it.
void DisconnectMainFormQueries() {
    ResetMainFormQueries();
    ResetFixedTexts();
}

bool HandleMainMenuCommand(QAction* item) {
    auto* mainForm = qobject_cast<TKvBasisForm*>(HostMainForm());
    // False means nothing was traced, recorded or run, so the caller still has the item on its
    // hands.
    if (item == nullptr || mainForm == nullptr)
        return false;
    Trace("L " + std::to_string(item->property("Command").toInt()) + " " + item->objectName().toStdString());
    // The recorder gets the command before it runs, so it is noted ahead of whatever the command
    // does. The cast keeps the low 16 bits of the number.
    if (TKvRecorder* recorder = Recorder())
        recorder->LogMenuCommand(static_cast<uint16_t>(item->property("Command").toInt()), item->objectName().toStdString());
    // A main form that returns true has dealt with the item, and OnClick is then left out together
    // with its trace line.
    if (!mainForm->HandleMenuCommand(item)) {
        Trace("MenuItem Click");
        if (auto* kvItem = qobject_cast<TKvMenuItem*>(item); kvItem != nullptr && kvItem->OnClick)
            kvItem->OnClick(kvItem);
    }
    Trace("End MenuItem");
    // Also true when neither the main form nor an OnClick did anything, as with a plain QAction.
    return true;
}

} // namespace kv
