// The framework's side of every suite control and form: its one dispatch entry for the framework
// messages, the container protocol, and the properties most suite controls publish.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

#include "framework/controls/framework_messages.h"

namespace kv {

class TKvPopupMenu;

// How the form layout treats a control; exOutside takes no part.
enum TExplosionProperty : std::uint8_t {
    exNearest,
    exUpperLeft,
    exUpperRight,
    exLowerLeft,
    exLowerRight,
    exOutside
};

// Mixed into every suite widget class (class TKvButton : public QPushButton, public TKvControl)
// together with Q_OBJECT, so that the framework can identify the class by name (IsIdentifier).
// A control of another module's copy of the framework is reached the same way: the C++ runtime
// matches the two copies' TKvControl by name, and the call runs the object's own code.
class TKvControl {
public:
    explicit TKvControl(QWidget* self);
    virtual ~TKvControl() = default;
    TKvControl(const TKvControl&) = delete;
    TKvControl& operator=(const TKvControl&) = delete;

    QWidget* Widget() const { return self_; }
    // The component's owner: the parent, for a form the owner it was made for.
    virtual QObject* Owner() const;

    // The one dispatch entry of the framework messages: 0 for every number the class does not
    // handle. Classes answer their numbers and pass the rest to this base, which answers
    // KV_BEGINHIDE, KV_ENDHIDE, KV_GETEXPLOSION, KV_POPUPMENU (the popup menu when it has
    // AutoPopup) and KV_SHORTCUT (the popup menu's shortcuts).
    virtual KvParam Perform(int msg, KvParam wParam, KvParam lParam);

    // Container protocol. A page book answers the form of its active page, a form panel or a
    // custom panel the form it hosts.
    virtual QWidget* HostedForm() const { return nullptr; }
    // A form: the quasi-modal dialog open on it.
    virtual QWidget* KvasiModalDialog() const { return nullptr; }
    // A page book: the first page whose tab caption carries the accelerator of the virtual key
    // (-1 when none), and making a page the active one.
    virtual int AccelPage(int /*virtualKey*/) const { return -1; }
    virtual void SelectPage(int /*index*/) {}
    // What the class does once its form's controls exist, before the form is laid out (the form's
    // AfterConstruction calls it for every component).
    virtual void Loaded() {}
    // Buttons and check and radio boxes: a click as by the user.
    virtual void Click() {}

    // A form's destructor calls it first: from then on the framework sends nothing to the form
    // or to the controls inside it (CPerform answers 0).
    void BeginDestruction() { destroying_ = true; }
    bool Destroying() const { return destroying_; }

    // The logical visibility (published as visible): it survives the framework's hiding between
    // KV_BEGINHIDE and KV_ENDHIDE, during which a change is only remembered.
    bool visible() const;
    void SetVisible(bool value);

    TExplosionProperty KvExplosion() const { return explosion_; }
    void SetKvExplosion(TExplosionProperty value) { explosion_ = value; }

    std::uint32_t HelpContext() const { return helpContext_; }
    void SetHelpContext(std::uint32_t value) { helpContext_ = value; }
    // The help context as eight hexadecimal digits.
    std::string HelpContextHex() const;
    void SetHelpContextHex(const std::string& value);

    TKvPopupMenu* PopupMenu() const;
    void SetPopupMenu(TKvPopupMenu* menu);

    // A form's current control: the control (for an enclosing form, the form panel or page book)
    // that last held the framework's focus inside it. The focus machinery sets it.
    QWidget* FormCurrentControl() const { return formCurrentControl_; }
    void SetFormCurrentControl(QWidget* control) { formCurrentControl_ = control; }

private:
    QWidget* self_;
    bool destroying_ = false;
    bool hiddenByFramework_ = false;
    bool logicalVisible_ = true;
    TExplosionProperty explosion_ = exNearest;
    std::uint32_t helpContext_ = 0;
    QPointer<TKvPopupMenu> popupMenu_;
    QPointer<QWidget> formCurrentControl_;
};

} // namespace kv
