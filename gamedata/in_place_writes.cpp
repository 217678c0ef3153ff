#include "gamedata/in_place_writes.h"

namespace vantrel {

bool WriteAllOrPutBack(std::vector<InPlaceWrite>& writes, std::string& sError) {
    for (InPlaceWrite& w : writes) {
        w.Original.resize(w.Content.size());
        if (!w.File->ReadAt(w.Offset, w.Original.data(), static_cast<std::int64_t>(w.Original.size()))) {
            sError = "Cannot read " + *w.Path + " at byte " + std::to_string(w.Offset) + "; nothing was written.";
            return false;
        }
    }
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const InPlaceWrite& w = writes[i];
        const auto size = static_cast<std::int64_t>(w.Content.size());
        const std::int64_t written = w.File->Seek(w.Offset) ? w.File->Write(w.Content.data(), size) : -1;
        if (written == size) continue;
        // The failed region goes back too when part of it was written. The last written goes
        // back first, so regions that overlap end up as they were.
        bool restored = true;
        for (std::size_t j = written > 0 ? i + 1 : i; j-- > 0;)
            restored = writes[j].File->WriteAt(writes[j].Offset, writes[j].Original.data(),
                                               static_cast<std::int64_t>(writes[j].Original.size())) && restored;
        sError = "Writing " + *w.Path + " failed at byte " + std::to_string(w.Offset) +
                 (restored ? "; the bytes written before were put back." : ", and putting back the bytes written before failed too.");
        return false;
    }
    return true;
}

}  // namespace vantrel
