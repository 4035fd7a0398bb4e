#include "records/status.h"

namespace burs {

Status Status::error(Code code, std::string text, std::string file) {
  Status s;
  if (text.empty()) text = default_text(code);
  s.rep_ = std::make_shared<const Rep>(Rep{code, std::move(text), std::move(file)});
  return s;
}

const std::string& Status::text() const {
  static const std::string empty;
  return rep_ ? rep_->text : empty;
}

const std::string& Status::file() const {
  static const std::string empty;
  return rep_ ? rep_->file : empty;
}

std::string with_file(const Status& s) {
  if (s.file().empty()) return s.text();
  return s.text() + " : " + s.file();
}

const char* default_text(Code c) {
  switch (c) {
    case Code::Ok:
      return "";
    case Code::FileNotFound:
      return "Dosya bulunamadı";
    case Code::NoRecord:
      return "Kayıt yok";
    case Code::RecordNotFound:
      return "Kayıt bulunamadı";
    case Code::DuplicateKey:
      return "Bu anahtarla kayıt zaten var";
    case Code::AlreadyOpen:
      return "Dosya zaten açık";
    case Code::NotOpen:
      return "Dosya açık değil";
    case Code::NotOurs:
      return "Dosya bu programın dosyası değil";
    case Code::InUse:
      return "Dosya başka bir program tarafından kullanılıyor";
    case Code::Changed:
      return "Kayıt okunduktan sonra değiştirildi";
    case Code::Io:
      return "Giriş/çıkış hatası";
  }
  return "";
}

}  // namespace burs
