/*
 * Finds a host data set through the host's function table and raises an EListError when no list
 * can be had. Requests go out in code page 1252 and texts come back as UTF-8. A text that cannot
 * be fetched becomes an empty string, not an error.
 */
#include "reports/framework/data_set_list.h"

#include "platform/code_page.h"

namespace kv::reports {

void ListIndexError(int32_t index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void EmptyItemError(int32_t index) {
    throw EListError("Datasættet har ingen post på plads " + std::to_string(index));
}

kv_list& DataSetList::List(const std::string& request) const {
    if (host_ == nullptr || host_->ops == nullptr || host_->ops->index_of == nullptr ||
        host_->ops->object_at == nullptr)
        ListIndexError(-1);
    const std::string bytes = Utf8ToCp1252(request);
    const int32_t index = host_->ops->index_of(host_, bytes.c_str());
    kv_list* list = index < 0 ? nullptr : host_->ops->object_at(host_, index);
    // The host's index is reported as it came: negative for an unknown request, otherwise the
    // position that held no list.
    if (list == nullptr)
        ListIndexError(index);
    return *list;
}

std::string DataSetList::Text(kv_text_handle handle) const {
    if (handle == 0 || host_ == nullptr || host_->ops == nullptr || host_->ops->text == nullptr)
        return {};
    const char* text = host_->ops->text(host_, handle);
    return text == nullptr ? std::string() : Cp1252ToUtf8(text);
}

} // namespace kv::reports
