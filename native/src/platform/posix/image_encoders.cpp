// SPDX-License-Identifier: MIT
#include "platform/image_encoders.hpp"

#include <turbojpeg.h>
#include <webp/encode.h>

#include <limits>
#include <memory>

namespace glimra::platform {

namespace {

// Turns an RGBA image into JPEG or lossless WebP bytes in memory. Both encoders put the image
// through the same size test, pass its pixels to the library as rows of width * 4 bytes and copy
// the library's buffer into a vector for the caller. A refused image or a failed library call
// comes back as text.
bool encodable(const core::RgbaImage& image) {
    // The width bound keeps the row length within an int: 536870911 * 4 = 2147483644 still fits,
    // one pixel more would overflow.
    return image.valid() && image.width > 0 && image.height > 0 &&
           image.width <= static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4) &&
           image.height <= static_cast<std::uint32_t>(std::numeric_limits<int>::max());
}

// Destroys the compressor on whichever return leaves the encoder.
struct TjHandle {
    tjhandle handle;
    ~TjHandle() {
        if (handle) tjDestroy(handle);
    }
};

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(const core::RgbaImage& image,
                                                                  int quality) {
    if (!encodable(image)) return std::unexpected("the image could not be written: no pixels");
    TjHandle tj{tjInitCompress()};
    if (!tj.handle) return std::unexpected("the JPEG encoder could not start");
    // Null with size 0 makes TurboJPEG allocate the buffer, which must then go back through
    // tjFree.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    // Full-resolution chroma: screen content is sharp coloured edges (text, icons), which
    // 4:2:0 smears.
    const int rc = tjCompress2(tj.handle, image.pixels.data(), width, width * 4, height, TJPF_RGBX,
                               &out, &size, TJSAMP_444, quality, TJFLAG_ACCURATEDCT);
    // Owned before `rc` is looked at, so a buffer left by a failed call is released too.
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(out, tjFree);
    if (rc != 0) {
        return std::unexpected(std::string("the JPEG encoder failed: ") +
                               tjGetErrorStr2(tj.handle));
    }
    return std::vector<std::uint8_t>(out, out + size);
}

std::expected<std::vector<std::uint8_t>, std::string> encode_webp_lossless(
    const core::RgbaImage& image) {
    if (!encodable(image)) return std::unexpected("the image could not be written: no pixels");
    // Tested first so that a tall image, say 1000 x 20000, gets a message naming the limit and not
    // the general failure below.
    if (image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION) {
        return std::unexpected("the image is too large for WebP (at most " +
                               std::to_string(WEBP_MAX_DIMENSION) + " pixels a side)");
    }
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(
        image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
        static_cast<int>(image.width) * 4, &out);
    const std::unique_ptr<std::uint8_t, void (*)(void*)> owned(out, WebPFree);
    // The library reports failure as size 0, without a reason to pass on.
    if (size == 0 || out == nullptr) return std::unexpected("the WebP encoder failed");
    return std::vector<std::uint8_t>(out, out + size);
}

}  // namespace glimra::platform
