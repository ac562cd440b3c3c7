// The panel the option popup shows under "Disk Capacity" when the project needs a dual-layer disc
// or does not fit on one at all: an icon, the message and a link to the online user guide.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class Settings;

class CapacityWarningView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kInfoImage = "capacity_icon_warning_duallayer.png";
    static constexpr const char* kErrorImage = "capacity_icon_warning_chokkas.png";
    static constexpr const char* kMoreInfoTitle = "More Info...";
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 110;

    // The guide's address is read from `settings` (not owned; the standard settings when none).
    explicit CapacityWarningView(QWidget* parent = nullptr, const Settings* settings = nullptr);

    // Shows the text with the dual-layer icon.
    void setInfo(const QString& text);
    // Shows the text with the too-large icon.
    void setError(const QString& text);
    // Opens the online user guide in the default browser.
    void moreInfo();

    // The nib's outlets and the link, for the popup's set-up and for tests.
    QLabel* txt = nullptr;
    QLabel* img = nullptr;
    QPushButton* btnMoreInfo = nullptr;

private:
    void showMessage(const QString& text, const char* image);

    const Settings* settings;
};
