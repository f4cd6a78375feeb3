// The translation of a form's designed texts.
#include "framework/forms/form_translation.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "framework/controls/host_link.h"
#include "framework/core/translate.h"

namespace kv {

namespace {

// Replaces the texts of a form and its descendants by their translations, in place. TranslateForm
// chooses the dictionary once, the host link's before the program's, and hands it to the helpers.
// Titles, captions, hints and menu texts all pass through Translated.
const TTranslationDictionary* Dictionary() {
    if (const THostLinkRecord* link = HostLink(); link != nullptr && link->Dictionary != nullptr)
        return link->Dictionary;
    return TranslationDictionary();
}

// The dictionary's translation; a category prefix ("¤", a digit, a blank) is removed.
QString Translated(const TTranslationDictionary& dictionary, const QString& text) {
    if (text.isEmpty())
        return text;
    std::string result = dictionary.Translation(text.toStdString());
    // Position 0 makes this a test of the beginning only. "¤0 ODBC fejl" becomes "ODBC fejl"; a
    // text with the mark but no blank stays whole.
    if (result.rfind("¤", 0) == 0) {
        if (const size_t blank = result.find(' '); blank != std::string::npos)
            result.erase(0, blank + 1);
    }
    return QString::fromStdString(result);
}

void TranslateProperty(const TTranslationDictionary& dictionary, QObject* object, const char* name) {
    const QVariant value = object->property(name);
    // A property the object lacks gives an invalid value and is skipped, so setProperty does not
    // add a dynamic property by that name.
    if (value.isValid() && value.typeId() == QMetaType::QString)
        object->setProperty(name, Translated(dictionary, value.toString()));
}

void TranslateItems(const TTranslationDictionary& dictionary, const QList<QAction*>& items) {
    for (QAction* item : items) {
        item->setText(Translated(dictionary, item->text()));
        item->setStatusTip(Translated(dictionary, item->statusTip()));
        // Goes down through submenus to any depth.
        if (item->menu() != nullptr)
            TranslateItems(dictionary, item->menu()->actions());
    }
}

} // namespace

void TranslateForm(QWidget* form) {
    const TTranslationDictionary* dictionary = Dictionary();
    if (dictionary == nullptr || form == nullptr)
        return;
    form->setWindowTitle(Translated(*dictionary, form->windowTitle()));
    // findChildren searches the whole tree, so widgets inside panels are reached without recursion
    // here.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        // A suite control draws its Caption; Qt's widgets show their text.
        if (widget->metaObject()->indexOfProperty("Caption") >= 0)
            TranslateProperty(*dictionary, widget, "Caption");
        else
            TranslateProperty(*dictionary, widget, "text");
        widget->setToolTip(Translated(*dictionary, widget->toolTip()));
        if (auto* menu = qobject_cast<QMenu*>(widget))
            TranslateItems(*dictionary, menu->actions());
    }
}

} // namespace kv
