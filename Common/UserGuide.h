// The maker's online user guide, opened by the help menu item and by the capacity warning's
// more-info link. Its scheme and host are a setting (not registered: the default below stands in
// while nothing is stored); its path is fixed.
#pragma once

#include <QUrl>

class Settings;

class UserGuide {
public:
    static constexpr char kAddressKey[] = "user_guide_address";
    static constexpr char kDefaultAddress[] = "https://www.tavlo.app";
    static constexpr char kPath[] = "/tavlo-pro-user-guide";

    // The guide's address from those settings.
    static QUrl url(const Settings& settings);
    // Opens the guide in the default browser through the shared workspace.
    static bool open(const Settings& settings);
};
