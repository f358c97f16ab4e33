// SPDX-License-Identifier: MIT
// For end-to-end tests on KWin: the test's own hands and eyes there. Reads one command a line
// from standard input and answers "ok" (or "error: ...") once KWin has handled it:
//   move X Y          the pointer to a point of the layout (fake input)
//   button B 1|0      a Linux button code pressed or released
//   key K 1|0         a Linux key code pressed or released
//   wheel N           N wheel notches, positive down
//   outputs           "ok" and each output as NAME X Y WIDTH HEIGHT (its logical place, its
//                     own pixels)
//   shot OUTPUT FILE [X Y W H]  the output's pixels (or a rectangle of them) through
//                     ScreenShot2, written as a PPM file
// KWin grants both only to a binary whose desktop file lists them, as it does Glimra.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/wayland/kwin_fake_input.hpp"
#include "platform/wayland/kwin_screenshot.hpp"
#include "platform/wayland/wayland_outputs.hpp"

using namespace glimra::platform::wayland;

namespace {

struct Rect {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

std::string shot(ScreenCopy& copy, const std::string& name, const std::string& file, Rect r) {
    auto compositor = read_compositor();
    if (!compositor) return "error: " + compositor.error();
    for (const auto& o : compositor->outputs) {
        if (o.name != name) continue;
        if (r.width == 0) r = {0, 0, o.width, o.height};
        if (std::uint64_t{r.x} + r.width > o.width || std::uint64_t{r.y} + r.height > o.height) {
            return "error: the rectangle is not inside " + name;
        }
        auto image = copy.copy(o, r.x, r.y, r.width, r.height);
        if (!image) return "error: " + image.error().text();
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << image->width << ' ' << image->height << "\n255\n";
        for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
            out.write(reinterpret_cast<const char*>(&image->pixels[i]), 3);
        }
        return out ? "ok" : "error: cannot write " + file;
    }
    std::string names;
    for (const auto& o : compositor->outputs) names += " '" + o.name + "'";
    return "error: no output " + name + "; there are" + names;
}

}  // namespace

int main() {
    auto input = KWinFakeInput::open("Glimra's tests", "driving the desktop under test");
    if (!input) {
        std::cout << "error: " << input.error() << std::endl;
        return 1;
    }
    auto screenshot = open_kwin_screenshot();
    if (!screenshot.copy) {
        std::cout << "error: no ScreenShot2: " << screenshot.refused << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string answer = "ok";
        if (command == "move") {
            double x = 0, y = 0;
            words >> x >> y;
            (*input)->move_to(x, y);
        } else if (command == "button" || command == "key") {
            unsigned code = 0, down = 0;
            words >> code >> down;
            if (command == "button") {
                (*input)->button(code, down != 0);
            } else {
                (*input)->key(code, down != 0);
            }
        } else if (command == "wheel") {
            int notches = 0;
            words >> notches;
            (*input)->wheel(notches);
        } else if (command == "outputs") {
            auto compositor = read_compositor();
            if (!compositor) {
                answer = "error: " + compositor.error();
            } else {
                for (const auto& o : compositor->outputs) {
                    answer += " " + o.name + " " + std::to_string(o.x) + " " + std::to_string(o.y) +
                              " " + std::to_string(o.width) + " " + std::to_string(o.height);
                }
            }
        } else if (command == "shot") {
            std::string name, file;
            Rect r;
            words >> name >> file >> r.x >> r.y >> r.width >> r.height;
            answer = shot(*screenshot.copy, name, file, r);
        } else {
            answer = "error: unknown command " + command;
        }
        (*input)->sync();
        std::cout << answer << std::endl;
    }
    return 0;
}
