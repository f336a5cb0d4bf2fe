// The file system operations on Windows: wide-character paths made from
// UTF-8, handles opened to share with a replacement, and a replacing
// rename that writes through.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "display/file_system/file_system.h"

namespace {

// Tries again for about half a second when a file is briefly held open by
// another program (a virus scanner or an indexer looking at a new file).
constexpr int busy_tries = 20;
// The pause between two tries: 20 tries have 19 pauses between them, so at most 19 * 25 = 475 ms
// are spent waiting.
constexpr DWORD busy_wait_ms = 25;
// Lets others read, write, rename or delete a file while a handle made here is open. Without
// FILE_SHARE_DELETE, a stream open for reading would keep replace_file from putting a new file in
// its place.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Asks for the length first and converts in a second call. Bytes that are not valid UTF-8 give an
// empty name instead of one with replaced characters, so that a wrong path cannot turn into the
// name of some other file.
std::wstring wide(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                           static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        result.data(), length);
    return result;
}

// The way back from wide. A failed conversion has length 0 and gives an empty string.
std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length, nullptr, nullptr);
    return result;
}

// Callers of these operations read errno on both systems, so Windows errors are sorted into the
// nearest POSIX values. A file held open by another program (a sharing violation) thus reads as
// EACCES, and a code without a case here as EIO.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        case ERROR_NO_UNICODE_TRANSLATION:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        default:
            return EIO;
    }
}

// Returns false so that it can stand after || in a return statement, where it runs only if the
// call before it failed. It has to come before another Windows call, which could overwrite the
// last error.
bool fail_with_last_error() {
    errno = errno_of(GetLastError());
    return false;
}

// Access denied counts too, because Windows also reports it for a file that is about to be
// deleted. It can be a lasting refusal as well, so the loops that ask this limit their tries.
bool busy(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

// A C stream over a handle; the handle is closed when that fails.
std::FILE* stream_of(HANDLE handle, int flags, const char* mode) {
    // From here the descriptor owns the handle, and later the stream owns the descriptor. A
    // failure below therefore closes the descriptor, which closes the handle with it; closing the
    // handle as well would close it twice.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, mode);
    if (stream == nullptr) {
        const int error = errno;
        _close(fd);
        errno = error;
    }
    return stream;
}

// The handle still belongs to the descriptor and must not be closed by itself.
HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

// Asks for no access rights (0), which is enough to read attributes and works on files this user
// may not read. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened. Devices and pipes fail
// the FILE_TYPE_DISK test and count as other.
path_kind kind_of_path(const std::string& path) {
    // Opened, not asked by name, so that a link is followed.
    HANDLE handle = CreateFileW(wide(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return path_kind::missing;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(handle, &info) != 0 &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(handle);
    return regular ? path_kind::regular : path_kind::other;
}

// Asked by name, so a link is not followed: its reparse point attribute makes it other, whatever
// it leads to.
path_kind kind_of_entry(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = errno_of(GetLastError());
        return path_kind::missing;
    }
    const DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return (attributes & not_plain) == 0 ? path_kind::regular : path_kind::other;
}

// True for a drive with a slash (C:/games) and for a network name (//server/share). C:games
// depends on the drive's current folder and /games on the current drive, so both are relative
// here.
bool is_absolute_path(const std::string& path) {
    auto slash = [](char c) { return c == '/' || c == '\\'; };
    const bool drive = path.size() >= 3 &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return (drive && path[1] == ':' && slash(path[2])) ||
           (path.size() >= 2 && slash(path[0]) && slash(path[1]));
}

bool is_folder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The system resolves the links here, by opening the path and asking the handle for its name. A
// path that cannot be opened, such as that of a file not made yet, comes back as it was given;
// only links that cannot be resolved give an empty string.
std::string final_path(const std::string& path) {
    HANDLE handle = CreateFileW(wide(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_CANT_RESOLVE_FILENAME) {
            errno = ELOOP;
            return "";
        }
        return path;
    }
    std::wstring name(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    // On success the length leaves out the closing zero and is below the buffer's size. A buffer
    // that is too small gives the size needed instead, which must not be taken for a length.
    if (length == 0 || length >= name.size()) {
        return path;
    }
    name.resize(length);
    // The long-path forms \\?\C:\... and \\?\UNC\server\... as plain names,
    // which the wide functions also take with forward slashes.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        name = L"\\\\" + name.substr(8);
    } else if (name.rfind(L"\\\\?\\", 0) == 0) {
        name = name.substr(4);
    }
    // Forward slashes, as the file service joins names.
    for (wchar_t& c : name) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return utf8(name);
}

std::FILE* open_regular_file(const std::string& path) {
    const std::wstring name = wide(path);
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder opened without backup semantics fails with access denied, so the attributes are
        // asked to report EINVAL for it, as for other things that are not regular files. The first
        // error is saved before this call can replace it.
        const DWORD attributes = GetFileAttributesW(name.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        errno = folder ? EINVAL : errno_of(error);
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        errno = EINVAL;
        return nullptr;
    }
    return stream_of(handle, _O_RDONLY | _O_BINARY, "rb");
}

std::FILE* open_for_writing_at_once(const std::string& path) {
    // CREATE_ALWAYS empties a file that is there already, so its old content is lost as soon as
    // this succeeds.
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE, share_all, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    return stream_of(handle, _O_WRONLY | _O_BINARY, "wb");
}

// In the user's temporary folder, deleted when it is closed (the C
// runtime's tmpfile writes in the root of the drive, which a user may not).
std::FILE* stream_of_bytes(const std::vector<uint8_t>& bytes) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // With 0 as its number, GetTempFileNameW picks a free name and also creates the empty file,
    // which is why a failed open below has to delete it.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"zan", 0, name) == 0) {
        fail_with_last_error();
        return nullptr;
    }
    // T asks the runtime to keep the data in memory where it can, and D deletes the file when the
    // stream is closed, so the caller has only to close it.
    std::FILE* stream = _wfopen(name, L"w+bTD");
    if (stream == nullptr) {
        DeleteFileW(name);
        return nullptr;
    }
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) ||
        std::fflush(stream) != 0) {
        const int error = errno;
        std::fclose(stream);
        errno = error;
        return nullptr;
    }
    // A stream has to be repositioned between writing and reading, and the reader starts at the
    // first byte.
    std::rewind(stream);
    return stream;
}

std::FILE* standard_input_as_bytes() {
    // In text mode the runtime would turn CR LF into LF and take a Ctrl-Z byte for the end, which
    // spoils binary data. The mode has to be set before the first read.
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

// Does the work of mkstemp: the template must end in XXXXXX, and those six characters are
// overwritten in place, so that the caller finds the name used in its own string. After a failure
// the template may be changed already.
std::FILE* create_unique_file(std::string& path_template) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t size = path_template.size();
    if (size < 6 || path_template.compare(size - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = size - 6; i < size; ++i) {
            // The size of the array counts the closing zero, so 1 is taken off to choose among the
            // 62 letters and digits.
            path_template[i] = letters[random() % (sizeof letters - 1)];
        }
        // CREATE_NEW fails on anything already there, a link included.
        HANDLE handle = CreateFileW(wide(path_template).c_str(), GENERIC_WRITE, share_all, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            std::FILE* stream = stream_of(handle, _O_WRONLY | _O_BINARY, "wb");
            if (stream == nullptr) {
                const int error = errno;
                DeleteFileW(wide(path_template).c_str());
                errno = error;
            }
            return stream;
        }
        const DWORD error = GetLastError();
        // Only a name already taken is worth another one. Other errors, such as a missing folder,
        // would come back with each new name, so they end the search at once.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            errno = errno_of(error);
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}

std::FILE* create_new_file(const std::string& path) {
    // CREATE_NEW fails on anything already there, a link included.
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    std::FILE* stream = stream_of(handle, _O_WRONLY | _O_BINARY, "wb");
    if (stream == nullptr) {
        const int error = errno;
        DeleteFileW(wide(path).c_str());
        errno = error;
    }
    return stream;
}

bool flush_to_disk(std::FILE* stream) {
    if (std::fflush(stream) != 0) {
        return false;
    }
    // FlushFileBuffers knows nothing of the stream's own buffer, so the fflush above has to come
    // first.
    if (FlushFileBuffers(handle_of(_fileno(stream))) == 0) {
        return fail_with_last_error();
    }
    return true;
}

// Renames over the target and returns once the move has reached the disk (MOVEFILE_WRITE_THROUGH).
// A target briefly held by another program is tried again, so the caller may be kept for about
// half a second.
bool replace_file(const std::string& from, const std::string& to) {
    const std::wstring source = wide(from);
    const std::wstring target = wide(to);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            return true;
        }
        const DWORD error = GetLastError();
        // Attempts count from 1, so the 20th failure ends the loop without another pause. An error
        // that waiting cannot cure ends it on the first try.
        if (!busy(error) || attempt == busy_tries) {
            errno = errno_of(error);
            return false;
        }
        Sleep(busy_wait_ms);
    }
}

// Nothing to do: replace_file has already asked for its rename to be written through.
void flush_folder_of(const std::string&) {}

bool remove_file(const std::string& path) {
    return DeleteFileW(wide(path).c_str()) != 0 || fail_with_last_error();
}

// Does not follow a link. On failure the facts keep their starting values and errno tells why.
entry_facts facts_of_entry(const std::string& path) {
    entry_facts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) == 0) {
        fail_with_last_error();
        return facts;
    }
    const bool plain =
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    facts.kind = plain ? path_kind::regular : path_kind::other;
    // The attributes name neither an owner nor a number of links, so these two are fixed values
    // and not findings about the file.
    facts.own = true;
    // The size comes in two halves of 32 bits: high 1 and low 5 make 4294967296 + 5 = 4294967301.
    // The high half is widened before the shift, which would otherwise push its bits out.
    facts.size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    facts.links = 1;
    // 100-nanosecond steps since 1601 to seconds since 1970.
    const unsigned long long steps =
        (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    // 11644473600 seconds lie between the two starting points: 132539328000000000 steps are
    // 13253932800 seconds, less the difference 1609459200.
    facts.modified = static_cast<long long>(steps / 10000000ULL) - 11644473600LL;
    return facts;
}

// Tells beforehand whether replace_file is likely to succeed, without changing the file. A missing
// target is no obstacle. The read-only attribute is tested by itself, and the answer holds just
// for this moment, so the rename can still fail.
bool file_can_be_replaced(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EACCES;
        return false;
    }
    // Opened for deletion as a replacing rename opens it: a program that
    // holds the file without sharing its deletion keeps it in place.
    for (int attempt = 0;; ++attempt) {
        HANDLE handle = CreateFileW(wide(path).c_str(), DELETE, share_all, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            return true;
        }
        const DWORD error = GetLastError();
        // Attempts count from 0 here, so this too gives up after the 20th failure.
        if (!busy(error) || attempt + 1 >= busy_tries) {
            errno = errno_of(error);
            return false;
        }
        Sleep(busy_wait_ms);
    }
}

bool make_hard_link(const std::string& existing, const std::string& new_path) {
    // CreateHardLinkW takes the new name first, the other way round from this function.
    return CreateHardLinkW(wide(new_path).c_str(), wide(existing).c_str(), nullptr) != 0 ||
           fail_with_last_error();
}

// Nothing is copied on Windows; the new file keeps the access rules it was created with.
void keep_permissions_of(const std::string&, int) {}

void keep_owner_of(const std::string&, int) {}

// The search hands over its first entry when it is opened, hence the loop that tests at its end.
// Names come without the folder and in the order the system gives them, the hidden lock file among
// them. An unreadable folder gives an empty list.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide(folder + "/*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = utf8(found.cFileName);
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    return names;
}

// The lock's file is hidden, as Explorer hides the system's own files of
// a folder: it is the game's business, not the player's.
int open_folder_lock(const std::string& folder) {
    const std::wstring name = wide(folder + "/zantik.lock");
    // A folder is locked through a file in it, made if missing. It is opened with full sharing, so
    // that a second program can open it too and learn from try_lock_folder that the lock is held.
    // Opening alone locks nothing.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return -1;
    }
    // One made by an earlier version is hidden too.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) == 0)
        SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
    // On success the descriptor owns the handle, and close_folder_lock ends both.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

std::string folder_identity(const std::string& folder) {
    const std::wstring name = wide(folder);
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) {
        return folder;
    }
    std::wstring result(full, length);
    while (result.size() > 3 && (result.back() == L'\\' || result.back() == L'/')) {
        result.pop_back();
    }
    CharLowerBuffW(result.data(), static_cast<DWORD>(result.size()));
    return utf8(result);
}

// The zeroed OVERLAPPED starts the range at byte 0, and the two MAXDWORD halves stretch it over
// the whole file, even an empty one. It does not wait: a lock held elsewhere is reported at once.
// errno is set only for the failed result.
lock_attempt try_lock_folder(int fd) {
    OVERLAPPED whole{};
    if (LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole) != 0) {
        return lock_attempt::taken;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        return lock_attempt::held_by_another;
    }
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
        return lock_attempt::not_supported;
    }
    errno = errno_of(error);
    return lock_attempt::failed;
}

// Unlocked before the close: Windows ends the locks of a closed handle
// only in its own time.
void close_folder_lock(int fd) {
    OVERLAPPED whole{};
    // The range has to be the one try_lock_folder locked, since Windows does not unlock part of a
    // locked range.
    UnlockFileEx(handle_of(fd), 0, MAXDWORD, MAXDWORD, &whole);
    _close(fd);
}

// A new folder in the user's profile takes its owner's access rules from
// the folder it is in: nothing more to do than for any folder.
bool make_private_folder(const std::string& path) {
    return make_folder(path);
}

bool make_folder(const std::string& path) {
    // A drive's root ("C:") cannot be made: it is there already.
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    // A file of that name also ends here with EEXIST, so the error does not prove that a folder is
    // there.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        errno = EEXIST;
        return false;
    }
    return CreateDirectoryW(wide(path).c_str(), nullptr) != 0 || fail_with_last_error();
}

namespace {

// Forward slashes, as the file service joins names.
std::string forward_slashes(std::string path) {
    // Going byte by byte is right for UTF-8: the bytes of longer characters are all 0x80 or above
    // and never equal a backslash.
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

}  // namespace

std::string folder_of_executable() {
    std::wstring name(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    // A path too long for the buffer is cut off and its length equals the buffer's size, so that
    // case counts as a failure.
    if (length == 0 || length >= name.size()) {
        return {};
    }
    name.resize(length);
    const std::string path = forward_slashes(utf8(name));
    return path.substr(0, path.find_last_of('/'));
}

std::string current_folder() {
    std::wstring name(32768, L'\0');
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(name.size()), name.data());
    if (length == 0 || length >= name.size()) {
        return {};
    }
    name.resize(length);
    return forward_slashes(utf8(name));
}

std::string system_pictures_folder() {
    PWSTR name = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &name) == S_OK)
        folder = forward_slashes(utf8(name));
    // The system allocates the name, and it has to be released whether or not the call succeeded;
    // a null pointer is allowed.
    CoTaskMemFree(name);
    return folder;
}

// The reverse of forward_slashes, for names shown to the user: C:/Users/Public becomes
// C:\Users\Public.
std::string path_as_shown(const std::string& path) {
    std::string shown = path;
    for (char& c : shown) {
        if (c == '/') {
            c = '\\';
        }
    }
    return shown;
}

std::string home_folder_of_account() {
    return {};
}

std::string system_data_folder() {
    // With no buffer the call returns the size needed, the closing zero included; 0 means that the
    // variable is not set.
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (length == 0) {
        return {};
    }
    std::wstring value(length, L'\0');
    const DWORD got = GetEnvironmentVariableW(L"APPDATA", value.data(), length);
    // A value that fits returns its length without the closing zero, so below the size asked for.
    // An equal or greater number means that the variable grew between the two calls.
    if (got == 0 || got >= length) {
        return {};
    }
    value.resize(got);
    return forward_slashes(utf8(value));
}
