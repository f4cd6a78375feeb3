// Golden-file checks of rendered reports: page images compared with stored PNG files within a
// tolerance, PDF pages rasterised by pdftoppm and their text read by pdftotext. Stored files
// are rewritten only when KORVANE_UPDATE_GOLDEN=1 is set.
#pragma once

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace kv::report {

struct ImageTolerance {
    int channel = 64;             // a pixel differs when one colour channel differs by more
    double pixelFraction = 0.002; // the share of differing pixels allowed
};

struct GoldenResult {
    bool ok = false;
    std::string message; // why not, for the test's output
};

bool UpdateGoldenFiles();

// Compares image with the stored PNG (same size, few pixels beyond the channel difference). On
// failure the image and a difference image (differing pixels red) are written into
// failureFolder as <stem>.actual.png and <stem>.diff.png. With the update switch the stored
// file is written instead.
GoldenResult CompareWithStoredImage(const QImage& image, const std::filesystem::path& stored,
                                    const std::filesystem::path& failureFolder,
                                    ImageTolerance tolerance = {});
// The same for a text file.
GoldenResult CompareWithStoredText(const std::string& text, const std::filesystem::path& stored,
                                   const std::filesystem::path& failureFolder);

// Whether pdftoppm and pdftotext (poppler-utils) are installed.
bool PopplerAvailable();
// The PDF's page (from 1) rasterised at dpi by pdftoppm; a null image when it fails.
QImage RasterisePdfPage(const std::filesystem::path& pdf, int page, int dpi);
// The page's text by pdftotext (UTF-8).
std::string PdfPageText(const std::filesystem::path& pdf, int page);

// A word as pdftotext -bbox places it, in points from the page's top left corner.
struct PdfWord {
    std::string text;
    double left = 0, top = 0, right = 0, bottom = 0;
};
// The page's words in reading order; empty when pdftotext fails.
std::vector<PdfWord> PdfPageWords(const std::filesystem::path& pdf, int page);
// The topmost word with the text (the leftmost of those), or nullptr.
const PdfWord* TopmostWord(const std::vector<PdfWord>& words, const std::string& text);

} // namespace kv::report
