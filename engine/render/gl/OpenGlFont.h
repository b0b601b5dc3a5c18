#pragma once
#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

/// One textured, coloured corner of a user-interface triangle: position (in whatever space the
/// batch is drawn in), atlas coordinates, colour.
struct UiVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

/// The printable ASCII characters of a TrueType font, rasterised once into a one-channel atlas
/// at a fixed pixel height. Characters outside 32..126 draw as '?'.
class OpenGlFont {
public:
    /// = 32. Pixel height the atlas is made at; text of another size scales these glyphs.
    static constexpr float BakedPixelHeight = 32.0f;
    static constexpr int AtlasSize = 512;

    /// Reads and rasterises the font file; false with the reason in `error`.
    bool Load(const std::string& path, std::string& error);
    /// The first of Debian's DejaVu fonts that exists, or "" when none is installed.
    static std::string DefaultFontPath();

    /// The atlas pixels, AtlasSize x AtlasSize, one byte of coverage each, top row first.
    const std::vector<std::uint8_t>& Atlas() const { return atlas_; }
    /// Width of the widest line of `text` at BakedPixelHeight.
    float MeasureWidth(std::string_view text) const;
    /// Number of lines of `text` (at least 1).
    static int LineCount(std::string_view text);
    /// Distance from one baseline to the next at BakedPixelHeight.
    float LineHeight() const { return BakedPixelHeight * 1.2f; }
    /// Appends two triangles per visible character. The text's top-left corner is at `origin`;
    /// x grows to the right along `right` and lines go down along `-up`, one font pixel being
    /// `scale` of those vectors. `centered` centres every line on origin's x instead.
    void AppendText(std::string_view text, const Vector3& origin, const Vector3& right, const Vector3& up,
                    float scale, const Color& color, bool centered, std::vector<UiVertex>& out) const;
    /// Atlas coordinates of a fully covered texel, for solid rectangles drawn with the same batch.
    Vector2 SolidTexel() const { return solidTexel_; }

private:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // atlas pixels
        float offsetX = 0, offsetY = 0, advance = 0;
    };
    const Glyph& GlyphOf(char character) const;
    float LineWidth(std::string_view line) const;

    std::vector<std::uint8_t> atlas_;
    std::array<Glyph, 95> glyphs_{};
    Vector2 solidTexel_{0.0f};
    float ascent_ = 24.0f;
};

} // namespace bl
