#include "gui/window_manager_close.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace burs::qt {

namespace {

// The X protocol's fixed layouts of what the filter reads, as the X client
// library hands them over. The library is the one Qt's X11 platform has
// loaded; it is looked up there rather than linked, so that the program
// needs nothing more where it runs without X11.
struct ClientMessage {
  std::uint8_t response_type;
  std::uint8_t format;
  std::uint16_t sequence;
  std::uint32_t window;
  std::uint32_t type;
  std::uint32_t data32[5];
};
constexpr std::uint8_t kClientMessage = 33;

struct InternAtomCookie {
  unsigned int sequence;
};
struct InternAtomReply {
  std::uint8_t response_type;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint32_t atom;
};
using InternAtom = InternAtomCookie (*)(void* connection, std::uint8_t only_if_exists, std::uint16_t name_len,
                                        const char* name);
using InternAtomReplyOf = InternAtomReply* (*)(void* connection, InternAtomCookie cookie, void** error);

std::uint32_t atom_named(void* connection, const char* name, InternAtom intern, InternAtomReplyOf reply_of) {
  InternAtomReply* reply =
      reply_of(connection, intern(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (!reply) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

WindowManagerCloseFilter::WindowManagerCloseFilter(QWidget* window, std::function<void()> requested)
    : window_(window), requested_(std::move(requested)) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  void* library = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return;
  const auto intern = reinterpret_cast<InternAtom>(::dlsym(library, "xcb_intern_atom"));
  const auto reply_of = reinterpret_cast<InternAtomReplyOf>(::dlsym(library, "xcb_intern_atom_reply"));
  if (intern && reply_of) {
    protocols_ = atom_named(x11->connection(), "WM_PROTOCOLS", intern, reply_of);
    delete_window_ = atom_named(x11->connection(), "WM_DELETE_WINDOW", intern, reply_of);
  }
  ::dlclose(library);
  if (protocols_ == 0 || delete_window_ == 0) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

WindowManagerCloseFilter::~WindowManagerCloseFilter() {
  if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowManagerCloseFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !window_ || !window_->windowHandle()) return false;
  const auto* event = static_cast<const ClientMessage*>(message);
  if ((event->response_type & 0x7f) != kClientMessage || event->format != 32) return false;
  if (event->type != protocols_ || event->data32[0] != delete_window_) return false;
  if (event->window != static_cast<std::uint32_t>(window_->winId())) return false;
  // An unblocked window gets its close event from Qt as usual.
  if (!QGuiApplication::modalWindow() || QGuiApplication::modalWindow() == window_->windowHandle()) return false;
  QTimer::singleShot(0, window_, [requested = requested_] {
    if (requested) requested();
  });
  return true;
}

}  // namespace burs::qt
