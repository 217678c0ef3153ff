/*
 * Writes a patch as a zip and reads it back through libzip. Writing adds the manifest and one
 * entry per change, then lets zip_close do the real work: it reads the sources and sends the zip
 * through ZipOutputCommand into a side file, which takes the patch's name on commit. Reading opens
 * the zip, parses the manifest, and inflates single changes on demand. Lengths are checked before
 * and during inflating, and the digest after it, so a change counts as good only when the whole
 * call succeeds.
 */
#include "patch/patch_file.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/binary_file.h"
#include "platform/replacing_file.h"

namespace vantrel {
namespace {

// The text is copied into a string before zip_error_fini, which may free what zip_error_strerror
// returned.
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
    // Names are compared as the raw bytes stored in the zip, with no conversion between encodings.
    const zip_int64_t at = zip_name_locate(zip, name.c_str(), ZIP_FL_ENC_RAW);
    if (at < 0) return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(at), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) return false;
    index = static_cast<zip_uint64_t>(at);
    size = st.size;
    return true;
}

// Lets a unique_ptr close the entry on each way out of InflateEntry.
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
    // One byte more than expected is allowed for, up to 1 MiB, so even an entry expected to be
    // empty gets a buffer that can reveal a surplus byte.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(expected + 1, 1 << 20)));
    std::int64_t done = 0;
    while (true) {
        // With 10 bytes expected and 10 done, this still asks for 1 more. Getting 0 ends the loop
        // as it should; getting 1 makes done 11 and fails before that piece reaches `take`.
        const std::int64_t want = std::min<std::int64_t>(expected + 1 - done, static_cast<std::int64_t>(buffer.size()));
        if (want <= 0) return why = "it inflates to more than " + std::to_string(expected) + " bytes", false;
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), static_cast<zip_uint64_t>(want));
        if (n < 0) return why = zip_file_strerror(file.get()), false;
        if (n == 0) break;
        done += n;
        if (done > expected) return why = "it inflates to more than " + std::to_string(expected) + " bytes", false;
        // `take` reports its own failure, so `why` is left as the callback set it.
        if (!take(ByteView(buffer.data(), static_cast<std::size_t>(n)))) return false;
    }
    if (done != expected) return why = "it holds " + std::to_string(done) + " bytes, not " + std::to_string(expected), false;
    return true;
}

// The zip's own file as libzip sees it while writing it: a source of ours over the side file
// of a ReplacingFile. libzip writes and seeks in it, and its commit is the side file taking the
// patch's name (flushed first); a rollback removes the side file. Reading back (which libzip
// does not need for a new zip) reads the side file.
struct ZipOutput {
    // The state behind ZipOutputCommand. It holds the side file by reference, and both must
    // outlive the zip, because libzip calls back while closing or discarding it.
    explicit ZipOutput(ReplacingFile& f) : file(f) {}
    ReplacingFile& file;
    zip_error_t error{};
    // Writing and reading have separate positions, and `length` is the furthest point written.
    // After writing 100 bytes, seeking back to 10 and writing 4, writeAt is 14 and length is still
    // 100.
    std::int64_t writeAt = 0, length = 0, readAt = 0;
    bool committed = false;
    std::string why;
};

// Answers libzip's requests for the output. A failure returns -1 with the details left in o.error,
// which libzip then fetches with ZIP_SOURCE_ERROR.
zip_int64_t ZipOutputCommand(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    ZipOutput& o = *static_cast<ZipOutput*>(state);
    BinaryFile& f = o.file.File();
    const auto failed = [&](int code) {
        zip_error_set(&o.error, code, errno);
        return zip_int64_t{-1};
    };
    // Moves the write or the read position as libzip's seek arguments say, inside the zip.
    const auto seek = [&](std::int64_t& position) {
        // libzip's helper works out the target from the start, the current position or the end,
        // and refuses one outside 0 to `length`; the position then stays unchanged.
        const zip_int64_t at = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(position),
                                                              static_cast<zip_uint64_t>(o.length), data, len, &o.error);
        if (at < 0) return zip_int64_t{-1};
        position = at;
        return zip_int64_t{0};
    };
    switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        case ZIP_SOURCE_BEGIN_WRITE:
            if (!f.Truncate(0)) return failed(ZIP_ER_WRITE);
            o.writeAt = o.length = 0;
            return 0;
        case ZIP_SOURCE_WRITE:
            // The first test keeps writeAt + len from overflowing a signed 64-bit offset, and
            // makes the cast of `len` lossless.
            if (len > static_cast<zip_uint64_t>(INT64_MAX - o.writeAt) ||
                !f.WriteAt(o.writeAt, data, static_cast<std::int64_t>(len))) {
                // Kept because it says what went wrong with the file; WritePatchFile prefers it to
                // libzip's more general text.
                o.why = LastFileError();
                return failed(ZIP_ER_WRITE);
            }
            o.writeAt += static_cast<std::int64_t>(len);
            o.length = std::max(o.length, o.writeAt);
            return static_cast<zip_int64_t>(len);
        case ZIP_SOURCE_SEEK_WRITE:
            return seek(o.writeAt);
        case ZIP_SOURCE_TELL_WRITE:
            return o.writeAt;
        case ZIP_SOURCE_COMMIT_WRITE:
            if (!o.file.Commit()) {
                o.why = LastFileError();
                return failed(ZIP_ER_WRITE);
            }
            // WritePatchFile checks this flag after zip_close, since a close can succeed without
            // anything having been committed.
            o.committed = true;
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
            o.file.Discard();
            return 0;
        case ZIP_SOURCE_REMOVE:
            // An empty zip is never written: nothing of the user's is removed.
            return 0;
        case ZIP_SOURCE_OPEN:
            o.readAt = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Clamped to what is left: with length 100, readAt 90 and a request for 64 bytes, n is
            // 10. The next read gives 0, which tells libzip that the data has ended.
            const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(std::min<zip_uint64_t>(len, INT64_MAX)),
                                                          std::max<std::int64_t>(o.length - o.readAt, 0));
            if (n > 0 && !f.ReadAt(o.readAt, data, n)) return failed(ZIP_ER_READ);
            o.readAt += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_SEEK:
            return seek(o.readAt);
        case ZIP_SOURCE_TELL:
            return o.readAt;
        case ZIP_SOURCE_STAT: {
            zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &o.error);
            if (st == nullptr) return -1;
            zip_stat_init(st);
            // Only the size is reported and marked valid. It is 0 until something has been
            // written.
            st->size = static_cast<zip_uint64_t>(o.length);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&o.error, data, len);
        // The state is a local variable of WritePatchFile, so there is nothing to free here.
        case ZIP_SOURCE_FREE:
            return 0;
        default:
            return failed(ZIP_ER_OPNOTSUPP);
    }
}

}  // namespace

Outcome WritePatchFile(const std::string& sPath, const PatchManifest& manifest, const std::vector<PatchSource>& sources) {
    // Contents are matched to changes by index below, so the two lists must be equally long.
    if (sources.size() != manifest.changes.size()) return Outcome::Failure("the patch's contents do not match its manifest");
    const std::string text = FormatPatchManifest(manifest);
    // An empty text is how a failed formatting shows. Both checks come before the ReplacingFile is
    // made, so these failures touch no file.
    if (text.empty()) return Outcome::Failure("a name of the changes cannot be written as text");
    ReplacingFile file(sPath);
    if (!file.IsOpen()) return Outcome::Failure("Cannot write " + sPath + ": " + LastFileError() + ".");
    // Declared after `file` and before the zip, so that both still exist whenever libzip calls
    // back.
    ZipOutput output{file};
    zip_error_init(&output.error);
    zip_source_t* target = zip_source_function_create(ZipOutputCommand, &output, &output.error);
    zip_error_t error;
    zip_error_init(&error);
    // ZIP_TRUNCATE starts from an empty zip, whatever the source held.
    zip_t* zip = target == nullptr ? nullptr : zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        const std::string why = zip_error_strerror(target == nullptr ? &output.error : &error);
        // An open that fails leaves the source with the caller; after one that succeeds, the zip
        // owns it and frees it.
        if (target != nullptr) zip_source_free(target);
        zip_error_fini(&error);
        zip_error_fini(&output.error);
        return Outcome::Failure("Cannot write " + sPath + ": " + why + ".");
    }
    zip_error_fini(&error);
    // `what` is a string made from libzip's message before this runs, so it stays valid after
    // zip_discard frees the zip. Discarding also drops the entries added so far.
    const auto fail = [&](const std::string& what) {
        zip_discard(zip);
        zip_error_fini(&output.error);
        return Outcome::Failure("Cannot write " + sPath + ": " + what + ".");
    };
    // The buffer is not copied, and libzip reads it only in zip_close, so `text` must stay alive
    // and unchanged until then.
    zip_source_t* src = zip_source_buffer(zip, text.data(), text.size(), 0);
    // zip_file_add takes over the source only when it succeeds; after a failure it must be freed
    // here. The same holds for the changes below.
    if (src == nullptr || zip_file_add(zip, kPatchManifestEntry, src, ZIP_FL_ENC_UTF_8) < 0) {
        if (src != nullptr) zip_source_free(src);
        return fail(zip_strerror(zip));
    }
    for (std::size_t n = 0; n < sources.size(); ++n) {
        const PatchSource& s = sources[n];
        // A length of 0 would mean "to the end of the file" to libzip.
        src = s.lLength == 0 ? zip_source_buffer(zip, nullptr, 0, 0)
                             : zip_source_file(zip, s.sFile.c_str(), static_cast<zip_uint64_t>(s.lOffset), s.lLength);
        // Without an overwrite flag a repeated name is an error, so the sEntry names must be
        // unique. The source files are read only in zip_close, and must still hold the bytes their
        // digests were taken from.
        if (src == nullptr || zip_file_add(zip, manifest.changes[n].sEntry.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src != nullptr) zip_source_free(src);
            return fail(zip_strerror(zip));
        }
    }
    // This is where the sources are read and the zip is written and committed. A failed close
    // leaves the zip open, so `fail` can still discard it; a successful one frees it, and it must
    // not be used afterwards.
    if (zip_close(zip) != 0) return fail(output.why.empty() ? std::string(zip_strerror(zip)) : output.why);
    zip_error_fini(&output.error);
    // libzip commits through the source; a zip it never committed (nothing to write) is not one.
    if (!output.committed) return Outcome::Failure("Cannot write " + sPath + ": the zip was not completed.");
    return Outcome::Success();
}

PatchReader::~PatchReader() {
    // Discarding closes the zip without writing anything.
    if (m_zip != nullptr) zip_discard(m_zip);
}

Outcome PatchReader::Open(const std::string& sPath) {
    if (m_zip != nullptr) zip_discard(m_zip);
    // Reset before opening again, so a failed zip_open leaves no old handle or manifest behind.
    // Inflate takes a null zip to mean that the bytes are missing.
    m_zip = nullptr;
    m_manifest = {};
    m_path = sPath;
    int code = 0;
    m_zip = zip_open(sPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (m_zip == nullptr) return Outcome::Failure("Cannot read the patch " + sPath + ": " + ZipErrorText(code) + ".");
    zip_uint64_t index = 0, size = 0;
    if (!FindEntry(m_zip, kPatchManifestEntry, index, size)) return Outcome::Failure("The patch " + sPath + " holds no manifest.");
    // Checked before inflating, because the manifest is gathered in memory. InflateEntry then
    // holds the data to this same size.
    if (size > static_cast<zip_uint64_t>(kMaxPatchManifestBytes))
        return Outcome::Failure("The patch's manifest is damaged: it is too long.");
    std::string text;
    std::string why;
    if (!InflateEntry(m_zip, index, static_cast<std::int64_t>(size),
                      [&](ByteView piece) { return text.append(reinterpret_cast<const char*>(piece.data()), piece.size()), true; },
                      why))
        return Outcome::Failure("The patch's manifest cannot be read: " + why + ".");
    return ParsePatchManifest(text, m_manifest);
}

Outcome PatchReader::ExtractChange(const PatchChange& change, BinaryFile& out) const { return Inflate(change, &out); }

Outcome PatchReader::CheckChange(const PatchChange& change) const { return Inflate(change, nullptr); }

// Extracting and checking share this path: with a null `out` the bytes are inflated and digested
// but written nowhere, so a check meets the same failures as an extraction except those of
// writing.
Outcome PatchReader::Inflate(const PatchChange& change, BinaryFile* out) const {
    const std::string what = "The new bytes of " + change.Where() + " in the patch ";
    zip_uint64_t index = 0, size = 0;
    if (m_zip == nullptr || !FindEntry(m_zip, change.sEntry, index, size)) return Outcome::Failure(what + "are missing.");
    // Compares the size the zip states with the manifest's before any byte is inflated.
    if (size != static_cast<zip_uint64_t>(change.lNewSize))
        return Outcome::Failure(what + "are " + std::to_string(size) + " bytes long, not " + std::to_string(change.lNewSize) + ".");
    Sha256Stream digest;
    std::string why;
    const bool ok = InflateEntry(
        m_zip, index, change.lNewSize,
        [&](ByteView piece) {
            // Pieces are written before the digest of the whole is known, so after a failure `out`
            // may already hold bytes, and the caller must throw them away.
            digest.Add(piece);
            if (out == nullptr || out->Write(piece.data(), static_cast<std::int64_t>(piece.size())) == static_cast<std::int64_t>(piece.size())) return true;
            why = "cannot write them: " + LastFileError();
            return false;
        },
        why);
    if (!ok) return Outcome::Failure(what + "cannot be read: " + why + ".");
    if (digest.Value() != change.newDigest) return Outcome::Failure(what + "do not have the digest the manifest gives.");
    return Outcome::Success();
}

Outcome PatchReader::ExtractChangeTo(const PatchChange& change, const std::string& sOutFile) const {
    BinaryFile out(sOutFile, BinaryFile::Mode::Create);
    if (!out.IsOpen()) return Outcome::Failure("Cannot write " + sOutFile + ": " + LastFileError() + ".");
    Outcome done = ExtractChange(change, out);
    // Closed before the deletion, because some platforms refuse to delete a file that is open.
    // Deleting it on failure keeps partial or mismatched bytes from being taken for the change.
    out.Close();
    if (!done) DeleteFileAt(sOutFile);
    return done;
}

}  // namespace vantrel
