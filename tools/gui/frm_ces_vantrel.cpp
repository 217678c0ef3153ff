/*
 * Supplies the CES wording and layout to the shared folder-import window and hands the folder to
 * ImportCesFolder, whose result becomes the count reported.
 */
#include "tools/gui/frm_ces_vantrel.h"

#include "tools/ces_import.h"

namespace vantrel {

// The numbers are twips, 15 to a pixel: 2370 makes the window 158 pixels high, 1560 gives the
// description 104, and 1800 puts the folder row at 120.
frmCESVantrel::frmCESVantrel(QWidget* parent)
    : FolderImportWindow(QStringLiteral("frmCESVantrel"), QStringLiteral("CES Tool"),
                         QStringLiteral("CES Tool is a tool for importing WAV files into CES files.\n"
                                        "The WAV file must be 16bit PCM format.\n"
                                        "Please Place WAV files and CES files in the same folder.\n"
                                        "Filename Sample: SAAA0000.ces, SAAA0000.wav\n"
                                        "\n"
                                        "Recommended sample format: 24000Hz, 16bit, Stereo"),
                         2370, 1560, 1800, parent) {}

std::int32_t frmCESVantrel::ImportFolder(const std::string& sFolder, const Progress& progress) {
    return ImportCesFolder(sFolder, progress);
}

}  // namespace vantrel
