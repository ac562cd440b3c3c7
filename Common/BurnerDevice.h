// One burner as the burner list knows it: its address, what the drive says it is, and the service
// that answers questions about its medium.
#pragma once

#include <memory>
#include <optional>

#include <QMetaType>
#include <QString>
#include <QVariantMap>

class BurnerService;
struct MediaStatus;

struct BurnerDevice {
    static constexpr char kAddressKey[] = "address";
    static constexpr char kVendorKey[] = "vendor";
    static constexpr char kProductKey[] = "product";
    static constexpr char kRevisionKey[] = "revision";

    QString address; // the drive's identity, e.g. "/dev/sr0" or "stdio:/tmp/disc.iso"
    QString vendor;
    QString product;
    QString revision;
    std::shared_ptr<BurnerService> service; // null for a device no service answers for

    // What describes the drive: address, vendor, product and revision.
    QVariantMap info() const;
    // The medium now in the drive; nullopt with no medium or no answer. Safe from any thread.
    std::optional<MediaStatus> status() const;

    bool operator==(const BurnerDevice& other) const { return address == other.address; }
};

Q_DECLARE_METATYPE(BurnerDevice)
