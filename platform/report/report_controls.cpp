/*
 * Builds report fonts with replacement families and fixed rendering settings.
 */
#include "platform/report/report_controls.h"

namespace kv::report {

QFont ReportFont(const QString& family, double pointSize, bool bold, bool italic) {
    QString face = family;
    // Case is ignored, so "ARIAL" is replaced too; a family not listed here passes through
    // unchanged.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        face = QStringLiteral("Liberation Sans");
    else if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        face = QStringLiteral("Liberation Mono");
    QFont font(face);
    // The F variant keeps fractional sizes such as 7.5 points.
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

} // namespace kv::report
