#pragma once

// Opening a file the program has written (a workbook, a receipt's PDF page)
// in the desktop's program for its kind, and saying so when nothing could
// open it.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QLabel;

namespace burs::qt {

// Opens the file at an absolute path; runs `failed` (at once or later, from
// the event loop) when no program could open it.
using FileOpener = std::function<void(const std::string& path, std::function<void()> failed)>;

// The desktop's opener: `xdg-open` with the file's path. It fails when
// xdg-open cannot be started or ends with a non-zero status (no program for
// the kind of file, or the program would not start).
FileOpener desktop_file_opener();

// `file` as an absolute path: a relative name is taken in the current
// directory.
std::string absolute_file_path(const std::string& file);

// Which package to install so that a file of the kind of `path` opens
// (by its extension: .xlsx, .pdf); "" for another kind.
std::string opener_package_hint(const std::string& path);

// The folder a window writes its files in: `workdir`, or the current
// directory by its full name when it is empty, so that a file that cannot
// be written is said with its folder.
std::string writing_folder(const std::string& workdir);

// The window's text for a file that was written but could not be opened,
// with opener_package_hint.
QString not_opened_text(const std::string& path);

// Opens `file` (made absolute) through `opener` (nothing when empty). When
// it fails and `context` still exists, `say` gets not_opened_text.
void open_written_file(const FileOpener& opener, const std::string& file, QObject* context,
                       const std::function<void(const QString&)>& say);

// Says on `label` that `written` was saved ("Kaydedildi: " and its name, the
// full path in the tooltip) and opens it; a failure to open replaces the
// text with not_opened_text.
void show_saved_and_open(QLabel* label, const FileOpener& opener, const std::string& written);

}  // namespace burs::qt
