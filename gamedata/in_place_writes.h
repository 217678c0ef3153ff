// Writing several regions of open files in place so that the files end up either with every
// region written or as they were: what each region holds is read before the first write, and
// when a write fails the regions written so far are put back, the last first.
#pragma once

#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

struct InPlaceWrite {
    BinaryFile* File = nullptr;       // open for reading and writing
    const std::string* Path = nullptr;  // for the messages
    std::int64_t Offset = 0;
    ByteView Content;
    Bytes Original;  // filled by WriteAllOrPutBack
};

// True when every region was written. Otherwise `sError` says which file failed at which byte
// and whether the earlier regions were put back; nothing is written at all when a region
// cannot be read first.
bool WriteAllOrPutBack(std::vector<InPlaceWrite>& writes, std::string& sError);

}  // namespace vantrel
