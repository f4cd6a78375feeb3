/*
 * Builds the document as text in one QString through Qt's XML writer and turns it into bytes at
 * the very end. The constructor writes the head and opens the root, the element methods each add a
 * tag and end the line, and Finish closes the root, checks for errors and converts. Open and Close
 * must be paired by the caller, and Finish comes once, last.
 */
#include "reports/xmlout2005/xml_lines.h"

#include "platform/platform_errors.h"
#include "reports/framework/value_helpers.h"

#include <charconv>
#include <cmath>

namespace kv::reports {

namespace {

QString Q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// ISO-8859-1 as declared; a character beyond it goes as a character reference, which XML
// allows in text and attribute values alike (the only places such characters reach).
std::string Latin1WithReferences(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    // Going by whole code points gives one reference per character, even where UTF-16 needs two
    // units; the euro sign becomes &#8364;. It must follow the writer, which would escape the
    // ampersand of a reference.
    for (const char32_t c : text.toUcs4()) {
        if (c <= 0xFF)
            bytes.push_back(static_cast<char>(c));
        else
            bytes += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    }
    return bytes;
}

} // namespace

XmlLines::XmlLines(const std::string& root, const std::string& systemId,
                   const std::vector<std::pair<std::string, std::string>>& rootAttributes) {
    // The line ends are written by hand, so the writer must not add its own.
    writer_.setAutoFormatting(false);
    // The declaration in the authority's own spelling (Qt's has no blank before "?>").
    text_ = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n");
    writer_.writeDTD(Q("<!DOCTYPE " + root + " SYSTEM \"" + systemId + "\">"));
    writer_.writeCharacters(QStringLiteral("\r\n"));
    writer_.writeStartElement(Q(root));
    for (const auto& [name, value] : rootAttributes)
        writer_.writeAttribute(Q(name), Q(value));
    LineEnd();
}

// Writing characters also completes a start tag that is still open, so the line break lands after
// its closing bracket.
void XmlLines::LineEnd() {
    writer_.writeCharacters(QStringLiteral("\r\n"));
}

void XmlLines::Empty(const char* name) {
    writer_.writeTextElement(QLatin1String(name), QString());
    LineEnd();
}

void XmlLines::Text(const char* name, const std::string& utf8) {
    writer_.writeTextElement(QLatin1String(name), Q(utf8));
    LineEnd();
}

void XmlLines::Cross(const char* name, bool checked) {
    writer_.writeTextElement(QLatin1String(name), checked ? QStringLiteral("X") : QString());
    LineEnd();
}

void XmlLines::Integer(const char* name, int32_t value) {
    writer_.writeTextElement(QLatin1String(name),
                             IsMissingInt(value) ? QString() : QString::number(value));
    LineEnd();
}

void XmlLines::Real(const char* name, double value, int decimals) {
    // The second test catches a missing integer that reached the value as an ordinary double.
    const bool empty = IsMissingReal(value) || std::round(value) == static_cast<double>(MissingInt);
    writer_.writeTextElement(QLatin1String(name), empty ? QString() : Q(FixedDot(value, decimals)));
    LineEnd();
}

void XmlLines::Open(const char* block) {
    writer_.writeStartElement(QLatin1String(block));
    LineEnd();
}

void XmlLines::Close() {
    writer_.writeEndElement();
    LineEnd();
}

std::string XmlLines::Finish() {
    writer_.writeEndElement();
    LineEnd();
    // Qt's writer only sets a flag at a forbidden character and carries on, so one check at the
    // end covers every text.
    if (writer_.hasError())
        throw Exception("XML-filen kan ikke dannes: en tekst indeholder et tegn, som XML ikke tillader");
    return Latin1WithReferences(text_);
}

std::string FixedDot(double value, int decimals) {
    // Rounded first because to_chars works on the exact binary value and would not reliably take
    // halves away from zero.
    const double rounded = RoundToN(decimals, value);
    // The largest double has 309 digits before the point, which leaves ample room for sign, point
    // and the few decimals used.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        throw Exception("Tallet kan ikke skrives i XML-filen");
    std::string text(buffer, result.ptr);
    // A small negative such as -0.00001 with four decimals gives "-0.0000"; the sign goes only if
    // no other digit is present.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

} // namespace kv::reports
