// Type tests on components by class name, which also hold for a component made by another
// module's copy of the framework (whose classes are other classes of the same names).
#pragma once

#include <QObject>

#include <string_view>

namespace kv {

// Whether component is of the named class or a descendant. The names of the suite's table are
// compared without regard to case: "TComponent" (any object), "TMenuItem" (a menu item: any
// QAction), "TControl" (any widget but a menu), "TWinControl" (a windowed one), "TForm" (a window
// or a form inside another widget), and the framework's classes from "TKvPopupMenu" to "TKvGrid",
// which match a class of that name (namespaces left out) on the component's class chain. A name
// outside the table answers false, and so do nullptr and an object being destroyed. The widget
// library answers the three widget names and which objects are being destroyed (widget_layer.h);
// a module without it answers them false. In a hosted module the host answers, unless the host is
// asking this module (DLLIsIdentifier).
bool IsIdentifier(const QObject* component, std::string_view className);

// Whether a class of exactly that name (namespaces left out) is on the component's class chain.
bool HasClassNamed(const QObject* component, std::string_view className);

// The answer this module gives another module's question, from its own classes.
bool IdentifyForOtherModule(const QObject* component, const char* className);

} // namespace kv
