// The platform services on Windows. The system speaks UTF-16; everything
// that crosses into the rest of the server is converted here, so that no
// text ever passes through the ANSI code page, and standard input and output
// are the raw handles, which carry bytes without the C runtime's text mode.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "qor-platform/platform.h"
#include "qor-platform/internal/platform_internal.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

constexpr DWORD READ_CHUNK = 64 * 1024;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

ErrorMessage system_error_text(DWORD error) {
  return {std::system_category().message(static_cast<int>(error))};
}

ErrorMessage last_error_text() { return system_error_text(::GetLastError()); }

// Owns a handle and closes it.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 as WTF-8; with `replace_lone_surrogates`, as UTF-8 that shows
// each lone surrogate as U+FFFD instead.
std::string from_utf16(std::wstring_view units, bool replace_lone_surrogates) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (char32_t{units[++i]} - 0xDC00);
    } else if (replace_lone_surrogates && (is_high_surrogate(unit) || is_low_surrogate(unit))) {
      unit = REPLACEMENT_CHARACTER;
    }
    utf8::append(unit, out);
  }
  return out;
}

// The code point that the WTF-8 sequence at `text[at]` encodes, and where
// the next one starts; a byte that starts no sequence reads as U+FFFD.
char32_t decode_wtf8(std::string_view text, std::size_t& at) {
  auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return lead < 0x80 ? lead : REPLACEMENT_CHARACTER;
  }
  char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return REPLACEMENT_CHARACTER;
    }
    code_point = (code_point << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return code_point;
}

std::wstring to_utf16(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t code_point = decode_wtf8(text, at);
    if (code_point >= 0x10000 && code_point <= 0x10FFFF) {
      code_point -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code_point >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF));
    } else {
      out += static_cast<wchar_t>(code_point > 0x10FFFF ? REPLACEMENT_CHARACTER : code_point);
    }
  }
  return out;
}

// Whether two variable names are the same name to Windows, which ignores
// case by its own upper-casing table.
bool same_variable_name(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Opens a path the way a status query looks at it, asking for its
// attributes only: a named pipe without a free instance fails at once
// instead of waiting, a device is not asked for data, and a pipe's server
// learns no more of the caller than who it is, which it cannot act as. A
// path that cannot be opened so, for whatever reason, names no file to read.
HANDLE open_for_status(const PlatformPath& path) {
  return ::CreateFileW(to_utf16(path.raw()).c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                       nullptr);
}

// The size of the opened file when it is a regular file, else nothing. The
// handle's type and its attributes decide together: pipes, consoles and the
// null device are not of the disk type; a directory carries the directory
// attribute and a device the device attribute; a volume (\\.\C:) and a
// raw disk (\\.\PhysicalDrive0) are of the disk type but have no file
// attributes at all, so the query of them is refused.
std::optional<std::uint64_t> regular_file_size(HANDLE file) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    return std::nullopt;
  }
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

OrError<void> read_pieces(HANDLE file, std::size_t max_bytes, const FilePieceSink& sink) {
  std::string buffer(std::min<std::size_t>(READ_CHUNK, max_bytes), '\0');
  while (max_bytes > 0) {
    DWORD wanted = static_cast<DWORD>(std::min(buffer.size(), max_bytes));
    DWORD n = 0;
    if (!::ReadFile(file, buffer.data(), wanted, &n, nullptr)) return last_error_text();
    if (n == 0) break;
    max_bytes -= n;
    if (!sink(std::string_view(buffer.data(), n))) break;
  }
  return {};
}

}  // namespace

void prepare_process() {
  // The raw handles carry bytes, and a write to a closed pipe fails instead
  // of raising a signal. What is left is the system's dialogs: a path on a
  // drive without its medium would otherwise wait for someone to dismiss a
  // "no disk" box, where it must fail at once.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

OrError<std::size_t> read_standard_input(std::span<char> buffer) {
  DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
  DWORD n = 0;
  if (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer.data(), wanted, &n, nullptr)) {
    return std::size_t{n};
  }
  // The writer of a pipe has closed it: that is the end of the input.
  if (::GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
  return last_error_text();
}

OrError<void> write_standard_output(std::string_view bytes) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    DWORD n = 0;
    if (!::WriteFile(output, bytes.data(), wanted, &n, nullptr)) return last_error_text();
    bytes.remove_prefix(n);
  }
  return {};
}

std::vector<std::optional<std::string>> read_environment(
    std::span<const std::string_view> names) {
  std::vector<std::wstring> wide_names;
  for (std::string_view name : names) wide_names.push_back(to_utf16(name));
  std::vector<std::optional<std::string>> values(names.size());
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) return values;
  for (const wchar_t* entry = block; *entry != L'\0';) {
    std::wstring_view variable(entry);
    entry += variable.size() + 1;
    // Names may not start with "=", but hidden entries such as "=C:=C:\"
    // do; their name runs to the next one.
    std::size_t equals = variable.find(L'=', 1);
    if (equals == std::wstring_view::npos) continue;
    std::wstring_view name = variable.substr(0, equals);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!values[i] && same_variable_name(name, wide_names[i])) {
        values[i] = from_utf16(variable.substr(equals + 1), false);
      }
    }
  }
  ::FreeEnvironmentStringsW(block);
  return values;
}

PlatformPath append_to_path(const PlatformPath& base, std::string_view tail) {
  std::string joined = base.raw();
  if (joined.ends_with('\\') || joined.ends_with('/')) tail.remove_prefix(1);
  for (char c : tail) joined += c == '/' ? '\\' : c;
  return PlatformPath(std::move(joined));
}

std::string display_path(const PlatformPath& path) {
  return from_utf16(to_utf16(path.raw()), true);
}

OrError<void> create_directory_with_parents(const PlatformPath& path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(to_utf16(path.raw())), error);
  if (error) return ErrorMessage{error.message()};
  return {};
}

namespace internal {

const char PATH_SEPARATOR = '\\';

bool ends_before_component(std::string_view path) {
  bool drive_alone = path.size() == 2 && path[1] == ':';
  return drive_alone || path.ends_with('\\') || path.ends_with('/');
}

// The path is opened once, for its attributes, and only a regular file is
// then opened again for reading, through the handle rather than the path,
// so that what was checked is what is read. As on POSIX, a path whose
// status cannot be had is no file to read, while a regular file that
// refuses to be read (no right to it, another program holding it shut) is
// an error.
OrError<FileRead> read_regular(const PlatformPath& path, std::size_t max_bytes,
                               const FilePieceSink& sink) {
  ScopedHandle status(open_for_status(path));
  if (!status.valid()) return FileRead::NOT_A_REGULAR_FILE;
  std::optional<std::uint64_t> size = regular_file_size(status.get());
  if (!size) return FileRead::NOT_A_REGULAR_FILE;
  ScopedHandle file(::ReOpenFile(status.get(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
  if (!file.valid()) return last_error_text();
  std::size_t bounded = static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes, *size));
  if (auto read = read_pieces(file.get(), bounded, sink); !read) return std::move(read).error();
  return FileRead::READ;
}

}  // namespace internal

void advise_huge_pages(void*, std::size_t) {}

}  // namespace qor
