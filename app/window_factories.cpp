#include "app/window_factories.h"

#include "gamedata/gui/frm_we7_editor.h"
#include "media/gui/frm_pic_vantrel.h"
#include "media/gui/audio_output.h"
#ifdef VANTREL_PATCH_WINDOWS
#include "patch/gui/frm_apply_patch.h"
#include "patch/gui/frm_make_patch.h"
#endif
#include "tools/gui/frm_ces_vantrel.h"
#include "tools/gui/frm_spf_vantrel.h"
#include "tools/gui/frm_zlib_tool.h"
#include "workbench/gui/frm_afs_modify.h"

namespace vantrel {

WindowFactories ProgramWindows() {
    WindowFactories f;
    // Each window library adds its window here.
    f.viewer = [](QWidget* owner) -> MediaViewerHook* {
        // The speakers, unless a sound output is in place already (a test's, say).
        if (GetSoundOutput() == nullptr) InstallDefaultSoundOutput();
        return new frmPICVantrel(owner);
    };
    f.cesTool = []() -> QWidget* { return new frmCESVantrel(); };
    f.spfTool = []() -> QWidget* { return new frmSPFVantrel(); };
    f.zlibTool = []() -> QWidget* { return new frmZLibTool(); };
    f.modify = [](QWidget* owner) -> ModifyWindowHook* { return new frmAFSModify(owner); };
    f.editor = [](QWidget* owner) {
        // The call-name voices play on the speakers, as the viewer's sounds do.
        if (GetSoundOutput() == nullptr) InstallDefaultSoundOutput();
        ShowWE7Editor(owner);
    };
#ifdef VANTREL_PATCH_WINDOWS
    f.makePatch = [](QWidget* owner, const QString& sOpened) { ShowMakePatch(owner, sOpened); };
    f.applyPatch = [](QWidget* owner, const QString& sOpened) { return ShowApplyPatch(owner, sOpened); };
#endif
    return f;
}

}  // namespace vantrel
