#include "gui/file_opener.h"

#include <filesystem>
#include <system_error>

#include <QLabel>
#include <QPointer>
#include <QProcess>

#include "gui/qt_text.h"

namespace burs::qt {

FileOpener desktop_file_opener() {
  return [](const std::string& path, std::function<void()> failed) {
    // Not owned by a window: the opener may wait for the program it started
    // (which then outlives the window, or this program).
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
      if ((status != QProcess::NormalExit || code != 0) && failed) failed();
      process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
      if (e != QProcess::FailedToStart) return;
      if (failed) failed();
      process->deleteLater();
    });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start("xdg-open", {QString::fromStdString(path)});
  };
}

std::string absolute_file_path(const std::string& file) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  return ec ? file : absolute.lexically_normal().string();
}

std::string opener_package_hint(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".xlsx") return "Çalışma kitabını açmak için libreoffice-calc paketini kurun.";
  if (ext == ".pdf") return "PDF dosyasını açmak için bir PDF görüntüleyici kurun (örneğin evince paketi).";
  return "";
}

std::string writing_folder(const std::string& workdir) { return workdir.empty() ? absolute_file_path(".") : workdir; }

QString not_opened_text(const std::string& path) {
  const std::string hint = opener_package_hint(path);
  return QString::fromUtf8("Kaydedildi ama açılamadı (bu türden dosyayı açacak bir program bulunamadı):\n") +
         QString::fromStdString(path) + (hint.empty() ? QString() : "\n" + QString::fromStdString(hint));
}

void open_written_file(const FileOpener& opener, const std::string& file, QObject* context,
                       const std::function<void(const QString&)>& say) {
  if (!opener) return;
  const std::string path = absolute_file_path(file);
  QPointer<QObject> alive(context);
  opener(path, [alive, path, say] {
    if (alive && say) say(not_opened_text(path));
  });
}

void show_saved_and_open(QLabel* label, const FileOpener& opener, const std::string& written) {
  label->setText(QString::fromUtf8("Kaydedildi: ") +
                 QString::fromStdString(std::filesystem::path(written).filename().string()));
  label->setToolTip(QString::fromStdString(absolute_file_path(written)));
  open_written_file(opener, written, label, [label](const QString& text) { label->setText(text); });
}

}  // namespace burs::qt
