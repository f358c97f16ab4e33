// SPDX-License-Identifier: MIT
// Text recognition on rendered screen text: the characters read right and the time per
// megapixel, for Glimra's reader and, in the same run, Tesseract called plainly on the same
// pixels (no grey levels, no enlarging, one thread) as the yardstick.
//   bench_ocr_text NAME IMAGE.png EXPECTED.txt [NAME IMAGE.png EXPECTED.txt ...]
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/png.hpp"
#include "ocr/tesseract_reader.hpp"

namespace {

// Measures recognition speed and accuracy of two readers on the same decoded pixels. For each
// NAME, IMAGE, EXPECTED triple, main decodes the PNG once, times the reader and then
// plain_tesseract on it, and prints one row. Both results go through right_share, which evens out
// white space with words and counts edits with distance. The reader is constructed once, before
// the timed loop, while plain_tesseract sets up its engine inside each timed call.
std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs of white space count as one space; none at either end.
std::string words(const std::string& text) {
    std::string out;
    // A pending space is written only when another character follows, which drops trailing white
    // space; while out is empty the flag stays false, which drops leading white space. "  a \n b "
    // becomes "a b".
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
            space = !out.empty();
        } else {
            if (space) out += ' ';
            out += c;
            space = false;
        }
    }
    return out;
}

// Edit distance (insert, delete or replace one, each costing 1) kept in a single row: after pass
// i, row[j] is the distance between the first i bytes of a and the first j of b. It works on
// bytes, so one wrong multi-byte UTF-8 character can cost more than 1.
std::size_t distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value at j - 1, which the pass is about to overwrite.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            // Here row[j] is still the previous row's value and row[j - 1] already this row's, so
            // the column loop must run left to right.
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1u : 0u)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Characters of `expected` read right: its length less the edits to get there.
double right_share(const std::string& expected, const std::string& got) {
    const auto want = words(expected);
    const auto edits = distance(want, words(got));
    // 10 expected characters and 3 edits give 0.7. The edits are capped at the length because the
    // subtraction is unsigned: 14 edits on 10 characters give 0, not a wrapped value.
    return want.empty() ? 1.0
                        : static_cast<double>(want.size() - std::min(edits, want.size())) /
                              static_cast<double>(want.size());
}

// GetUTF8Text hands over an array made with new[], so it must be released with delete[].
struct TextFree {
    void operator()(char* p) const { delete[] p; }
};

std::string plain_tesseract(const glimra::core::RgbaImage& image) {
    tesseract::TessBaseAPI api;
    const std::vector<std::string> names{"debug_file"}, values{"/dev/null"};
    // Init answers non-zero on failure; the empty text returned then scores 0 against any expected
    // text that has words.
    if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false)) {
        return {};
    }
    api.SetImage(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                 4, static_cast<int>(image.width * 4));
    // This has to follow SetImage, since it applies to the image already set.
    api.SetSourceResolution(96);
    std::unique_ptr<char[], TextFree> text(api.GetUTF8Text());
    api.End();
    return text ? text.get() : "";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // One line at a time, so a slow case shows where it is.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Arguments come in threes after the program name, so argc is 4, 7, 10 and so on.
    if (argc < 4 || (argc - 1) % 3 != 0) {
        std::fprintf(stderr, "usage: bench_ocr_text NAME IMAGE.png EXPECTED.txt ...\n");
        return 2;
    }
    glimra::ocr::TesseractReader reader({});
    std::printf("models: %s\n", reader.languages().c_str());
    std::printf("%-26s %9s %5s %5s | %7s %6s %6s | %7s %6s %6s\n", "case", "size", "MP", "chars",
                "right", "ms", "ms/MP", "plain", "ms", "ms/MP");
    for (int i = 1; i + 2 < argc; i += 3) {
        const auto png = read_file(argv[i + 1]);
        auto image = glimra::core::decode_png(std::vector<std::uint8_t>(png.begin(), png.end()));
        if (!image) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], image.error().c_str());
            return 1;
        }
        const std::string expected = read_file(argv[i + 2]);
        const double mp = static_cast<double>(image->width) * image->height / 1e6;
        auto start = std::chrono::steady_clock::now();
        auto got = reader.read_text(*image);
        const double ours = seconds_since(start);
        if (!got) {
            std::fprintf(stderr, "%s: %s\n", argv[i], got.error().c_str());
            return 1;
        }
        start = std::chrono::steady_clock::now();
        const std::string plain = plain_tesseract(*image);
        const double theirs = seconds_since(start);
        const std::string size = std::to_string(image->width) + "x" + std::to_string(image->height);
        std::printf("%-26s %9s %5.2f %5zu | %6.1f%% %6.0f %6.0f | %6.1f%% %6.0f %6.0f\n", argv[i],
                    size.c_str(), mp, words(expected).size(), 100 * right_share(expected, *got),
                    ours * 1000, ours * 1000 / mp, 100 * right_share(expected, plain),
                    theirs * 1000, theirs * 1000 / mp);
        if (std::getenv("GLIMRA_OCR_SHOW")) std::printf("%s\n---\n", got->c_str());
    }
    return 0;
}
