#include "BurnerService.h"

#include "BurnSession.h"

namespace {

constexpr char kCannotBurn[] = "The burner %1 cannot write discs here";

} // namespace

std::unique_ptr<BurnSession> BurnerService::openBurn(const QString& address, bool, QString& reason) {
    reason = QString(kCannotBurn).arg(address);
    return nullptr;
}
