/*
 * Checks rendered images and text against stored references, and pulls images, text and word boxes
 * out of single PDF pages. Both comparisons ask for the update switch before they open the
 * reference, so an update run writes the reference and compares nothing. The PDF readers go
 * through one process runner that fills a byte array and reports success; on failure each reader
 * returns an empty or null value instead of throwing. Word boxes can then be searched for a text
 * to find where it was printed.
 */
#include "platform/report/golden/golden_pages.h"

#include "platform/file_bytes.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace kv::report {

namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Runs a poppler tool with its arguments (no shell) and gives what it wrote on stdout.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray& output) {
    // Being local, the process is killed by its destructor when a wait times out and the function
    // returns early.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(50000))
        return false;
    // The output is filled before the exit status is judged, so it may hold partial data when the
    // result is false; callers use it only on true.
    output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One page of the PDF as pdftotext gives it in the form ("-layout", "-bbox"), in UTF-8.
bool PdfToText(const fs::path& pdf, int page, const QString& form, QByteArray& output) {
    const QString number = QString::number(page);
    // Giving the same number to -f and -l limits the run to one page, and the final "-" sends the
    // text to stdout, where RunTool collects it.
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-q"), form, QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                    QStringLiteral("-f"), number, QStringLiteral("-l"), number, Q(pdf), QStringLiteral("-")},
                   output);
}

} // namespace

// The environment is read again on every call, so a test can change the switch while the program
// runs. Only the exact value "1" turns it on.
bool UpdateGoldenFiles() {
    const char* value = std::getenv("KORVANE_UPDATE_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

GoldenResult CompareWithStoredImage(const QImage& image, const fs::path& stored,
                                    const fs::path& failureFolder, ImageTolerance tolerance) {
    if (image.isNull())
        return {false, "no image to compare with " + stored.string()};
    // Both images are brought to RGB32 so that each pixel is one QRgb; the scan line casts below
    // depend on it.
    const QImage actual = image.convertToFormat(QImage::Format_RGB32);
    if (UpdateGoldenFiles()) {
        fs::create_directories(stored.parent_path());
        return {actual.save(Q(stored), "PNG"), "written " + stored.string()};
    }
    const QImage expected = QImage(Q(stored)).convertToFormat(QImage::Format_RGB32);
    // Saves the evidence and builds the failed result. For ref.png the files are ref.actual.png
    // and, if a diff is passed, ref.diff.png; failures found before pixels are compared pass
    // nullptr.
    auto fail = [&](const std::string& why, const QImage* diff) {
        fs::create_directories(failureFolder);
        const std::string stem = stored.stem().string();
        actual.save(Q(failureFolder / (stem + ".actual.png")), "PNG");
        if (diff != nullptr)
            diff->save(Q(failureFolder / (stem + ".diff.png")), "PNG");
        return GoldenResult{false, why + " (see " + (failureFolder / stem).string() + ".*.png)"};
    };
    if (expected.isNull())
        return fail("cannot read " + stored.string(), nullptr);
    // This must come before the pixel loop, which walks the stored rows with the actual image's
    // width and height.
    if (expected.size() != actual.size())
        return fail("size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) +
                        " differs from " + std::to_string(expected.width()) + "x" +
                        std::to_string(expected.height()),
                    nullptr);
    QImage diff(actual.size(), QImage::Format_RGB32);
    long long differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // The worst single channel decides, not the sum: white against (230, 230, 230) gives
            // 25, not 75.
            const int delta =
                std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                          std::abs(qBlue(a[x]) - qBlue(e[x]))});
            if (delta > tolerance.channel) {
                ++differing;
                d[x] = qRgb(255, 0, 0);
            } else {
                // Matching pixels show the stored page faded to a quarter of its contrast, so the
                // red stands out: black becomes 255 - 255 / 4 = 192 and white stays 255.
                const int grey = 255 - (255 - qGray(e[x])) / 4;
                d[x] = qRgb(grey, grey, grey);
            }
        }
    }
    // The width is widened to double before multiplying, so the area can't overflow an int. With
    // the default share, a 100x100 image passes with 20 differing pixels (0.002) and fails with
    // 21.
    const double fraction =
        static_cast<double>(differing) / (static_cast<double>(actual.width()) * actual.height());
    if (fraction > tolerance.pixelFraction)
        return fail(std::to_string(differing) + " pixels differ from " + stored.string(), &diff);
    return {true, {}};
}

GoldenResult CompareWithStoredText(const std::string& text, const fs::path& stored,
                                   const fs::path& failureFolder) {
    if (UpdateGoldenFiles()) {
        fs::create_directories(stored.parent_path());
        ReplaceFileContents(stored, text);
        return {true, "written " + stored.string()};
    }
    std::string expected;
    if (ReadWholeFile(stored, expected) != 0)
        return {false, "cannot read " + stored.string()};
    // Text has no tolerance: one different byte, line endings included, is a failure.
    if (expected == text)
        return {true, {}};
    fs::create_directories(failureFolder);
    const fs::path actual = failureFolder / (stored.stem().string() + ".actual.txt");
    ReplaceFileContents(actual, text);
    return {false, "text differs from " + stored.string() + " (see " + actual.string() + ")"};
}

bool PopplerAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QImage RasterisePdfPage(const fs::path& pdf, int page, int dpi) {
    QByteArray png;
    const QString number = QString::number(page);
    // No output name is given, so pdftoppm writes the PNG to stdout.
    if (!RunTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                  number, QStringLiteral("-l"), number, QStringLiteral("-singlefile"), Q(pdf)},
                 png))
        return {};
    // Bytes that don't decode as PNG also give a null image, the same result as a failed run.
    return QImage::fromData(png, "PNG");
}

std::string PdfPageText(const fs::path& pdf, int page) {
    QByteArray text;
    if (!PdfToText(pdf, page, QStringLiteral("-layout"), text))
        return {};
    return text.toStdString();
}

std::vector<PdfWord> PdfPageWords(const fs::path& pdf, int page) {
    QByteArray xhtml;
    if (!PdfToText(pdf, page, QStringLiteral("-bbox"), xhtml))
        return {};
    // Groups 1 to 4 are the box in the order left, top, right, bottom, and group 5 is the text.
    // The text can stop at the next "<" because a literal one arrives escaped as an entity.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(QString::fromUtf8(xhtml))) {
        QString text = m.captured(5);
        // The ampersand must be decoded last: a printed "&lt;" arrives as "&amp;lt;", and decoding
        // "&amp;" first would turn it into "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.push_back({text.toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// The result points into the caller's vector, so it is valid only while that vector lives and
// isn't changed. Tops must be exactly equal for the left edge to decide, and of full duplicates
// the first is kept.
const PdfWord* TopmostWord(const std::vector<PdfWord>& words, const std::string& text) {
    const PdfWord* found = nullptr;
    for (const PdfWord& word : words)
        if (word.text == text && (found == nullptr || word.top < found->top ||
                                  (word.top == found->top && word.left < found->left)))
            found = &word;
    return found;
}

} // namespace kv::report
