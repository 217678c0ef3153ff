#include "patch/patch_apply.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "archive/afs_layout.h"
#include "archive/disc_image.h"
#include "gamedata/game_data.h"
#include "patch/game_fields.h"
#include "platform/temp_folder.h"
#include "platform/journal.h"
#include "platform/replacing_file.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/pack_manifest.h"
#include "workbench/regenerate_in_image.h"
#include "workbench/reserved_space.h"

namespace vantrel {
namespace {

using Action = PatchStep::Action;

// What a failed regeneration says: its sentence, the message and the system's reason.
std::string RegenFailureText(const RegenOutcome& regen) {
    if (regen.ReasonIsSentence()) return regen.Reason() + " " + kFailedToRegenerate;
    std::string text = kFailedToRegenerate;
    if (!regen.Reason().empty()) text += " (" + regen.Reason() + ")";
    return text;
}

// The changes of one file of the target (the archive itself, or one file of a disc image), in
// the patch's order, by their steps' numbers.
struct Unit {
    std::string sFile;
    std::vector<std::size_t> steps;
};

std::vector<Unit> UnitsOf(const PatchManifest& manifest) {
    std::vector<Unit> units;
    std::map<std::string, std::size_t> at;
    for (std::size_t n = 0; n < manifest.changes.size(); ++n) {
        const std::string& file = manifest.changes[n].sFile;
        const auto [it, fresh] = at.emplace(file, units.size());
        if (fresh) units.push_back({file, {}});
        units[it->second].steps.push_back(n);
    }
    return units;
}

// Where a unit lies in the target now: the whole file, or the extent of its file in the image.
bool LocateUnit(const std::string& sTarget, bool bImage, const std::string& sFile, FileExtent& extent, std::string& sWhy) {
    if (bImage) {
        const Outcome found = LocateInDiscImage(sTarget, sFile, extent);
        if (!found) sWhy = found.Reason();
        return found.Ok();
    }
    extent = {sTarget, 0, FileLength(sTarget), false};
    if (extent.lSize < 0) return sWhy = "Cannot read " + sTarget + ": " + LastFileError() + ".", false;
    return true;
}

// Opens the archive a unit is (false when it is none).
bool OpenUnitArchive(const FileExtent& extent, const std::string& sFile, clsArchiveList& list) {
    if (!extent.bInImage) return list.Open(extent.sFile);
    return list.OpenAt(extent.sFile, extent.lOffset, extent.End(), sFile);
}

// Sets the step's action from the bytes found against the change's old and new ones.
void Judge(PatchStep& step, std::int64_t size, const Sha256Digest& digest, Action fitting, bool bForce) {
    const PatchChange& c = step.change;
    if (size == c.lOldSize && digest == c.oldDigest) {
        step.action = fitting;
    } else if (size == c.lNewSize && digest == c.newDigest) {
        step.action = Action::Skip;
    } else {
        step.sWhy = c.Where() + " is neither what the patch was made from nor what it makes (" + std::to_string(size) +
                    " bytes, SHA-256 " + Sha256Hex(digest) + ").";
        step.action = bForce ? fitting : Action::Conflict;
        step.bForced = bForce;
    }
}

void PlanSubFile(const clsArchiveList& list, BinaryFile& source, PatchStep& step, bool bForce) {
    const PatchChange& c = step.change;
    std::int32_t k = 0, i = 0;
    if (!FindSubFile(list, c.sPath, k, i)) {
        step.action = Action::Missing;
        step.sWhy = "There is no sub-file " + c.Where() + ".";
        return;
    }
    const clsAfsFile& archive = list.Archive(k);
    const std::string name = archive.GetFileName(i);
    const std::string shown = EscapeStoredName(ByteView(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    if (shown != c.sName) {
        step.action = Action::Missing;
        step.sWhy = "The sub-file " + c.sPath + " is named " + shown + ", not " + c.sName + ".";
        return;
    }
    Sha256Digest digest{};
    const std::int64_t size = archive.GetActualFileSize(i);
    if (!Sha256OfFileBytes(source, archive.GetFileStartOffset(i), size, digest)) {
        step.action = Action::Missing;
        step.sWhy = "The sub-file " + c.Where() + " cannot be read whole.";
        return;
    }
    Judge(step, size, digest, c.lNewSize <= archive.GetFileSpace(i) ? Action::Write : Action::Grow, bForce);
}

bool PlanUnit(const std::string& sTarget, bool bImage, const Unit& unit, PatchPlan& plan, bool bForce, std::string& sWhy) {
    const auto missing = [&](const std::string& why) {
        for (const std::size_t n : unit.steps) plan.steps[n].action = Action::Missing, plan.steps[n].sWhy = why;
        return true;
    };
    FileExtent extent;
    std::string why;
    if (!LocateUnit(sTarget, bImage, unit.sFile, extent, why)) return bImage ? missing(why) : (sWhy = why, false);
    BinaryFile file(extent.sFile, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return sWhy = "Cannot read " + extent.sFile + ": " + LastFileError() + ".", false;
    file.LimitTo(extent.lOffset + extent.lSize);
    const bool bArchive = HasAfsSignatureAt(file, extent.lOffset);
    clsArchiveList list;
    bool bOpened = false;
    for (const std::size_t n : unit.steps) {
        PatchStep& step = plan.steps[n];
        if (step.change.sPath.empty()) {
            Sha256Digest digest{};
            if (!Sha256OfFileBytes(file, extent.lOffset, extent.lSize, digest))
                return sWhy = "Cannot read " + extent.sFile + ": " + LastFileError() + ".", false;
            Judge(step, extent.lSize, digest, Action::Replace, bForce);
            continue;
        }
        if (!bOpened) {
            if (!bArchive || !OpenUnitArchive(extent, unit.sFile, list))
                return missing((unit.sFile.empty() ? sTarget : unit.sFile) + " is no archive.");
            bOpened = true;
        }
        PlanSubFile(list, file, step, bForce);
    }
    return true;
}

// A file of our own in the private temporary folder for the new bytes of one change.
std::string StagingPath() {
    const std::string temp = GetTempFolder();
    return temp.empty() ? std::string() : temp + "AFSPATCH" + std::to_string(::getpid()) + "_TMP";
}

// Imports the new bytes of every writing step of the unit into `list`, found by path again.
bool ImportSteps(const PatchReader& patch, clsArchiveList& list, const std::vector<const PatchStep*>& steps, std::string& sWhy) {
    const std::string staging = StagingPath();
    if (staging.empty()) return sWhy = "There is no private temporary folder to prepare the changes in.", false;
    for (const PatchStep* step : steps) {
        const PatchChange& c = step->change;
        std::int32_t k = 0, i = 0;
        if (!FindSubFile(list, c.sPath, k, i)) return sWhy = "There is no sub-file " + c.Where() + " any more.", false;
        if (!patch.ExtractChangeTo(c, staging, sWhy)) return false;
        bool noRoom = false;
        std::string why;
        Outcome done = ImportSubFile(list, k, i, staging, [&] { noRoom = true; });
        if (done) done = RebuildNameBlockInNest(list, k);
        why = done.Reason();
        const bool ok = done.Ok();
        DeleteFileAt(staging);
        if (!ok) return sWhy = noRoom ? c.Where() + " does not fit its space." : (why.empty() ? "Cannot write " + c.Where() + "." : why), false;
    }
    return true;
}

// Writes the unit's changes; the plan says which.
bool ApplyUnit(const PatchReader& patch, const std::string& sTarget, bool bImage, const Unit& unit, const PatchPlan& plan,
               const PatchApplyOptions& options, const RegenProgress& progress, std::string& sWhy) {
    std::vector<const PatchStep*> writes;
    const PatchStep* replace = nullptr;
    bool grow = false;
    for (const std::size_t n : unit.steps) {
        const PatchStep& step = plan.steps[n];
        if (step.action == Action::Replace) replace = &step;
        if (step.action == Action::Write || step.action == Action::Grow) writes.push_back(&step);
        grow = grow || step.action == Action::Grow;
    }
    if (replace != nullptr) {
        // A whole file: written beside the archive and renamed over it, or put into the image.
        if (!bImage) {
            ReplacingFile out(sTarget);
            if (!out.IsOpen()) return sWhy = "Cannot write " + sTarget + ": " + LastFileError() + ".", false;
            if (!patch.ExtractChange(replace->change, out.File(), sWhy)) return false;
            if (!out.Commit()) return sWhy = "Cannot write " + sTarget + ": " + LastFileError() + ".", false;
            return true;
        }
        const std::string staging = StagingPath();
        if (staging.empty()) return sWhy = "There is no private temporary folder to prepare the changes in.", false;
        if (!patch.ExtractChangeTo(replace->change, staging, sWhy)) return false;
        DiscImageReplacePlan done;
        const Outcome replaced = ReplaceDiscImageFile(sTarget, unit.sFile, staging, options.image, done);
        DeleteFileAt(staging);
        if (!replaced) return sWhy = replaced.Reason(), false;
        return true;
    }
    if (writes.empty()) return true;
    FileExtent extent;
    if (!LocateUnit(sTarget, bImage, unit.sFile, extent, sWhy)) return false;
    clsArchiveList list;
    if (!OpenUnitArchive(extent, unit.sFile, list)) return sWhy = (unit.sFile.empty() ? sTarget : unit.sFile) + " is no archive.", false;
    if (!grow) return ImportSteps(patch, list, writes, sWhy);

    // More space first: every growing sub-file gets the space the patch gives it (at least its
    // bytes in whole blocks), carried up through the archives that hold it.
    for (const PatchStep* step : writes) {
        if (step->action != Action::Grow) continue;
        std::int32_t k = 0, i = 0;
        if (!FindSubFile(list, step->change.sPath, k, i)) return sWhy = "There is no sub-file " + step->change.Where() + ".", false;
        ChangeNewFileSpace(list, k, i, std::max(step->change.lNewSpace, RoundUpToAfsBlock(step->change.lNewSize)));
    }
    if (bImage) {
        const ImageRegenOutcome done = RegenerateIntoImage(list, options.image, progress);
        if (!done.Ok()) {
            sWhy = !done.replace ? done.replace.Reason() : RegenFailureText(done.regen);
            return false;
        }
        clsArchiveList grown;
        if (!LocateUnit(sTarget, bImage, unit.sFile, extent, sWhy)) return false;
        if (!OpenUnitArchive(extent, unit.sFile, grown)) return sWhy = unit.sFile + " is no archive after its regeneration.", false;
        return ImportSteps(patch, grown, writes, sWhy);
    }
    // A file of its own: regenerated beside it, the changes imported there, then renamed over it,
    // so that the archive is never seen half-made.
    std::string side;
    const RegenOutcome regen = RegenerateBeside(list, sTarget, side, progress);
    if (side.empty()) return sWhy = "Cannot write beside " + sTarget + ": " + regen.Reason() + ".", false;
    const auto fail = [&](const std::string& why) {
        DeleteFileAt(side);
        sWhy = why;
        return false;
    };
    if (!regen.Ok()) return fail(RegenFailureText(regen));
    clsArchiveList grown;
    if (!grown.Open(side)) return fail("The regenerated archive cannot be opened.");
    std::string why;
    if (!ImportSteps(patch, grown, writes, why)) return fail(why);
    BinaryFile made(side, BinaryFile::Mode::Write);
    if (!made.IsOpen() || !made.Flush()) return fail("Cannot write " + side + ": " + LastFileError() + ".");
    made.Close();
    // The archive keeps its protection (permission bits, or attributes).
    if (std::uint32_t saved = 0; ReadFileProtection(sTarget, saved)) RestoreFileProtection(side, saved);
    if (!RenameFile(side, sTarget)) return fail("Cannot replace " + sTarget + ": " + LastFileError() + ".");
    return true;
}

// Checks every field change against the loaded data set.
bool PlanFields(clsWE7GameData& data, const PatchManifest& manifest, const std::string& sTarget, bool bForce, PatchPlan& plan,
                std::string& sWhy) {
    if (data.GameVersion() != manifest.nEdition)
        return sWhy = "The patch is for a game of edition " + std::to_string(manifest.nEdition) + ", and " + sTarget + " is of edition " +
                      std::to_string(data.GameVersion()) + ".",
               false;
    for (const FieldChange& f : manifest.fields) {
        PatchStep step;
        step.bField = true;
        step.field = f;
        std::string value;
        if (!GetGameField(data, f.sTable, f.nId, f.sField, value)) {
            step.action = Action::Missing;
            step.sWhy = "There is no " + f.Where() + ".";
        } else if (value == f.sNew) {
            step.action = Action::Skip;
        } else if (const std::string problem = GameFieldProblem(data, f.sTable, f.nId, f.sField, f.sNew); !problem.empty()) {
            step.action = Action::Missing;
            step.sWhy = problem;
        } else if (value == f.sOld) {
            step.action = Action::Write;
        } else {
            step.sWhy = f.Where() + " is " + value + ", neither what the patch was made from (" + f.sOld + ") nor what it makes.";
            step.action = bForce ? Action::Write : Action::Conflict;
            step.bForced = bForce;
        }
        plan.steps.push_back(std::move(step));
    }
    return true;
}

bool LoadTargetGame(clsWE7GameData& data, const std::string& sTarget, PatchPlan& plan, std::string& sWhy) {
    if (const GameDataOutcome loaded = data.LoadGameData(sTarget); !loaded)
        return sWhy = loaded.Reason() + (loaded.sCause.empty() ? "" : " (" + loaded.sCause + ")"), false;
    plan.sNotice = data.LoadNotice().sMessage;
    return true;
}

// What makes a plan refused; empty when it can be applied.
std::string Refusal(const PatchPlan& plan, const std::string& sTarget) {
    if (const int missing = plan.Count(Action::Missing); missing > 0)
        return std::to_string(missing) + " of the patch's places are not in " + sTarget + "; nothing was written.";
    if (const int conflicts = plan.Count(Action::Conflict); conflicts > 0)
        return std::to_string(conflicts) + " of the patch's changes conflict with " + sTarget +
               "; nothing was written (--force writes them anyway).";
    return {};
}

}  // namespace

int PatchPlan::Count(Action action) const {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [&](const PatchStep& s) { return s.action == action; }));
}

int PatchPlan::Writes() const { return Count(Action::Write) + Count(Action::Grow) + Count(Action::Replace); }

const char* PatchActionName(Action action) {
    switch (action) {
        case Action::Write: return "write";
        case Action::Grow: return "grow";
        case Action::Replace: return "replace";
        case Action::Skip: return "skip";
        case Action::Conflict: return "conflict";
        case Action::Missing: return "missing";
    }
    return "";
}

bool PlanPatch(const PatchReader& patch, const std::string& sTarget, const PatchApplyOptions& options, PatchPlan& plan,
               std::string& sWhy) {
    plan = {};
    const PatchManifest& manifest = patch.Manifest();
    if (manifest.kind == PatchKind::GameFolder) {
        clsWE7GameData data;
        return LoadTargetGame(data, sTarget, plan, sWhy) && PlanFields(data, manifest, sTarget, options.bForce, plan, sWhy);
    }
    const JournalRecovery recovery = RecoverUnfinishedChange(sTarget);
    plan.sNotice = recovery.sMessage;
    if (!FileExists(sTarget) || IsDirectory(sTarget)) return sWhy = sTarget + " is no file.", false;
    const bool bImage = manifest.kind == PatchKind::DiscImage;
    if (OpensAsDiscImage(sTarget) != bImage)
        return sWhy = std::string("The patch is for ") + (bImage ? "a disc image" : "an archive") + ", and " + sTarget + " is not one.", false;
    for (const PatchChange& c : manifest.changes) {
        PatchStep step;
        step.change = c;
        plan.steps.push_back(std::move(step));
    }
    for (const Unit& unit : UnitsOf(manifest))
        if (!PlanUnit(sTarget, bImage, unit, plan, options.bForce, sWhy)) return false;
    return true;
}

bool ApplyPatch(const PatchReader& patch, const std::string& sTarget, const PatchApplyOptions& options, PatchPlan& plan,
                std::string& sWhy, const RegenProgress& progress) {
    if (patch.Manifest().kind == PatchKind::GameFolder) {
        // One data set from the check to the save, which writes every file in one change.
        plan = {};
        clsWE7GameData data;
        if (!LoadTargetGame(data, sTarget, plan, sWhy) || !PlanFields(data, patch.Manifest(), sTarget, options.bForce, plan, sWhy))
            return false;
        if (sWhy = Refusal(plan, sTarget); !sWhy.empty()) return false;
        if (plan.Writes() == 0) return true;
        for (const PatchStep& step : plan.steps)
            if (step.action == Action::Write) SetGameField(data, step.field.sTable, step.field.nId, step.field.sField, step.field.sNew);
        data.PublishRecords();
        if (const Outcome saved = data.SaveGameData(); !saved) return sWhy = saved.Reason(), false;
        return true;
    }
    if (!PlanPatch(patch, sTarget, options, plan, sWhy)) return false;
    if (sWhy = Refusal(plan, sTarget); !sWhy.empty()) return false;
    // Every new byte is checked against its digest before the first write, so that a damaged
    // entry refuses the patch whole rather than after other changes were made.
    for (const PatchStep& step : plan.steps)
        if (step.action == Action::Write || step.action == Action::Grow || step.action == Action::Replace)
            if (!patch.CheckChange(step.change, sWhy)) return sWhy += " Nothing was written.", false;
    const bool bImage = patch.Manifest().kind == PatchKind::DiscImage;
    for (const Unit& unit : UnitsOf(patch.Manifest()))
        if (!ApplyUnit(patch, sTarget, bImage, unit, plan, options, progress, sWhy)) return false;
    return true;
}

}  // namespace vantrel
