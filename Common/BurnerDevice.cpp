#include "BurnerDevice.h"

#include "BurnerService.h"

QVariantMap BurnerDevice::info() const {
    return {{kAddressKey, address}, {kVendorKey, vendor}, {kProductKey, product}, {kRevisionKey, revision}};
}

std::optional<MediaStatus> BurnerDevice::status() const {
    if (!service) return std::nullopt;
    return service->mediaStatus(address);
}
