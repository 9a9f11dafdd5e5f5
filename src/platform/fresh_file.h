#pragma once
// Outputs written under a temporary name beside their final one (".part", ".vekt-part", ".tmp")
// and renamed into place when complete. The temporary name lies in a folder other people or
// programs may write in, so whatever already stands there is never opened: an entry of that name
// (a leftover of a run that died, or a link planted to make the write land on another file) is
// removed and the file made anew with O_CREAT | O_EXCL | O_NOFOLLOW. The write then always goes into
// a new regular file of our own, and the rename puts that file, never a link, at the final name.
#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

// Creates `path` as a new, empty regular file open for writing only (mode 0666 less the umask).
// The descriptor, or -1 with errno set. A folder standing at `path` is left alone (EISDIR).
int create_fresh_file(const std::string& path);

// The same as a stdio stream ("wb"); null with errno set.
std::FILE* fopen_fresh_file(const std::string& path);

// The temporary name `path` is written under until it is whole.
inline std::string part_path(const std::string& path, const char* suffix = ".part") { return path + suffix; }

// Gives the whole temporary file of `path` its final name. When the rename fails the temporary
// file is removed. 0, or the errno of the rename.
int commit_part(const std::string& path, const char* suffix = ".part");

// Removes the temporary file of an output that failed or was stopped (nothing when none stands).
void discard_part(const std::string& path, const char* suffix = ".part");

// Writes `bytes` into path + `suffix` (a fresh file) and renames it over `path`; the temporary
// file is removed when anything fails. 0, or the errno of the step that failed.
int replace_file_contents(const std::string& path, std::string_view bytes, const char* suffix = ".part");

// An output stream into a fresh file, for writers that speak std::ostream. Buffered; `close`
// flushes and closes, and the stream's state says whether every byte reached the file.
class FreshFileStream final : public std::ostream {
public:
    FreshFileStream();
    explicit FreshFileStream(const std::string& path) : FreshFileStream() { open(path); }
    ~FreshFileStream() override;
    FreshFileStream(const FreshFileStream&) = delete;
    FreshFileStream& operator=(const FreshFileStream&) = delete;

    bool open(const std::string& path);
    bool is_open() const;
    void close();

private:
    class Buffer;
    std::unique_ptr<Buffer> buf_;
};

}  // namespace vekt
