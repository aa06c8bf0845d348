/*
 * Asks the X server, through Qt's X11 native interface, for the keyboard indicator mask and reads
 * bit 0 of it. Without X11 support, an application or a display, or when the query fails, it
 * returns -1.
 */
#include "host/caps_lock.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#if defined(VARNIX_HAVE_X11)
#include <X11/XKBlib.h>
#endif

int HostCapsLockState() {
#if defined(VARNIX_HAVE_X11)
  if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    if (Display* display = x11->display()) {
      unsigned state = 0;
      if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) == Success) return (state & 1) ? 1 : 0;
    }
  }
#endif
  return -1;
}
