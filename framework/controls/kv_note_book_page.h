// One page of a page book: its tab's caption, place and state, and the form the program makes for
// it on demand.
#pragma once

#include <QString>

#include <functional>

#include "framework/controls/kv_custom_panel.h"

namespace kv {

class TKvNoteBookPage : public TKvCustomPanel {
    Q_OBJECT

public:
    // Pages are never shown: the book shows their forms.
    explicit TKvNoteBookPage(QWidget* book = nullptr);

    // The sort key and identity of the page (0 to 9999 take part).
    int KvIndex() const { return kvIndex_; }
    void SetKvIndex(int value) { kvIndex_ = value; }
    // The tab's caption; "&" marks the accelerator.
    QString KvPageName() const { return pageName_; }
    void SetKvPageName(const QString& name);
    bool KvPageEnabled() const { return pageEnabled_; }
    // Inside a built book the book decides (the active page stays enabled).
    void SetKvPageEnabled(bool value);
    // The page's form is freed when the page is left.
    bool AllowFree() const { return allowFree_; }
    void SetAllowFree(bool value) { allowFree_ = value; }
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint) { hint_ = hint; }

    // The program makes the page's form: tabComponent the book, handle the widget it lies in.
    std::function<void(QObject* tabComponent, QWidget*& frm, QWidget* handle)> OnNbkCreate;
    // Whether the page takes part (include preset true).
    std::function<void(QObject* sender, bool& include)> OnIncludeMe;

    virtual void DoNbkCreate(QObject* tabComponent, QWidget*& frm, QWidget* handle);
    bool DoInclude();
    // True without a form, for a form being destroyed, or when the form agrees (KV_CANCLOSE).
    bool FormCanClose();
    // DoNbkCreate; the result becomes the page's form.
    void CreatePageForm(QWidget* book, QWidget* handle);

    // KV_ENDHIDE 0: the form's showing of its controls leaves a page hidden.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

private:
    int kvIndex_ = 0;
    QString pageName_;
    bool pageEnabled_ = true;
    bool allowFree_ = false;
    QString hint_;
};

} // namespace kv
