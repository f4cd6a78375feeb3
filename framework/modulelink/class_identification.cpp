// Type tests on components by class name, across modules.
#include "framework/modulelink/class_identification.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "framework/modulelink/host_link_record.h"
#include "framework/modulelink/widget_layer.h"

namespace kv {

namespace {

// The order is that of the local tests: the first name equal to the asked one decides.
constexpr std::array<std::string_view, 32> IdentifierNames = {
    "TComponent",
    "TMenuItem",
    "TKvPopupMenu",
    "TControl",
    "TWinControl",
    "TForm",
    "TKvPageBook",
    "TKvButton",
    "TKvRCBox",
    "TKvRadioButton",
    "TKvLabel",
    "TKvFormPanel",
    "TKvBasisForm",
    "TKvChildForm",
    "TKvKvasiModalDialog",
    "TKvMessageBox",
    "TKvModalPopupDialog",
    "TKvModelessPopupDialog",
    "TKvBannerPages",
    "TKvNoteBook",
    "TKvRubberFormPanel",
    "TKvGlobalVar",
    "TKvGlobalInteger",
    "TKvFocusOneLevelDown",
    "TKvCustomPanel",
    "TKvToolBar",
    "TKvGroupPanel",
    "TKvComboBox",
    "TKvEdit",
    "TKvSpeedButton",
    "TKvCustomTableGrid",
    "TKvGrid",
};

// Set while this module answers another module's question. IsIdentifier then answers from its own
// classes; without the flag it would pass the question back to the host that asked, and the two
// could go back and forth without end.
bool answeringOtherModule = false;

// The four-iterator std::equal also compares lengths, so a mere prefix does not match. The casts
// are needed because std::tolower is undefined for a negative char.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view WithoutNamespace(const char* className) {
    std::string_view name(className);
    const size_t colons = name.rfind("::");
    return colons == std::string_view::npos ? name : name.substr(colons + 2);
}

// Without the widget layer the module has no controls, forms or dying components of its own.
bool Ask(bool (*test)(const QObject*), const QObject* component) {
    return test != nullptr && test(component);
}

bool LocalAnswer(const QObject* component, std::string_view className) {
    const TWidgetLayer& widgets = WidgetLayer();
    // The null test must come first: the branches below call through the pointer.
    if (component == nullptr || Ask(widgets.IsDestroying, component))
        return false;
    // Only this lookup ignores case. From here on the table's own spelling is used, because
    // HasClassNamed compares exactly: "tkvgrid" finds "TKvGrid", and that name is sought on the
    // class chain.
    const auto entry = std::find_if(IdentifierNames.begin(), IdentifierNames.end(),
                                    [&](std::string_view name) { return SameName(name, className); });
    if (entry == IdentifierNames.end())
        return false;
    const std::string_view name = *entry;
    if (name == "TComponent")
        return true;
    if (name == "TMenuItem")
        return component->inherits("QAction");
    if (name == "TControl")
        return Ask(widgets.IsControl, component);
    if (name == "TWinControl")
        return Ask(widgets.IsWindowed, component);
    if (name == "TForm")
        return Ask(widgets.IsForm, component);
    return HasClassNamed(component, name);
}

} // namespace

bool HasClassNamed(const QObject* component, std::string_view className) {
    // Starts at the object's own class and climbs to the root. Comparing names instead of
    // meta-object addresses lets a class from another module's copy of the framework match.
    // component must not be null.
    for (const QMetaObject* meta = component->metaObject(); meta != nullptr; meta = meta->superClass()) {
        if (WithoutNamespace(meta->className()) == className)
            return true;
    }
    return false;
}

bool IsIdentifier(const QObject* component, std::string_view className) {
    // IsLocalApplication is false only when a link is set, so the order of the tests keeps
    // HostLink() from being null here. The std::string copy supplies the terminating zero that a
    // string_view need not have.
    if (!IsLocalApplication() && !answeringOtherModule && HostLink()->Identify != nullptr)
        return HostLink()->Identify(const_cast<QObject*>(component), std::string(className).c_str());
    return LocalAnswer(component, className);
}

bool IdentifyForOtherModule(const QObject* component, const char* className) {
    // Puts back the earlier value, not plain false, so a nested question leaves the outer one's
    // flag set; the destructor also runs when an exception passes.
    struct Answering {
        bool previous = answeringOtherModule;
        Answering() { answeringOtherModule = true; }
        ~Answering() { answeringOtherModule = previous; }
    } answering;
    return IsIdentifier(component, className != nullptr ? className : "");
}

} // namespace kv
