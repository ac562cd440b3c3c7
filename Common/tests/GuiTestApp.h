// Fonts and off-screen drawing need a GUI application object; the tests share the one of the
// test process (QT_QPA_PLATFORM=offscreen keeps it off any display).
#pragma once

#include "TestApplication.h"

inline void ensureGuiApplication() { (void)test::application(); }
