/*
 * Turns the words after the program's name into a DesktopCommandLine and supplies the version,
 * about and usage texts. Reading stops at the first refused word, so error tells of that word
 * alone, while options read before it stay set.
 */
#include "app/command_line.h"

namespace burs {

std::string program_version() { return BURS_VERSION; }

DesktopCommandLine read_desktop_command_line(const std::vector<std::string>& words) {
  DesktopCommandLine r;
  for (std::size_t i = 0; i < words.size() && r.error.empty(); ++i) {
    const std::string& w = words[i];
    if (w == "--help" || w == "-h") {
      r.help = true;
    } else if (w == "--version") {
      r.version = true;
    } else if (w == "--registry" || w.starts_with("--registry=")) {
      // With the separate form the next word is taken whatever it looks like: "--registry --help"
      // names a file "--help", and ++i keeps that word from being read again as an option. With
      // "--registry=a=b" the first '=' is at 10, so the file is "a=b".
      std::string file = w == "--registry" ? (i + 1 < words.size() ? words[++i] : "") : w.substr(w.find('=') + 1);
      if (file.empty()) {
        r.error = "--registry bir dosya adı ister";
      } else {
        r.registry = std::move(file);
      }
    } else if (w.starts_with("-")) {
      r.error = "Bilinmeyen seçenek: " + w;
    } else {
      r.error = "Bilinmeyen argüman: " + w;
    }
  }
  return r;
}

std::string about_text() {
  return "DORVA BURS PROGRAMI\nBurs başvurularının değerlendirilmesi\nSürüm " + program_version();
}

std::string desktop_usage() {
  return "Kullanım: burs [--registry DOSYA]\n"
         "DORVA BURS PROGRAMI: burs başvurularının değerlendirilmesi (masaüstü programı).\n"
         "  --registry DOSYA  bağlantı ayarını yalnızca DOSYA'dan okur (yoksa\n"
         "                    ~/.config/dorva/registry.reg, sonra /etc/xdg/dorva/registry.reg)\n"
         "  --version         sürümü yazar\n"
         "  -h, --help        bu yardımı yazar\n"
         "Pencere açılınca çalışma dizini \"Dizin\" ile seçilir; sonuç dosyası Sonuc.tps oradadır.\n"
         "Ekransız iş için: burs-batch --help\n";
}

}  // namespace burs
