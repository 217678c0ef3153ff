// The product's fixed texts that more than one window or command shows, defined once so that the
// windows and the command line always say the same. Windows take them with QString::fromLatin1;
// every one is plain ASCII. (Texts that only one window shows stay with that window.)
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// A file or folder that is not there or cannot be read.
inline std::string CannotOpenText(const std::string& sFile) { return "Cannot open " + sFile + "."; }
inline std::string NoFolderText(const std::string& sFolder) { return "No folder " + sFolder + "."; }

// Opening an archive.
inline constexpr const char* kFailedToOpenAfs = "Failed to open AFS file.";
inline constexpr const char* kAfsFileFilter = "AFS File (*.afs)|*.afs|";
// The game's disc images, in the editor's open dialog.
inline constexpr const char* kDiscImageFilter = "Disc Image (*.iso)|*.iso|";
// The main window's open dialog: archive files first, then the game's disc images.
inline constexpr const char* kAfsOrDiscImageFilter = "AFS File (*.afs)|*.afs|Disc Image (*.iso)|*.iso|";

// Export, import and regeneration.
inline constexpr const char* kCantSaveOverOriginal = "Can't save over the original file!";
inline constexpr const char* kFileExported = "File Exported!";
inline constexpr const char* kCantWriteToFile = "Can't write to file.";
inline constexpr const char* kFileImported = "File Imported!";
inline constexpr const char* kFileImportFailure = "File Import Failure.";
// The two lines shown when a file is larger than its sub-file's reserved space.
inline constexpr const char* kNotEnoughRoomLine1 = "Not enough room!";
inline constexpr const char* kNotEnoughRoomLine2 = "Please rebuild AFS File with more reserved space!";
inline constexpr const char* kAfsRegenerated = "AFS regenerated succesfully!";
inline constexpr const char* kFailedToRegenerate = "Failed to regenerate AFS!";

// The folder pickers of the folder commands and the import tools.
inline constexpr const char* kChoosePath = "Choose Path:";

// What a folder import reports: the count followed by " Files Imported!".
inline std::string FilesImportedText(std::int32_t nCount) { return std::to_string(nCount) + " Files Imported!"; }
// What an export of several files reports: the count followed by " Files Exported!".
inline std::string FilesExportedText(std::int64_t nCount) { return std::to_string(nCount) + " Files Exported!"; }

}  // namespace vantrel
