// The portable part of BinaryFile: the reason of the last failure, the simulations tests use
// (a full disk, a process killed part-way), positioned reads and writes and the bounded view. The
// system calls are in posix/binary_file.cpp and windows/binary_file.cpp.
#include "platform/binary_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/binary_file_detail.h"

namespace vantrel {

namespace {

// Success does not clear it, so it means something only right after a call that has reported
// failure.
thread_local int t_lastError = 0;

// Bytes the simulated disk still takes; negative when no full disk is simulated.
std::atomic<std::int64_t> g_simulatedRoom{-1};

// Writes still allowed before writing stops (StopWritingAfter); negative when never.
std::atomic<std::int64_t> g_writesLeft{-1};
std::atomic<bool> g_stopped{false};
std::atomic<bool> g_tearLast{false};
std::atomic<std::int64_t> g_writesMade{0};

// How many of `count` bytes the simulated disk takes now (all when none is simulated).
std::int64_t SimulatedRoom(std::int64_t count) {
    std::int64_t room = g_simulatedRoom.load();
    while (room >= 0) {
        // With 10 bytes of room, a write of 4 takes 4 and leaves 6, while a write of 15 takes 10
        // and ends the simulation. A write of exactly 10 succeeds and leaves 0, so the next one
        // takes nothing.
        const std::int64_t take = std::min(room, count);
        // The write that fills the disk ends the simulation.
        const std::int64_t next = take < count ? -1 : room - take;
        // If another thread changed the room meanwhile, the exchange fails and loads the new value
        // into room, and the share is worked out again.
        if (g_simulatedRoom.compare_exchange_weak(room, next)) return take;
    }
    return count;
}

}  // namespace

namespace binary_file_detail {

std::int64_t RoomForWrite(std::int64_t count, bool last) {
    std::int64_t room = SimulatedRoom(count);
    // The last write before the process "dies"; torn, it moves half of its bytes.
    if (last && g_tearLast.load()) room = std::min(room, count / 2);
    return room;
}

}  // namespace binary_file_detail

std::string LastFileError() { return t_lastError == 0 ? std::string() : std::string(std::strerror(t_lastError)); }

void SetLastFileError(int error) { t_lastError = error; }

void SimulateFullDiskAfter(std::int64_t bytes) { g_simulatedRoom.store(bytes < 0 ? -1 : bytes); }

void StopWritingAfter(std::int64_t writes, bool bTearLast) {
    g_tearLast.store(bTearLast);
    g_writesLeft.store(writes < 0 ? -1 : writes);
    g_stopped.store(writes == 0);
}

std::int64_t WritesMade() { return g_writesMade.load(); }

bool WritingStopped() { return g_stopped.load(); }

bool CountDiskChange(bool* pLast) {
    if (g_stopped.load()) return false;
    g_writesMade.fetch_add(1);
    if (std::int64_t left = g_writesLeft.load(); left > 0 && g_writesLeft.compare_exchange_strong(left, left - 1) && left == 1) {
        g_stopped.store(true);
        if (pLast != nullptr) *pLast = true;
    }
    return true;
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_end(std::exchange(other.m_end, kNoLimit)) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_end = std::exchange(other.m_end, kNoLimit);
    }
    return *this;
}

std::int64_t BinaryFile::WithinLimit(std::int64_t count) const {
    if (m_end == kNoLimit) return count;
    const std::int64_t at = Position();
    return at < 0 || at >= m_end ? 0 : std::min(count, m_end - at);
}

void BinaryFile::Adopt(int fd) {
    Close();
    m_fd = fd;
    m_end = kNoLimit;
}

bool BinaryFile::SeekRelative(std::int64_t delta) {
    if (m_fd < 0) return false;
    const std::int64_t target = Position() + delta;
    return target >= 0 && Seek(target);
}

std::int64_t BinaryFile::Read(void* data, std::int64_t count) {
    if (m_fd < 0 || count <= 0) return 0;
    count = WithinLimit(count);
    auto* p = static_cast<char*>(data);
    return binary_file_detail::ReadUpTo(m_fd, p, count, count);
}

std::int64_t BinaryFile::ReadEnough(void* data, std::int64_t enough, std::int64_t count) {
    if (m_fd < 0 || count <= 0) return 0;
    count = WithinLimit(count);
    return binary_file_detail::ReadUpTo(m_fd, static_cast<char*>(data), count, std::min(enough, count));
}

std::int64_t BinaryFile::Write(const void* data, std::int64_t count) {
    if (m_fd < 0 || count <= 0) return 0;
    bool last = false;
    if (!CountDiskChange(&last)) {
        SetLastFileError(EIO);
        return 0;
    }
    const auto* p = static_cast<const char*>(data);
    // Past the end of a bounded view lies another file: a write that would reach it is
    // refused whole.
    if (WithinLimit(count) < count) {
        SetLastFileError(EFBIG);
        return 0;
    }
    const std::int64_t room = binary_file_detail::RoomForWrite(count, last);
    const std::int64_t done = binary_file_detail::WriteUpTo(m_fd, p, room);
    if (done == room && done < count) SetLastFileError(ENOSPC);
    return done;
}

bool BinaryFile::ReadAt(std::int64_t off, void* data, std::int64_t count) {
    // A short read gives false, yet the bytes that did arrive are already in data.
    return Seek(off) && Read(data, count) == count;
}

bool BinaryFile::WriteAt(std::int64_t off, const void* data, std::int64_t count) {
    return Seek(off) && Write(data, count) == count;
}

}  // namespace vantrel
