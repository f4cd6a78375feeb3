/*
 * Keeps the library's single report form and carries out the two exports that differ from report
 * to report. Both run inside Guard, which turns an exception into a false answer and a stored
 * error code. Allocation makes sure of a Qt application, creates the form, builds its bands and
 * only then installs it.
 */
#include "reports/framework/report_library.h"

#include "platform/code_page.h"
#include "reports/abi/short_string.h"

#include <QApplication>

#include <cstdlib>

namespace kv::reports {

ReportLibrary& ReportLibrary::Instance() {
    static ReportLibrary library;
    return library;
}

TBasisRapport& ReportLibrary::RequireForm() const {
    if (!form_)
        throw Exception("Rapporten er ikke oprettet (AllocateResources mangler)");
    return *form_;
}

void ReportLibrary::SetForm(std::unique_ptr<TBasisRapport> form) {
    form_ = std::move(form);
    // A new form has been given no data, so the flag from the previous one must not carry over.
    dataAssigned_ = false;
}

void ReportLibrary::FreeForm() {
    form_.reset();
    dataAssigned_ = false;
}

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        // A plain QCoreApplication cannot carry widgets, and a process can have only one
        // application object, so this cannot be mended by creating another.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            throw Exception("Værtsprogrammets Qt-program har ingen vinduer");
        return;
    }
    // A host without a screen still prints to PDF; only the preview needs one.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps referring to argc and argv after its constructor returns, hence static
    // storage.
    static int argc = 1;
    static char name[] = "korvane-report";
    static char* argv[] = {name, nullptr};
    // Lives as long as the library: a host without Qt never makes one of its own.
    new QApplication(argc, argv);
}

kv_bool AnswerDllInfo(const std::function<DllInfo()>& info, int32_t* no, double* validFrom, double* validTo,
                      kv_short_string* title, int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    return ReportLibrary::Instance().Guard(1, [&] {
        // Called before any output is written, so an exception from it leaves the host's variables
        // untouched.
        const DllInfo answer = info();
        if (no != nullptr)
            *no = answer.no;
        if (validFrom != nullptr)
            *validFrom = answer.validFrom;
        if (validTo != nullptr)
            *validTo = answer.validTo;
        ToShortString(answer.title, title, maxLen);
        auto fill = [](kv_strings* list, const std::vector<std::string>& requests) {
            // Unlike the number and the dates, which may be null, both lists are required.
            if (list == nullptr || list->ops == nullptr || list->ops->add == nullptr)
                throw Exception("Værtens liste mangler");
            for (const std::string& request : requests)
                list->ops->add(list, Utf8ToCp1252(request).c_str());
        };
        fill(dataSets, answer.dataSets);
        fill(params, answer.params);
        return true;
    });
}

kv_bool AllocateReportForm(const std::function<std::unique_ptr<TBasisRapport>()>& create) {
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(4, [&] {
        EnsureApplication();
        std::unique_ptr<TBasisRapport> form = create();
        // The inner Guard stops a failure in CreateForm from reaching the outer one. Its result is
        // ignored, so SetForm still runs and the answer is true, with code 21 left as the only
        // sign.
        library.Guard(21, [&] {
            form->CreateForm();
            return true;
        });
        library.SetForm(std::move(form));
        return true;
    });
}

} // namespace kv::reports
