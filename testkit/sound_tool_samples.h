// Sample files for trying the SPF and CES tools in a minute: an SPF file with an ADX file of the
// same name, and a CES file with a WAV file of the same name, each pair ready to import (same
// channels and rate, a 16-bit PCM WAV). The new sounds differ audibly from the old ones.
#pragma once

#include <string>
#include <vector>

#include "platform/bytes.h"

namespace vantrel::testkit {

struct SampleFile {
    std::string sName;
    Bytes data;
};

std::vector<SampleFile> SoundToolSamples();

}  // namespace vantrel::testkit
