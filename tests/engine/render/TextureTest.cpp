/*
 * Checks that a texture made from encoded bytes learns its size at once but decodes its pixels
 * only when they are first asked for, and what happens when that decoding fails.
 */
#include "engine/render/Texture.h"

#include "support/GltfFixtures.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;

namespace {

// Writes RGBA rows from the first to the last; pixel (5, 3) is 80, 48, 7, 255. Sides up to 16 keep
// the values distinct, as 15 × 16 = 240 still fits a byte.
std::vector<std::uint8_t> Gradient(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 7, 255});
    return rgba;
}

} // namespace

TEST(Texture, AnEncodedImageDecodesOnFirstUseToTheSamePixelsAsAtOnce) {
    const std::vector<std::uint8_t> png = bl::testing::EncodePng(6, 4, Gradient(6, 4));
    std::string error;
    auto lazy = Texture::FromEncoded(png, "lazy", error);
    ASSERT_NE(lazy, nullptr) << error;
    EXPECT_EQ(lazy->Width(), 6);
    EXPECT_EQ(lazy->Height(), 4);
    // Must be checked before the first call to Pixels, which is what triggers the decoding.
    EXPECT_FALSE(lazy->Decoded());
    EXPECT_EQ(lazy->HeldBytes(), png.size());
    const std::uint64_t version = lazy->ChangeVersion();
    auto eager = Texture::Decode(png, "eager", error);
    ASSERT_NE(eager, nullptr) << error;
    EXPECT_EQ(lazy->Pixels(), eager->Pixels());
    EXPECT_EQ(lazy->Pixels(), Gradient(6, 4));
    EXPECT_EQ(lazy->ChangeVersion(), version) << "decoding is no change a device uploads twice";
    EXPECT_EQ(lazy->HeldBytes(), 6u * 4u * 4u) << "the compressed bytes go once decoded";
}

TEST(Texture, RefusesWhatIsNoImageAtOnceAndSaysOnceWhenABodyDoesNotDecode) {
    std::string error;
    EXPECT_EQ(
        Texture::FromEncoded({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, "junk", error),
        nullptr);
    EXPECT_EQ(error, "junk: not a PNG or JPEG image");

    // A PNG whose header is whole but whose pixel data is cut off.
    std::vector<std::uint8_t> png = bl::testing::EncodePng(16, 16, Gradient(16, 16));
    // A PNG's signature and header chunk take 33 bytes, so 60 keeps the size readable.
    png.resize(60);
    bl::testing::TestWorld w;
    auto cut = Texture::FromEncoded(png, "models/wall.glb#Plaster", error);
    ASSERT_NE(cut, nullptr) << error;
    EXPECT_EQ(cut->Width(), 16);
    // Cleared so that the count covers just the two Pixels calls; the second must fail without
    // logging again.
    w.log().Clear();
    EXPECT_TRUE(cut->Pixels().empty()) << "it draws as no texture";
    EXPECT_TRUE(cut->Pixels().empty());
    EXPECT_EQ(w.log().Count(LogLevel::Error, "models/wall.glb#Plaster: the image cannot be decoded"), 1);
}
