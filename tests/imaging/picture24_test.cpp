#include "imaging/picture24.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/jpeg/jpeg_codec.h"

using namespace vq::imaging;

namespace {
Picture24 checker(int w, int h)
{
    Picture24 p = Picture24::blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t *px = p.row(y) + x * 3;
            px[0] = static_cast<std::uint8_t>(x);
            px[1] = static_cast<std::uint8_t>(y);
            px[2] = static_cast<std::uint8_t>(x ^ y);
        }
    return p;
}
} // namespace

// Catches: rows written top-down, padding bytes taken from the picture, a wrong header size.
TEST(Picture24, BmpFileIsBottomUpAndPadded)
{
    const Picture24 p = checker(5, 3); // 15 bytes a row, padded to 16
    const auto file = writeBmp24(p.bgr.data(), p.width, p.height, p.stride);
    ASSERT_EQ(file.size(), 54u + 16 * 3);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[28], 24);
    const std::uint8_t *firstStored = file.data() + 54;          // the picture's bottom row
    EXPECT_EQ(firstStored[1], 2);                                 // green = y = 2
    EXPECT_EQ(firstStored[15], 0) << "row padding must be zero";
    EXPECT_EQ(file.data()[54 + 32 + 3 * 4 + 1], 0);               // top row, x = 4: y = 0
}

TEST(Picture24, JpegIsEncodedOncePerQualityAndShared)
{
    OutputPictureStore store;
    EXPECT_EQ(store.take(), nullptr);
    store.publish(checker(64, 32));
    auto pic = store.take();
    ASSERT_NE(pic, nullptr);
    auto a = pic->jpeg(80);
    auto b = pic->jpeg(80);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a.get(), b.get());
    vq::jpeg::DecodedImage img;
    ASSERT_TRUE(vq::jpeg::decode(*a, img));
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 32);
    EXPECT_NE(pic->jpeg(30).get(), a.get());
    EXPECT_EQ(a->size(), b->size()) << "a reader's bytes stay valid after the cache moves on";
}

// Catches: a reader seeing a picture change under it when a new one is published.
TEST(Picture24, TakenPictureSurvivesNewPublications)
{
    OutputPictureStore store;
    store.publish(checker(8, 8));
    auto held = store.take();
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            store.publish(Picture24::blank(8, 8));
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto p = store.take();
                if (p)
                    ASSERT_EQ(p->picture().bgr.size(), 8u * 24);
            }
        });
    writer.join();
    for (auto &r : readers)
        r.join();
    EXPECT_EQ(held->picture().row(3)[1], 3);
    EXPECT_GT(store.take()->generation(), held->generation());
}

TEST(Picture24, EmptyPictureHasNoJpeg)
{
    PublishedPicture empty(Picture24::blank(0, 5), 1);
    EXPECT_EQ(empty.jpeg(90), nullptr);
    EXPECT_EQ(empty.bmp().size(), 54u);
}
