// SPDX-License-Identifier: MIT
// The frame buffers handed out again between captures, and how many stay mapped.
#include <gtest/gtest.h>

#include <memory>

#include "core/frame.hpp"

using namespace glimra;

namespace {

using Buffer = std::shared_ptr<std::vector<std::uint8_t>>;

}  // namespace

TEST(BufferPool, HandsOutAFreeBufferAgainButNeverOneStillHeld) {
    core::BufferPool pool;
    Buffer first = pool.take(64);
    const auto* first_data = first->data();
    Buffer second = pool.take(64);  // the first is held: a new one
    EXPECT_NE(second->data(), first_data);
    EXPECT_EQ(second->size(), 64u);
    first.reset();
    Buffer again = pool.take(64);
    EXPECT_EQ(again->data(), first_data);
    // A free buffer of another size is not handed out for this one.
    again.reset();
    EXPECT_EQ(pool.take(32)->size(), 32u);
}

TEST(BufferPool, KeepsOneFreeBufferBetweenCapturesAndNoneBeyond) {
    core::BufferPool pool;
    Buffer a = pool.take(64);
    Buffer b = pool.take(64);
    std::weak_ptr<std::vector<std::uint8_t>> wa = a, wb = b;
    a.reset();
    b.reset();
    pool.keep_one();
    EXPECT_EQ(wa.expired() + wb.expired(), 1);  // one stays for the next capture

    // A buffer someone still holds is never freed by the pool; once free, the next take
    // hands out one buffer and frees the spare.
    Buffer held = pool.take(64);
    Buffer other = pool.take(64);
    std::weak_ptr<std::vector<std::uint8_t>> wheld = held, wother = other;
    pool.keep_one();
    EXPECT_FALSE(wheld.expired() || wother.expired());
    held.reset();
    other.reset();
    Buffer next = pool.take(64);
    EXPECT_EQ(wheld.expired() + wother.expired(), 1);
    EXPECT_EQ(next, (wheld.expired() ? wother : wheld).lock());
}
