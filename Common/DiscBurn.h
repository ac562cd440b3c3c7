// The burn object of a production: the burner to write the disc image to and the choices made in
// the burn-setup dialog.
#pragma once

#include <QMetaType>

#include "BurnerDevice.h"

struct DiscBurn {
    static constexpr int kFastest = 0;

    BurnerDevice device;  // the drive, by its libburn address, and the service that burns with it
    int speed = kFastest; // kB/s
    bool eject = true;    // open the tray once the disc is written
};

Q_DECLARE_METATYPE(DiscBurn)
