// SPDX-License-Identifier: MIT
// Writing a file whole or not at all, the Win32 way: a new file beside the target, flushed, then
// put in the target's place (ReplaceFileW keeps an existing file's attributes and security).
#include <windows.h>

#include <filesystem>
#include <random>

#include "platform/replace_file.hpp"
#include "platform/win32/win32_handles.hpp"
#include "platform/win32/win32_text.hpp"

namespace glimra::platform {

namespace {

using win32::OwnedHandle;

// Call it straight after the failed call, since a later Win32 call may overwrite the thread's
// error code. In a return statement it runs before the local TempFile is destroyed, so the cleanup
// cannot change the message.
std::string last_message() {
    return win32::system_message(GetLastError());
}

// Owns a temporary file by its open handle and its name. An empty m_path means there is nothing to
// delete: either no file was made or it has already been moved to its final name.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Removed unless committed, whatever path left the write.
    ~TempFile() {
        // The handle goes first: the file was opened without FILE_SHARE_DELETE, so deleting it
        // while it is open would fail.
        m_file.reset();
        if (!m_path.empty()) DeleteFileW(m_path.c_str());
    }

    // The file sits in the target's own folder, so the later move stays on one volume and is a
    // rename, not a copy. A bare file name uses the current folder. For "a.json" a candidate looks
    // like ".a.json.12345.tmp", the number being the low 24 bits of a random value in decimal.
    bool create_beside(const std::filesystem::path& target) {
        const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
        std::random_device random;
        for (int attempt = 0; attempt < 64; ++attempt) {
            const std::wstring candidate = (dir / (L"." + target.filename().wstring() + L"." +
                                                   std::to_wstring(random() & 0xFFFFFF) + L".tmp"))
                                               .wstring();
            // CREATE_NEW fails if the name exists, so another writer's file is neither opened nor
            // truncated. Share mode 0 keeps others from opening the file until it is closed.
            HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                m_file.reset(file);
                m_path = candidate;
                return true;
            }
            // Only a name clash is worth another random number; an error such as a missing folder
            // would come back on each attempt.
            if (GetLastError() != ERROR_FILE_EXISTS) return false;
        }
        return false;
    }
    [[nodiscard]] HANDLE handle() const { return m_file.get(); }
    [[nodiscard]] const std::wstring& path() const { return m_path; }
    // Ownership is given up before the close, so the destructor cannot close the handle a second
    // time, even when this close fails. The name stays, so the file is still removed unless
    // committed.
    bool close() { return CloseHandle(m_file.release()) != FALSE; }
    // Call only after the move has succeeded: the temporary name is gone by then, and the
    // destructor has nothing left to remove.
    void committed() { m_path.clear(); }

private:
    OwnedHandle m_file;
    std::wstring m_path;
};

// Writes in pieces of at most 1 MiB, which fit a DWORD, and reports the running total after each.
// With full writes, 2.5 MiB reports 1, 2 and then 2.5 MiB. Empty input succeeds without a write or
// a report.
bool write_all(HANDLE file, std::span<const std::uint8_t> bytes, const AfterChunk& after_chunk) {
    constexpr std::size_t chunk = std::size_t{1} << 20;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto want = static_cast<DWORD>(std::min(chunk, bytes.size() - done));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, want, &written, nullptr)) return false;
        // Advances by what was really written, so a short write is continued from the right byte.
        done += written;
        if (after_chunk) after_chunk(done);
    }
    return true;
}

}  // namespace

std::expected<void, std::string> replace_file(const std::string& path,
                                              std::span<const std::uint8_t> bytes,
                                              const AfterChunk& after_chunk) {
    const std::filesystem::path target(win32::to_wide(path));
    TempFile temp;
    if (!temp.create_beside(target)) return std::unexpected(last_message());
    if (!write_all(temp.handle(), bytes, after_chunk)) return std::unexpected(last_message());
    // Flushed before the move, so that the target's name does not come to stand for data still in
    // the cache. Closed as well, since our own unshared handle would block the move.
    if (!FlushFileBuffers(temp.handle()) || !temp.close()) {
        return std::unexpected(last_message());
    }
    const std::wstring wide = target.wstring();
    // ReplaceFileW needs an existing target, so a first save takes the plain move. The merge flag
    // lets the replacement go on when attributes or access lists cannot be carried over.
    const bool replaced =
        GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES
            ? ReplaceFileW(wide.c_str(), temp.path().c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE
            : MoveFileExW(temp.path().c_str(), wide.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!replaced) return std::unexpected(last_message());
    temp.committed();
    return {};
}

// Gives true when the file was made, false when the name was already taken, and an error for
// anything else. The name appears only once the content is complete; on false the existing file is
// left as it was and the temporary one is deleted.
std::expected<bool, std::string> create_new_file(const std::string& path,
                                                 std::span<const std::uint8_t> bytes) {
    const std::filesystem::path target(win32::to_wide(path));
    TempFile temp;
    if (!temp.create_beside(target)) return std::unexpected(last_message());
    if (!write_all(temp.handle(), bytes, {})) return std::unexpected(last_message());
    if (!FlushFileBuffers(temp.handle()) || !temp.close()) {
        return std::unexpected(last_message());
    }
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (!MoveFileExW(temp.path().c_str(), target.wstring().c_str(), MOVEFILE_WRITE_THROUGH)) {
        // Kept in a local because it is compared and then turned into a message.
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
        return std::unexpected(win32::system_message(error));
    }
    temp.committed();
    return true;
}

// Makes the folder with any missing parents first; one that already exists is no error.
std::expected<void, std::string> replace_private_file(const std::string& folder,
                                                      const std::string& name,
                                                      std::span<const std::uint8_t> bytes) {
    const std::filesystem::path dir(win32::to_wide(folder));
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return std::unexpected(error.message());
    return replace_file(folder + "\\" + name, bytes);
}

}  // namespace glimra::platform
