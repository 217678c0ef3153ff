#include "patch/patch_file.h"

#include <zip.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/binary_file.h"

namespace vantrel {
namespace {

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The entry named `name`, with the length the zip gives it; false when there is none or the
// zip does not say how long it is.
bool FindEntry(zip_t* zip, const std::string& name, zip_uint64_t& index, zip_uint64_t& size) {
    const zip_int64_t at = zip_name_locate(zip, name.c_str(), ZIP_FL_ENC_RAW);
    if (at < 0) return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(at), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) return false;
    index = static_cast<zip_uint64_t>(at);
    size = st.size;
    return true;
}

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Inflates entry `index` in pieces of 1 MiB, handing each to `take`, and fails when it gives
// more or fewer than `expected` bytes (the zip's own length is not trusted: inflating stops one
// byte past what is expected).
bool InflateEntry(zip_t* zip, zip_uint64_t index, std::int64_t expected, const std::function<bool(ByteView)>& take,
                  std::string& why) {
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip, index, 0));
    if (!file) return why = zip_strerror(zip), false;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(expected + 1, 1 << 20)));
    std::int64_t done = 0;
    while (true) {
        const std::int64_t want = std::min<std::int64_t>(expected + 1 - done, static_cast<std::int64_t>(buffer.size()));
        if (want <= 0) return why = "it inflates to more than " + std::to_string(expected) + " bytes", false;
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), static_cast<zip_uint64_t>(want));
        if (n < 0) return why = zip_file_strerror(file.get()), false;
        if (n == 0) break;
        done += n;
        if (done > expected) return why = "it inflates to more than " + std::to_string(expected) + " bytes", false;
        if (!take(ByteView(buffer.data(), static_cast<std::size_t>(n)))) return false;
    }
    if (done != expected) return why = "it holds " + std::to_string(done) + " bytes, not " + std::to_string(expected), false;
    return true;
}

}  // namespace

bool WritePatchFile(const std::string& sPath, const PatchManifest& manifest, const std::vector<PatchSource>& sources,
                    std::string& sWhy) {
    if (sources.size() != manifest.changes.size()) return sWhy = "the patch's contents do not match its manifest", false;
    const std::string text = FormatPatchManifest(manifest);
    if (text.empty()) return sWhy = "a name of the changes cannot be written as text", false;
    int code = 0;
    zip_t* zip = zip_open(sPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr) return sWhy = "Cannot write " + sPath + ": " + ZipErrorText(code) + ".", false;
    const auto fail = [&](const std::string& what) {
        sWhy = "Cannot write " + sPath + ": " + what + ".";
        zip_discard(zip);
        return false;
    };
    zip_source_t* src = zip_source_buffer(zip, text.data(), text.size(), 0);
    if (src == nullptr || zip_file_add(zip, kPatchManifestEntry, src, ZIP_FL_ENC_UTF_8) < 0) {
        if (src != nullptr) zip_source_free(src);
        return fail(zip_strerror(zip));
    }
    for (std::size_t n = 0; n < sources.size(); ++n) {
        const PatchSource& s = sources[n];
        // A length of 0 would mean "to the end of the file" to libzip.
        src = s.lLength == 0 ? zip_source_buffer(zip, nullptr, 0, 0)
                             : zip_source_file(zip, s.sFile.c_str(), static_cast<zip_uint64_t>(s.lOffset), s.lLength);
        if (src == nullptr || zip_file_add(zip, manifest.changes[n].sEntry.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src != nullptr) zip_source_free(src);
            return fail(zip_strerror(zip));
        }
    }
    if (zip_close(zip) != 0) return fail(zip_strerror(zip));
    return true;
}

PatchReader::~PatchReader() {
    if (m_zip != nullptr) zip_discard(m_zip);
}

bool PatchReader::Open(const std::string& sPath, std::string& sWhy) {
    if (m_zip != nullptr) zip_discard(m_zip);
    m_zip = nullptr;
    m_manifest = {};
    m_path = sPath;
    int code = 0;
    m_zip = zip_open(sPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (m_zip == nullptr) return sWhy = "Cannot read the patch " + sPath + ": " + ZipErrorText(code) + ".", false;
    zip_uint64_t index = 0, size = 0;
    if (!FindEntry(m_zip, kPatchManifestEntry, index, size))
        return sWhy = "The patch " + sPath + " holds no manifest.", false;
    if (size > static_cast<zip_uint64_t>(kMaxPatchManifestBytes))
        return sWhy = "The patch's manifest is damaged: it is too long.", false;
    std::string text;
    std::string why;
    if (!InflateEntry(m_zip, index, static_cast<std::int64_t>(size),
                      [&](ByteView piece) { return text.append(reinterpret_cast<const char*>(piece.data()), piece.size()), true; },
                      why))
        return sWhy = "The patch's manifest cannot be read: " + why + ".", false;
    return ParsePatchManifest(text, m_manifest, sWhy);
}

bool PatchReader::ExtractChange(const PatchChange& change, BinaryFile& out, std::string& sWhy) const {
    return Inflate(change, &out, sWhy);
}

bool PatchReader::CheckChange(const PatchChange& change, std::string& sWhy) const { return Inflate(change, nullptr, sWhy); }

bool PatchReader::Inflate(const PatchChange& change, BinaryFile* out, std::string& sWhy) const {
    const std::string what = "The new bytes of " + change.Where() + " in the patch ";
    zip_uint64_t index = 0, size = 0;
    if (m_zip == nullptr || !FindEntry(m_zip, change.sEntry, index, size)) return sWhy = what + "are missing.", false;
    if (size != static_cast<zip_uint64_t>(change.lNewSize))
        return sWhy = what + "are " + std::to_string(size) + " bytes long, not " + std::to_string(change.lNewSize) + ".", false;
    Sha256Stream digest;
    std::string why;
    const bool ok = InflateEntry(
        m_zip, index, change.lNewSize,
        [&](ByteView piece) {
            digest.Add(piece);
            if (out == nullptr || out->Write(piece.data(), static_cast<std::int64_t>(piece.size())) == static_cast<std::int64_t>(piece.size())) return true;
            why = "cannot write them: " + LastFileError();
            return false;
        },
        why);
    if (!ok) return sWhy = what + "cannot be read: " + why + ".", false;
    if (digest.Value() != change.newDigest) return sWhy = what + "do not have the digest the manifest gives.", false;
    return true;
}

bool PatchReader::ExtractChangeTo(const PatchChange& change, const std::string& sOutFile, std::string& sWhy) const {
    BinaryFile out(sOutFile, BinaryFile::Mode::Create);
    if (!out.IsOpen()) return sWhy = "Cannot write " + sOutFile + ": " + LastFileError() + ".", false;
    const bool ok = ExtractChange(change, out, sWhy);
    out.Close();
    if (!ok) DeleteFileAt(sOutFile);
    return ok;
}

}  // namespace vantrel
