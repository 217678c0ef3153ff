// Several regions of two files changed in place: all of them or none, through the rollback
// journal, whether a write fails, the process is killed at any write, or the journal found
// later is damaged or belongs to other files.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/in_place_writes.h"
#include "platform/journal.h"
#include "testkit/afs_builder.h"
#include "testkit/killed_writes.h"

namespace vantrel {
namespace {

using testkit::Pattern;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

struct TwoFiles {
    TempDir dir;
    std::string a = dir.File("a.bin"), b = dir.File("b.bin");
    Bytes contentA = Pattern(4096, 1), contentB = Pattern(4096, 9);
    TwoFiles() {
        WriteFile(a, contentA);
        WriteFile(b, contentB);
    }
    bool NoJournalLeft() const {
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().string().find(kJournalSuffix) != std::string::npos) return false;
        return true;
    }
};

// The change the kill and recovery tests make: two regions of a (overlapping), one of b, and b
// lengthened from 4096 to 5000 bytes by a write past its end.
struct Change {
    Bytes x = Bytes(100, 0xAA), y = Bytes(10, 0xBB), tail = Bytes(904, 0xCC);
    Outcome Make(const TwoFiles& f) const {
        BinaryFile a(f.a, BinaryFile::Mode::Write), b(f.b, BinaryFile::Mode::Write);
        InPlaceChange change;
        const std::size_t na = change.AddFile(a, f.a), nb = change.AddFile(b, f.b);
        change.Write(na, 10, x);
        change.Write(nb, 4000, y);
        change.Write(na, 50, y);
        change.Extend(nb, 5000);
        change.Write(nb, 4096, tail);
        return change.Commit();
    }
    std::pair<Bytes, Bytes> Expected(const TwoFiles& f) const {
        Bytes a = f.contentA, b = f.contentB;
        std::copy(x.begin(), x.end(), a.begin() + 10);
        std::copy(y.begin(), y.end(), a.begin() + 50);
        std::copy(y.begin(), y.end(), b.begin() + 4000);
        b.insert(b.end(), tail.begin(), tail.end());
        return {a, b};
    }
};

TEST(InPlaceChange, WritesEveryRegionAndLeavesNoJournal) {
    TwoFiles f;
    const Change c;
    ASSERT_TRUE(c.Make(f)) << c.Make(f).Reason();
    const auto [a, b] = c.Expected(f);
    EXPECT_EQ(ReadFile(f.a), a);
    EXPECT_EQ(ReadFile(f.b), b);
    EXPECT_TRUE(f.NoJournalLeft());
}

TEST(InPlaceChange, AFailedWritePutsBackWhatWasWritten) {
    TwoFiles f;
    BinaryFile a(f.a, BinaryFile::Mode::Write), b(f.b, BinaryFile::Mode::Read);  // b refuses every write
    const Bytes x(100, 0xAA);
    InPlaceChange change;
    const std::size_t na = change.AddFile(a, f.a), nb = change.AddFile(b, f.b);
    change.Write(na, 10, x);
    change.Write(na, 60, x);
    change.Write(nb, 0, x);
    change.Write(na, 900, x);
    const Outcome done = change.Commit();
    EXPECT_FALSE(done);
    EXPECT_EQ(done.Reason(), "Writing " + f.b + " failed at byte 0 (Bad file descriptor); everything written was put back.");
    a.Close(), b.Close();
    EXPECT_EQ(ReadFile(f.a), f.contentA);  // the overlapping regions too
    EXPECT_EQ(ReadFile(f.b), f.contentB);
    EXPECT_TRUE(f.NoJournalLeft());
}

TEST(InPlaceChange, ARegionPastTheEndStopsBeforeAnyWrite) {
    TwoFiles f;
    BinaryFile a(f.a, BinaryFile::Mode::Write);
    const Bytes x(100, 0xAA);
    InPlaceChange change;
    const std::size_t na = change.AddFile(a, f.a);
    change.Write(na, 10, x);
    change.Write(na, 4050, x);  // past the end, and the change does not lengthen the file
    const Outcome done = change.Commit();
    EXPECT_FALSE(done);
    EXPECT_EQ(done.Reason(), "Cannot read " + f.a + " at byte 4050; nothing was written.");
    a.Close();
    EXPECT_EQ(ReadFile(f.a), f.contentA);
    EXPECT_TRUE(f.NoJournalLeft());
}

TEST(InPlaceChange, AFullDiskAtAnyByteLeavesBothFilesAsTheyWere) {
    // Room for ever more bytes, until the change fits.
    for (std::int64_t room = 0;; room += 61) {
        TwoFiles f;
        SimulateFullDiskAfter(room);
        const Outcome done = Change().Make(f);
        SimulateFullDiskAfter(-1);
        if (done) {
            EXPECT_GT(room, 1024);  // it took the journal's bytes and the data's
            break;
        }
        EXPECT_EQ(ReadFile(f.a), f.contentA) << room;
        EXPECT_EQ(ReadFile(f.b), f.contentB) << room;
        EXPECT_TRUE(f.NoJournalLeft()) << room << ": " << done.Reason();
    }
}

// A kill after each write in turn (that write whole or torn): once either file is opened again, both
// read wholly as before or wholly as after, and no journal is left.
TEST(InPlaceChange, AKillAtAnyWriteLeavesTheFilesWhollyOldOrWhollyNew) {
    const Change c;
    std::int64_t writes = 0;
    {
        TwoFiles f;
        const std::int64_t before = WritesMade();
        ASSERT_TRUE(c.Make(f));
        writes = WritesMade() - before;
    }
    ASSERT_GT(writes, 3);
    int sawOld = 0, sawNew = 0;
    for (std::int64_t n = 0; n <= writes; ++n) {
        for (int variant = 0; variant < 4; ++variant) {
            const bool openSecond = variant & 1, torn = variant & 2;
            TwoFiles f;
            const auto [newA, newB] = c.Expected(f);
            StopWritingAfter(n, torn);
            c.Make(f);
            StopWritingAfter(-1);
            const JournalRecovery r = RecoverUnfinishedChange(openSecond ? f.b : f.a);
            EXPECT_NE(r.result, JournalRecovery::Result::LeftAlone) << n << ": " << r.sMessage;
            const Bytes a = ReadFile(f.a), b = ReadFile(f.b);
            const bool old = a == f.contentA && b == f.contentB, done = a == newA && b == newB;
            EXPECT_TRUE(old || done) << "killed after write " << n;
            // A journal cut short under its ".new" name goes when its own file is opened.
            EXPECT_NE(RecoverUnfinishedChange(openSecond ? f.a : f.b).result, JournalRecovery::Result::LeftAlone) << n;
            EXPECT_TRUE(f.NoJournalLeft()) << n;
            sawOld += old, sawNew += done;
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// The journal a kill leaves just before the files are flushed, then spoilt as named; each is
// never applied, stays where it is, and blocks a new change to the file.
TEST(RecoverUnfinishedChange, ADamagedOrForeignJournalIsNeverApplied) {
    enum Spoil { Flip, Truncate, Foreign, Lengthened, LinkAtName };
    const struct {
        Spoil spoil;
        const char* says;
    } cases[] = {
        {Flip, "is damaged or truncated"},
        {Truncate, "is damaged or truncated"},
        {Foreign, "was written for another file"},
        {Lengthened, "does not match"},
        {LinkAtName, "is not a journal this program wrote"},
    };
    for (const auto& tc : cases) {
        TwoFiles f;
        const std::string journal = JournalPathFor(f.a);
        const Bytes fives(300, 0x55), sevens(4, 0x77);
        const auto change = [&] {
            BinaryFile a(f.a, BinaryFile::Mode::Write);
            InPlaceChange c;
            c.Write(c.AddFile(a, f.a), 100, fives);
            return c.Commit();
        };
        // A kill once every byte is written, before the file's flush and the journal's
        // removal: the journal stays.
        std::int64_t writes = WritesMade();
        ASSERT_TRUE(change());
        writes = WritesMade() - writes;
        WriteFile(f.a, f.contentA);
        StopWritingAfter(writes - 2);
        change();
        StopWritingAfter(-1);
        ASSERT_TRUE(std::filesystem::exists(journal));
        const Bytes torn = ReadFile(f.a);
        Bytes bytes = ReadFile(journal);
        switch (tc.spoil) {
            case Flip: bytes[bytes.size() / 2] ^= 1, WriteFile(journal, bytes); break;
            case Truncate: bytes.resize(bytes.size() - 20), WriteFile(journal, bytes); break;
            case Foreign:  // the file copied: same bytes, another file
                WriteFile(f.dir.File("copy"), torn);
                std::filesystem::rename(f.dir.File("copy"), f.a);
                break;
            case Lengthened: {
                Bytes longer = torn;
                longer.push_back(0);
                BinaryFile a(f.a, BinaryFile::Mode::Write);
                a.WriteAt(4096, longer.data() + 4096, 1);
                break;
            }
            case LinkAtName: {
                std::filesystem::rename(journal, f.dir.File("elsewhere"));
                std::error_code ec;
                std::filesystem::create_symlink(f.dir.File("elsewhere"), journal, ec);
                // A system that makes no symbolic links (wine, or Windows without the right to
                // make them) cannot have one planted at the journal's name.
                if (ec) continue;
                break;
            }
        }
        const Bytes spoilt = ReadFile(f.a);
        const JournalRecovery r = RecoverUnfinishedChange(f.a);
        EXPECT_EQ(r.result, JournalRecovery::Result::LeftAlone) << tc.says;
        EXPECT_NE(r.sMessage.find(tc.says), std::string::npos) << r.sMessage;
        EXPECT_EQ(ReadFile(f.a), spoilt) << tc.says;
        EXPECT_TRUE(std::filesystem::is_symlink(journal) || std::filesystem::exists(journal)) << tc.says;
        // No change can be made while it is there.
        BinaryFile a(f.a, BinaryFile::Mode::Write);
        InPlaceChange next;
        next.Write(next.AddFile(a, f.a), 0, sevens);
        const Outcome refused = next.Commit();
        EXPECT_FALSE(refused) << tc.says;
        EXPECT_NE(refused.Reason().find("is already there"), std::string::npos) << refused.Reason();
        EXPECT_EQ(ReadFile(f.a), spoilt) << tc.says;
    }
}

// A pointer left by a kill between the removal of its change's journal and its own, then a
// later change of the first file alone cut short: opening the second file removes the stale
// pointer and undoes the later change, and no journal is left.
TEST(RecoverUnfinishedChange, AStalePointerIsRemovedAndTheLaterChangeUndone) {
    TwoFiles f;
    const Change c;
    std::int64_t steps = WritesMade();
    ASSERT_TRUE(c.Make(f));
    steps = WritesMade() - steps;
    WriteFile(f.a, f.contentA), WriteFile(f.b, f.contentB);
    StopWritingAfter(steps - 1);  // the pointer's removal never happens
    c.Make(f);
    StopWritingAfter(-1);
    ASSERT_FALSE(std::filesystem::exists(JournalPathFor(f.a)));
    ASSERT_TRUE(std::filesystem::exists(JournalPathFor(f.b)));
    const auto [newA, newB] = c.Expected(f);
    const Bytes later(8, 0x11);
    ASSERT_TRUE(testkit::KillBeforeTheFlush(
        [&] {
            BinaryFile a(f.a, BinaryFile::Mode::Write);
            InPlaceChange change;
            change.Write(change.AddFile(a, f.a), 0, later);
            return static_cast<bool>(change.Commit());
        },
        [&] {
            BinaryFile a(f.a, BinaryFile::Mode::Write);
            a.WriteAt(0, newA.data(), 8);
        }));
    ASSERT_TRUE(std::filesystem::exists(JournalPathFor(f.a)));
    const JournalRecovery r = RecoverUnfinishedChange(f.b);
    EXPECT_EQ(r.result, JournalRecovery::Result::RolledBack) << r.sMessage;
    EXPECT_EQ(ReadFile(f.a), newA);
    EXPECT_EQ(ReadFile(f.b), newB);
    EXPECT_TRUE(f.NoJournalLeft());
}

TEST(RecoverUnfinishedChange, NothingBesideTheFileIsNothingToDo) {
    TwoFiles f;
    EXPECT_EQ(RecoverUnfinishedChange(f.a).result, JournalRecovery::Result::None);
    EXPECT_EQ(ReadFile(f.a), f.contentA);
}

// What stands under the journal's ".new" name: a journal never given its name (killed while it
// was written, so it begins with the journal's magic) is ours and goes quietly, at the file's
// open or at the next change. A user's own file of that name, or a link there (even to a file
// that begins like a journal), is never removed: nothing is said at the open, and a change is
// refused with the reason, writing nothing.
TEST(RecoverUnfinishedChange, OnlyOurOwnHalfWrittenJournalIsRemoved) {
    const Bytes cutShort = {'A', 'F', 'S', 'V', 'J', 'N', 'L', '1', 1, 0, 0, 0, 7};
    enum What { OurJournal, UsersFile, LinkToAJournal };
    for (const What what : {OurJournal, UsersFile, LinkToAJournal}) {
        for (const bool changeFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(what) + (changeFirst ? ", change at once" : ", opened first"));
            TwoFiles f;
            const std::string newPath = JournalPathFor(f.a) + ".new", elsewhere = f.dir.File("kept");
            if (what == LinkToAJournal) {
                WriteFile(elsewhere, cutShort);
                ASSERT_EQ(::symlink(elsewhere.c_str(), newPath.c_str()), 0);
            } else {
                WriteFile(newPath, what == OurJournal ? cutShort : Bytes(10, 1));
            }
            if (!changeFirst) {
                const JournalRecovery r = RecoverUnfinishedChange(f.a);
                EXPECT_EQ(r.result, JournalRecovery::Result::None);
                EXPECT_TRUE(r.sMessage.empty()) << r.sMessage;
            }
            BinaryFile a(f.a, BinaryFile::Mode::Write);
            InPlaceChange c;
            const Bytes fives(300, 0x55);
            c.Write(c.AddFile(a, f.a), 100, fives);
            const Outcome made = c.Commit();
            a.Close();
            std::filesystem::file_status st = std::filesystem::symlink_status(newPath);
            if (what == OurJournal) {
                EXPECT_TRUE(made) << made.Reason();
                EXPECT_FALSE(std::filesystem::exists(st));
                EXPECT_TRUE(f.NoJournalLeft());
            } else {
                EXPECT_FALSE(made);
                EXPECT_NE(made.Reason().find(newPath + " is there and is no journal of this program's"), std::string::npos)
                    << made.Reason();
                EXPECT_EQ(ReadFile(f.a), f.contentA);
                EXPECT_EQ(std::filesystem::is_symlink(st), what == LinkToAJournal);
                EXPECT_EQ(ReadFile(newPath), what == UsersFile ? Bytes(10, 1) : cutShort);
            }
            if (what == LinkToAJournal) EXPECT_EQ(ReadFile(elsewhere), cutShort);
        }
    }
}


// A change of many steps through a group: a region of a, then a new file renamed over c (in a
// folder of its own), then regions of b and of the new c with c lengthened. A kill at any write,
// torn or not, leaves all three files as they were or all three changed once any one of them is
// opened again, and nothing of the group's journals, pointers or kept old file once each is.
TEST(ChangeGroup, AKillAtAnyStepLeavesEveryFileAsItWasOrTheWholeGroupMade) {
    struct Files {
        TempDir dir;
        std::string a = dir.File("a.bin"), b = dir.File("b.bin"), c = dir.File("sub/c.bin"), side = dir.File("sub/.c.new");
        Files() {
            std::filesystem::create_directory(dir.File("sub"));
            WriteFile(a, Pattern(3000, 1));
            WriteFile(b, Pattern(3000, 2));
            WriteFile(c, Pattern(2000, 3));
            WriteFile(side, Pattern(2500, 4));
        }
        std::vector<Bytes> Now() const { return {ReadFile(a), ReadFile(b), ReadFile(c)}; }
        bool NothingLeft() const {
            for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
                if (e.path().string().find("afsvantrel") != std::string::npos) return false;
            return true;
        }
    };
    const Bytes x(200, 0xAA), y(300, 0xBB);
    const auto make = [&](const Files& f) -> Outcome {
        ChangeGroup group;
        if (Outcome begun = group.Begin({f.a, f.b, f.c}); !begun) return begun;
        {
            BinaryFile a(f.a, BinaryFile::Mode::Write);
            InPlaceChange change(&group);
            change.Write(change.AddFile(a, f.a), 100, x);
            if (Outcome done = change.Commit(); !done) return done;
        }
        if (Outcome done = group.Replace(f.side, f.c); !done) return done;
        {
            BinaryFile b(f.b, BinaryFile::Mode::Write), c(f.c, BinaryFile::Mode::Write);
            InPlaceChange change(&group);
            const std::size_t nb = change.AddFile(b, f.b), nc = change.AddFile(c, f.c);
            change.Write(nb, 2600, y);
            change.Extend(nc, 2800);
            change.Write(nc, 2500, y);
            if (Outcome done = change.Commit(); !done) return done;
        }
        return group.Commit();
    };
    std::vector<Bytes> olds, news;
    std::int64_t writes = 0;
    {
        Files f;
        olds = f.Now();
        const std::int64_t before = WritesMade();
        const Outcome made = make(f);
        ASSERT_TRUE(made) << made.Reason();
        writes = WritesMade() - before;
        news = f.Now();
        EXPECT_TRUE(f.NothingLeft());
        EXPECT_EQ(news[2].size(), 2800u);
    }
    int sawOld = 0, sawNew = 0;
    for (std::int64_t n = 0; n < writes; ++n) {
        for (int variant = 0; variant < 6; ++variant) {
            SCOPED_TRACE("killed after write " + std::to_string(n) + ", variant " + std::to_string(variant));
            Files f;
            StopWritingAfter(n, variant >= 3);
            make(f);
            StopWritingAfter(-1);
            // Any one of the files opened first puts back (or finishes) the whole group.
            const std::string first = variant % 3 == 0 ? f.a : variant % 3 == 1 ? f.b : f.c;
            EXPECT_NE(RecoverUnfinishedChange(first).result, JournalRecovery::Result::LeftAlone);
            const std::vector<Bytes> now = f.Now();
            EXPECT_TRUE(now == olds || now == news);
            sawOld += now == olds;
            sawNew += now == news;
            for (const std::string& file : {f.a, f.b, f.c})
                EXPECT_NE(RecoverUnfinishedChange(file).result, JournalRecovery::Result::LeftAlone);
            EXPECT_EQ(f.Now(), now);
            EXPECT_TRUE(f.NothingLeft());
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// A step that fails (a full disk) puts back every step before it at once; so does a group
// abandoned without its commit.
TEST(ChangeGroup, AFailedStepOrAnAbandonedGroupPutsBackEveryStep) {
    for (const bool abandon : {false, true}) {
        SCOPED_TRACE(abandon ? "abandoned" : "a full disk");
        TempDir dir;
        const std::string a = dir.File("a.bin"), b = dir.File("b.bin"), side = dir.File(".b.new");
        WriteFile(a, Pattern(3000, 1));
        WriteFile(b, Pattern(3000, 2));
        WriteFile(side, Pattern(100, 3));
        {
            ChangeGroup group;
            BinaryFile file(a, BinaryFile::Mode::Write);
            InPlaceChange first(&group);
            const Bytes head(500, 0xAA);
            first.Write(first.AddFile(file, a), 0, head);
            ASSERT_TRUE(first.Commit());
            ASSERT_TRUE(group.Replace(side, b));
            EXPECT_EQ(ReadFile(b), Pattern(100, 3));
            if (!abandon) {
                const Bytes tail((1 << 20) - 3000, 0xCC);
                InPlaceChange second(&group);
                second.Extend(second.AddFile(file, a), 1 << 20);
                second.Write(0, 3000, tail);
                SimulateFullDiskAfter(1000);
                const Outcome done = second.Commit();
                SimulateFullDiskAfter(-1);
                ASSERT_FALSE(done);
                EXPECT_NE(done.Reason().find("everything written was put back"), std::string::npos) << done.Reason();
                EXPECT_FALSE(group.Begun());
            }
        }
        EXPECT_EQ(ReadFile(a), Pattern(3000, 1));
        EXPECT_EQ(ReadFile(b), Pattern(3000, 2));
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(e.path().string().find("afsvantrel"), std::string::npos) << e.path();
    }
}

}  // namespace
}  // namespace vantrel
