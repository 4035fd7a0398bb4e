#include "app/result_file_opener.h"

namespace burs {

void open_or_create_result_file(Program& p, ui::Window& frame, ui::Prompts& prompts) {
  p.SONUC.set_name("Sonuc.tps");
  Status s = p.SONUC.open();
  if (s) {
    frame.set_zone(1, "SONUÇ DOSYASI AÇILIYOR");
    frame.redraw();
  } else if (s.is(Code::FileNotFound)) {
    frame.set_zone(1, "YENİ SONUÇ DOSYASI YARATILIYOR");
    frame.redraw();
    // A failure to create or then open the new file is reported: leaving it
    // silent would let the user work on with no result file.
    s = p.SONUC.create();
    if (s) s = p.SONUC.open();
    if (!s) prompts.message(with_file(s));
  } else {
    prompts.message(with_file(s));
  }
  frame.set_zone(1, " ");
  frame.redraw();
}

}  // namespace burs
