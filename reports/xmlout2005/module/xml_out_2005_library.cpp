// XmlOut2005.so: the exports with which the field program has the fertiliser accounts written
// as the authority's XML file.
#include "reports/abi/short_string.h"
#include "reports/xmlout2005/xml_out_library.h"

#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/platform_errors.h"

// C linkage keeps the plain names and default visibility exports them, so that the loading program
// can find the functions by name.
#define KV_XML_EXPORT extern "C" __attribute__((visibility("default")))

using kv::reports::XmlOutLibrary;

namespace {

// Checks the list and its add function before the first request, so an incomplete list raises an
// error instead of a call through null. The requests are handed over in code page 1252.
void Fill(kv_strings* list, std::initializer_list<const char*> requests) {
    if (list == nullptr || list->ops == nullptr || list->ops->add == nullptr)
        throw kv::Exception("Værtens liste mangler");
    for (const char* request : requests)
        list->ops->add(list, kv::Utf8ToCp1252(request).c_str());
}

} // namespace

// Each of the number and date pointers may be null and is then skipped, but both lists are
// required. They are filled last, so the other answers are already set if a list turns out to be
// missing.
KV_XML_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                 int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    XmlOutLibrary& library = XmlOutLibrary::Instance();
    return library.Guard(1, [&] {
        if (no != nullptr)
            *no = 10001;
        if (validFrom != nullptr)
            *validFrom = kv::EncodeDate(2001, 8, 1);
        if (validTo != nullptr)
            *validTo = kv::EncodeDate(1901, 1, 1);
        kv::reports::ToShortString("Gødningsregnskab, XML-fil", title, maxLen);
        Fill(dataSets, {"Periode", "AddresseInfo", "Arealsum", "Plantedaekke", "HektarStotte", "NKvote",
                        "OverdragetForbrug", "Harmoni", "HusrdyrGdn", "HandelsGdn", "AfsatGdn", "OrgGdnLagre",
                        "OrgGdnType", "Pesticider", "Okologi", "DelMarkListe", "EjendomInfo", "Nogletalsemner",
                        "ForarbejdetHusdyrGdn"});
        Fill(params, {"Nogletalsemner", "PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"});
        return true;
    });
}

// There is nothing to allocate or free, so these calls only answer yes and need not be paired.
KV_XML_EXPORT kv_bool AllocateResources(void) {
    return 1;
}

KV_XML_EXPORT kv_bool FreeResources(void) {
    return 1;
}

KV_XML_EXPORT kv_bool dllResourcesAllocated(kv_bool* allocated) {
    if (allocated != nullptr)
        *allocated = 1;
    return 1;
}

KV_XML_EXPORT kv_bool SetData(kv_strings* dataSets) {
    return XmlOutLibrary::Instance().SetData(dataSets) ? 1 : 0;
}

// An empty name is accepted here and refused by DoXmlDump. The conversion runs inside Guard so
// that a failure becomes error code 6 and does not leave through the C interface.
KV_XML_EXPORT kv_bool SetFileName(const kv_short_string* fileName) {
    XmlOutLibrary& library = XmlOutLibrary::Instance();
    return library.Guard(6, [&] {
        library.SetFileName(kv::reports::FromShortString(fileName));
        return true;
    });
}

// Needs a successful SetData and a file name from SetFileName first, in either order.
KV_XML_EXPORT kv_bool DoXmlDump(void) {
    return XmlOutLibrary::Instance().DoXmlDump() ? 1 : 0;
}

KV_XML_EXPORT void GetLastError(int32_t* code, kv_short_string* msg, int32_t maxLen) {
    XmlOutLibrary::Instance().AnswerLastError(code, msg, maxLen);
}
