// SPDX-License-Identifier: MIT
#pragma once
// Text recognition with Tesseract: the selection in grey, dark grounds turned light, enlarged
// when its lines are small, cut between lines into strips that are read on parallel threads.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace glimra::ocr {

class TesseractReader final : public platform::TextReader {
public:
    // `locales`: the desktop's language names, most wanted first ("de_DE.UTF-8", "en").
    explicit TesseractReader(std::vector<std::string> locales);
    ~TesseractReader() override;

    std::expected<std::string, std::string> read_text(const core::RgbaImage& image) override;

    // The models asked for ("deu+eng"), found out on first use; empty when none loads.
    std::string languages();

    // The desktop's language names from the environment, as gettext orders them.
    static std::vector<std::string> desktop_locales();

private:
    std::vector<std::string> m_locales;
    std::once_flag m_probed;
    std::string m_languages;
    std::string m_probe_error;
};

}  // namespace glimra::ocr
