// The authority's flat XML layout: one element or block tag per line, CR LF, no indentation,
// the document in ISO-8859-1 with character references for what that code page lacks.
#pragma once

#include <QString>
#include <QXmlStreamWriter>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::reports {

class XmlLines {
public:
    // Starts the document with its declaration, the document type and the root's start tag.
    XmlLines(const std::string& root, const std::string& systemId,
             const std::vector<std::pair<std::string, std::string>>& rootAttributes);

    void Empty(const char* name);
    void Text(const char* name, const std::string& utf8);
    void Cross(const char* name, bool checked);
    void Integer(const char* name, int32_t value);
    // Empty when value is missing or rounds to the missing integer; "." as decimal point.
    void Real(const char* name, double value, int decimals);
    void Open(const char* block);
    void Close();

    // Closes the root and gives the whole document's bytes; raises Exception when a text held a
    // character that XML cannot carry.
    std::string Finish();

private:
    void LineEnd();

    QString text_;
    QXmlStreamWriter writer_{&text_};
};

// The value as "-12.3400": fixed notation, halves away from zero, no sign on a zero.
std::string FixedDot(double value, int decimals);

} // namespace kv::reports
