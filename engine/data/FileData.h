// Whole files read into memory, classified by their extension, and small path helpers.
#pragma once

#include "engine/core/FileRead.h"
#include "engine/core/RefCounting.h"
#include "engine/core/String.h"

#include <cstddef>

namespace Tolva {

enum FileType {
    FileType_Other = 0,
    FileType_Png = 1,
    FileType_Jpeg = 2,
    FileType_Pdf = 3,
    FileType_Mp3 = 4,
    FileType_Ogg = 5,
    FileType_Wav = 6,
    FileType_Mp4 = 7,
};

// The type of a file from the first three characters of its last extension,
// ignoring case.
FileType FileTypeOf(const char *name);

// The bytes of one file, followed by a zero byte so text can be read in place.
// A missing, empty or unreadable file gives Size() 0; a file that is there but
// cannot be read (a pipe, a folder, larger than `maxSize`, a read error) is
// reported once.
class FileData : public RefCounting {
public:
    // Reads the file `name` from the folder of path kind `kind`.
    FileData(const char *name, int kind, size_t maxSize = kFileLimit_Media);
    // Bytes already in memory (copied), typed by `name`'s extension.
    FileData(const char *name, const void *bytes, size_t size);
    ~FileData() override;

    size_t Size() const { return m_size; }
    const unsigned char *Data() const { return m_bytes; }
    const char *Text() const { return reinterpret_cast<const char *>(m_bytes); }
    FileType Type() const { return m_type; }
    // Whether the read found nothing at the path, or found a file it refused.
    FileRead_Status Status() const { return m_status; }
    const StringDyn &Name() const { return m_name; }
    const StringDyn &Path() const { return m_path; }

private:
    void Read(size_t maxSize);
    void Take(const void *bytes, size_t size);

    unsigned char *m_bytes;
    size_t m_size = 0;
    StringDyn m_name;
    StringDyn m_path;
    FileType m_type;
    FileRead_Status m_status = FileRead_Ok;
};

// True when the file exists and may be read.
bool FileExists(const char *path);
// Cuts the path after its last '/' or '\', keeping the separator; a bare file
// name becomes empty.
void StripFileName(StringDyn &path);
// Replaces the file at `path` with `size` bytes so that it is never seen half
// written: the bytes go to a new file in the same folder, which is flushed to
// the disk and then renamed over the old one. On any failure the old file stays
// as it was and the answer is false.
bool ReplaceFile(const char *path, const void *bytes, size_t size);
// Removes the temporary files ReplaceFile(path, ...) leaves behind when the
// program is killed in the middle of a write ("<path>.XXXXXX", our own regular
// files only).
void RemoveLeftoverTemporaries(const char *path);
// Makes the folder when it does not exist; answers whether it exists afterwards.
bool MakeFolder(const char *path);

} // namespace Tolva
