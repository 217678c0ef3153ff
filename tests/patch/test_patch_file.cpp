// The patch file read as an attacker would write it: manifests that do not say what they must,
// zips that are damaged, entries that do not match their digests, and zips that inflate far
// past what they claim. Each is refused with a reason and leaves the target as it was.
#include <gtest/gtest.h>

#include <zip.h>

#include "patch/patch_apply.h"
#include "patch/patch_diff.h"
#include "patch/patch_manifest.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/temp_folder.h"
#include "testkit/afs_builder.h"
#include "tests/patch/support/patch_fixtures.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// Sixty-four hex digits, the length a SHA-256 has as text. The manifest cases only need it to be
// well formed; nothing in them is hashed and compared with it.
const std::string kDigest(64, 'a');

// One change, given as JSON text in place of the fields named.
std::string ChangeJson(const std::string& fields) {
    // With `fields` empty this is a change the reader should accept, so a case fails only through
    // what it appends. The text goes in just before the closing brace, so it has to start with a
    // comma.
    return R"({"file": "", "path": "0", "name": "a.bin", "old_sha256": ")" + kDigest + R"(", "old_size": 1, "new_sha256": ")" +
           kDigest + R"(", "new_size": 1, "new_space": 2048, "data": "data/000000")" + fields + "}";
}

// One field change, with fields replaced as for ChangeJson.
std::string FieldJson(const std::string& fields = "") {
    // As in ChangeJson, `fields` starts with a comma. Called twice without it, the function names
    // the same field of the same player twice, which the "one field twice" case relies on.
    return R"({"table": "player", "id": 7, "field": "TopSpeed", "old": "83", "new": "99")" + fields + "}";
}

// `changes` is the inside of the JSON list, without its brackets, so several changes are joined
// with commas. `head` lands after the list and also starts with a comma; the game-folder cases use
// it for "edition" and "fields".
std::string ManifestJson(const std::string& changes, const std::string& kind = "archive", const std::string& head = "") {
    return R"({"format": "afsvantrel-patch", "version": 1, "kind": ")" + kind + R"(", "changes": [)" + changes + "]" + head + "}";
}

std::string Json(const PatchManifest& m) { return FormatPatchManifest(m); }

// The tests compare a file on disk with a fresh call of this, so each call has to give the same
// bytes. Place "0" holds 3000 bytes and place "1" holds 100.
Bytes Archive() {
    AfsBuilder b;
    b.Add("a.bin", Pattern(3000, 1)).Add("b.bin", Pattern(100, 2));
    return b.Build();
}

}  // namespace

TEST(PatchManifestReader, RefusesWhatIsNotASoundManifest) {
    // Later fields of a JSON object replace earlier ones of the same name, so a change's field
    // is overridden by appending it.
    const std::string image = R"(, "file": "/DATA.AFS")";
    // `reason` is a piece of the expected message, not the whole of it, so the wording around it
    // can change without breaking a case.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each row should break one rule only, or another check may answer first. The limits are taken
    // one past the last good value: 4294967296 is 2^32, 2147483648 is 2^31 and 65536 is 2^16. A
    // new_size of 4096 is too big only because the base new_space is 2048. "One place twice" gives
    // the second change its own data entry, while "an entry shared" gives it its own path, so that
    // each pair clashes in one way.
    const Case cases[] = {
        {"no JSON", "{\"format\": ", "not a JSON object"},
        {"a list", "[]", "not a JSON object"},
        {"another program's", R"({"format": "zip", "version": 1})", "no patch of this program"},
        {"another version", R"({"format": "afsvantrel-patch", "version": 2})", "another version"},
        {"unknown kind", ManifestJson("", "folder"), "unknown"},
        {"no changes", R"({"format": "afsvantrel-patch", "version": 1, "kind": "archive"})", "\"changes\""},
        {"a field missing", ManifestJson(R"({"file": "", "path": "0"})"), "\"name\""},
        {"a size as text", ManifestJson(ChangeJson(R"(, "new_size": "1")")), "\"new_size\""},
        {"a negative size", ManifestJson(ChangeJson(R"(, "old_size": -1)")), "out of range"},
        {"a size past 32 bits", ManifestJson(ChangeJson(R"(, "new_size": 4294967296)")), "out of range"},
        {"a huge size", ManifestJson(ChangeJson(R"(, "new_size": 18446744073709551615)")), "out of range"},
        {"a short digest", ManifestJson(ChangeJson(R"(, "new_sha256": "abc")")), "SHA-256"},
        {"a file in an archive's patch", ManifestJson(ChangeJson(image)), "plain path"},
        {"an image file leaving the root", ManifestJson(ChangeJson(R"(, "file": "/../../etc/passwd")"), "disc-image"), "plain path"},
        {"an image file with a dot", ManifestJson(ChangeJson(R"(, "file": "/A/./B")"), "disc-image"), "plain path"},
        {"an image file without its root", ManifestJson(ChangeJson(R"(, "file": "DATA.AFS")"), "disc-image"), "plain path"},
        {"an image file with a backslash", ManifestJson(ChangeJson(R"(, "file": "/A\\..\\B")"), "disc-image"), "plain path"},
        {"an empty part", ManifestJson(ChangeJson(R"(, "path": "1//2")")), "archive path"},
        {"a negative index", ManifestJson(ChangeJson(R"(, "path": "-1")")), "archive path"},
        {"a leading zero", ManifestJson(ChangeJson(R"(, "path": "01")")), "archive path"},
        {"an index past 31 bits", ManifestJson(ChangeJson(R"(, "path": "2147483648")")), "archive path"},
        {"an entry leaving the zip's folder", ManifestJson(ChangeJson(R"(, "data": "data/../manifest.json")")), "entry"},
        {"a space smaller than the bytes", ManifestJson(ChangeJson(R"(, "new_size": 4096)")), "smaller"},
        {"one place twice", ManifestJson(ChangeJson("") + "," + ChangeJson(R"(, "data": "data/1")")), "twice"},
        {"a place inside another", ManifestJson(ChangeJson(R"(, "path": "1")") + "," + ChangeJson(R"(, "path": "1/3/0", "data": "data/1")")),
         "inside"},
        {"a place inside the whole file",
         ManifestJson(ChangeJson(R"(, "path": "", "new_space": 0)") + "," + ChangeJson(R"(, "data": "data/1")")), "inside"},
        {"an entry shared", ManifestJson(ChangeJson("") + "," + ChangeJson(R"(, "path": "1")")), "share"},
        {"a game without its edition", ManifestJson("", "game-folder", R"(, "fields": [])"), "\"edition\""},
        {"a game of edition 3", ManifestJson("", "game-folder", R"(, "edition": 3, "fields": [])"), "\"edition\""},
        {"a game without fields", ManifestJson("", "game-folder", R"(, "edition": 0)"), "\"fields\""},
        {"a game's file outside", ManifestJson(ChangeJson(R"(, "file": "/../A.AFS")"), "game-folder", R"(, "edition": 0, "fields": [])"), "not a plain path"},
        {"a game's file unrooted", ManifestJson(ChangeJson(R"(, "file": "A.AFS")"), "game-folder", R"(, "edition": 0, "fields": [])"), "not a plain path"},
        {"an unknown table", ManifestJson("", "game-folder", R"(, "edition": 0, "fields": [)" + FieldJson(R"(, "table": "club")") + "]"),
         "unknown"},
        {"an id past 16 bits", ManifestJson("", "game-folder", R"(, "edition": 0, "fields": [)" + FieldJson(R"(, "id": 65536)") + "]"),
         "\"id\""},
        {"a value as a number", ManifestJson("", "game-folder", R"(, "edition": 0, "fields": [)" + FieldJson(R"(, "new": 99)") + "]"),
         "\"new\""},
        {"one field twice", ManifestJson("", "game-folder", R"(, "edition": 0, "fields": [)" + FieldJson() + "," + FieldJson() + "]"),
         "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatchManifest m;
        // Starts with one change already there, so the check for an empty list below shows that a
        // failed parse clears the caller's manifest rather than that nothing was ever put in it.
        m.changes.resize(1);
        std::string why;
        EXPECT_FALSE(Said(ParsePatchManifest(c.text, m), why));
        // Without this, a case could pass because the text was refused for some other fault than
        // the one it is about.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(m.changes.empty());
    }
}

TEST(PatchManifestReader, ReadsBackWhatItWrites) {
    PatchManifest m;
    m.kind = PatchKind::DiscImage;
    // One object serves for both changes: push_back stores a copy, so the edits made after the
    // first push do not reach the change already in the list.
    PatchChange c;
    c.sFile = "/SUB/DATA_E.AFS";
    c.sPath = "1/2/0";
    // The name holds a backslash followed by x81 as plain characters, not the byte 0x81. The
    // writer has to escape that backslash in JSON and the reader has to undo it.
    c.sName = "f\\x81.bin";
    c.oldDigest = Sha256Of(Pattern(10));
    c.lOldSize = 10;
    c.newDigest = Sha256Of(Pattern(20));
    // 2^32 - 1, the largest size the reader takes; the refusal cases above hold the next number
    // up, 4294967296.
    c.lNewSize = 4294967295;
    c.lNewSpace = 4294967295;
    c.sEntry = "data/000000";
    m.changes.push_back(c);
    // An empty path stands for the whole file, and such a change goes with a space of 0, as in the
    // whole-file case above.
    c.sPath = "";
    c.lNewSpace = 0;
    c.sFile = "/SYSTEM.CNF";
    c.sEntry = "data/000001";
    m.changes.push_back(c);
    PatchManifest back;
    std::string why;
    ASSERT_TRUE(Said(ParsePatchManifest(Json(m), back), why)) << why;
    // Comparing the two texts covers whatever the writer puts out, but a value it spoiled the same
    // way both times would go unnoticed. The two checks after this one look at parsed values
    // directly for that reason.
    EXPECT_EQ(Json(back), Json(m));
    EXPECT_EQ(back.changes[0].sName, "f\\x81.bin");
    EXPECT_EQ(back.changes[0].lNewSize, 4294967295);
}

TEST(PatchReaderHostile, DamagedAndHostilePatchesAreRefusedWithNothingWritten) {
    TempDir dir;
    // The temporary folder is put inside the test's own folder, so anything staged and left behind
    // can show up in the listing checked at the end of each case.
    TmpdirOverride tmp(dir.Path());
    const std::string oldPath = dir.File("old.afs"), newPath = dir.File("new.afs"), target = dir.File("t.afs");
    const std::string good = dir.File("good.zip");
    WriteFile(oldPath, Archive());
    WriteFile(newPath, Archive());
    WriteFile(target, Archive());
    // Only place "0" changes, and its length stays 3000. The target is a copy of the old archive,
    // so its own contents give no ground for a refusal.
    ASSERT_TRUE(EditArchive(newPath, {{"0", Pattern(3000, 9)}}));
    PatchManifest manifest;
    std::string why;
    ASSERT_TRUE(Said(MakePatch(oldPath, newPath, good, manifest), why)) << why;
    const Bytes goodBytes = ReadFile(good);
    // The Pattern temporary lives until the end of this full statement, so the pointer from data()
    // is still valid while the string copies its 3000 bytes.
    const std::string newBytes(reinterpret_cast<const char*>(Pattern(3000, 9).data()), 3000);

    // The right length but other bytes than the digest says.
    PatchManifest wrongDigest = manifest;
    // Only the digest differs from the good manifest. The length still agrees, so a check of the
    // size alone would let this entry through.
    wrongDigest.changes[0].newDigest = Sha256Of(Pattern(3000, 10));
    // A manifest that says 3000 bytes, an entry that inflates to 64 MiB.
    const std::string zeros(64 << 20, '\0');
    PatchManifest bombed = manifest;
    bombed.changes[0].lNewSize = 3000;

    struct Case {
        const char* what;
        // Writes the patch of the case at the given path. Most of these capture locals by
        // reference, so they have to be called while this test's variables are alive.
        std::function<bool(const std::string&)> make;
        const char* reason;
    };
    // The rows run from files that are no readable zip, through a manifest that is absent, damaged
    // or too long, to data entries that do not fit a sound manifest. The manifest bomb joins
    // `zeros` to itself, 128 MiB in all; the entry bomb holds 64 MiB against a stated 3000 bytes.
    const Case cases[] = {
        {"no zip", [](const std::string& p) { return WriteFile(p, Pattern(5000)); }, "Cannot read the patch"},
        {"cut short", [&](const std::string& p) { return WriteFile(p, Bytes(goodBytes.begin(), goodBytes.begin() + goodBytes.size() / 2)); },
         "Cannot read the patch"},
        {"no manifest", [&](const std::string& p) { return WriteZip(p, {{"data/000000", newBytes}}); }, "no manifest"},
        {"a damaged manifest", [&](const std::string& p) { return WriteZip(p, {{kPatchManifestEntry, "{\"format\""}}); }, "damaged"},
        {"a manifest bomb",
         [&](const std::string& p) { return WriteZip(p, {{kPatchManifestEntry, zeros + zeros}}, true); }, "too long"},
        {"the entry missing", [&](const std::string& p) { return WriteZip(p, {{kPatchManifestEntry, Json(manifest)}}); }, "missing"},
        {"bytes not matching the digest",
         [&](const std::string& p) { return WriteZip(p, {{kPatchManifestEntry, Json(wrongDigest)}, {"data/000000", newBytes}}); },
         "digest"},
        {"an entry bomb",
         [&](const std::string& p) { return WriteZip(p, {{kPatchManifestEntry, Json(bombed)}, {"data/000000", zeros}}, true); },
         "bytes long, not 3000"},
    };
    // The private temporary folder the patch stages its bytes in, named as this system names it.
    std::string privateFolder = GetTempFolder();
    // The path ends in a separator, which has to go first, or the search for the last slash would
    // find that one and leave an empty name. For example "/x/y/" becomes "/x/y" and then "y".
    privateFolder.pop_back();
    privateFolder.erase(0, privateFolder.rfind('/') + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("hostile.zip");
        ASSERT_TRUE(c.make(path));
        PatchReader reader;
        bool ok = Said(reader.Open(path), why);
        // A patch may be refused on opening or only on applying, depending on the case. `why` then
        // holds the message of the step that failed, and both kinds go through the same checks.
        if (ok) {
            PatchPlan plan;
            ok = Said(ApplyPatch(reader, target, {}, plan), why);
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(ReadFile(target), Archive());
        // The whole list is compared, in order, so a staged or side file left in this folder fails
        // the case. The same hostile.zip is written over each time, which keeps the list equal for
        // all cases.
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{privateFolder, "good.zip", "hostile.zip", "new.afs", "old.afs", "t.afs"}));
    }
}

TEST(PatchReaderHostile, AnEntryWhoseZipLiesAboutItsLengthStopsAtTheManifestsLength) {
    // The zip's own records say 3000 bytes for an entry that inflates to 64 MiB: inflating stops
    // one byte past 3000.
    TempDir dir;
    TmpdirOverride tmp(dir.Path());
    const std::string path = dir.File("lying.zip"), target = dir.File("t.afs");
    WriteFile(target, Archive());
    PatchManifest m;
    PatchChange c;
    c.sPath = "0";
    c.sName = "a.bin";
    // The old digest and size are those of the target's real place "0", so the target does not
    // conflict with the patch and the data entry is what has to cause the refusal.
    c.oldDigest = Sha256Of(Pattern(3000, 1));
    c.lOldSize = 3000;
    c.newDigest = Sha256Of(Pattern(3000, 2));
    c.lNewSize = 3000;
    c.lNewSpace = 4096;
    c.sEntry = "data/000000";
    m.changes.push_back(c);
    // Written first with its true lengths; the loop below then changes the length fields in the
    // finished file.
    ASSERT_TRUE(WriteZip(path, {{kPatchManifestEntry, Json(m)}, {"data/000000", std::string(64 << 20, '\0')}}, true));
    // Both records of the entry's uncompressed length (local header at 22, central at 24).
    Bytes zip = ReadFile(path);
    const std::string name = "data/000000";
    int patched = 0;
    // The bound leaves room for the longer header, 46 bytes, plus the name. The local header's
    // fixed part is only 30 bytes, so every read below stays within the zip for either kind.
    for (std::size_t at = 0; at + 46 + name.size() <= zip.size(); ++at) {
        const bool local = zip[at] == 'P' && zip[at + 1] == 'K' && zip[at + 2] == 3 && zip[at + 3] == 4;
        const bool central = zip[at] == 'P' && zip[at + 1] == 'K' && zip[at + 2] == 1 && zip[at + 3] == 2;
        const std::size_t nameAt = at + (local ? 30 : 46);
        // The name follows the fixed part of the header. Comparing it leaves the manifest entry's
        // own headers alone and passes over signature bytes that turn up by chance in compressed
        // data.
        if ((!local && !central) || std::string(zip.begin() + nameAt, zip.begin() + nameAt + name.size()) != name) continue;
        const std::size_t field = at + (local ? 22 : 24);
        // Zip lengths are four bytes, lowest first. 3000 is 0x0BB8, so the bytes become B8 0B 00
        // 00.
        zip[field] = 3000 & 0xFF, zip[field + 1] = 3000 >> 8, zip[field + 2] = 0, zip[field + 3] = 0;
        ++patched;
    }
    // One local and one central record are expected. With only one of them changed the zip would
    // contradict itself, and the test would no longer be about a length both records agree on.
    ASSERT_EQ(patched, 2);
    WriteFile(path, zip);
    PatchReader reader;
    std::string why;
    bool ok = Said(reader.Open(path), why);
    if (ok) {
        PatchPlan plan;
        ok = Said(ApplyPatch(reader, target, {}, plan), why);
    }
    EXPECT_FALSE(ok);
    // No particular wording is asked for here, only that some reason is given, whether the refusal
    // comes from opening or from applying.
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadFile(target), Archive());
}

// The zip is written through a side file of ours: a kill at any write leaves a patch already of
// that name byte for byte as it was and no other name but hidden side files of ours, which the
// next write of the patch removes; a new patch's name never appears half-written.
TEST(PatchFileWriting, AKillAtAnyWriteLeavesThePatchsNameAsItWas) {
    // The temporary folder is kept apart from the patch's folder, so the listings below show only
    // what is written beside the patch.
    TempDir dir, temp;
    TmpdirOverride tmp(temp.Path());
    const std::string oldPath = dir.File("old.afs"), newPath = dir.File("new.afs"), patch = dir.File("p.zip");
    WriteFile(oldPath, Archive());
    WriteFile(newPath, Archive());
    ASSERT_TRUE(EditArchive(newPath, {{"0", Pattern(3000, 9)}, {"1", Pattern(90, 8)}}));
    // Names starting with a dot are left out because a kill may leave hidden side files, which is
    // allowed until the next write of the patch.
    const auto visible = [&] {
        std::vector<std::string> names;
        for (const std::string& name : ListFolder(dir.Path()))
            if (name[0] != '.') names.push_back(name);
        return names;
    };
    PatchManifest manifest;
    std::string why;
    // The counter runs on across calls, so the writes of one MakePatch are the difference around
    // it.
    const std::int64_t before = WritesMade();
    ASSERT_TRUE(Said(MakePatch(oldPath, newPath, patch, manifest), why)) << why;
    const std::int64_t writes = WritesMade() - before;
    // Every byte of the zip goes through the toolkit's own writes (none through libzip's files).
    EXPECT_GE(writes, 3);
    for (const bool existing : {true, false}) {
        // The largest k is one short of a full run, so no round may finish the patch, and the
        // state before the call is expected at each k.
        for (std::int64_t k = 0; k < writes; ++k) {
            SCOPED_TRACE((existing ? "over a patch, killed after write " : "a new patch, killed after write ") + std::to_string(k));
            // Each round sets its starting state afresh. The ten filler bytes differ from any zip
            // MakePatch would write, so even a partial overwrite is seen.
            if (existing) WriteFile(patch, Bytes(10, 0x55));
            else DeleteFileAt(patch);
            StopWritingAfter(k, true);
            // The result is ignored on purpose: what counts is the state of the folder after the
            // kill.
            MakePatch(oldPath, newPath, patch, manifest);
            // Lifts the limit again; left in place, it would also stop the complete MakePatch
            // after the loops.
            StopWritingAfter(-1);
            if (existing) EXPECT_EQ(ReadFile(patch), Bytes(10, 0x55));
            else EXPECT_FALSE(FileExists(patch));
            std::vector<std::string> expected{"new.afs", "old.afs"};
            if (existing) expected.push_back("p.zip");
            EXPECT_EQ(visible(), expected);
        }
    }
    // Runs after the killed rounds, with whatever side files they left still there. The last
    // listing uses ListFolder without the dot filter, so it also proves that this write removed
    // them.
    ASSERT_TRUE(Said(MakePatch(oldPath, newPath, patch, manifest), why)) << why;
    PatchReader reader;
    ASSERT_TRUE(Said(reader.Open(patch), why)) << why;
    EXPECT_EQ(FormatPatchManifest(reader.Manifest()), FormatPatchManifest(manifest));
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"new.afs", "old.afs", "p.zip"}));
}
