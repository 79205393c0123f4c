// What the window asks of an X11 window manager directly, where Qt has no word for it. Each
// call does nothing on other platforms (Wayland, offscreen).
#pragma once

class QWidget;

namespace ombrisk {

// Marks the window as having no taskbar button and no pager entry. X11 says so with a window
// state set before the window is mapped (the window manager drops it whenever the window is
// withdrawn); Qt keeps the states it finds when it maps the window.
void MarkSkipTaskbar(QWidget& window);

}  // namespace ombrisk
