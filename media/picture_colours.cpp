/*
 * Turns input pictures into indices and one shared palette, trying the ways that change least
 * first. FitColours checks its arguments and then runs the steps in order. A false from
 * TakeIndexForIndex or TakeStoredColours only means that the step does not apply, while a false
 * from Quantise is a real failure and carries an error text. Palettes are flat runs of four bytes
 * per entry, so entry i starts at 4 * i, and input alpha goes through GameAlpha before it is
 * compared or stored.
 */
#include "media/picture_colours.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

namespace vantrel {

namespace {

// Packs a colour into one number for equality tests: bytes 0x10, 0x20, 0x30 give 0x302010. Without
// alpha the top byte is 0, so colours that differ only in alpha match; both sides of a comparison
// must use the same withAlpha.
std::uint32_t Key(const std::uint8_t* rgba, bool withAlpha) {
    return std::uint32_t{rgba[0]} | std::uint32_t{rgba[1]} << 8 | std::uint32_t{rgba[2]} << 16 |
           (withAlpha ? std::uint32_t{rgba[3]} << 24 : 0u);
}

// Step 1: every picture a palette input of at most `colours` entries, all with one palette.
bool TakeIndexForIndex(const std::vector<const InputPicture*>& pictures, const StoredPalette& stored,
                       std::int32_t colours, std::vector<Bytes>& indices, Bytes& palette) {
    const InputPicture& first = *pictures.front();
    // A grey ramp cannot be replaced by the input's palette, so such a picture goes on to the
    // later steps.
    if (!stored.own) return false;
    for (const InputPicture* p : pictures) {
        if (!p->paletted || p->PaletteEntries() > colours || p->palette != first.palette || p->hasAlpha != first.hasAlpha)
            return false;
        // An index past the input's own entries would land on a leftover stored entry of an
        // unrelated colour.
        for (const std::uint8_t index : p->indices)
            if (index >= p->PaletteEntries()) return false;
    }
    // Starting from the stored entries keeps what the input does not supply: an input of 200
    // entries replaces 0-199 and leaves 200-255 as they were.
    palette = stored.entries;
    for (std::int32_t i = 0; i < first.PaletteEntries(); ++i) {
        // Copies red, green and blue only, so the stored alpha survives unless the input has
        // transparency.
        std::memcpy(palette.data() + 4 * i, first.palette.data() + 4 * i, 3);
        if (first.hasAlpha) palette[4 * i + 3] = GameAlpha(first.palette[4 * i + 3]);
    }
    indices.clear();
    for (const InputPicture* p : pictures) indices.push_back(p->indices);
    return true;
}

// Step 2: every colour already in the stored palette.
bool TakeStoredColours(const std::vector<Bytes>& rgba, bool withAlpha, const std::vector<Bytes>& current,
                       const StoredPalette& stored, std::int32_t colours, std::vector<Bytes>& indices) {
    // The stored palette's colours, alpha in the file's scale taken as the game's.
    const auto storedKey = [&](std::int32_t i) {
        std::uint8_t entry[4];
        std::memcpy(entry, stored.entries.data() + 4 * i, 4);
        return Key(entry, withAlpha);
    };
    std::unordered_map<std::uint32_t, std::uint8_t> first;
    // Runs from the last entry down so that the lowest index is written last and wins when a
    // colour occurs more than once.
    for (std::int32_t i = colours - 1; i >= 0; --i) first[storedKey(i)] = static_cast<std::uint8_t>(i);
    std::vector<Bytes> out;
    for (std::size_t p = 0; p < rgba.size(); ++p) {
        Bytes picture(rgba[p].size() / 4);
        for (std::size_t k = 0; k < picture.size(); ++k) {
            std::uint8_t pixel[4];
            std::memcpy(pixel, rgba[p].data() + 4 * k, 4);
            // Stored alpha ends at 128 for opaque, so an input's 255 has to become 128 before the
            // keys can match.
            if (withAlpha) pixel[3] = GameAlpha(pixel[3]);
            const std::uint32_t key = Key(pixel, withAlpha);
            const std::uint8_t now = k < current[p].size() ? current[p][k] : 0;
            // The present index is tried before the map. If entries 3 and 9 hold the same colour,
            // a pixel now at 9 stays at 9, although the map would give 3.
            if (now < colours && storedKey(now) == key) {
                picture[k] = now;
                continue;
            }
            const auto found = first.find(key);
            // One missing colour ends the attempt for all pictures. The results are gathered in a
            // local list, so the caller's indices are still untouched.
            if (found == first.end()) return false;
            picture[k] = found->second;
        }
        out.push_back(std::move(picture));
    }
    indices = std::move(out);
    return true;
}

// Squared distance over red, green and blue, at most 3 * 255 * 255 = 195075. Alpha plays no part,
// and no root is needed because the values are only compared with each other.
std::int64_t Distance(const std::uint8_t* a, const std::uint8_t* b) {
    std::int64_t d = 0;
    for (int c = 0; c < 3; ++c) d += (std::int64_t{a[c]} - b[c]) * (std::int64_t{a[c]} - b[c]);
    return d;
}

// The entry of `palette` (first `count` entries) nearest in colour to `rgba`.
std::int32_t Nearest(const Bytes& palette, std::int32_t count, const std::uint8_t* rgba) {
    std::int32_t best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t d = Distance(palette.data() + 4 * i, rgba);
        // The strict comparison lets the lowest index win a tie.
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// One deleter with an overload per libimagequant handle type, so that every early return in
// Quantise releases what has been created so far.
struct LiqAttr {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
    void operator()(liq_image* i) const { liq_image_destroy(i); }
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};
template <typename T>
using Liq = std::unique_ptr<T, LiqAttr>;

// Step 3 with a palette of the picture's own: one quantised palette for all the pictures.
bool Quantise(const std::vector<Bytes>& rgba, const std::vector<const InputPicture*>& pictures, bool withAlpha,
              const StoredPalette& stored, std::int32_t colours, bool dither, std::vector<Bytes>& indices, Bytes& palette,
              std::string& error) {
    const auto fail = [&] {
        error = "The colours cannot be reduced to " + std::to_string(colours) + ".";
        return false;
    };
    Liq<liq_attr> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), colours) != LIQ_OK) return fail();
    Liq<liq_histogram> histogram(liq_histogram_create(attr.get()));
    if (!histogram) return fail();
    std::vector<Liq<liq_image>> images;
    for (std::size_t p = 0; p < rgba.size(); ++p) {
        // The image refers to the pixels in rgba without copying them, so rgba must stay alive and
        // unchanged until the images are destroyed.
        images.emplace_back(liq_image_create_rgba(attr.get(), rgba[p].data(), pictures[p]->width, pictures[p]->height, 0));
        // All pictures go into one histogram, which is what makes the resulting palette serve the
        // whole set.
        if (!images.back() || liq_histogram_add_image(histogram.get(), attr.get(), images.back().get()) != LIQ_OK) return fail();
    }
    liq_result* made = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &made) != LIQ_OK || made == nullptr) return fail();
    Liq<liq_result> result(made);
    // Has to be set before the remapping below, which is where dithering is applied.
    liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);
    std::vector<Bytes> out;
    for (std::size_t p = 0; p < rgba.size(); ++p) {
        Bytes picture(rgba[p].size() / 4);
        if (liq_write_remapped_image(result.get(), images[p].get(), picture.data(), picture.size()) != LIQ_OK) return fail();
        out.push_back(std::move(picture));
    }
    // Fetched after the remapping, because libimagequant may still adjust the palette while it
    // remaps.
    const liq_palette* made_palette = liq_get_palette(result.get());
    // The quantiser may need fewer colours than allowed; the entries from count onwards then keep
    // their stored bytes.
    const auto count = static_cast<std::int32_t>(std::min<unsigned>(made_palette->count, static_cast<unsigned>(colours)));
    palette = stored.entries;
    for (std::int32_t i = 0; i < count; ++i) {
        const liq_color c = made_palette->entries[i];
        const std::uint8_t rgb[4] = {c.r, c.g, c.b, c.a};
        // The search runs over stored.entries and not over palette, whose first entries this loop
        // has already overwritten.
        const std::uint8_t alpha =
            withAlpha ? GameAlpha(c.a) : stored.entries[4 * static_cast<std::size_t>(Nearest(stored.entries, colours, rgb)) + 3];
        palette[4 * i] = c.r, palette[4 * i + 1] = c.g, palette[4 * i + 2] = c.b, palette[4 * i + 3] = alpha;
    }
    indices = std::move(out);
    return true;
}

}  // namespace

// Scales with rounding to the nearest value: 255 gives 32767 / 255 = 128, 128 gives 16511 / 255 =
// 64, and 0 stays 0. The arithmetic is done in int, so the product does not wrap at a byte.
std::uint8_t GameAlpha(std::uint8_t alpha) { return static_cast<std::uint8_t>((alpha * 128 + 127) / 255); }

bool FitColours(const std::vector<const InputPicture*>& pictures, const std::vector<Bytes>& current,
                const StoredPalette& stored, std::int32_t colours, bool dither, std::vector<Bytes>& indices, Bytes& palette,
                std::string& error) {
    // The steps below rely on these conditions without checking again: they take the first
    // picture, index current by picture and read the stored palette up to `colours` entries.
    if (pictures.empty() || current.size() != pictures.size() || (colours != 16 && colours != 256) ||
        stored.entries.size() < 4 * static_cast<std::size_t>(colours)) {
        error = "The picture's colours cannot be fitted.";
        return false;
    }
    if (TakeIndexForIndex(pictures, stored, colours, indices, palette)) return true;

    bool withAlpha = false;
    std::vector<Bytes> rgba;
    for (const InputPicture* p : pictures) {
        // A single picture with transparency makes alpha count for the whole set, since all of
        // them share one palette.
        withAlpha = withAlpha || p->hasAlpha;
        rgba.push_back(p->Rgba());
    }
    palette = stored.entries;
    // Set before step 2 because neither that step nor the grey ramp writes the palette; Quantise
    // replaces it with its own.
    palette.resize(4 * static_cast<std::size_t>(colours));
    if (TakeStoredColours(rgba, withAlpha, current, stored, colours, indices)) return true;
    if (stored.own) return Quantise(rgba, pictures, withAlpha, stored, colours, dither, indices, palette, error);

    // The grey ramp stays: each pixel takes its nearest grey.
    indices.clear();
    for (const Bytes& picture : rgba) {
        Bytes out(picture.size() / 4);
        // At most 256 entries are searched, so the index fits a byte. The input's alpha has no
        // influence here.
        for (std::size_t k = 0; k < out.size(); ++k) out[k] = static_cast<std::uint8_t>(Nearest(stored.entries, colours, picture.data() + 4 * k));
        indices.push_back(std::move(out));
    }
    return true;
}

}  // namespace vantrel
