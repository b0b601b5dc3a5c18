/*
 * Bakes a font file into one coverage bitmap and turns strings into textured triangles that sample
 * it. Load must succeed before text can be drawn; it fills the atlas, the glyph table and the
 * ascent that the measuring and layout methods read. All measures are in pixels of the baked size,
 * and AppendText applies the caller's scale and axes at the very end. MeasureWidth, LineCount and
 * AppendText split lines by the same rule, so a box sized with the first two fits the text.
 */
#include "engine/render/gl/OpenGlFont.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace bl {

std::string OpenGlFont::DefaultFontPath() {
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"})
        if (std::error_code error; std::filesystem::is_regular_file(path, error))
            return path;
    return {};
}

bool OpenGlFont::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the font file '" + path + "'";
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // stb_truetype keeps a pointer into the file's bytes rather than a copy, so data has to
    // outlive the last call that uses info.
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "the font file '" + path + "' is not a TrueType font";
        return false;
    }
    atlas_.assign(static_cast<std::size_t>(AtlasSize) * AtlasSize, 0);
    // 95 entries cover the codes 32 to 126, the same range GlyphOf indexes.
    std::array<stbtt_bakedchar, 95> baked{};
    const int rows = stbtt_BakeFontBitmap(data.data(), 0, BakedPixelHeight, atlas_.data(), AtlasSize,
                                          AtlasSize, 32, static_cast<int>(baked.size()), baked.data());
    if (rows == 0) {
        error = "the font file '" + path + "' did not fit its atlas";
        return false;
    }
    for (std::size_t i = 0; i < baked.size(); ++i)
        glyphs_[i] = {static_cast<float>(baked[i].x0),
                      static_cast<float>(baked[i].y0),
                      static_cast<float>(baked[i].x1),
                      static_cast<float>(baked[i].y1),
                      baked[i].xoff,
                      baked[i].yoff,
                      baked[i].xadvance};
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Converts the ascent from font units to baked pixels. AppendText starts its first baseline
    // this far below the origin, which makes the origin the top of the text.
    ascent_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, BakedPixelHeight);
    // A solid block in the last corner of the atlas, away from every baked glyph, lets solid
    // panels share the text batch.
    for (int y = AtlasSize - 4; y < AtlasSize; ++y)
        for (int x = AtlasSize - 4; x < AtlasSize; ++x)
            atlas_[static_cast<std::size_t>(y) * AtlasSize + x] = 255;
    // Texel coordinate 510 is the middle of the 4x4 block at 508..511, so linear filtering blends
    // only full texels.
    solidTexel_ = Vector2((AtlasSize - 2.0f) / AtlasSize, (AtlasSize - 2.0f) / AtlasSize);
    return true;
}

const OpenGlFont::Glyph& OpenGlFont::GlyphOf(char character) const {
    // The cast keeps bytes above 127 from turning negative where char is signed. 'A' (65) gives
    // entry 33; a two-byte UTF-8 character draws as two '?'.
    const int code = static_cast<unsigned char>(character);
    return glyphs_[static_cast<std::size_t>(code >= 32 && code <= 126 ? code - 32 : '?' - 32)];
}

float OpenGlFont::LineWidth(std::string_view line) const {
    float width = 0.0f;
    for (char character : line)
        width += GlyphOf(character).advance;
    return width;
}

float OpenGlFont::MeasureWidth(std::string_view text) const {
    float widest = 0.0f;
    std::size_t start = 0;
    // The <= lets a trailing newline count as one more, empty line: "ab\n" yields "ab" and "",
    // matching LineCount's 2. Empty text takes one pass.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, LineWidth(text.substr(start, end - start)));
        start = end + 1;
    }
    return widest;
}

int OpenGlFont::LineCount(std::string_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void OpenGlFont::AppendText(std::string_view text, const Vector3& origin, const Vector3& right,
                            const Vector3& up, float scale, const Color& color, bool centered,
                            std::vector<UiVertex>& out) const {
    if (atlas_.empty())
        return;
    const float texel = 1.0f / AtlasSize;
    float baseline = ascent_;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        float pen = centered ? -0.5f * LineWidth(line) : 0.0f;
        for (char character : line) {
            const Glyph& glyph = GlyphOf(character);
            // A blank such as the space has an empty box: it adds no vertices but still advances
            // the pen.
            if (glyph.x1 > glyph.x0) {
                const float left = pen + glyph.offsetX, top = baseline + glyph.offsetY;
                const float width = glyph.x1 - glyph.x0, height = glyph.y1 - glyph.y0;
                auto corner = [&](float x, float y, float u, float v) {
                    out.push_back(
                        {origin + (right * x - up * y) * scale, Vector2(u * texel, v * texel), color});
                };
                // Clockwise on screen, the engine's front-face winding.
                corner(left, top + height, glyph.x0, glyph.y1);
                corner(left, top, glyph.x0, glyph.y0);
                corner(left + width, top, glyph.x1, glyph.y0);
                corner(left, top + height, glyph.x0, glyph.y1);
                corner(left + width, top, glyph.x1, glyph.y0);
                corner(left + width, top + height, glyph.x1, glyph.y1);
            }
            pen += glyph.advance;
        }
        baseline += LineHeight();
        start = end + 1;
    }
}

} // namespace bl
