#pragma once

// What window logic sees of its window, and of the program's prompts. Texts
// are UTF-8. Nothing here knows of Qt or of the terminal.

#include <memory>
#include <string>
#include <string_view>

namespace burs::ui {

// A working window: status-bar zones, a progress bar, named controls.
class Window {
 public:
  virtual ~Window() = default;
  // Zones are counted from 1.
  virtual void set_zone(int zone, std::string_view text) = 0;
  virtual void set_progress(int value) = 0;
  // Sets the text of a named control (a count field, an entry).
  virtual void set_field(std::string_view control, std::string_view text) = 0;
  // Shows what was set; may skip repaints that come faster than a screen can
  // show them. A recorder still sees every value set.
  virtual void redraw() = 0;
  // Closes the window; the procedure that opened it then returns.
  virtual void close() = 0;
};

// A window that shows nothing: for logic run where nobody looks.
class NullWindow : public Window {
 public:
  void set_zone(int, std::string_view) override {}
  void set_progress(int) override {}
  void set_field(std::string_view, std::string_view) override {}
  void redraw() override {}
  void close() override {}
};

enum class StopAnswer { GoOn, End };

// The check box of message_offering_silence.
inline constexpr std::string_view kSilenceText = "Bu uyarıları bu değerlendirmede bir daha gösterme";

// Modal prompts of the program.
class Prompts {
 public:
  virtual ~Prompts() = default;
  // Message box: a text and one button.
  virtual void message(std::string_view text) = 0;
  // A message box of a warning that may come many times in one run, with the
  // check box kSilenceText. True when the user ticked it: the caller then
  // shows no more of these warnings in that run. Front ends without a check
  // box show the message and answer false.
  virtual bool message_offering_silence(std::string_view text) {
    message(text);
    return false;
  }
  // Stop prompt: the user ends the program or goes on. On End the caller stops
  // its work and returns at once; the front end then ends the program, closing
  // the open files first.
  virtual StopAnswer stop(std::string_view text) = 0;
  // A question with "Evet" and "Hayır", where "Hayır" is the default and no
  // key press alone answers "Evet": true on "Evet". A front end that cannot
  // ask shows the text and answers "Hayır".
  virtual bool ask(std::string_view text) {
    message(text);
    return false;
  }
};

// Opens the simple working windows that logic opens by itself (a caption,
// a progress bar with its range, a status bar of `zones` zones). The window
// closes when the returned object is destroyed or close() is called.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual std::unique_ptr<Window> open_progress_window(std::string_view caption, int progress_min, int progress_max,
                                                       int zones) = 0;
};

// Everything a front end gives the window logic.
class Frontend : public Prompts, public WindowHost {};

}  // namespace burs::ui
