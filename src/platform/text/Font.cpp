/*
 * Resolves face names to installed fonts through fontconfig, loads them with FreeType, and
 * measures or draws text one code point at a time. A single FontLibrary holds every cache:
 * resolved fonts by weight and name, loaded faces by file and index, fallback faces per letter,
 * and rendered glyph coverage. Each public function takes its mutex before touching any of them.
 * Path text renders each glyph as fill and stroke coverage, unions these into text-wide masks, and
 * composites shadow, fill and stroke into straight-alpha pixels. Plain text blends a glyph's fill
 * over the caller's pixels, and MeasureTextExtent sums the same whole-pixel advances.
 */
#include "platform/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "log/Log.h"
#include "platform/system/Utf8.h"

namespace Platform {
namespace {

// Face names compare as Windows compares them loosely: full-width Latin letters as half-width,
// blanks (also the ideographic one) ignored, Latin letters without case.
std::string NormalizeFaceName(std::string_view face)
{
    std::string out;
    std::size_t position = 0;
    while (position < face.size()) {
        char32_t cp = Platform::NextCodePoint(face, position);
        // Full-width forms U+FF01..U+FF5E lie 0xFEE0 above ASCII: full-width 'Ｍ' (U+FF2D) becomes
        // 'M' (U+004D), which the case step below then lowers to 'm'.
        if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;
        // Blanks are dropped after the width step, so "Ａ Ｂ" and "ab" normalise alike.
        if (cp == U' ' || cp == 0x3000) continue;
        if (cp >= U'A' && cp <= U'Z') cp += U'a' - U'A';
        Platform::AppendUtf8(out, cp);
    }
    return out;
}

// ---- Windows face names -----------------------------------------------------------------------

struct FaceAlias {
    std::string_view windowsName;
    // Resolve tries both entries, in order, before the given name itself.
    std::string_view families[2];  // installed families to try, in order
};

// The Windows Japanese faces that game content names, with the IPA fonts that stand in for them:
// proportional faces map to the proportional IPA fonts, fixed-pitch faces to the fixed ones.
constexpr FaceAlias FaceAliases[] = {
    {"メイリオ", {"IPAPGothic", "IPAGothic"}},
    {"Meiryo", {"IPAPGothic", "IPAGothic"}},
    {"Meiryo UI", {"IPAPGothic", "IPAGothic"}},
    {"ＭＳ ゴシック", {"IPAGothic", "IPAPGothic"}},
    {"MS Gothic", {"IPAGothic", "IPAPGothic"}},
    {"ＭＳ Ｐゴシック", {"IPAPGothic", "IPAGothic"}},
    {"MS PGothic", {"IPAPGothic", "IPAGothic"}},
    {"MS UI Gothic", {"IPAPGothic", "IPAGothic"}},
    {"ＭＳ 明朝", {"IPAMincho", "IPAPMincho"}},
    {"MS Mincho", {"IPAMincho", "IPAPMincho"}},
    {"ＭＳ Ｐ明朝", {"IPAPMincho", "IPAMincho"}},
    {"MS PMincho", {"IPAPMincho", "IPAMincho"}},
    {"游ゴシック", {"IPAPGothic", "IPAGothic"}},
    {"Yu Gothic", {"IPAPGothic", "IPAGothic"}},
    {"Yu Gothic UI", {"IPAPGothic", "IPAGothic"}},
    {"游明朝", {"IPAPMincho", "IPAMincho"}},
    {"Yu Mincho", {"IPAPMincho", "IPAMincho"}},
};

// Takes a name already passed through NormalizeFaceName. The map is built on the first call from
// the normalised alias names, and emplace keeps the first of any aliases that normalise alike.
const FaceAlias* FindAlias(const std::string& normalized)
{
    static const auto table = [] {
        std::unordered_map<std::string, const FaceAlias*> byName;
        for (const FaceAlias& alias : FaceAliases) byName.emplace(NormalizeFaceName(alias.windowsName), &alias);
        return byName;
    }();
    const auto it = table.find(normalized);
    return it == table.end() ? nullptr : it->second;
}

// ---- fonts ----------------------------------------------------------------------------------

constexpr int DefaultEmPixels = 16;  // what a font of height 0 measures at

// One loaded face, shared by every ResolvedFont that draws with it. Its address keys the glyph
// cache, which holds because the record lives behind a unique_ptr in faces_.
struct FaceRecord {
    FT_Face face = nullptr;
    // Kept at least 1 by LoadFace, since it is a divisor in ScaleRounded and RenderPathText.
    int unitsPerEm = 1;
    int winAscent = 0;  // the cell ascent and descent, in font units
    int winDescent = 0;
    // The face is bold in its own right; path text thickens any face without this flag.
    bool bold = false;
    // One FT_Size per pixel em, so a size used again is only re-activated; freed with the face.
    std::unordered_map<int, FT_Size> sizes;  // pixel em -> size object
};

// One font from fontconfig's sorted list; its character set rules out fonts lacking a letter
// before any file is opened.
struct FallbackCandidate {
    std::string file;
    int index = 0;
    FcCharSet* charset = nullptr;  // owned (referenced copy)
};

// Everything found for one face name at one weight, cached in fonts_ under "B" or "R" plus the
// name.
struct ResolvedFont {
    FontMatch match;
    // Null when no file could be loaded; every caller returns early then, because FaceFor
    // dereferences it.
    FaceRecord* primary = nullptr;
    std::string sortFamily;  // the family used to rank fallback fonts for missing letters
    bool bold = false;
    // Set on the first letter the primary face lacks, so LoadFallbacks runs at most once per font.
    bool fallbacksLoaded = false;
    int fixedPitchLatin = -1;  // -1: not known yet
    std::vector<FallbackCandidate> fallbacks;
    // FaceFor's answers for letters the primary lacks, misses included (as glyph 0 of the
    // primary).
    std::unordered_map<char32_t, std::pair<FaceRecord*, FT_UInt>> letterFaces;
};

// Coverage of one glyph (fill or stroke), placed relative to the pen and the baseline.
struct CoverageMask {
    int left = 0;  // pixels right of the pen's whole pixel
    int top = 0;   // pixels below the baseline's whole pixel (negative: above)
    int width = 0;
    int height = 0;
    // width × height bytes, row by row from the top; empty when the outline has no area.
    std::vector<std::uint8_t> data;
};

// A glyph's fill, its stroke ring (empty for plain text or without a stroker) and its advance.
struct GlyphMasks {
    CoverageMask fill;
    CoverageMask stroke;
    FT_Pos advance = 0;  // 26.6 pixels
};

// A glyph rendered at one size and one sub-pixel position of pen and baseline.
struct GlyphKey {
    const FaceRecord* record;
    FT_UInt glyph;
    int size;
    // Pen fraction in bits 0-5, baseline fraction in bits 6-11, and bit 12 set for plain text.
    int subpixel;

    bool operator==(const GlyphKey&) const = default;
};

// Mixes the four fields by multiplying with an odd constant and xoring; equal keys hash equally,
// which is all unordered_map needs.
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const
    {
        std::size_t h = std::hash<const void*>()(key.record);
        h = h * 1000003u ^ key.glyph;
        h = h * 1000003u ^ static_cast<std::size_t>(key.size);
        return h * 1000003u ^ static_cast<std::size_t>(key.subpixel);
    }
};

// Passing this cap clears the whole cache in Glyph rather than evicting single entries.
constexpr std::size_t MaxGlyphCacheBytes = 16u << 20;  // rendered coverage kept for reuse

// Carries the mask to CoverageSpans through FreeType's user pointer.
struct CoverageTarget {
    std::uint8_t* mask;
    int width;
    int height;
};

// Union of the coverage of everything rendered into the mask (letters of a text may overlap).
void CoverageSpans(int y, int count, const FT_Span* spans, void* user)
{
    auto* target = static_cast<CoverageTarget*>(user);
    // Span rows count upward from the bottom of the clip box, and mask rows count downward: with
    // height 20, span row 0 lands in mask row 19.
    const int row = target->height - 1 - y;
    if (row < 0 || row >= target->height) return;
    std::uint8_t* line = target->mask + static_cast<std::size_t>(row) * target->width;
    for (int i = 0; i < count; ++i) {
        // Spans are clipped to the row, and max keeps an overlapping span from lowering coverage
        // already written.
        const int begin = std::max(0, static_cast<int>(spans[i].x));
        const int end = std::min(target->width, static_cast<int>(spans[i].x) + static_cast<int>(spans[i].len));
        const std::uint8_t coverage = spans[i].coverage;
        for (int x = begin; x < end; ++x) line[x] = std::max(line[x], coverage);
    }
}

// Owns the FreeType library, the stroker, fontconfig's configuration and every cache, and is
// reached through Library(). None of its members lock, so callers hold Mutex() for the whole call.
class FontLibrary {
public:
    FontLibrary()
    {
        // Without a library every face load fails, so text measures as empty and is not drawn.
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            Logging::Write("Text: FreeType could not be initialised; text is not drawn");
        } else if (FT_Stroker_New(library_, &stroker_) != 0) {
            stroker_ = nullptr;
        } else {
            // Pens thinner than a pixel draw as one-pixel hairlines: half a pixel each side of the
            // contour, mitred joins (limit 10), flat caps.
            FT_Stroker_Set(stroker_, 32, FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER_VARIABLE, 10 * 0x10000);
        }
        if (!FcInit()) Logging::Write("Text: fontconfig could not be initialised");
        // This configuration serves every match, sort and family listing below.
        config_ = FcConfigGetCurrent();
    }

    ~FontLibrary()
    {
        // Each charset was referenced by FcCharSetCopy in LoadFallbacks, so each is released here.
        for (auto& [key, font] : fonts_) {
            for (FallbackCandidate& candidate : font->fallbacks) FcCharSetDestroy(candidate.charset);
        }
        if (stroker_) FT_Stroker_Done(stroker_);
        for (auto& [key, record] : faces_) FT_Done_Face(record->face);  // also frees its sizes
        if (library_) FT_Done_FreeType(library_);
    }

    std::mutex& Mutex() { return mutex_; }

    ResolvedFont& Resolve(std::string_view face, bool bold)
    {
        // Keyed by the raw name, so spellings that normalise alike resolve separately. A failed
        // resolve is cached too, so the search runs once per name and weight.
        std::string key(bold ? "B" : "R");
        key += face;
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return *it->second;

        auto font = std::make_unique<ResolvedFont>();
        font->bold = bold;
        const std::string normalized = NormalizeFaceName(face);
        // The alias families come first, then the name as given; the first candidate fontconfig
        // really has wins.
        std::vector<std::string> candidates;
        if (const FaceAlias* alias = FindAlias(normalized)) {
            for (std::string_view family : alias->families) candidates.emplace_back(family);
        }
        candidates.emplace_back(face);

        FcPattern* matched = nullptr;
        for (const std::string& family : candidates) {
            // A match counts only when one of its family names equals the candidate after
            // normalising, so a substitute is not taken for the named family.
            FcPattern* result = Match(family, bold, false);
            if (result && HasFamily(result, NormalizeFaceName(family))) {
                matched = result;
                font->match.installed = true;
                font->sortFamily = family;
                break;
            }
            if (result) FcPatternDestroy(result);
        }
        if (!matched) {
            // Not installed: the best installed match, preferring fonts that cover Japanese.
            matched = Match(std::string(face), bold, true);
            font->sortFamily = std::string(face);
        }
        if (matched) {
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            int index = 0;
            if (FcPatternGetString(matched, FC_FILE, 0, &file) == FcResultMatch) {
                font->match.file = reinterpret_cast<const char*>(file);
            }
            if (FcPatternGetString(matched, FC_FAMILY, 0, &family) == FcResultMatch) {
                font->match.family = reinterpret_cast<const char*>(family);
            }
            if (FcPatternGetInteger(matched, FC_INDEX, 0, &index) == FcResultMatch) font->match.index = index;
            FcPatternDestroy(matched);
            // FcPatternGetString's strings belong to the pattern, so file and family are copied
            // into match before it is destroyed above.
            font->primary = LoadFace(font->match.file, font->match.index);
        }
        if (!font->primary) {
            font->match.installed = false;
            LogOnce(face, "Text: no font can be loaded for face \"" + std::string(face) + "\"; its text is not drawn");
        } else {
            // Bold was asked for, but the loaded face is not bold itself, so BuildGlyph thickens
            // its outlines.
            font->match.emboldened = bold && !font->primary->bold;
            if (!font->match.installed) {
                LogOnce(face, "Text: font \"" + std::string(face) + "\" is not installed; using \"" +
                                  font->match.family + "\" instead");
            }
        }
        // The unique_ptr keeps the ResolvedFont's address stable across rehashes, so references
        // handed out earlier stay valid.
        return *fonts_.emplace(std::move(key), std::move(font)).first->second;
    }

    // The face that has a glyph for `cp`: the font itself, else the first installed font (in
    // fontconfig's order of closeness) that covers it, else the font's own missing-glyph box.
    std::pair<FaceRecord*, FT_UInt> FaceFor(ResolvedFont& font, char32_t cp)
    {
        // Glyph 0 is the missing glyph, so only a nonzero index means the face covers the letter.
        if (const FT_UInt glyph = FT_Get_Char_Index(font.primary->face, cp); glyph != 0) return {font.primary, glyph};
        if (auto it = font.letterFaces.find(cp); it != font.letterFaces.end()) return it->second;
        if (!font.fallbacksLoaded) LoadFallbacks(font);
        std::pair<FaceRecord*, FT_UInt> found{font.primary, 0};
        for (const FallbackCandidate& candidate : font.fallbacks) {
            // The charset test avoids opening files that lack the letter; a face that still maps
            // it to 0 is passed over.
            if (!FcCharSetHasChar(candidate.charset, cp)) continue;
            FaceRecord* record = LoadFace(candidate.file, candidate.index);
            if (!record) continue;
            if (const FT_UInt glyph = FT_Get_Char_Index(record->face, cp); glyph != 0) {
                found = {record, glyph};
                break;
            }
        }
        // A miss is stored as the primary's glyph 0, so a letter no font has costs one scan only.
        font.letterFaces.emplace(cp, found);
        return found;
    }

    // Makes the face's FT_Size for a pixel em current, creating and keeping it on first use. A
    // size that cannot be set is freed and not kept, so a later call tries again.
    static bool ActivateSize(FaceRecord& record, int pixels)
    {
        auto it = record.sizes.find(pixels);
        if (it != record.sizes.end()) return FT_Activate_Size(it->second) == 0;
        FT_Size size = nullptr;
        if (FT_New_Size(record.face, &size) != 0) return false;
        if (FT_Activate_Size(size) != 0 || FT_Set_Pixel_Sizes(record.face, 0, static_cast<FT_UInt>(pixels)) != 0) {
            FT_Done_Size(size);
            return false;
        }
        record.sizes.emplace(pixels, size);
        return true;
    }

    // An aliased name counts when one of its families is listed (compared after normalising).
    // Otherwise any listed family that contains the raw name counts, case and width as given.
    bool IsInstalled(std::string_view face)
    {
        if (const FaceAlias* alias = FindAlias(NormalizeFaceName(face))) {
            for (std::string_view family : alias->families) {
                if (FamilyListed([&](std::string_view name) { return NormalizeFaceName(name) == NormalizeFaceName(family); }))
                    return true;
            }
        }
        return FamilyListed([&](std::string_view name) { return name.find(face) != std::string_view::npos; });
    }

    // The glyph's coverage, rendered once and kept: path text (bold, with its stroke) or plain
    // text (the face's own weight, fill only). Null when it cannot be loaded.
    const GlyphMasks* Glyph(FaceRecord& record, FT_UInt glyph, int size, FT_Pos penFraction, FT_Pos baselineFraction,
                            bool pathText = true)
    {
        // Fractions are 0..63 in 26.6 units and fit six bits each: pen 20 and baseline 5 for plain
        // text give 20 | 5<<6 | 1<<12 = 4436.
        const GlyphKey key{&record, glyph, size,
                           static_cast<int>(penFraction | baselineFraction << 6 | (pathText ? 0 : 1 << 12))};
        if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
        GlyphMasks masks;
        // A glyph that fails to build is not cached, so each later request tries again.
        if (!BuildGlyph(record, glyph, size, penFraction, baselineFraction, pathText, masks)) return nullptr;
        const std::size_t bytes = masks.fill.data.size() + masks.stroke.data.size() + sizeof(GlyphMasks);
        // Clearing drops every entry, so a pointer returned earlier is used only until the next
        // call.
        if (glyphCacheBytes_ + bytes > MaxGlyphCacheBytes) {
            glyphs_.clear();
            glyphCacheBytes_ = 0;
        }
        glyphCacheBytes_ += bytes;
        return &glyphs_.emplace(key, std::move(masks)).first->second;
    }

    // Scratch coverage masks, reused from text to text.
    std::vector<std::uint8_t>& FillMask() { return fillMask_; }
    std::vector<std::uint8_t>& StrokeMask() { return strokeMask_; }

private:
    bool BuildGlyph(FaceRecord& record, FT_UInt glyph, int size, FT_Pos penFraction, FT_Pos baselineFraction,
                    bool pathText, GlyphMasks& masks)
    {
        // The size must be active before FT_Load_Glyph, which scales the outline to it.
        if (!library_ || !ActivateSize(record, size)) return false;
        // Outlines only, unhinted, so the sub-pixel offsets applied below are kept as given.
        if (FT_Load_Glyph(record.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
        FT_GlyphSlot slot = record.face->glyph;
        masks.advance = slot->linearHoriAdvance >> 10;  // 16.16 to 26.6, unhinted as path text is
        // Other glyph formats keep their advance but get empty masks, which blit nothing.
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
        FT_Outline& outline = slot->outline;
        if (pathText && !record.bold) {
            // Bold asked of a regular face: thicken the outline as a synthetic bold does.
            const FT_Pos strength = size * 64 / 24;
            FT_Outline_EmboldenXY(&outline, strength, strength);
            masks.advance += strength;
        }
        // Shifts by the fractions right and down (outline y points up), so the mask carries the
        // fraction and is blitted at whole pixels.
        FT_Outline_Translate(&outline, penFraction, -baselineFraction);
        Rasterize(outline, masks.fill);
        // The stroke follows the emboldened, shifted outline, so it lines up with the fill.
        if (pathText && stroker_ && FT_Stroker_ParseOutline(stroker_, &outline, 0) == 0) {
            FT_UInt points = 0;
            FT_UInt contours = 0;
            // Counts are held to 0x7FFF so they fit the outline's short-sized fields; a larger
            // ring is not stroked.
            if (FT_Stroker_GetCounts(stroker_, &points, &contours) == 0 && points > 0 && points <= 0x7FFF &&
                contours <= 0x7FFF) {
                // The border outline is assembled in buffers kept from glyph to glyph.
                borderPoints_.resize(std::max<std::size_t>(borderPoints_.size(), points));
                borderTags_.resize(std::max<std::size_t>(borderTags_.size(), points));
                borderContours_.resize(std::max<std::size_t>(borderContours_.size(), contours));
                FT_Outline border{};
                border.points = borderPoints_.data();
                border.tags = borderTags_.data();
                border.contours = borderContours_.data();
                // Export appends after the outline's current counts, which start at zero in this
                // fresh FT_Outline.
                FT_Stroker_Export(stroker_, &border);
                border.flags = FT_OUTLINE_NONE;  // the ring's two borders wind oppositely: non-zero fill
                Rasterize(border, masks.stroke);
            }
        }
        return true;
    }

    // Renders an outline (y up, origin at the pen on the baseline) into a mask just big enough.
    void Rasterize(FT_Outline& outline, CoverageMask& mask)
    {
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        // The control box is rounded outward to whole pixels: xMin -10 gives left -1, and xMax 130
        // gives right 3.
        const FT_Pos left = box.xMin >> 6;
        const FT_Pos bottom = box.yMin >> 6;
        const FT_Pos right = (box.xMax + 63) >> 6;
        const FT_Pos top = (box.yMax + 63) >> 6;
        // An empty box leaves a zero-size mask, which Blit skips.
        if (right <= left || top <= bottom) return;
        mask.left = static_cast<int>(left);
        // top is the negated box top, so the mask's first row lies that many pixels above the
        // baseline.
        mask.top = static_cast<int>(-top);
        mask.width = static_cast<int>(right - left);
        mask.height = static_cast<int>(top - bottom);
        mask.data.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
        // Moved so the box corner is the origin of the clip box, then moved back, because
        // BuildGlyph strokes the same outline after the fill.
        FT_Outline_Translate(&outline, -left * 64, -bottom * 64);
        CoverageTarget target{mask.data.data(), mask.width, mask.height};
        FT_Raster_Params params{};
        params.source = &outline;
        // Direct rendering hands anti-aliased spans to CoverageSpans instead of filling a bitmap,
        // clipped to the mask.
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = CoverageSpans;
        params.user = &target;
        params.clip_box.xMin = 0;
        params.clip_box.yMin = 0;
        params.clip_box.xMax = mask.width;
        params.clip_box.yMax = mask.height;
        FT_Outline_Render(library_, &outline, &params);
        FT_Outline_Translate(&outline, left * 64, bottom * 64);
    }

    // The best scalable font of a family at regular or bold weight, with Japanese coverage
    // preferred when asked. The caller destroys the result.
    FcPattern* Match(const std::string& family, bool bold, bool preferJapanese)
    {
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return nullptr;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (preferJapanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        // Configuration rules, then defaults, are applied to the pattern before matching.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* matched = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        return matched;
    }

    // A matched font can list several family names; any one equal after normalising counts.
    static bool HasFamily(FcPattern* pattern, const std::string& normalizedFamily)
    {
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (NormalizeFaceName(reinterpret_cast<const char*>(name)) == normalizedFamily) return true;
        }
        return false;
    }

    template <typename Predicate>
    bool FamilyListed(Predicate predicate)
    {
        // The family list is read once and kept for the process.
        if (!familiesLoaded_) {
            familiesLoaded_ = true;
            FcPattern* pattern = FcPatternCreate();
            FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
            if (FcFontSet* set = FcFontList(config_, pattern, objects)) {
                for (int i = 0; i < set->nfont; ++i) {
                    FcChar8* name = nullptr;
                    for (int j = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, j, &name) == FcResultMatch; ++j) {
                        families_.emplace_back(reinterpret_cast<const char*>(name));
                    }
                }
                FcFontSetDestroy(set);
            }
            if (objects) FcObjectSetDestroy(objects);
            if (pattern) FcPatternDestroy(pattern);
        }
        return std::any_of(families_.begin(), families_.end(), [&](const std::string& name) { return predicate(name); });
    }

    void LoadFallbacks(ResolvedFont& font)
    {
        // Marked first, so a font whose pattern or sort fails is not retried on every missing
        // letter.
        font.fallbacksLoaded = true;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.sortFamily.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Sorted by fontconfig's closeness to the font's family. Trimming drops fonts that add no
        // coverage beyond those before them.
        if (FcFontSet* set = FcFontSort(config_, pattern, FcTrue, nullptr, &result)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* file = nullptr;
                FcCharSet* charset = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
                // Fonts without a file or a character set are skipped; the index stays 0 when none
                // is given.
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch) continue;
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                // FcCharSetCopy adds a reference, so the charset outlives the set destroyed below.
                font.fallbacks.push_back({reinterpret_cast<const char*>(file), index, FcCharSetCopy(charset)});
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pattern);
    }

    FaceRecord* LoadFace(const std::string& file, int index)
    {
        // Cached by file and index. An unreadable file is stored as null, so it is reported once
        // and not reopened.
        if (file.empty() || !library_) return nullptr;
        auto key = std::make_pair(file, index);
        if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
        FT_Face face = nullptr;
        if (FT_New_Face(library_, file.c_str(), index, &face) != 0) {
            Logging::Write("Text: font file \"" + file + "\" cannot be read");
            faces_.emplace(key, nullptr);
            return nullptr;
        }
        auto record = std::make_unique<FaceRecord>();
        record->face = face;
        // Held at least 1, so the divisions in the metrics stay defined.
        record->unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1;
        record->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        // The cell of the Windows text functions spans the OS/2 table's Windows ascent and descent.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // Version 0xFFFF marks a table FreeType could not use, and a zero sum marks unset metrics.
        // Either way the face's ascender and descender serve instead.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            record->winAscent = os2->usWinAscent;
            record->winDescent = os2->usWinDescent;
        } else {
            record->winAscent = face->ascender;
            record->winDescent = -face->descender;
        }
        return faces_.emplace(key, std::move(record)).first->second.get();
    }

    // Keyed by the raw face name: only the first message for each name is written.
    void LogOnce(std::string_view face, const std::string& line)
    {
        if (loggedFaces_.emplace(face).second) Logging::Write(line);
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    FT_Stroker stroker_ = nullptr;
    FcConfig* config_ = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<FaceRecord>> faces_;
    std::unordered_map<std::string, std::unique_ptr<ResolvedFont>> fonts_;
    std::unordered_set<std::string> loggedFaces_;
    bool familiesLoaded_ = false;
    std::vector<std::string> families_;
    std::unordered_map<GlyphKey, GlyphMasks, GlyphKeyHash> glyphs_;
    std::size_t glyphCacheBytes_ = 0;
    std::vector<FT_Vector> borderPoints_;
    std::vector<char> borderTags_;
    std::vector<short> borderContours_;  // FT_Outline's own index types
    std::vector<std::uint8_t> fillMask_;
    std::vector<std::uint8_t> strokeMask_;
};

// The function-local static is built once, on first use; every use after that still needs Mutex().
FontLibrary& Library()
{
    static FontLibrary library;
    return library;
}

// Font units scaled to whole pixels, rounded half away from zero as the Windows metrics are.
int ScaleRounded(int units, int pixels, int unitsPerEm)
{
    // Adds half an em before dividing: 1854 units at 16 px with 2048 per em give (1854·32 + 2048)
    // / 4096 = 14.98, so 14.
    const long long scaled = static_cast<long long>(units) * pixels * 2 + unitsPerEm;
    return static_cast<int>(scaled / (2LL * unitsPerEm));
}

// Point size to pixel em at 96 dpi (tenths of a point, rounded as MulDiv rounds).
int PointsToPixels(int pointSize)
{
    // Zero and negative sizes measure at the default em.
    if (pointSize <= 0) return DefaultEmPixels;
    const long long tenths = static_cast<long long>(CappedFontSize(pointSize)) * 10;
    // tenths × 96 / 720 is points × 96 / 72, and adding 360 rounds: 12 pt gives (120·96 + 360) /
    // 720 = 16.
    return static_cast<int>((tenths * 96 + 360) / 720);
}

// A letter's advance in whole pixels at a pixel em, as the desktop's text extent counts it.
int WholePixelAdvance(FaceRecord& record, FT_UInt glyph, int em)
{
    FT_Fixed advance = 0;
    // The advance comes back in 16.16 pixels at the active size; adding 0x8000 rounds, so 9.5 px
    // (0x98000) gives 10.
    if (!FontLibrary::ActivateSize(record, em) || FT_Get_Advance(record.face, glyph, FT_LOAD_NO_HINTING, &advance) != 0) {
        return 0;
    }
    return static_cast<int>((advance + 0x8000) >> 16);
}

// Unions a glyph's mask into a text-wide mask at (x, y), clipped to the text's area.
void Blit(const CoverageMask& glyph, std::vector<std::uint8_t>& mask, int maskWidth, int maskHeight, int x, int y)
{
    // Clipped on both axes; reading starts at glyph column x0 - x, so a glyph at x = -3 begins at
    // its fourth column.
    const int x0 = std::max(0, x);
    const int x1 = std::min(maskWidth, x + glyph.width);
    const int y0 = std::max(0, y);
    const int y1 = std::min(maskHeight, y + glyph.height);
    for (int row = y0; row < y1; ++row) {
        const std::uint8_t* from = glyph.data.data() + static_cast<std::size_t>(row - y) * glyph.width + (x0 - x);
        std::uint8_t* to = mask.data() + static_cast<std::size_t>(row) * maskWidth;
        for (int column = x0; column < x1; ++column, ++from) to[column] = std::max(to[column], *from);
    }
}

// Straight-alpha "source over" of up to three layers onto a transparent pixel, accumulated
// premultiplied (alpha scaled by 255) and divided out at the end.
struct Accumulator {
    std::uint32_t alpha = 0;  // 0 .. 255 * 255
    // Premultiplied colour channels, on the same 255·255 scale as alpha.
    std::uint32_t r = 0, g = 0, b = 0;

    void Over(std::uint32_t rgb, std::uint32_t a)  // a: 0 .. 255
    {
        if (a == 0) return;
        const std::uint32_t keep = 255 - a;
        // One Over of white at full coverage on an empty pixel gives r = alpha = 65025.
        r = ((rgb >> 16) & 0xFF) * a * 255 / 255 + r * keep / 255;
        g = ((rgb >> 8) & 0xFF) * a * 255 / 255 + g * keep / 255;
        b = (rgb & 0xFF) * a * 255 / 255 + b * keep / 255;
        // keep / 255 fades what lies below by the new layer's coverage: at a = 128, 127/255 of it
        // remains.
        alpha = a * 255 + alpha * keep / 255;
    }

    // Divides the channels by alpha to get straight colour. After white at 128, r and alpha are
    // both 32640, so the channel is 255 and the alpha is (32640 + 127) / 255 = 128.
    std::uint32_t Pack() const
    {
        // A transparent pixel packs to 0, which also keeps the division below defined.
        if (alpha == 0) return 0;
        const float scale = 255.0f / static_cast<float>(alpha);
        const auto channel = [scale](std::uint32_t premultiplied) {
            return std::min<std::uint32_t>(255, static_cast<std::uint32_t>(static_cast<float>(premultiplied) * scale + 0.5f));
        };
        return ((alpha + 127) / 255) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
};

void ClearArea(std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride)
{
    // Row by row, because stride may exceed width; only width pixels of each row belong to the
    // area.
    for (int y = 0; y < height; ++y) std::fill_n(pixels + y * stride, width, 0u);
}

}  // namespace

TextExtent MeasureTextExtent(std::string_view face, int pointSize, std::string_view text)
{
    FontLibrary& library = Library();
    std::lock_guard lock(library.Mutex());
    // Regular weight and whole-pixel advances, the same steps DrawPlainText moves its pen by.
    ResolvedFont& font = library.Resolve(face, false);
    if (!font.primary) return {};
    const int em = PointsToPixels(pointSize);
    const FaceRecord& primary = *font.primary;
    TextExtent extent;
    // The height is the face's cell at this em, whatever the text, so empty text still has one.
    // Missing letters add the missing glyph's advance.
    extent.cy = ScaleRounded(primary.winAscent, em, primary.unitsPerEm) +
                ScaleRounded(primary.winDescent, em, primary.unitsPerEm);
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t cp = Platform::NextCodePoint(text, position);
        auto [record, glyph] = library.FaceFor(font, cp);
        extent.cx += WholePixelAdvance(*record, glyph, em);
    }
    return extent;
}

void RenderPathText(std::string_view face, std::string_view text, const GlyphStyle& style, std::uint32_t* pixels,
                    int width, int height, std::ptrdiff_t stride)
{
    // The area is cleared before the other early returns, so an empty text or zero size leaves it
    // transparent.
    if (!pixels || width <= 0 || height <= 0) return;
    ClearArea(pixels, width, height, stride);
    if (style.size <= 0 || text.empty()) return;

    FontLibrary& library = Library();
    std::lock_guard lock(library.Mutex());
    // Path text always resolves the bold weight.
    ResolvedFont& font = library.Resolve(face, true);
    if (!font.primary) return;

    // style.size is a pixel em here, capped as point sizes are.
    const int size = CappedFontSize(style.size);
    // A tenth of the size: 24 px gives a 2-pixel shadow, and sizes under 10 give none.
    const int shadowOffset = style.withShadow ? size / 10 : 0;
    // The fill is gathered with a margin above and to the left, so that the shadow (the fill moved
    // down and right) also covers what lies just outside the cell.
    const int fillWidth = width + shadowOffset;
    const int fillHeight = height + shadowOffset;
    std::vector<std::uint8_t>& fill = library.FillMask();
    std::vector<std::uint8_t>& stroke = library.StrokeMask();
    // Shared scratch masks, sized for this text; the mutex held above keeps other texts out of
    // them.
    fill.assign(static_cast<std::size_t>(fillWidth) * fillHeight, 0);
    stroke.assign(static_cast<std::size_t>(width) * height, 0);

    const FaceRecord& primary = *font.primary;
    // Baseline in 26.6 below the area's top, at the cell ascent: ascent 1854 of 2048 at size 24
    // gives lround(1390.5) = 1391, that is pixel 21 with fraction 47.
    const auto baseline = static_cast<FT_Pos>(
        std::lround(static_cast<double>(size) * 64.0 * primary.winAscent / primary.unitsPerEm));
    FT_Pos pen = std::lround(size * 64.0 / 6.0);  // the default format's leading space

    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t cp = Platform::NextCodePoint(text, position);
        auto [record, glyph] = library.FaceFor(font, cp);
        // The fractions pick a sub-pixel variant: pen 300 is pixel 4 with fraction 44.
        const GlyphMasks* masks = library.Glyph(*record, glyph, size, pen & 63, baseline & 63);
        // A glyph that cannot be built draws nothing and leaves the pen where it is.
        if (!masks) continue;
        const int x = static_cast<int>(pen >> 6);
        const int y = static_cast<int>(baseline >> 6);
        // The fill lands shifted by the shadow offset, so mask row y + offset holds cell row y.
        // Reading the same mask unshifted then yields the shadow.
        Blit(masks->fill, fill, fillWidth, fillHeight, x + masks->fill.left + shadowOffset,
             y + masks->fill.top + shadowOffset);
        Blit(masks->stroke, stroke, width, height, x + masks->stroke.left, y + masks->stroke.top);
        // Advances are unhinted 26.6 values, so fractions carry from letter to letter.
        pen += masks->advance;
    }

    // With an outline, the stroke takes the outline colour at 0xC0 opacity. Without one, it takes
    // the fill colour at full opacity and widens the letters by the hairline.
    const std::uint32_t strokeColor = style.withOutline ? style.outlineColor : style.foreColor;
    const std::uint32_t strokeAlpha = style.withOutline ? 0xC0 : 0xFF;
    const std::uint32_t opaqueFore = 0xFF000000u | (style.foreColor & 0xFFFFFF);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* fillRow = fill.data() + static_cast<std::size_t>(y + shadowOffset) * fillWidth + shadowOffset;
        const std::uint8_t* shadowRow = fill.data() + static_cast<std::size_t>(y) * fillWidth;
        const std::uint8_t* strokeRow = stroke.data() + static_cast<std::size_t>(y) * width;
        std::uint32_t* out = pixels + y * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t fillCoverage = fillRow[x];
            const std::uint32_t strokeCoverage = strokeRow[x];
            // Solid fill with no stroke hides everything below it, so the pixel is just the opaque
            // fill colour.
            if (fillCoverage == 255 && strokeCoverage == 0) {
                out[x] = opaqueFore;
                continue;
            }
            const std::uint32_t shadowCoverage = style.withShadow ? shadowRow[x] : 0;
            if ((shadowCoverage | fillCoverage | strokeCoverage) == 0) continue;
            Accumulator pixel;
            // Bottom to top: shadow at a quarter strength (full coverage gives (255·64 + 127)/255
            // = 64), then fill, then stroke.
            pixel.Over(style.shadowColor, (shadowCoverage * 0x40 + 127) / 255);
            pixel.Over(style.foreColor, fillCoverage);
            pixel.Over(strokeColor, (strokeCoverage * strokeAlpha + 127) / 255);
            out[x] = pixel.Pack();
        }
    }
}

// Negative sizes give an empty buffer that the other overload rejects by width or height. Rows are
// packed, so stride equals width.
void RenderPathText(std::string_view face, std::string_view text, const GlyphStyle& style, Image::Picture& picture)
{
    picture.pixels.resize(static_cast<std::size_t>(std::max(picture.width, 0)) * std::max(picture.height, 0));
    picture.hasAlpha = true;
    RenderPathText(face, text, style, picture.pixels.data(), picture.width, picture.height, picture.width);
}

void DrawPlainText(std::string_view face, int pointSize, std::string_view text, std::uint32_t color,
                   std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, int x, int y)
{
    // Nothing is cleared: letters blend over whatever the caller's pixels already hold.
    if (!pixels || width <= 0 || height <= 0 || text.empty()) return;
    FontLibrary& library = Library();
    std::lock_guard lock(library.Mutex());
    ResolvedFont& font = library.Resolve(face, false);
    if (!font.primary) return;
    const int em = PointsToPixels(pointSize);
    const FaceRecord& primary = *font.primary;
    // y is the top of the cell; the baseline lies the scaled cell ascent below it.
    const int baseline = y + ScaleRounded(primary.winAscent, em, primary.unitsPerEm);
    int pen = x;
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t cp = Platform::NextCodePoint(text, position);
        auto [record, glyph] = library.FaceFor(font, cp);
        // Rendered at whole-pixel pen and baseline (fractions 0), with no emboldening or stroke.
        const GlyphMasks* masks = library.Glyph(*record, glyph, em, 0, 0, false);
        if (!masks) continue;
        const CoverageMask& mask = masks->fill;
        for (int row = 0; row < mask.height; ++row) {
            const int py = baseline + mask.top + row;
            if (py < 0 || py >= height) continue;
            for (int column = 0; column < mask.width; ++column) {
                const int px = pen + mask.left + column;
                const std::uint32_t coverage = mask.data[static_cast<std::size_t>(row) * mask.width + column];
                if (px < 0 || px >= width || coverage == 0) continue;
                std::uint32_t& out = pixels[py * stride + px];
                Accumulator pixel;
                // Loads the existing straight-alpha pixel onto the accumulator's 255·255 scale:
                // opaque red gives alpha 65025 and r 65025.
                pixel.alpha = (out >> 24) * 255;
                pixel.r = ((out >> 16) & 0xFF) * (out >> 24);
                pixel.g = ((out >> 8) & 0xFF) * (out >> 24);
                pixel.b = (out & 0xFF) * (out >> 24);
                pixel.Over(color, coverage);
                out = pixel.Pack();
            }
        }
        // Whole-pixel advances, as MeasureTextExtent counts them.
        pen += WholePixelAdvance(*record, glyph, em);
    }
}

int CappedFontSize(int size)
{
    if (size <= MaxFontSize) return size;
    // Only the first oversized size seen in the process is logged; later ones are capped silently.
    static std::once_flag logged;
    std::call_once(logged, [size] {
        Logging::Write("Text: font size " + std::to_string(size) + " is drawn at " + std::to_string(MaxFontSize) +
                       ", the largest (this and any larger size)");
    });
    return MaxFontSize;
}

int PointSizeToPixels(int pointSize) { return PointsToPixels(pointSize); }

bool HasFixedPitchLatin(std::string_view face)
{
    FontLibrary& library = Library();
    std::lock_guard lock(library.Mutex());
    ResolvedFont& font = library.Resolve(face, false);
    if (!font.primary) return false;
    // Worked out once per resolved font and kept in fixedPitchLatin.
    if (font.fixedPitchLatin < 0) {
        // The narrowest and widest Latin letters, a capital, a digit and the blank: one advance
        // for all of them is a fixed pitch.
        font.fixedPitchLatin = 1;
        FT_Fixed first = -1;
        for (const char32_t cp : {U'i', U'W', U'l', U'M', U'0', U' '}) {
            auto [record, glyph] = library.FaceFor(font, cp);
            FT_Fixed advance = 0;
            // Unscaled: font units of the face that draws the letter.
            if (FT_Get_Advance(record->face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
            if (record != font.primary) advance = -2;  // drawn by another font: no grid of its own
            if (first < 0) first = advance;
            // A failed lookup (0) or a letter from another font (-2) is never positive, so either
            // makes the face proportional. Otherwise every advance must equal the first.
            if (advance <= 0 || advance != first) {
                font.fixedPitchLatin = 0;
                break;
            }
        }
    }
    return font.fixedPitchLatin == 1;
}

bool IsFontInstalled(std::string_view face)
{
    // An empty name would be found inside every family by IsInstalled's substring test.
    if (face.empty()) return false;
    FontLibrary& library = Library();
    std::lock_guard lock(library.Mutex());
    return library.IsInstalled(face);
}

FontMatch ResolveFont(std::string_view face, bool bold)
{
    FontLibrary& library = Library();
    std::lock_guard lock(library.Mutex());
    // Returns a copy of the cached match, so it stays valid once the mutex is released.
    return library.Resolve(face, bold).match;
}

}  // namespace Platform
