// Every test process gets a temporary folder of its own: $TMPDIR points at a fresh folder for
// the life of the process (and of the programs it starts), removed at exit. The toolkit keeps
// fixed names in its private temporary folder (inflated containers, bitmap and editor caches),
// so test processes that CTest runs side by side would otherwise delete each other's files.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/environment.h"
#include "testkit/temp_folder.h"

namespace {

class PrivateTmpdir {
public:
    PrivateTmpdir() {
        try {
            m_sFolder = vantrel::testkit::MakeUniqueFolder(vantrel::testkit::TemporaryBase(), "vantrel-run-");
        } catch (const std::exception&) {
            return;  // the tests then share the folder given
        }
        vantrel::SetEnvironmentValue("TMPDIR", m_sFolder);
    }
    ~PrivateTmpdir() {
        if (m_sFolder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_sFolder, ec);
    }
    PrivateTmpdir(const PrivateTmpdir&) = delete;
    PrivateTmpdir& operator=(const PrivateTmpdir&) = delete;

private:
    std::string m_sFolder;
};

const PrivateTmpdir g_privateTmpdir;

}  // namespace
