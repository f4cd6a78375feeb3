// What the norm and property buffers need of the program that uses them: the database layer, the
// connections, the signed-on user and member, folders, and hooks to the parts above the data layer.
#pragma once

#include <functional>
#include <string>

namespace kv {

class TBufferConnections;
class TNotificationSystem;
class TODBCLayer;

// One per process (NormEnv()); the program fills it before it creates the buffer registry. A hook
// left empty does nothing (a question hook answers its default).
struct TNormEnv {
    TODBCLayer* Layer = nullptr;
    TNotificationSystem* Notifications = nullptr;
    TBufferConnections* Connections = nullptr;

    // The signed-on user's default level letter, initials and the current member number.
    char UserLevel = 'L';
    std::string UserInitials;
    std::string MemberNo;
    // "-C" on the command line; a library module shows no inconsistency warning.
    bool BatchMode = false;
    bool IsLibrary = false;

    // The norm folder and the field module's folder, each ending in a separator.
    std::string NormerDir;
    std::string FieldModuleDir;

    // Boxes: warning and information (already translated).
    std::function<void(const std::string& text)> Warning;
    std::function<void(const std::string& text)> Information;
    // The extended message box of the inconsistency warning: caption, text, one button, and the
    // "do not show again" tick the box may set.
    std::function<void(const std::string& caption, const std::string& text, const std::string& button,
                       bool& dontShowAgain)>
        InconsistencyBox;
    // The key-figure registry: made by CreateDBBuffers when it does not exist, freed (with every
    // key figure's subscriptions) by FreeDBBuffers.
    std::function<bool()> KeyFiguresExist;
    std::function<void()> CreateKeyFigures;
    std::function<void()> ResetKeyFigures;
    // The change stamp of a property record (the conversion fills OPTID, REDIGERETAF and
    // EJENDOM_ID); without it the stamp is left as the caller built it.
    std::function<void(int table, void* rec)> SetOptIdStamp;

    // Translate of the framework; a "¤n " prefix is removed when none is set.
    std::string Tr(const std::string& text) const;
};

TNormEnv& NormEnv();
// Puts the start values back (tests).
void ResetNormEnv();

} // namespace kv
