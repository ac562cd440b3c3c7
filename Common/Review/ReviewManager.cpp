#include "ReviewManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Settings.h"

ReviewManager::ReviewManager(Settings& settings) {
    const qint64 count = launchCount(settings);
    settings.setInteger(count < std::numeric_limits<qint64>::max() ? count + 1 : count, settings::kRunCount);
    settings.synchronize();
}

qint64 ReviewManager::launchCount(const Settings& settings) {
    const QVariant stored = settings.objectForKey(settings::kRunCount);
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return stored.toLongLong();
    case QMetaType::ULongLong:
        return qint64(std::min<qulonglong>(stored.toULongLong(), std::numeric_limits<qint64>::max()));
    case QMetaType::Double: {
        const double value = stored.toDouble();
        const bool integral = std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e18;
        return integral ? qint64(value) : 0;
    }
    case QMetaType::QString: {
        // The settings file hands every number back as text.
        bool ok = false;
        const qint64 value = stored.toString().trimmed().toLongLong(&ok);
        return ok ? value : 0;
    }
    default:
        return 0;
    }
}
