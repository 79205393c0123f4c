// What the window asks of an X11 window manager directly, where Qt has no word for it. Each
// call does nothing on other platforms (Wayland, offscreen).
#pragma once

class QWidget;

namespace ombrisk {

// Marks the window as having no taskbar button and no pager entry, or clears the mark. An
// unmapped window says so with its window state property, which the window manager reads when
// the window is mapped (and drops whenever it is withdrawn; Qt keeps the states it finds when
// it maps the window); a mapped one asks the window manager with a message to the root window.
void MarkSkipTaskbar(QWidget& window, bool skip);

}  // namespace ombrisk
