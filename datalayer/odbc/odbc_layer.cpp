// The layer's per-copy state and its defaults.
#include "datalayer/odbc/odbc_layer.h"

#include "datalayer/odbc/odbc_driver_manager.h"

namespace kv {

// Sets up a layer on a driver manager binding, with prefix stripping as the initial Translate
// hook, and hands out one instance made on first use.
TODBCLayer::TODBCLayer() : TODBCLayer(ODBCDriverManager()) {}

TODBCLayer::TODBCLayer(TODBCDriverManager& odbc) : Translate(StripTranslationPrefix), odbc_(&odbc) {}

TODBCLayer& ODBCLayer() {
    static TODBCLayer layer;
    return layer;
}

std::string StripTranslationPrefix(const std::string& text) {
    static const std::string currency = "¤";
    if (text.compare(0, currency.size(), currency) != 0)
        return text;
    const size_t blank = text.find(' ');
    // "¤12 Gem" gives "Gem"; "¤12" has no blank and comes back whole.
    return blank == std::string::npos ? text : text.substr(blank + 1);
}

} // namespace kv
