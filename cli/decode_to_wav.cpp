#include "cli/decode_to_wav.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/open_archive.h"
#include "platform/binary_file.h"
#include "platform/replacing_file.h"

namespace vantrel::cli {

namespace {

// Writes pieces to a file on a thread of its own, so that decoding the next piece overlaps
// the system's copying of the last one into the file. At most two pieces wait at a time, in
// buffers that are used again.
class BackgroundWriter {
public:
    explicit BackgroundWriter(BinaryFile& file) : m_file(file), m_thread([this] { Run(); }) {}
    ~BackgroundWriter() { Finish(); }
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues a copy of the bytes; false once a write has failed.
    bool Write(const std::uint8_t* bytes, std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_queue.size() < 2 || !m_error.empty(); });
        if (!m_error.empty()) return false;
        Bytes piece;
        if (!m_free.empty()) {
            piece = std::move(m_free.back());
            m_free.pop_back();
        }
        piece.assign(bytes, bytes + count);
        m_queue.push_back(std::move(piece));
        m_changed.notify_all();
        return true;
    }

    // Waits until everything queued is written. False, with the reason in Error(), when a
    // write failed.
    bool Finish() {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
        return m_error.empty();
    }
    const std::string& Error() const { return m_error; }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_finished; });
            if (m_queue.empty()) return;
            Bytes piece = std::move(m_queue.front());
            m_queue.pop_front();
            const bool failed = !m_error.empty();
            lock.unlock();
            const auto n = static_cast<std::int64_t>(piece.size());
            const bool ok = failed || m_file.Write(piece.data(), n) == n;
            const std::string reason = ok ? std::string() : LastFileError();
            lock.lock();
            if (!ok) m_error = reason.empty() ? "the write failed" : reason;
            m_free.push_back(std::move(piece));
            m_changed.notify_all();
        }
    }

    BinaryFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Bytes> m_queue;
    std::vector<Bytes> m_free;
    std::string m_error;
    bool m_finished = false;
    std::thread m_thread;  // last: it starts once everything above is ready
};

}  // namespace

int RunDecodeToWav(const Args& given, const std::string& usage, const WavStreamDecoder& decode, const DecodeFailure& failure) {
    Args args = given;
    long long offset = 0;
    if (!TakeOffset(args, offset) || args.size() != 2) return UsageError(usage);
    const std::string& input = args[0];
    const std::string& output = args[1];
    // INPUT may be a file inside a disc image; the offset counts from its start.
    FileExtent extent;
    if (!LocateArgument(input, extent)) return 1;
    if (IsSameFile(extent.sFile, output)) {
        std::cerr << "OUT.wav may not be the input file.\n";
        return 1;
    }
    // The output is created only once the decoder has found a sound.
    std::unique_ptr<ReplacingFile> out;
    std::unique_ptr<BackgroundWriter> writer;
    std::string cannotWrite;
    const auto sink = [&](const std::uint8_t* bytes, std::size_t count) {
        if (!out) {
            out = std::make_unique<ReplacingFile>(output);
            if (!out->IsOpen()) {
                cannotWrite = LastFileError().empty() ? "no new file can be made there" : LastFileError();
                return false;
            }
            writer = std::make_unique<BackgroundWriter>(out->File());
        }
        return writer->Write(bytes, count);
    };
    const std::int32_t length = decode(extent.sFile, extent.lOffset + offset, sink, extent.End());
    if (writer && !writer->Finish()) cannotWrite = writer->Error();
    if (cannotWrite.empty() && length <= 0) {
        std::cerr << failure(out != nullptr, offset, input) << "\n";
        return 1;
    }
    // A decoded sound can be made again from its source at any time: the new file is not
    // flushed to the disk before it takes its name.
    if (cannotWrite.empty() && !out->Commit(ReplacingFile::Sync::NoFlush)) cannotWrite = LastFileError();
    if (!cannotWrite.empty()) {
        std::cerr << "Can't write to file " << output << ": " << cannotWrite << ".\n";
        return 1;
    }
    return 0;
}

}  // namespace vantrel::cli
