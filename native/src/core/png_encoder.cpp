// SPDX-License-Identifier: MIT
#include "core/png_encoder.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <thread>

namespace glimra::core {

namespace {

// zlib's default level with the adaptive row filters gives what libpng gives by default; the
// speed comes from deflating strips of rows on several cores at once.
constexpr int kLevel = 6;
// libpng's own choice for filtered rows: on photos and grain about 10 % smaller than the
// default strategy, on text and flat screens within a few per cent of it.
constexpr int kStrategy = Z_FILTERED;
constexpr std::size_t kMaxStrips = 16;
// zlib at this level manages only 5-30 MB/s on photos and busy screens, so even a 1600 x 1000
// area is worth several threads; each strip costs a thread start and a fresh window (a few kB).
constexpr std::size_t kMinStripBytes = std::size_t{512} << 10;
constexpr std::uint32_t kRowsPerBatch = 32;
constexpr std::size_t kOutStep = std::size_t{256} << 10;
constexpr std::size_t kIdatChunk = std::size_t{1} << 20;  // within every decoder's chunk limit

enum Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// a = left, b = above, c = above left, as PNG names them; the distances are written so that the
// loop has no branches and vectorises.
inline int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

template <Filter F>
inline int predict(int a, int b, int c) {
    if constexpr (F == None) {
        return 0;
    } else if constexpr (F == Sub) {
        return a;
    } else if constexpr (F == Up) {
        return b;
    } else if constexpr (F == Average) {
        return (a + b) >> 1;
    } else {
        return paeth(a, b, c);
    }
}

// One filtered row into out[1..len], and libpng's measure of it: the bytes read as signed, summed
// by magnitude. The first pixel has nothing to its left.
template <Filter F>
std::uint64_t filter_row(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t len,
                         std::size_t bpp, std::uint8_t* out) {
    out[0] = F;
    std::uint64_t sum = 0;
    auto emit = [&](std::size_t i, int a, int b, int c) {
        const auto v = static_cast<std::uint8_t>(cur[i] - predict<F>(a, b, c));
        out[1 + i] = v;
        sum += v < 128 ? v : 256 - v;
    };
    for (std::size_t i = 0; i < bpp && i < len; ++i) {
        emit(i, 0, prev[i], 0);
    }
    for (std::size_t i = bpp; i < len; ++i) {
        emit(i, cur[i - bpp], prev[i], prev[i - bpp]);
    }
    return sum;
}

// libpng's choice: every filter, and the one whose output has the least magnitude. Returns the
// buffer holding the winner; the other one is scratch.
std::uint8_t* filter_best(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t len,
                          std::size_t bpp, std::uint8_t* best, std::uint8_t* scratch) {
    using RowFilter = std::uint64_t (*)(const std::uint8_t*, const std::uint8_t*, std::size_t,
                                        std::size_t, std::uint8_t*);
    constexpr RowFilter filters[] = {filter_row<None>, filter_row<Sub>, filter_row<Up>,
                                     filter_row<Average>, filter_row<Paeth>};
    std::uint64_t least = filters[0](cur, prev, len, bpp, best);
    for (std::size_t f = 1; f < std::size(filters); ++f) {
        const std::uint64_t m = filters[f](cur, prev, len, bpp, scratch);
        if (m < least) {
            least = m;
            std::swap(best, scratch);
        }
    }
    return best;
}

// Row y of `image` as PNG samples: RGB drops the alpha byte.
void pack_row(const RgbaImage& image, std::uint32_t y, std::size_t channels, std::uint8_t* out) {
    const std::uint8_t* src = image.pixels.data() + std::size_t{y} * image.width * 4;
    if (channels == 4) {
        std::copy(src, src + std::size_t{image.width} * 4, out);
        return;
    }
    for (std::uint32_t x = 0; x < image.width; ++x) {
        out[3 * x] = src[4 * x];
        out[3 * x + 1] = src[4 * x + 1];
        out[3 * x + 2] = src[4 * x + 2];
    }
}

struct Strip {
    std::vector<std::uint8_t> deflated;  // raw deflate, ending on a byte boundary
    uLong adler = 1;
    std::size_t raw_len = 0;
    bool ok = false;
};

struct DeflateStream {
    z_stream z{};
    bool open = false;
    ~DeflateStream() {
        if (open) {
            deflateEnd(&z);
        }
    }
};

bool deflate_into(z_stream& z, Strip& strip, const std::uint8_t* data, std::size_t len, int flush) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(len);
    do {
        const std::size_t used = strip.deflated.size();
        strip.deflated.resize(used + kOutStep);
        z.next_out = strip.deflated.data() + used;
        z.avail_out = static_cast<uInt>(kOutStep);
        const int rc = deflate(&z, flush);
        strip.deflated.resize(strip.deflated.size() - z.avail_out);
        if (rc == Z_STREAM_ERROR) {
            return false;
        }
    } while (z.avail_out == 0 || z.avail_in > 0);
    return true;
}

// The size of `bytes` of rows deflated on their own with `strategy`; 0 when zlib fails.
std::size_t deflated_size(const std::uint8_t* rows, std::size_t bytes, int strategy) {
    DeflateStream probe;
    if (deflateInit2(&probe.z, kLevel, Z_DEFLATED, -15, 8, strategy) != Z_OK) return 0;
    probe.open = true;
    std::vector<std::uint8_t> out(deflateBound(&probe.z, static_cast<uLong>(bytes)));
    probe.z.next_in = const_cast<Bytef*>(rows);
    probe.z.avail_in = static_cast<uInt>(bytes);
    probe.z.next_out = out.data();
    probe.z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&probe.z, Z_FINISH) != Z_STREAM_END) return 0;
    return out.size() - probe.z.avail_out;
}

// The stream's strategy changed from here on. zlib deflates what it holds with the old one as
// it changes, into the stream's output: everything is taken out first, and room given.
bool switch_strategy(z_stream& z, Strip& strip, int strategy) {
    if (!deflate_into(z, strip, nullptr, 0, Z_BLOCK)) return false;
    const std::size_t used = strip.deflated.size();
    strip.deflated.resize(used + kOutStep);
    z.next_out = strip.deflated.data() + used;
    z.avail_out = static_cast<uInt>(kOutStep);
    const int rc = deflateParams(&z, kLevel, strategy);
    strip.deflated.resize(strip.deflated.size() - z.avail_out);
    return rc == Z_OK;
}

// Whether filtered rows are grain (a photo's, a noisy background's) rather than a screen's:
// there zlib's matches find next to nothing, its search costs most of the time, and its codes
// alone (Huffman only) come out as small or smaller, several times as fast. Decided on a row,
// deflated both ways; on a screen the matches win by far more than the 1 % spared.
bool is_grain(const std::uint8_t* rows, std::size_t bytes) {
    const std::size_t matched = deflated_size(rows, bytes, kStrategy);
    const std::size_t coded = deflated_size(rows, bytes, Z_HUFFMAN_ONLY);
    return matched > 0 && coded > 0 && coded * 100 <= matched * 101;
}

// Rows [first, end) filtered and deflated on their own: each strip starts a fresh deflate stream
// (no history from the strip above) and all but the last end with a sync flush, so that the
// strips laid end to end form one valid stream. Each batch of rows whose first row is grain is
// deflated with codes alone, the others with matches: a strip may hold a photo above a page.
Strip deflate_strip(const RgbaImage& image, std::size_t channels, std::uint32_t first,
                    std::uint32_t end, bool last) {
    Strip strip;
    DeflateStream stream;
    int current = kStrategy;
    const std::size_t len = std::size_t{image.width} * channels;
    std::vector<std::uint8_t> prev(len, 0), cur(len), trial_a(len + 1), trial_b(len + 1);
    std::vector<std::uint8_t> batch((len + 1) * kRowsPerBatch);
    if (first > 0) {
        pack_row(image, first - 1, channels, prev.data());
    }
    for (std::uint32_t y = first; y < end; y += kRowsPerBatch) {
        const std::uint32_t rows = std::min(kRowsPerBatch, end - y);
        for (std::uint32_t r = 0; r < rows; ++r) {
            pack_row(image, y + r, channels, cur.data());
            const std::uint8_t* row =
                filter_best(cur.data(), prev.data(), len, channels, trial_a.data(), trial_b.data());
            std::copy(row, row + len + 1, &batch[r * (len + 1)]);
            std::swap(prev, cur);
        }
        const std::size_t bytes = rows * (len + 1);
        const int strategy = is_grain(batch.data(), len + 1) ? Z_HUFFMAN_ONLY : kStrategy;
        if (!stream.open) {
            if (deflateInit2(&stream.z, kLevel, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
                return strip;
            }
            stream.open = true;
        } else if (strategy != current && !switch_strategy(stream.z, strip, strategy)) {
            return strip;
        }
        current = strategy;
        strip.adler = adler32(strip.adler, batch.data(), static_cast<uInt>(bytes));
        strip.raw_len += bytes;
        if (!deflate_into(stream.z, strip, batch.data(), bytes, Z_NO_FLUSH)) {
            return strip;
        }
    }
    if (!stream.open) return strip;  // no rows
    strip.ok = deflate_into(stream.z, strip, nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    return strip;
}

// The strips depend on the image alone, not on the machine, so the same image always gives the
// same bytes; each strip gets a thread of its own.
std::vector<Strip> deflate_strips(const RgbaImage& image, std::size_t channels) {
    const auto count = static_cast<std::uint32_t>(std::clamp<std::size_t>(
        std::min<std::size_t>(image.pixels.size() / kMinStripBytes, kMaxStrips), 1, image.height));
    std::vector<Strip> strips(count);
    auto run = [&](std::uint32_t i) {
        const std::uint32_t first =
            static_cast<std::uint32_t>(std::uint64_t{image.height} * i / count);
        const std::uint32_t end =
            static_cast<std::uint32_t>(std::uint64_t{image.height} * (i + 1) / count);
        strips[i] = deflate_strip(image, channels, first, end, i + 1 == count);
    };
    std::vector<std::thread> workers;
    for (std::uint32_t i = 1; i < count; ++i) {
        try {
            workers.emplace_back(run, i);
        } catch (const std::system_error&) {
            run(i);  // no thread to be had: do it here
        }
    }
    run(0);
    for (auto& w : workers) {
        w.join();
    }
    return strips;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
               std::size_t len) {
    put_u32(out, static_cast<std::uint32_t>(len));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    if (len > 0) {
        out.insert(out.end(), data, data + len);
    }
    put_u32(out,
            static_cast<std::uint32_t>(crc32(0, out.data() + type_at, static_cast<uInt>(4 + len))));
}

}  // namespace

bool is_opaque(const RgbaImage& image) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) {
            return false;
        }
    }
    return true;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png_fast(const RgbaImage& image) {
    if (!image.valid()) {
        return std::unexpected("image buffer does not match its size");
    }
    if (image.width == 0 || image.height == 0 || image.width > 0x7fffffffu ||
        image.height > 0x7fffffffu) {
        return std::unexpected("image size cannot be written as PNG");
    }
    const bool opaque = is_opaque(image);
    std::vector<Strip> strips = deflate_strips(image, opaque ? 3 : 4);
    uLong adler = 1;
    std::size_t deflated = 0;
    for (const Strip& s : strips) {
        if (!s.ok) {
            return std::unexpected("compression failed");
        }
        adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.raw_len));
        deflated += s.deflated.size();
    }
    // The zlib stream is its header, the strips and the checksum, written straight into IDAT
    // chunks with each strip freed once it is out.
    strips.front().deflated.insert(strips.front().deflated.begin(), {0x78, 0x9c});
    put_u32(strips.back().deflated, static_cast<std::uint32_t>(adler));

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.reserve(deflated + (deflated / kIdatChunk + strips.size()) * 12 + 64);
    std::vector<std::uint8_t> ihdr;
    put_u32(ihdr, image.width);
    put_u32(ihdr, image.height);
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(opaque ? 2 : 6), 0, 0, 0});
    put_chunk(out, "IHDR", ihdr.data(), ihdr.size());
    for (Strip& s : strips) {
        for (std::size_t at = 0; at < s.deflated.size(); at += kIdatChunk) {
            put_chunk(out, "IDAT", s.deflated.data() + at,
                      std::min(kIdatChunk, s.deflated.size() - at));
        }
        s.deflated = {};
    }
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace glimra::core
