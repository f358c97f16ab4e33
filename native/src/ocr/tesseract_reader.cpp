// SPDX-License-Identifier: MIT
#include "ocr/tesseract_reader.hpp"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <thread>

#include "core/text_prep.hpp"

namespace glimra::ocr {

namespace {

// Blank margin around each strip: the recogniser misses glyphs that touch the edge.
constexpr int margin = 12;
// Strips below this many pixels (after enlarging) are not worth a thread of their own.
constexpr double pixels_per_strip = 400'000;
constexpr unsigned most_strips = 8;

struct PixFree {
    void operator()(Pix* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<Pix, PixFree>;

struct TextFree {
    void operator()(char* p) const { delete[] p; }
};

// The library's own messages go nowhere: they are no business of the user's terminal.
const std::vector<std::string> quiet_names{"debug_file"};
const std::vector<std::string> quiet_values{"/dev/null"};

// An engine for `languages`, or its error.
std::expected<std::unique_ptr<tesseract::TessBaseAPI>, std::string> engine(
    const std::string& languages) {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &quiet_names,
                  &quiet_values, false) != 0) {
        return std::unexpected("the text recogniser could not load its language data (" +
                               languages + ")");
    }
    api->SetPageSegMode(tesseract::PSM_AUTO);
    return api;
}

PixPtr strip_pix(const core::GreyImage& grey, const core::RowBand& rows, double scale) {
    const auto height = static_cast<l_int32>(rows.height());
    PixPtr pix(pixCreate(static_cast<l_int32>(grey.width), height, 8));
    if (!pix) return nullptr;
    l_uint32* data = pixGetData(pix.get());
    const l_int32 wpl = pixGetWpl(pix.get());
    for (l_int32 y = 0; y < height; ++y) {
        const std::uint8_t* src = &grey.pixels[(std::size_t{rows.top} + y) * grey.width];
        l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
        for (std::uint32_t x = 0; x < grey.width; ++x) SET_DATA_BYTE(line, x, src[x]);
    }
    if (scale > 1.0) {
        PixPtr large(pixScaleGrayLI(pix.get(), static_cast<l_float32>(scale),
                                    static_cast<l_float32>(scale)));
        if (!large) return nullptr;
        pix = std::move(large);
    }
    return PixPtr(pixAddBorder(pix.get(), margin, 255));
}

std::expected<std::string, std::string> read_strip(const std::string& languages,
                                                   const core::GreyImage& grey,
                                                   const core::RowBand& rows, double scale) {
    omp_set_max_active_levels(0);  // this thread's own setting (see read_text)
    auto api = engine(languages);
    if (!api) return std::unexpected(api.error());
    PixPtr pix = strip_pix(grey, rows, scale);
    if (!pix) return std::unexpected("the selection could not be prepared for reading");
    (*api)->SetImage(pix.get());
    // Screen text is about 96 dots an inch before it is enlarged.
    (*api)->SetSourceResolution(static_cast<int>(96 * scale));
    std::unique_ptr<char[], TextFree> text((*api)->GetUTF8Text());
    (*api)->End();
    return text ? std::string(text.get()) : std::string();
}

}  // namespace

TesseractReader::TesseractReader(std::vector<std::string> locales)
    : m_locales(std::move(locales)) {}

TesseractReader::~TesseractReader() = default;

std::vector<std::string> TesseractReader::desktop_locales() {
    std::vector<std::string> out;
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            out.emplace_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) out.emplace_back(value);
    }
    return out;
}

std::string TesseractReader::languages() {
    std::call_once(m_probed, [this] {
        auto probe = engine("eng");
        if (!probe) {
            m_probe_error = probe.error();
            return;
        }
        std::vector<std::string> installed;
        (*probe)->GetAvailableLanguagesAsVector(&installed);
        (*probe)->End();
        m_languages = core::text_languages(m_locales, installed);
    });
    return m_languages;
}

std::expected<std::string, std::string> TesseractReader::read_text(const core::RgbaImage& image) {
    const std::string models = languages();
    if (models.empty()) return std::unexpected(m_probe_error);
    const core::GreyImage grey = core::text_grey(image);
    const auto bands = core::ink_bands(grey);
    if (bands.empty()) return std::string();
    const double scale = core::text_upscale(core::text_height(bands));
    const double pixels = static_cast<double>(grey.width) * grey.height * scale * scale;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, most_strips);
    const auto wanted = static_cast<std::size_t>(
        std::clamp(pixels / pixels_per_strip, 1.0, static_cast<double>(threads)));
    const auto strips = core::text_strips(bands, grey.height, wanted);

    // The strips are the parallel work, one thread each. Debian's Tesseract runs loops of its
    // own on OpenMP teams of up to ten threads that busy-wait for one another: beside the
    // strips, or on a loaded machine, they crowded the cores and a screenful took seconds (once
    // minutes). So no level of OpenMP is active on a strip's thread (read_strip): every such
    // loop runs on that thread alone.
    std::vector<std::future<std::expected<std::string, std::string>>> pending;
    for (std::size_t i = 1; i < strips.size(); ++i) {
        pending.push_back(std::async(std::launch::async, read_strip, std::cref(models),
                                     std::cref(grey), strips[i], scale));
    }
    std::vector<std::expected<std::string, std::string>> reads;
    reads.push_back(read_strip(models, grey, strips.front(), scale));
    for (auto& p : pending) reads.push_back(p.get());
    std::string text;
    std::string error;
    for (auto& read : reads) {
        if (!read) {
            if (error.empty()) error = read.error();
            continue;
        }
        if (&read != &reads.front()) text += '\n';
        text += *read;
    }
    if (!error.empty()) return std::unexpected(error);
    return text;
}

}  // namespace glimra::ocr
