// What only the framework's widget library can answer for class identification and scaling. The
// widget library fills it when a program or library links it; a module without widgets leaves it
// empty and has no controls, forms or menu fonts of its own.
#pragma once

class QObject;

namespace kv {

struct TWidgetLayer {
    bool (*IsDestroying)(const QObject* object) = nullptr;
    bool (*IsControl)(const QObject* object) = nullptr;
    bool (*IsWindowed)(const QObject* object) = nullptr;
    bool (*IsForm)(const QObject* object) = nullptr;
    // After the module's scaling changed (the menu fonts follow it).
    void (*ScalingChanged)() = nullptr;
};

// Constant-initialised, so the widget library may fill it while the process starts.
TWidgetLayer& WidgetLayer();

} // namespace kv
