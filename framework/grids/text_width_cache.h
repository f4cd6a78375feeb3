// The widths of the texts a grid paints, measured once in the font they are painted in: a row step
// paints the same numbers again, and each measure shapes its text anew.
#pragma once

#include <QFont>
#include <QHash>
#include <QString>

namespace kv {

class TTextWidthCache {
public:
    // The text's horizontal advance in the font, as QFontMetrics gives it.
    int Advance(const QFont& font, const QString& text);

private:
    QFont font_;
    QHash<QString, int> widths_;
};

} // namespace kv
