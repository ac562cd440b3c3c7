#include "MediaBackend.h"

#include <QByteArray>
#include <QtGlobal>

void chooseMediaBackend() {
    if (qEnvironmentVariableIsEmpty(kMediaBackendVariable))
        qputenv(kMediaBackendVariable, QByteArray(kMediaBackend));
}
